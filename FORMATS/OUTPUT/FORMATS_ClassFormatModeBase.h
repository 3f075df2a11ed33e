#ifndef FORMATS_CLASSFORMATMODEBASE_H
#define FORMATS_CLASSFORMATMODEBASE_H

// What the format modes of the outputs and of the monitoring outputs share as
// objects: a format update request turned into the mode's UpdateFormat, the
// change notifications of their variables queued to their handlers, and the
// publication of a format on the outputs that carry it.

#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_FORMAT_MODE_BASE : public QObject
{
public:
    explicit CLASS_FORMAT_MODE_BASE(QObject *Parent) : QObject(Parent) {}

    // A write of true to the update request of an output.
    void SLOT_UpdateFormatRequest(CLASS_VARS *, QStringList const &, int Output, QVariant const &Value)
    {
        if (Value.toBool())
            UpdateFormat(Output);
    }
    // A change of the flags that tell which custom format slots hold a format.
    virtual void SLOT_CustomSlotValidityChangedRequest(CLASS_VARS *Var, QStringList const &Sources, int Slot,
                                                       QVariant const &Value) = 0;
    // A change of an output's group, DP-box or output-mode layout.
    virtual void SLOT_GroupSettingChanged(CLASS_VARS *Var, QStringList const &Sources, int Output,
                                          QVariant const &Value) = 0;
    // Applies the current request of the output when it is in this object's mode.
    virtual void UpdateFormat(int Output) = 0;
    // Writes the mode's generation variables of the output.
    virtual void UpdateVarModeFormatParameters(int Output) const = 0;

protected:
    // Publishes Format, named FormatName, on Count outputs from First, one
    // after the other: the mode's generation variables, the format-parameter
    // set (its update flag last), then the status format name.
    void PublishFormat(T_FORMAT_MODE_SIDE const &Side, _FORMAT_PARAMETERS const &Format, int FormatName, int First,
                       int Count) const
    {
        for (int Carrier = First; Carrier < First + Count; ++Carrier)
        {
            UpdateVarModeFormatParameters(Carrier);
            FormatMode_WriteParameters(Side, Format, Carrier);
            FormatMode_Set(Side.StatusFormat, FormatName, Carrier);
        }
    }

    template <typename MODE>
    void ConnectQueued(CLASS_VARS *Var, void (MODE::*Slot)(CLASS_VARS *, QStringList const &, int, QVariant const &))
    {
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, static_cast<MODE *>(this), Slot, Qt::QueuedConnection);
    }
};

#endif
