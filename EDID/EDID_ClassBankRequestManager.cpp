#include "EDID/EDID_ClassBankRequestManager.h"

#include "EDID/EDID_Helpers.h"
#include "EDID/EDID_StatusDecoding.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "QT_EDID/EDID_Class.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#define REQUEST_LOCATION TRACE_LOCATION("EDID/EDID_ClassBankRequestManager")

namespace
{
QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

T_EDID_STATUS_GROUP RequestGroup()
{
    T_EDID_STATUS_GROUP G;
    G.BlockIndex = IDX_EDID_EXTENSION_BLOCK_Desc;
    G.PrefFormatName = xEDID_BANK_REQ_PREF_FORMAT_NAME_Desc;
    G.HashCode = xEDID_BANK_REQ_HASHCODE_Desc;
    G.ProductName = xEDID_BANK_REQ_PRODUCT_NAME_Desc;
    G.Hid = xEDID_BANK_REQ_HID_Desc;
    G.SerialNum = xEDID_BANK_REQ_SERIALNUM_Desc;
    G.ExtensionAvailable = xEDID_BANK_REQ_EXTENSION_AVAILABLE_Desc;
    G.ExtensionValidity = xEDID_BANK_REQ_EXTENSION_VALIDITY_Desc;
    G.ExtensionType = xEDID_BANK_REQ_EXTENSION_TYPE_Desc;
    G.ExtPrefFormatName = xEDID_BANK_REQ_EXT_PREF_FORMAT_NAME_Desc;
    G.IsHdmiCompat = xEDID_BANK_REQ_IS_HDMI_COMPAT_Desc;
    G.IsAudioCompat = xEDID_BANK_REQ_IS_AUDIO_COMPAT_Desc;
    G.IsHdrCompat = xEDID_BANK_REQ_IS_HDR_COMPAT_Desc;
    G.Label = xEDID_BANK_REQ_LABEL_Desc;
    G.CheckStatus = xEDID_BANK_REQ_CHECK_STATUS_Desc;
    return G;
}

QByteArray AreaData()
{
    QByteArray Data;
    xEDID_BANK_REQ_DATA_Desc->LinearGetByteArrayValue(Int(), 0, Data);
    return Data;
}

int AreaSizeCode()
{
    return xEDID_BANK_REQ_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), 0);
}

// Rewrites the area's preferred timing from a format and decodes the area; a
// refused rewrite leaves the area as it was.
void RewriteArea(_FORMAT_PARAMETERS const &Format)
{
    QByteArray Data = AreaData();
    if (!CLASS_EDID::ModifyPreferedFormat(Format, Data))
        return;
    xEDID_BANK_REQ_DATA_Desc->LinearSetByteArray(Int(), Data, 0);
    EdidBankRequest_UpdateInfo(Data, AreaSizeCode());
}

template <typename HANDLER> void Connect(CLASS_EDID_BANK_REQUEST_MANAGER *Manager, CLASS_VARS *Var, HANDLER Handler)
{
    QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, Manager, Handler, Qt::QueuedConnection);
}
} // namespace

bool EdidBankRequest_UpdateInfo(QByteArray const &Data, int SizeCode)
{
    return EdidStatus_Decode(RequestGroup(), Data, {}, SizeCode);
}

CLASS_EDID_BANK_REQUEST_MANAGER::CLASS_EDID_BANK_REQUEST_MANAGER(QObject *Parent) : QObject(Parent)
{
    typedef CLASS_EDID_BANK_REQUEST_MANAGER M;
    Connect(this, xEDID_BANK_REQ_CHECK_Desc, &M::CheckRequest);
    Connect(this, xEDID_BANK_REQ_LOAD_Desc, &M::LoadRequest);
    Connect(this, xEDID_BANK_REQ_SAVE_Desc, &M::SaveRequest);
    Connect(this, xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc, &M::EditEdidPrefFormatFromCustomSlotRequest);
    Connect(this, xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, &M::EditEdidPrefFormatFromTemplateRequest);
    UpdateEdidPrefFormatFromTemplate();
}

void CLASS_EDID_BANK_REQUEST_MANAGER::UpdateEdidPrefFormatFromTemplate()
{
    for (int Template : EdidFct_WideTemplates())
        xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_VALIDITY_Desc->LinearSetBool(Int(), false, Template);
}

void CLASS_EDID_BANK_REQUEST_MANAGER::CheckRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (Value.toBool())
        EdidBankRequest_UpdateInfo(AreaData(), AreaSizeCode());
}

void CLASS_EDID_BANK_REQUEST_MANAGER::LoadRequest(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                  QVariant const &Value)
{
    if (!Value.toBool() || !xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), LinearIndex))
        return;
    QByteArray Data;
    xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(Int(), LinearIndex, Data);
    xEDID_BANK_REQ_DATA_Desc->LinearSetByteArray(Int(), Data, 0);
    QString Label;
    xEDID_BANK_LABEL_Desc->LinearGetStringValue(Int(), LinearIndex, Label);
    xEDID_BANK_REQ_LABEL_Desc->LinearSetString(Int(), Label, 0);
    int const SizeCode = xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), LinearIndex);
    xEDID_BANK_REQ_DATA_SIZE_Desc->LinearSetVarSigned(Int(), SizeCode, 0);
    EdidBankRequest_UpdateInfo(Data, SizeCode);
}

void CLASS_EDID_BANK_REQUEST_MANAGER::SaveRequest(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                  QVariant const &Value)
{
    if (!Value.toBool() || EdidFct_IsProtectedBank(unsigned(LinearIndex)))
        return;
    QByteArray const Data = AreaData();
    int const SizeCode = AreaSizeCode();
    if (!EdidBankRequest_UpdateInfo(Data, SizeCode))
        return;
    QString Label;
    xEDID_BANK_REQ_LABEL_Desc->LinearGetStringValue(Int(), 0, Label);
    xEDID_BANK_LABEL_Desc->LinearSetString(Int(), Label, LinearIndex);
    xEDID_BANK_DATA_SIZE_Desc->LinearSetVarSigned(Int(), SizeCode, LinearIndex);
    xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), Data, LinearIndex);
}

void CLASS_EDID_BANK_REQUEST_MANAGER::EditEdidPrefFormatFromCustomSlotRequest(CLASS_VARS *, QStringList const &,
                                                                              int LinearIndex, QVariant const &Value)
{
    if (!Value.toBool() || !xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearGetBoolValue(Int(), LinearIndex))
        return;
    bool Ok = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetCustomFormatParameters(LinearIndex, &Ok);
    if (Ok)
        RewriteArea(Format);
}

void CLASS_EDID_BANK_REQUEST_MANAGER::EditEdidPrefFormatFromTemplateRequest(CLASS_VARS *, QStringList const &,
                                                                            int LinearIndex, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    bool Ok = false;
    _FORMAT_PARAMETERS const Format = FormatHlp_GetTemplateFormatParameters(LinearIndex, &Ok);
    if (!Ok)
    {
        QvTracesLevelError(REQUEST_LOCATION + "Format template unknow, template :" + QString::number(LinearIndex), 0);
        return;
    }
    RewriteArea(Format);
}
