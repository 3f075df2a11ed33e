#ifndef EDID_CLASSEXTENSIONCEA861_H
#define EDID_CLASSEXTENSIONCEA861_H

// One 128-byte CTA-861 extension block: header, data-block collection and
// detailed timing descriptors, decoded on demand from a working copy, and the
// data-block setters that append one block each.
//
// Every read is bounded by the block and by the length of the data block it
// belongs to; every edit that would carry bytes past byte 126, or a data
// block payload over 31 bytes, is refused with a trace and changes nothing.

#include "EDID_ClassAbstractExtension.h"
#include "QT_EDID/EDID_DetailedTiming.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QVersionNumber>

class CLASS_EXTENSION_CEA_861 : public CLASS_ABSTRACT_EXTENSION
{
public:
    enum T_CEA_DATA_BLOCK_TAG
    {
        CEA_TAG_AUDIO = 1,
        CEA_TAG_VIDEO = 2,
        CEA_TAG_VENDOR_SPECIFIC = 3,
        CEA_TAG_SPEAKER_ALLOCATION = 4,
        CEA_TAG_VESA_DTC = 5,
        CEA_TAG_EXTENDED = 7,
    };

    // Keys into the extended-tag table (not the codes themselves).
    enum T_CEA_DATA_BLOCK_EXTENDED
    {
        CEA_EXT_VIDEO_CAPABILITY = 0,
        CEA_EXT_VENDOR_SPECIFIC_VIDEO = 1,
        CEA_EXT_VESA_DISPLAY_DEVICE = 2,
        CEA_EXT_VESA_VIDEO_TIMING_BLOCK = 3,
        CEA_EXT_COLORIMETRY = 4,
        CEA_EXT_HDR_STATIC_METADATA = 5,
        CEA_EXT_HDR_DYNAMIC_METADATA = 6,
        CEA_EXT_VIDEO_FORMAT_PREFERENCE = 7,
        CEA_EXT_YCBCR420_VIDEO = 8,
        CEA_EXT_YCBCR420_CAPABILITY_MAP = 9,
        CEA_EXT_VENDOR_SPECIFIC_AUDIO = 10,
        CEA_EXT_ROOM_CONFIGURATION = 11,
        CEA_EXT_SPEAKER_LOCATION = 12,
        CEA_EXT_INFOFRAME = 13,
    };

    static constexpr unsigned int IEEE_HDMI_14B = 0x000C03;
    static constexpr unsigned int IEEE_HDMI_FORUM = 0xC45DD8;

    struct T_MONITOR_SUPPORT
    {
        bool underscan = false;
        bool basicAudio = false;
        bool ycbcr444 = false;
        bool ycbcr422 = false;
        int nativeDtdCount = 0;
    };

    // One short video descriptor byte as stored.
    struct T_CEA_VIDEO_DATA_BLOCK
    {
        unsigned char svd = 0;
    };

    struct T_VIDEO_DESCRIPTOR
    {
        bool native = false;
        _FORMAT_PARAMETERS format;
        int vic = 0;
    };

    struct T_VIDEO_CAPABILITY
    {
        bool ycQuantizationSelectable = false;
        bool rgbQuantizationSelectable = false;
        int ptScanBehaviour = 0;
        int itScanBehaviour = 0;
        int ceScanBehaviour = 0;
    };

    struct T_COLORIMETRY
    {
        bool xvYcc601 = false;
        bool xvYcc709 = false;
        bool opYcc601 = false;
        bool opRgb = false;
        bool sYcc601 = false;
        bool bt2020Rgb = false;
        bool bt2020Ycc = false;
        bool bt2020cYcc = false;
        bool dciP3 = false;
        bool md0 = false;
        bool md1 = false;
        bool md2 = false;
        bool md3 = false;
    };

    struct T_420_CAPABILITY_MAP
    {
        QBitArray capabilityBits;
    };

