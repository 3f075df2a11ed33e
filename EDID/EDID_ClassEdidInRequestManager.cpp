#include "EDID/EDID_ClassEdidInRequestManager.h"

#include "EDID/EDID_Helpers.h"
#include "EDID/EDID_StatusDecoding.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_EDID/EDID_Class.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#define IN_REQUEST_LOCATION TRACE_LOCATION("EDID/EDID_ClassEdidInRequestManager")

namespace
{
QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

bool SynchroFinished()
{
    return SynchroFinishedObj != nullptr && SynchroFinishedObj->SyncroIsFinished();
}

T_EDID_STATUS_GROUP InGroup()
{
    T_EDID_STATUS_GROUP G;
    G.HolderIndex = IDX_INPUT_PLUG_Desc;
    G.BlockIndex = IDX_INPUT_PLUG_EDID_EXT_BLOCK_Desc;
    G.PrefFormatName = xEDID_IN_PREF_FORMAT_NAME_Desc;
    G.HashCode = xEDID_IN_HASHCODE_Desc;
    G.ProductName = xEDID_IN_PRODUCT_NAME_Desc;
    G.Hid = xEDID_IN_HID_Desc;
    G.SerialNum = xEDID_IN_SERIALNUM_Desc;
    G.ExtensionAvailable = xEDID_IN_EXTENSION_AVAILABLE_Desc;
    G.ExtensionValidity = xEDID_IN_EXTENSION_VALIDITY_Desc;
    G.ExtensionType = xEDID_IN_EXTENSION_TYPE_Desc;
    G.ExtPrefFormatName = xEDID_IN_EXT_PREF_FORMAT_NAME_Desc;
    G.IsHdmiCompat = xEDID_IN_IS_HDMI_COMPAT_Desc;
    G.IsAudioCompat = xEDID_IN_IS_AUDIO_COMPAT_Desc;
    G.IsHdrCompat = xEDID_IN_IS_HDR_COMPAT_Desc;
    G.Validity = xEDID_IN_VALIDITY_Desc;
    return G;
}

template <typename HANDLER> void Connect(CLASS_EDID_IN_REQUEST_MANAGER *Manager, CLASS_VARS *Var, HANDLER Handler)
{
    QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, Manager, Handler, Qt::QueuedConnection);
}
} // namespace

void EdidIn_UpdatePlugInfo(QByteArray const &Data, int Input, int Plug, int SizeCode)
{
    EdidStatus_Decode(InGroup(), Data, {Input, Plug}, SizeCode);
}

CLASS_EDID_IN_REQUEST_MANAGER::CLASS_EDID_IN_REQUEST_MANAGER(QObject *Parent) : QObject(Parent)
{
    typedef CLASS_EDID_IN_REQUEST_MANAGER M;
    Connect(this, xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc, &M::EditEdidPrefFormatFromCustomSlotRequest);
    Connect(this, xEDID_IN_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, &M::EditEdidPrefFormatFromTemplateRequest);
    Connect(this, xEDID_IN_DATA_Desc, &M::NewEdidDataStatusAvailable);
    Connect(this, xEDID_IN_DATA_SIZE_Desc, &M::NewEdidDataSizeStatus);
    UpdateEdidPrefFormatFromTemplate();
    if (SynchroFinishedObj != nullptr)
        connect(SynchroFinishedObj, &CLASS_SIGNAL_SYNCHRO_MOC_FINISH::SIGNAL_SynchroFinish, this,
                &M::SLOT_SynchroFinished, Qt::QueuedConnection);
    else
        QvTracesLevelError(IN_REQUEST_LOCATION + "Cannot connect on Synchro finished signal, obj is nullptr.", 0);
}

void CLASS_EDID_IN_REQUEST_MANAGER::UpdateEdidPrefFormatFromTemplate()
{
    CLASS_VARS_BOOL *Validity = xEDID_IN_EDIT_PREF_FORMAT_FROM_TEMPLATE_VALIDITY_Desc;
    QList<int> const Inputs = Validity->GetDimInList(DIM_INPUT_Desc);
    QList<int> const Plugs = Validity->GetDimInList(DIM_INPUT_PLUG_Desc);
    for (int Input : Inputs)
        for (int Plug : Plugs)
            for (int Template : EdidFct_WideTemplates())
                Validity->SetBool(Int(), false, {Input, Plug, Template});
}

