#ifndef CATALOGUE_INTERNALCALLBACKS_H
#define CATALOGUE_INTERNALCALLBACKS_H

// Callbacks bound by rows of the internal catalogue, and the link through
// which the widget-source callback reaches the multiviewer status object.

#include <QString>
#include <QStringList>

#include <functional>

class CLASS_VARS_BOOL;
class CLASS_VARS_STRING;
template <typename T> class CLASS_VARS_SIGNED;

void VAR_INTERNAL_SET_MTVW_WIDGET_SOURCE_CREATED(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int NewValue,
                                                 int CurrentValue, int LinearIndex);
void VAR_INTERNAL_INIT_MTVW_COLOR(CLASS_VARS_STRING *Var, QString const &Default, int LinearIndex);
void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_REQUEST(CLASS_VARS_BOOL *Var, QStringList *Sources, bool NewValue,
                                                 bool CurrentValue, int LinearIndex);
void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_NAME_NEW(CLASS_VARS_STRING *Var, QStringList *Sources, QString const &NewValue,
                                                  int LinearIndex);
void VAR_INTERNAL_SET_IN_CARD_NDI_SOURCE_BUSY(CLASS_VARS_BOOL *Var, QStringList *Sources, bool NewValue,
                                              bool CurrentValue, int LinearIndex);

// Colour text of a multiviewer widget colour part ("595959" for part 0 and any
// unknown part).
QString VarInt_MtvwColorOfPart(int Part);

// Enables (true) or disables (false) a source on a monitoring output of the
// multiviewer status object: (source, monitoring output, enable). The status
// object installs it when it is created (emitting its SIGNAL_EnableSource);
// while it is empty the widget-source callback only stores the value.
std::function<void(int, int, bool)> &VarInt_MtvwEnableSource();

#endif
