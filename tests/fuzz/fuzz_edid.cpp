// The EDID object made from raw bytes, and everything the device reads from
// it: identity, preferred format, descriptors, and the CEA-861 and DisplayID
// extensions with their data blocks.

#include "fuzz_harness.h"

#include "MODULES/QT_EDID/EDID_Class.h"
#include "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAbstractDataBlock.h"
#include "MODULES/QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "MODULES/QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"

#include <QBitArray>
#include <QSize>

namespace
{
// Both readers here call the getters of one extension and drop the results, so a run can show a
// crash or a sanitizer report but not a wrong value. The entry point builds one EDID object from
// the input, stops if it is not valid, then reads its identity, its descriptor blocks and the
// extensions it lists. Extension pointers are checked for null there, which lets both readers take
// references.
void ReadCea(CLASS_EXTENSION_CEA_861 const &Cea)
{
    typedef CLASS_EXTENSION_CEA_861 CEA;
    Cea.GetRevisionNumber();
    CEA::T_MONITOR_SUPPORT Support;
    Cea.GetMonitorSupport(Support);
    QList<_DETAILED_TIMING> Timings;
    Cea.GetDetailedTimingDescriptor(Timings);
    QList<CEA::T_CEA_DATA_BLOCK_TAG> Tags;
    QList<int> Details;
    Cea.GetBlocksPresent(Tags, Details);
    Cea.GetPreferredFormatName();
    Cea.HasHDMI();
    Cea.HasVesaVTBExtDataBlock();
    Cea.HasInfoFrameDataBlock();
    // Two passes, Occurrence 0 and then 1, so each getter in the loop is also asked for a second
    // block of its kind, which the input need not contain. The output objects are declared inside
    // the loop, so the second pass starts with new ones.
    for (int Occurrence = 0; Occurrence < 2; ++Occurrence)
    {
        Cea.GetVideoData(Occurrence);
        CEA::T_VIDEO_CAPABILITY Capability;
        Cea.GetVideoCapability(Capability, Occurrence);
        CEA::T_COLORIMETRY Colorimetry;
        Cea.GetColorimetry(Colorimetry, Occurrence);
        Cea.GetYCbCR420VideoData(Occurrence);
        Cea.GetYCbCr420CapabilityMap(Occurrence);
        Cea.GetVideoFormatYCBAndRGB(Occurrence);
        Cea.GetAudioData(Occurrence);
        CEA::T_SPEAKER_ALLOCATION Speakers;
        Cea.GetSpeakerAllocation(Speakers, Occurrence);
        CEA::T_ROOM_CONFIGURATION Room;
        Cea.GetRoomConfiguration(Room, Occurrence);
        Cea.GetSpeakerLocationDescriptors(Occurrence);
        CEA::T_VESA_DDDB_V1_DECODED Device;
        Cea.GetVesaDisplayDeviceDataBlock(Device, Occurrence);
        CEA::T_DISPLAY_TRANSFER_CARACTERISTICS Transfer;
        Cea.GetVesaDisplayTransferCaracteristics(Transfer, Occurrence);
        // The three vendor getters below share this object, so the later two may be handed one the
        // call before has already written to.
        CEA::T_VENDOR_SPECIFIC Vendor;
        Cea.GetVendorSpecific(Vendor, Occurrence);
        Cea.GetVendorSpecificVideo(Vendor, Occurrence);
        Cea.GetVendorSpecificAudio(Vendor, Occurrence);
        CEA::T_HDMI_14_B_GENERAL_DATA Hdmi;
        Cea.GetHdmi14BGeneralVendorSpecific(Hdmi, Occurrence);
        CEA::T_HDMI_FORUM_VS_DATA Forum;
        Cea.GetHdmiForumVendorSpecific(Forum, Occurrence);
        CEA::T_HDR_STATIC_METADATA Hdr;
        Cea.GetHdrStaticMetadata(Hdr, Occurrence);
        QList<CEA::T_HDR_DYNAMIC_METADATA> Dynamic;
        Cea.GetHdrDynamicMetadata(Dynamic, Occurrence);
        CEA::T_INFOFRAME_DATA Infoframe;
        Cea.GetInfoframeData(Infoframe, Occurrence);
    }
    QByteArray Raw;
    Cea.GetExtensionRawData(Raw);
}

void ReadDisplayId(CLASS_EXTENSION_DISPLAY_ID const &DisplayId)
{
    DisplayId.GetExtensionVersionAndRevision();
    DisplayId.GetDisplayProductType();
    DisplayId.GetPresentBlocks();
    DisplayId.GetPreferredFormatName();
    // Blocks are read through one common type, so the same four calls serve every entry of the
    // list; a null entry is skipped.
    for (CLASS_ABSTRACT_DATA_BLOCK const *Block : DisplayId.GetListOfAllBlocks())
        if (Block != nullptr)
        {
            Block->GetDataBlock();
            Block->GetBlockTag();
            Block->GetBlockRevision();
            Block->GetBlockPayload();
        }
    QByteArray Raw;
    DisplayId.GetExtensionRawData(Raw);
}
} // namespace