    struct T_AUDIO_BLOCK
    {
        int format = 0;
        int channelCount = 0;
        QBitArray sampleRates = QBitArray(7); // 32, 44.1, 48, 88.2, 96, 176.4, 192 kHz
        QBitArray sampleSizes = QBitArray(3); // 16, 20, 24 bit
        int maxBitRate = 0; // kHz
        int formatValue = 0;
        int profile = 0;
        QBitArray frameLengths = QBitArray(2);
        bool mpegSurround = false;
    };

    // Field k is bit k mod 8 of payload byte k / 8.
    struct T_SPEAKER_ALLOCATION
    {
        bool flFr = false; // byte 0
        bool lfe1 = false;
        bool fc = false;
        bool blBr = false;
        bool bc = false;
        bool flcFrc = false;
        bool rlcRrc = false;
        bool flwFrw = false;
        bool tpFlTpFr = false; // byte 1
        bool tpC = false;
        bool tpFc = false;
        bool lsRs = false;
        bool lfe2 = false;
        bool tpBc = false;
        bool siLSiR = false;
        bool tpSiLTpSiR = false;
        bool tpBlTpBr = false; // byte 2
        bool btFc = false;
        bool btFlBtFr = false;
        bool tpLsTpRs = false;
    };

    struct T_ROOM_CONFIGURATION
    {
        bool speakerCountValid = false;
        int speakerCount = 0;
        QBitArray speakers = QBitArray(20);
        bool locationDescriptorsPresent = false;
        int xMax = 0;
        int yMax = 0;
        int zMax = 0;
        bool displayPresent = false;
        float displayX = 0;
        float displayY = 0;
        float displayZ = 0;
    };

    struct T_SPEAKER_LOCATION
    {
        int speakerId = 0;
        int channelIndex = 0;
        bool active = false;
        bool coordinatesPresent = false;
        float x = 0;
        float y = 0;
        float z = 0;
    };

    struct T_VESA_DDDB_V1_DECODED
    {
        int interfaceType = 0;
        int laneCount = 0;
        int interfaceSubtype = 0;
        QVersionNumber interfaceVersion;
        int contentProtection = 0;
        int minClock = 0;
        int maxClock = 0;
        int nativeWidth = 0;
        int nativeHeight = 0;
        float aspectRatio = 0;
        int defaultOrientation = 0;
        int rotationCapability = 0;
        int zeroPixelLocation = 0;
        int scanDirection = 0;
        int subpixelLayout = 0;
        float horizontalPitch = 0;
        float verticalPitch = 0;
        int responseTimeFlag = 0;
        int responseTime = 0;
        int horizontalOverscan = 0;
        int verticalOverscan = 0;
        int miscellaneousCode = 0;
        bool miscellaneousBit4 = false;
        bool miscellaneousBit3 = false;
        bool miscellaneousBit5 = false;
        bool audioFlagBit7 = false;
        bool audioFlagBit6 = false;
        bool audioFlagBit5 = false;
        short audioDelay = 0; // ms; byte 18 bit 7 set means positive
        int frameRateConversion = 0;
        int frameRateRange = 0;
        int nativeFrameRate = 0;
        int interfaceColourDepth = 0;
        int deviceColourDepth = 0;
        int additionalPrimaryCount = 0;
        double additionalPrimaries[6] = {0, 0, 0, 0, 0, 0}; // x, y of primaries 1 to 3
    };

    struct T_DISPLAY_TRANSFER_CARACTERISTICS
    {
        int curveType = 0;
        float firstLuminance = 0;
        int blockLength = 0;
        QList<float> luminances;
    };

    struct T_VENDOR_SPECIFIC
    {
        unsigned int ieeeIdentifier = 0;
        QByteArray payload;
    };

    struct T_HDMI_3D_ENTRY
    {
        int vicOrder = 0;
        int structure = 0;
        int detail = 0; // 0 unless structure is 8
    };

