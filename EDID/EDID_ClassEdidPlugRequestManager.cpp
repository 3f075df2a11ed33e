#include "EDID/EDID_ClassEdidPlugRequestManager.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#define PLUG_REQUEST_LOCATION TRACE_LOCATION("EDID/EDID_ClassEdidPlugRequestManager")

CLASS_EDID_PLUG_REQUEST_MANAGER::CLASS_EDID_PLUG_REQUEST_MANAGER(T_PLUG_EDID const &PlugsArg, QObject *Parent)
    : QObject(Parent), Plugs(PlugsArg)
{
    typedef CLASS_EDID_PLUG_REQUEST_MANAGER M;
    for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(Plugs.Data), static_cast<CLASS_VARS *>(Plugs.Size),
                            static_cast<CLASS_VARS *>(Plugs.Validity)})
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this, &M::NewEdidDataAvailable, Qt::QueuedConnection);
    if (SynchroFinishedObj != nullptr)
        connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
                &M::SLOT_SynchroFinished, Qt::QueuedConnection);
    else
        QvTracesLevelError(PLUG_REQUEST_LOCATION + "Cannot connect on Synchro finished signal, obj is nullptr.", 0);
}

void CLASS_EDID_PLUG_REQUEST_MANAGER::Decode(int LinearIndex, int Output, int Plug) const
{
    QByteArray Data;
    Plugs.Data->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, LinearIndex, Data);
    int const SizeCode = Plugs.Size->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, LinearIndex);
    Plugs.Decoder(Data, Output, Plug, SizeCode);
}

void CLASS_EDID_PLUG_REQUEST_MANAGER::NewEdidDataAvailable(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                           QVariant const &)
{
    if (SynchroFinishedObj == nullptr || !SynchroFinishedObj->SyncroIsFinished())
        return;
    QList<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    if (Values.size() == 2)
        Decode(LinearIndex, Values.at(0), Values.at(1));
}

void CLASS_EDID_PLUG_REQUEST_MANAGER::SLOT_SynchroFinished() const
{
    QList<int> const Outputs = Plugs.Data->GetDimInList(Plugs.OutputDim);
    QList<int> const PlugValues = Plugs.Data->GetDimInList(Plugs.PlugDim);
    for (int Output : Outputs)
        for (int Plug : PlugValues)
        {
            bool Ok = false;
            int const L = Plugs.Index->GetLinearIndex({Output, Plug}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(PLUG_REQUEST_LOCATION + "Conversion error", 0);
                continue;
            }
            Decode(L, Output, Plug);
        }
}