void CLASS_EDID_IN_REQUEST_MANAGER::StoreRewrite(int Input, int Plug, _FORMAT_PARAMETERS const &Format)
{
    bool Ok = false;
    int const L = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input, Plug}, &Ok);
    if (!Ok)
        return;
    QByteArray Data;
    xEDID_IN_DATA_Desc->LinearGetByteArrayValue(Int(), L, Data);
    if (!CLASS_EDID::ModifyPreferedFormat(Format, Data))
        return;
    xEDID_IN_DATA_STORE_Desc->LinearSetByteArray(Int(), Data, L);
    xEDID_IN_DATA_STORE_SIZE_Desc->LinearSetVarSigned(Int(), xEDID_IN_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), L),
                                                      L);
    xEDID_IN_STORE_Desc->LinearSetBool(Int(), true, L);
}

void CLASS_EDID_IN_REQUEST_MANAGER::EditEdidPrefFormatFromCustomSlotRequest(CLASS_VARS *Var, QStringList const &,
                                                                            int LinearIndex, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    QList<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    if (Values.size() != 3)
        return;
    int const Slot = Values.at(2);
    if (!xCUSTOM_FORMAT_WAS_SETTED_Desc->GetBoolValue(Int(), {Slot}))
        return;
    bool Ok = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetCustomFormatParameters(Slot, &Ok);
    if (Ok)
        StoreRewrite(Values.at(0), Values.at(1), Format);
}

void CLASS_EDID_IN_REQUEST_MANAGER::EditEdidPrefFormatFromTemplateRequest(CLASS_VARS *Var, QStringList const &,
                                                                          int LinearIndex, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    QList<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    if (Values.size() != 3)
        return;
    int const Template = Values.at(2);
    bool Ok = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetTemplateFormatParameters(Template, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(IN_REQUEST_LOCATION + "Format template unknow, template :" + QString::number(Template), 0);
        return;
    }
    StoreRewrite(Values.at(0), Values.at(1), Format);
}

void CLASS_EDID_IN_REQUEST_MANAGER::NewEdidDataStatusAvailable(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                               QVariant const &Value)
{
    if (!SynchroFinished())
        return;
    QByteArray const Data = Value.toByteArray();
    xEDID_IN_DATA_EXPORT_Desc->LinearSetByteArray(Int(), Data, LinearIndex);
    int const SizeCode = xEDID_IN_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), LinearIndex);
    QList<int> Values;
    xEDID_IN_DATA_Desc->GetIndexInList(LinearIndex, Values);
    if (Values.size() == 2)
        EdidIn_UpdatePlugInfo(Data, Values.at(0), Values.at(1), SizeCode);
}

void CLASS_EDID_IN_REQUEST_MANAGER::NewEdidDataSizeStatus(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                          QVariant const &Value)
{
    if (SynchroFinished())
        xEDID_IN_DATA_EXPORT_SIZE_Desc->LinearSetVarSigned(Int(), Value.toInt(), LinearIndex);
}

void CLASS_EDID_IN_REQUEST_MANAGER::SLOT_SynchroFinished() const
{
    QList<int> const Inputs = xEDID_IN_DATA_Desc->GetDimInList(DIM_INPUT_Desc);
    QList<int> const Plugs = xEDID_IN_DATA_Desc->GetDimInList(DIM_INPUT_PLUG_Desc);
    for (int Input : Inputs)
        for (int Plug : Plugs)
        {
            bool Ok = false;
            int const L = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input, Plug}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(IN_REQUEST_LOCATION + "Conversion error", 0);
                continue;
            }
            QByteArray Data;
            xEDID_IN_DATA_Desc->LinearGetByteArrayValue(Int(), L, Data);
            int const SizeCode = xEDID_IN_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), L);
            xEDID_IN_DATA_EXPORT_Desc->LinearSetByteArray(Int(), Data, L);
            xEDID_IN_DATA_EXPORT_SIZE_Desc->LinearSetVarSigned(Int(), SizeCode, L);
            EdidIn_UpdatePlugInfo(Data, Input, Plug, SizeCode);
        }
}