// The expected extension count is asked of the raw bytes before the object exists, so inputs that
// IsValid() then refuses still exercise it. The rewrite of the preferred format comes last and
// works on a copy, which leaves Bytes as it was.
DRX_FUZZ_TARGET
{
    DrxFuzz::Application();
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    CLASS_EDID::GetExtensionsExpectedCount(Bytes);
    CLASS_EDID const Edid(Bytes);
    if (!Edid.IsValid())
        return 0;
    Edid.GetManufacturerId();
    Edid.GetProductId();
    Edid.GetProductSerialNumber();
    Edid.GetWeekAndYearOfManufactureOrModelYear();
    Edid.GetVersionAndRevision();
    Edid.GetScreenInfoType();
    QSize ScreenSize;
    Edid.GetHorizontalAndVerticalScreenSize(ScreenSize);
    float Number = 0;
    Edid.GetAspectRatio(Number);
    Edid.GetGammaValue(Number);
    Edid.GetPreferredFormat();
    Edid.GetPreferredFormatName();
    Edid.CheckPrefFormatValidity();
    Edid.ChecksumIsValid();
    for (int Block = CLASS_EDID::DESCRIPTOR_BLOCK_0; Block <= CLASS_EDID::DESCRIPTOR_BLOCK_3; ++Block)
    {
        // An enum has no built-in ++, so the loop counts in int and casts back; its bounds keep
        // the value between the first and last named blocks. Each getter below is tried on each
        // block whatever it holds, so it can also meet a descriptor of a kind it does not read.
        auto const Descriptor = static_cast<CLASS_EDID::T_18_BYTES_DESCRIPTOR_BLOCK>(Block);
        _DETAILED_TIMING Timing;
        Edid.GetDetailledTimingDescriptor(Timing, Descriptor);
        QString Text;
        Edid.GetDisplayProductName(Text, Descriptor);
        Edid.GetDisplayProductSerialNumber(Text, Descriptor);
        Edid.GetAlphanumericDataStringDescriptor(Text, Descriptor);
        CLASS_EDID::_RANGE_LIMITS Limits;
        Edid.GetDisplayRangeLimits(Limits, Descriptor);
        QList<CLASS_EDID::_CVT_INFOS> Codes;
        Edid.GetCvt3ByteCodeDescriptor(Codes, Descriptor);
        QBitArray Bits;
        Edid.GetEstablishedTimings3(Bits, Descriptor);
    }
    for (CLASS_EXTENSION_CEA_861 const *Cea : Edid.GetCeaExtensions())
        if (Cea != nullptr)
            ReadCea(*Cea);
    for (CLASS_EXTENSION_DISPLAY_ID const *DisplayId : Edid.GetDisplayIDExtensions())
        if (DisplayId != nullptr)
            ReadDisplayId(*DisplayId);
    QByteArray Rewritten = Bytes;
    CLASS_EDID::ModifyPreferedFormat(Edid.GetPreferredFormat(), Rewritten);
    return 0;
}
