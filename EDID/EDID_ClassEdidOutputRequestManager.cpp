#include "EDID/EDID_ClassEdidOutputRequestManager.h"

#include "EDID/EDID_StatusDecoding.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

namespace
{
T_EDID_STATUS_GROUP OutputGroup()
{
    T_EDID_STATUS_GROUP G;
    G.HolderIndex = IDX_OUTPUT_PLUG_Desc;
    G.BlockIndex = IDX_OUTPUT_PLUG_EDID_EXT_BLOCK_Desc;
    G.PrefFormatName = xEDID_OUT_PREF_FORMAT_NAME_Desc;
    G.HashCode = xEDID_OUT_HASHCODE_Desc;
    G.ProductName = xEDID_OUT_PRODUCT_NAME_Desc;
    G.Hid = xEDID_OUT_HID_Desc;
    G.SerialNum = xEDID_OUT_SERIALNUM_Desc;
    G.ExtensionAvailable = xEDID_OUT_EXTENSION_AVAILABLE_Desc;
    G.ExtensionValidity = xEDID_OUT_EXTENSION_VALIDITY_Desc;
    G.ExtensionType = xEDID_OUT_EXTENSION_TYPE_Desc;
    G.ExtPrefFormatName = xEDID_OUT_EXT_PREF_FORMAT_NAME_Desc;
    G.IsHdmiCompat = xEDID_OUT_IS_HDMI_COMPAT_Desc;
    G.IsAudioCompat = xEDID_OUT_IS_AUDIO_COMPAT_Desc;
    G.IsHdrCompat = xEDID_OUT_IS_HDR_COMPAT_Desc;
    return G;
}
} // namespace

void EdidOut_UpdatePlugInfo(QByteArray const &Data, int Output, int Plug, int SizeCode)
{
    EdidStatus_Decode(OutputGroup(), Data, {Output, Plug}, SizeCode);
}

CLASS_EDID_OUTPUT_REQUEST_MANAGER::CLASS_EDID_OUTPUT_REQUEST_MANAGER(QObject *Parent)
    : CLASS_EDID_PLUG_REQUEST_MANAGER({xEDID_OUT_DATA_Desc, xEDID_OUT_DATA_SIZE_Desc, xEDID_OUT_VALIDITY_Desc,
                                       IDX_OUTPUT_PLUG_Desc, DIM_OUTPUT_Desc, DIM_OUTPUT_PLUG_Desc,
                                       EdidOut_UpdatePlugInfo},
                                      Parent)
{
}