    struct T_HDMI_14_B_GENERAL_DATA
    {
        unsigned int ieeeIdentifier = 0;
        unsigned char physicalAddressA = 0;
        unsigned char physicalAddressB = 0;
        unsigned char physicalAddressC = 0;
        unsigned char physicalAddressD = 0;
        bool supportsAi = false;
        bool dc48Bit = false;
        bool dc36Bit = false;
        bool dc30Bit = false;
        bool dcY444 = false;
        bool dviDual = false;
        bool cnc0 = false;
        bool cnc1 = false;
        bool cnc2 = false;
        bool cnc3 = false;
        int maxTmdsClock = 0; // MHz
        bool latencyFieldsPresent = false;
        int videoLatency = 0;
        int audioLatency = 0;
        bool interlacedLatencyFieldsPresent = false;
        int interlacedVideoLatency = 0;
        int interlacedAudioLatency = 0;
        bool hdmiVideoPresent = false;
        bool threeDPresent = false;
        int threeDMultiPresent = 0;
        int imageSize = 0;
        int hdmiVicLength = 0;
        // Bytes of the 3D entries alone (the 3D length less the structure and mask bytes).
        int hdmi3DLength = 0;
        QList<int> hdmiVics;
        QBitArray threeDStructureAll = QBitArray(9);
        QBitArray threeDMask = QBitArray(16);
        QList<T_HDMI_3D_ENTRY> threeDEntries;
    };

    struct T_HDMI_FORUM_VS_DATA
    {
        unsigned int ieeeIdentifier = 0;
        int version = 0;
        int maxTmdsCharacterRate = 0; // Mcsc
        QBitArray featureFlags = QBitArray(8);
        QBitArray formatFlags = QBitArray(4);
        int maxFrlRate = 0;
        bool vrrFlagsPresent = false;
        QBitArray vrrFlags = QBitArray(8);
        bool vrrRangePresent = false;
        int vrrMin = 0;
        int vrrMax = 0;
        bool dscPresent = false;
        QBitArray dscFlags = QBitArray(8);
        int dscMaxSlices = 0;
        int dscMaxFrlRate = 0;
        int dscTotalChunkBytes = 0;
    };

    struct T_HDR_STATIC_METADATA
    {
        QBitArray eotf = QBitArray(8);
        bool staticMetadataType1 = false;
        bool maxLuminancePresent = false;
        float maxLuminance = 0;
        bool maxFrameAverageLuminancePresent = false;
        float maxFrameAverageLuminance = 0;
        bool minLuminancePresent = false;
        float minLuminance = 0;
    };

    struct T_HDR_DYNAMIC_METADATA
    {
        int type = 0;
        unsigned char version = 0;
        int length = 0;
        QByteArray payload;
    };

    struct T_INFOFRAME_DATA
    {
        int processingDescriptorValue = 0;
        QByteArray processingPayload;
        QList<int> infoFrameTypes;
        QList<int> payloadLengths;
        QList<QByteArray> vendorIdentifiers;
        QList<QByteArray> payloads;
    };

    explicit CLASS_EXTENSION_CEA_861(QByteArray const &bytes);
    ~CLASS_EXTENSION_CEA_861() override;

    T_EXTENSION_TYPE GetExtensionType() const override;
    bool VerifyExtension() override;

    // Extended tag code of a key (0 for a key outside the table).
    static int ExtendedTagCode(T_CEA_DATA_BLOCK_EXTENDED key);

    // Header.
    int GetRevisionNumber() const;
    int GetDtdOffset() const;
    int GetNumberOfNativeDetailedTiming() const;
    bool GetMonitorSupport(T_MONITOR_SUPPORT &support) const;
    bool GetDetailedTimingDescriptor(QList<_DETAILED_TIMING> &timings) const;
    int GetNumberOfDtdBlocks() const;
    int GetRealBlocksSize() const;
    void RefreshNumberOfDtd();

    // Walks and directory. Positions count from block byte 4.
    bool IsBlockWithTagPresent(T_CEA_DATA_BLOCK_TAG tag, int &position, int &length, int ieeeIdentifier,
                               int occurrence) const;
    bool IsBlockWithExtendedTagPresent(T_CEA_DATA_BLOCK_EXTENDED key, int &position, int &length, int occurrence) const;
    bool BlockIsPresent(T_CEA_DATA_BLOCK_TAG tag, T_CEA_DATA_BLOCK_EXTENDED key) const;
    bool VendorSpecificBlockIsPresent(int ieeeIdentifier) const;
    void GetBlocksPresent(QList<T_CEA_DATA_BLOCK_TAG> &tags, QList<int> &details) const;

