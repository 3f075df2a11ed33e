#include "EDID/EDID_ClassEdidMocRequestManager.h"

#include "EDID/EDID_StatusDecoding.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

namespace
{
T_EDID_STATUS_GROUP MocGroup()
{
    T_EDID_STATUS_GROUP G;
    G.HolderIndex = IDX_MOC_OUTPUT_PLUG_Desc;
    G.BlockIndex = IDX_MOC_OUTPUT_PLUG_EDID_EXT_BLOCK_Desc;
    G.PrefFormatName = xEDID_MOC_PREF_FORMAT_NAME_Desc;
    G.HashCode = xEDID_MOC_HASHCODE_Desc;
    G.ProductName = xEDID_MOC_PRODUCT_NAME_Desc;
    G.Hid = xEDID_MOC_HID_Desc;
    G.SerialNum = xEDID_MOC_SERIALNUM_Desc;
    G.ExtensionAvailable = xEDID_MOC_EXTENSION_AVAILABLE_Desc;
    G.ExtensionValidity = xEDID_MOC_EXTENSION_VALIDITY_Desc;
    G.ExtensionType = xEDID_MOC_EXTENSION_TYPE_Desc;
    G.ExtPrefFormatName = xEDID_MOC_EXT_PREF_FORMAT_NAME_Desc;
    G.IsHdmiCompat = xEDID_MOC_IS_HDMI_COMPAT_Desc;
    G.IsAudioCompat = xEDID_MOC_IS_AUDIO_COMPAT_Desc;
    G.IsHdrCompat = xEDID_MOC_IS_HDR_COMPAT_Desc;
    return G;
}
} // namespace

void EdidMoc_UpdatePlugInfo(QByteArray const &Data, int MocOutput, int Plug, int SizeCode)
{
    EdidStatus_Decode(MocGroup(), Data, {MocOutput, Plug}, SizeCode);
}

CLASS_EDID_MOC_REQUEST_MANAGER::CLASS_EDID_MOC_REQUEST_MANAGER(QObject *Parent)
    : CLASS_EDID_PLUG_REQUEST_MANAGER({xEDID_MOC_DATA_Desc, xEDID_MOC_DATA_SIZE_Desc, xEDID_MOC_VALIDITY_Desc,
                                       IDX_MOC_OUTPUT_PLUG_Desc, DIM_MOC_OUTPUT_Desc, DIM_MOC_OUTPUT_PLUG_Desc,
                                       EdidMoc_UpdatePlugInfo},
                                      Parent)
{
}
