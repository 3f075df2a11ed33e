#ifndef EDID_CLASSBANKREQUESTMANAGER_H
#define EDID_CLASSBANKREQUESTMANAGER_H

// The editing area of the EDID bank: check, load from a bank slot, save into
// a user slot, and rewrites of the preferred timing from a custom format or a
// format template. Also marks the templates no EDID can hold.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_EDID_BANK_REQUEST_MANAGER : public QObject
{
public:
    explicit CLASS_EDID_BANK_REQUEST_MANAGER(QObject *Parent = nullptr);

    // Request handlers (the arguments of CLASS_VARS::SIGNAL_NewValueEvent); false does nothing.
    void CheckRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void LoadRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SaveRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void EditEdidPrefFormatFromCustomSlotRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                                 QVariant const &Value);
    void EditEdidPrefFormatFromTemplateRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                               QVariant const &Value);

    // The templates 4096 pixels wide or more are marked unusable.
    void UpdateEdidPrefFormatFromTemplate();
};

// Decodes the editing area; true when the EDID is valid (also with an unusable
// preferred timing).
bool EdidBankRequest_UpdateInfo(QByteArray const &Data, int SizeCode);

#endif