    // Editing.
    bool SaveDataBlock(int size, unsigned char const *bytes);
    void UpdateChecksum();
    void SetRevisionNumber(int revision);
    void SetMonitorSupport(T_MONITOR_SUPPORT const &support);
    void SetNumberOfNativeDetailedTiming(int count);
    void SetDtdOffset(int offset);
    bool SetDetailedTimingDescriptor(_DETAILED_TIMING const &timing);
    void GetExtensionRawData(QByteArray &out) const;

    // Video blocks.
    QList<T_VIDEO_DESCRIPTOR> GetVideoData(int occurrence) const;
    QList<T_VIDEO_DESCRIPTOR> ComputeVideoDescriptorFromRawData(QList<T_CEA_VIDEO_DATA_BLOCK *> const &svds) const;
    bool GetVideoCapability(T_VIDEO_CAPABILITY &capability, int occurrence) const;
    bool GetColorimetry(T_COLORIMETRY &colorimetry, int occurrence) const;
    QList<T_VIDEO_DESCRIPTOR> GetYCbCR420VideoData(int occurrence) const;
    QBitArray GetYCbCr420CapabilityMap(int occurrence) const;
    bool HasVesaVTBExtDataBlock() const;
    QList<_FORMAT_PARAMETERS> GetVideoFormatPreference(QList<int> &dtdReferences, QBitArray &isDtdReference,
                                                       int occurrence) const;
    // Always empty: the formats that a 4:2:0 capability map marks are not listed.
    QList<_FORMAT_PARAMETERS> GetVideoFormatYCBAndRGB(int occurrence) const;
    QString GetPreferredFormatName() const;
    bool SetVideoData(QList<T_VIDEO_DESCRIPTOR> const &descriptors);
    bool SetVideoCapability(T_VIDEO_CAPABILITY const &capability);
    bool SetColorimetry(T_COLORIMETRY const &colorimetry);
    bool SetYCbCR420VideoData(QList<T_VIDEO_DESCRIPTOR> const &descriptors);
    bool SetYCbCr420CapabilityMap(T_420_CAPABILITY_MAP const &map);
    bool SetVideoFormatPreferences(QList<_FORMAT_PARAMETERS> &formats, QList<int> dtdReferences,
                                   QBitArray isDtdReference);

    // Audio blocks.
    QList<T_AUDIO_BLOCK> GetAudioData(int occurrence) const;
    bool SetAudioData(QList<T_AUDIO_BLOCK> const &descriptors);

    // Speakers and room.
    bool GetSpeakerAllocation(T_SPEAKER_ALLOCATION &allocation, int occurrence) const;
    bool SetSpeakerAllocation(T_SPEAKER_ALLOCATION const &allocation);
    bool GetRoomConfiguration(T_ROOM_CONFIGURATION &room, int occurrence) const;
    bool SetRoomConfiguration(T_ROOM_CONFIGURATION const &room);
    QList<T_SPEAKER_LOCATION> GetSpeakerLocationDescriptors(int occurrence) const;
    bool SetSpeakerLocationDescriptors(QList<T_SPEAKER_LOCATION> const &locations);

    // VESA blocks.
    bool GetVesaDisplayDeviceDataBlock(T_VESA_DDDB_V1_DECODED &device, int occurrence) const;
    bool SetVesaDisplayDeviceDataBlock(T_VESA_DDDB_V1_DECODED const &device);
    bool GetVesaDisplayTransferCaracteristics(T_DISPLAY_TRANSFER_CARACTERISTICS &transfer, int occurrence) const;
    bool SetVesaDisplayTransferCaracteristics(T_DISPLAY_TRANSFER_CARACTERISTICS const &transfer);

    // Vendor-specific blocks.
    bool GetVendorSpecific(T_VENDOR_SPECIFIC &vendor, int occurrence) const;
    bool GetVendorSpecificVideo(T_VENDOR_SPECIFIC &vendor, int occurrence) const;
    bool GetVendorSpecificAudio(T_VENDOR_SPECIFIC &vendor, int occurrence) const;
    bool SetVendorSpecific(T_VENDOR_SPECIFIC const &vendor);
    bool SetVendorSpecificVideo(T_VENDOR_SPECIFIC const &vendor);
    bool SetVendorSpecificAudio(T_VENDOR_SPECIFIC const &vendor);
    bool HasHDMI() const;
    bool GetHdmi14BGeneralVendorSpecific(T_HDMI_14_B_GENERAL_DATA &hdmi, int occurrence) const;
    bool SetHdmi14BGeneralVendorSpecific(T_HDMI_14_B_GENERAL_DATA const &hdmi);
    void GetHdmiForumVendorSpecific(T_HDMI_FORUM_VS_DATA &forum, int occurrence) const;
    bool SetHdmiForumVendorSpecific(T_HDMI_FORUM_VS_DATA const &forum);

    // HDR and InfoFrame blocks.
    bool GetHdrStaticMetadata(T_HDR_STATIC_METADATA &metadata, int occurrence) const;
    bool SetHdrStaticMetadata(T_HDR_STATIC_METADATA const &metadata);
    bool GetHdrDynamicMetadata(QList<T_HDR_DYNAMIC_METADATA> &metadata, int occurrence) const;
    bool SetHdrDynamicMetadata(QList<T_HDR_DYNAMIC_METADATA> const &metadata);
    void GetInfoframeData(T_INFOFRAME_DATA &infoFrame, int occurrence) const;
    bool SetInfoFrameData(T_INFOFRAME_DATA const &infoFrame);
    bool HasInfoFrameDataBlock() const;

private:
    // A found data block: payload byte i lies at block byte 4 + position + i.
    struct Block
    {
        int position = 0;
        int length = 0;
    };

    bool CheckBlock(T_EXTENSION_ERROR &error) const;
    // End of the data-block collection as a collection position (block byte
    // min(d, 127) - 4), or -1 when there is no collection.
    int CollectionEnd(int dtdOffset) const;
    int DtdStart() const;
    unsigned int VendorIdentifierAt(int headerPosition, int length) const;
    // Payload byte i of a found block, 0 when i lies outside the block.
    unsigned char PayloadByte(Block const &block, int i) const;
    QByteArray PayloadBytes(Block const &block, int from, int to) const;
    // The one walk of the data blocks whose headers lie below end (a
    // collection position), a block that runs past end ending it:
    // visit(position, header, length) of each in order until it answers true.
    // Returns where the walk stopped: that block, or one past the last.
    template <typename VISIT> int WalkBlocks(int end, VISIT visit) const;
    // The frame of the tag and extended walks: the occurrence-th block that
    // match(position, header, length) takes, below the DTD offset.
    template <typename MATCH> bool FindOccurrence(MATCH match, int &position, int &length, int occurrence) const;
    // Whether a vendor-specific block with that identifier lies below end.
    bool VendorBlockBelow(int end, unsigned int ieeeIdentifier) const;
    bool FindTag(T_CEA_DATA_BLOCK_TAG tag, int ieeeIdentifier, int occurrence, Block &block) const;
    bool FindExtended(T_CEA_DATA_BLOCK_EXTENDED key, int occurrence, Block &block) const;
    // Appends a data block: header from tag and payload length, then the
    // extended tag code when extended, then the payload. Refuses payloads over 31 bytes.
    bool AppendDataBlock(T_CEA_DATA_BLOCK_TAG tag, int extendedCode, QByteArray const &payload, char const *caller);

    unsigned char blockBytes[EXTENSION_BLOCK_SIZE];
    unsigned char *dataBlocks;
    int numberOfDtd;
    int realBlocksSize;
};

#endif
