#ifndef EDID_CLASS_H
#define EDID_CLASS_H

// One EDID decoded from raw bytes: a working copy of the 128-byte base block
// that every getter reads and every setter writes (each accepted write ends
// with the checksum byte), the extension objects, the preferred timing
// decoded at construction, a validity flag and an error text.

#include "QT_EDID/EDID_DetailedTiming.h"
#include "QT_EDID/EDID_Helpers.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QVersionNumber>

class CLASS_ABSTRACT_EXTENSION;
class CLASS_EXTENSION_CEA_861;
class CLASS_EXTENSION_DISPLAY_ID;

class CLASS_EDID
{
public:
    enum T_18_BYTES_DESCRIPTOR_BLOCK
    {
        DESCRIPTOR_BLOCK_0 = 0,
        DESCRIPTOR_BLOCK_1 = 1,
        DESCRIPTOR_BLOCK_2 = 2,
        DESCRIPTOR_BLOCK_3 = 3,
    };

    enum T_18_BLOCK_DESCRIPTOR_TYPE
    {
        DESCRIPTOR_SERIAL_NUMBER = 0, // 0xFF
        DESCRIPTOR_ALPHANUMERIC_STRING = 1, // 0xFE
        DESCRIPTOR_RANGE_LIMITS = 2, // 0xFD
        DESCRIPTOR_PRODUCT_NAME = 3, // 0xFC
        DESCRIPTOR_COLOR_POINT = 4, // 0xFB
        DESCRIPTOR_STANDARD_TIMINGS = 5, // 0xFA
        DESCRIPTOR_COLOR_MANAGEMENT = 6, // 0xF9
        DESCRIPTOR_CVT_3_BYTES = 7, // 0xF8
        DESCRIPTOR_ESTABLISHED_TIMINGS_III = 8, // 0xF7
        DESCRIPTOR_DUMMY = 9, // 0x10
        DESCRIPTOR_OTHER = 10,
    };

    enum T_MANUFACTURE_DATA_TYPE
    {
        MANUFACTURE_MODEL_YEAR = 0,
        MANUFACTURE_WEEK_AND_YEAR = 1,
        MANUFACTURE_ERROR = 2,
    };

    struct _MANUFACTURE_DATA
    {
        T_MANUFACTURE_DATA_TYPE kind = MANUFACTURE_ERROR;
        int week = 0;
        int year = 0;
    };

    enum T_SCREEN_INFO_TYPE
    {
        SCREEN_INFO_SIZE = 0,
        SCREEN_INFO_LANDSCAPE_RATIO = 1,
        SCREEN_INFO_PORTRAIT_RATIO = 2,
        SCREEN_INFO_UNDEFINED = 3,
        SCREEN_INFO_ERROR = 4,
    };

    enum T_ANALOG_SIGNAL_LEVEL
    {
        SIGNAL_LEVEL_0700_0300 = 0,
        SIGNAL_LEVEL_0714_0286 = 1,
        SIGNAL_LEVEL_1000_0400 = 2,
        SIGNAL_LEVEL_0700_0000 = 3,
        SIGNAL_LEVEL_NONE = 4,
    };

    enum T_DIGITAL_COLOR_DEPTH
    {
        COLOR_DEPTH_UNDEFINED = 0,
        COLOR_DEPTH_6 = 1,
        COLOR_DEPTH_8 = 2,
        COLOR_DEPTH_10 = 3,
        COLOR_DEPTH_12 = 4,
        COLOR_DEPTH_14 = 5,
        COLOR_DEPTH_16 = 6,
        COLOR_DEPTH_RESERVED = 7,
    };

    enum T_DIGITAL_INTERFACE
    {
        DIGITAL_INTERFACE_UNDEFINED = 0,
        DIGITAL_INTERFACE_DVI = 1,
        DIGITAL_INTERFACE_HDMI_A = 2,
        DIGITAL_INTERFACE_HDMI_B = 3,
        DIGITAL_INTERFACE_MDDI = 4,
        DIGITAL_INTERFACE_DISPLAYPORT = 5,
        DIGITAL_INTERFACE_OTHER = 6,
    };

    enum T_ANALOG_DISPLAY_TYPE
    {
        DISPLAY_TYPE_MONOCHROME = 0,
        DISPLAY_TYPE_RGB = 1,
        DISPLAY_TYPE_NON_RGB = 2,
        DISPLAY_TYPE_UNDEFINED = 3,
        DISPLAY_TYPE_NONE = 4,
    };

    enum T_DIGITAL_COLOR_ENCODING
    {
        COLOR_ENCODING_RGB444 = 0,
        COLOR_ENCODING_RGB444_YCRCB444 = 1,
        COLOR_ENCODING_RGB444_YCRCB422 = 2,
        COLOR_ENCODING_RGB444_YCRCB444_YCRCB422 = 3,
        COLOR_ENCODING_NONE = 4,
    };

    struct _ANALOG_VIDEO_INPUT_DEFINITION
    {
        T_ANALOG_SIGNAL_LEVEL signalLevel = SIGNAL_LEVEL_NONE;
        int videoSetup = 0;
        bool compositeSyncOnHorizontal = false;
        bool compositeSyncOnGreen = false;
        bool serration = false;
        bool separateSyncs = false;
    };

    struct _DIGITAL_VIDEO_INPUT_DEFINITION
    {
        T_DIGITAL_COLOR_DEPTH colorBitDepth = COLOR_DEPTH_UNDEFINED;
        T_DIGITAL_INTERFACE interface = DIGITAL_INTERFACE_UNDEFINED;
        bool dfpCompatible = false;
    };

    struct _SUPPORTED_FEATURES
    {
        bool standby = false;
        bool suspend = false;
        bool activeOff = false;
        T_ANALOG_DISPLAY_TYPE displayType = DISPLAY_TYPE_NONE;
        T_DIGITAL_COLOR_ENCODING colorEncoding = COLOR_ENCODING_NONE;
        bool srgbDefault = false;
        bool preferredTimingNative = false;
        bool continuousFrequency = false;
    };

    struct _DISPLAY_CHROMACITY_COORDINATES
    {
        double redX = 0;
        double redY = 0;
        double greenX = 0;
        double greenY = 0;
        double blueX = 0;
        double blueY = 0;
        double whiteX = 0;
        double whiteY = 0;
    };

    // Bit order of the established timings I and II and the manufacturer's timing.
    enum T_ESTABLISHED_TIMINGS_I_II
    {
        ESTABLISHED_720x400_70 = 0,
        ESTABLISHED_720x400_88 = 1,
        ESTABLISHED_640x480_60 = 2,
        ESTABLISHED_640x480_67 = 3,
        ESTABLISHED_640x480_72 = 4,
        ESTABLISHED_640x480_75 = 5,
        ESTABLISHED_800x600_56 = 6,
        ESTABLISHED_800x600_60 = 7,
        ESTABLISHED_800x600_72 = 8,
        ESTABLISHED_800x600_75 = 9,
        ESTABLISHED_832x624_75 = 10,
        ESTABLISHED_1024x768_87I = 11,
        ESTABLISHED_1024x768_60 = 12,
        ESTABLISHED_1024x768_70 = 13,
        ESTABLISHED_1024x768_75 = 14,
        ESTABLISHED_1280x1024_75 = 15,
        ESTABLISHED_1152x870_75 = 16,
    };

    enum T_STANDARD_TIMING_INDEX
    {
        STANDARD_TIMING_0 = 0,
        STANDARD_TIMING_1,
        STANDARD_TIMING_2,
        STANDARD_TIMING_3,
        STANDARD_TIMING_4,
        STANDARD_TIMING_5,
        STANDARD_TIMING_6,
        STANDARD_TIMING_7,
    };

    struct T_STANDARD_TIMINGS_PARAMETERS
    {
        bool used = false;
        unsigned int horizontalActivePixels = 0;
        unsigned int verticalActiveLines = 0;
        unsigned int refreshRate = 0; // Hz
        _FORMAT_ASP_RATIO aspectRatio = FORMAT_ASP_RATIO_NONE;
    };

    struct _COLOR_POINT
    {
        unsigned char WhitePointIndex = 0;
        double WhiteX = 0;
        double WhiteY = 0;
        float Gamma = 0;
    };

    struct _COLOR_MANAGEMENT
    {
        unsigned short RedA3 = 0;
        unsigned short RedA2 = 0;
        unsigned short GreenA3 = 0;
        unsigned short GreenA2 = 0;
        unsigned short BlueA3 = 0;
        unsigned short BlueA2 = 0;
    };

    enum T_RANGE_TIMING_SUPPORT
    {
        RANGE_DEFAULT_GTF = 0,
        RANGE_SECONDARY_GTF = 1,
        RANGE_LIMITS_ONLY = 2,
        RANGE_CVT = 3,
    };

    struct _RANGE_LIMITS
    {
        unsigned short MinVerticalRate = 0;
        unsigned short MaxVerticalRate = 0;
        unsigned short MinHorizontalRate = 0;
        unsigned short MaxHorizontalRate = 0;
        unsigned short MaxPixelClock = 0;
        T_RANGE_TIMING_SUPPORT TimingSupport = RANGE_DEFAULT_GTF;
        unsigned short GtfStartBreakFrequency = 0;
        unsigned short GtfC = 0;
        unsigned short GtfM = 0;
        unsigned short GtfK = 0;
        unsigned short GtfJ = 0;
        unsigned short CvtVersionMajor = 0;
        unsigned short CvtVersionMinor = 0;
        unsigned short CvtAdditionalClockPrecision = 0;
        unsigned short CvtMaxActivePixels = 0;
        QBitArray CvtSupportedAspectRatios = QBitArray(5); // 4:3, 16:9, 16:10, 5:4, 15:9
        _FORMAT_ASP_RATIO CvtPreferredAspectRatio = FORMAT_ASP_RATIO_NONE;
        bool CvtReducedBlanking = false;
        bool CvtStandardBlanking = false;
        bool CvtHorizontalShrink = false;
        bool CvtHorizontalStretch = false;
        bool CvtVerticalShrink = false;
        bool CvtVerticalStretch = false;
        unsigned short CvtPreferredVerticalRate = 0;
    };

    struct _CVT_INFOS
    {
        unsigned short AddressableLines = 0;
        _FORMAT_ASP_RATIO AspectRatio = FORMAT_ASP_RATIO_NONE;
        unsigned int PreferredVerticalRate = 0; // 0 50 Hz, 1 60 Hz, 2 75 Hz, 3 85 Hz
        QBitArray SupportedRates = QBitArray(5);
    };

    explicit CLASS_EDID(QByteArray const &data);
    ~CLASS_EDID();
    CLASS_EDID(CLASS_EDID const &) = delete;
    CLASS_EDID &operator=(CLASS_EDID const &) = delete;

    bool IsValid() const;
    QString const &GetErrorString() const;

    // Identity.
    QString GetManufacturerId() const;
    void SetManufacturerId(QString const &id);
    QString GetProductId() const;
    void SetProductId(QString const &id);
    QString GetProductSerialNumber() const;
    void SetProductSerialNumber(QString const &serial);
    _MANUFACTURE_DATA GetWeekAndYearOfManufactureOrModelYear() const;
    void SetWeekAndYearOfManufactureOrModelYear(_MANUFACTURE_DATA const &data);
    QVersionNumber GetVersionAndRevision() const;
    void SetVersionAndRevision(QVersionNumber version);

    // Basic display parameters.
    bool IsInterfaceDigital() const;
    void SetInterfaceDigital(bool digital);
    bool GetAnalogVideoInputDefinition(_ANALOG_VIDEO_INPUT_DEFINITION &definition) const;
    void SetAnalogVideoInputDefinition(_ANALOG_VIDEO_INPUT_DEFINITION const &definition);
    bool GetDigitalVideoInputDefinition(_DIGITAL_VIDEO_INPUT_DEFINITION &definition) const;
    void SetDigitalVideoInputDefinition(_DIGITAL_VIDEO_INPUT_DEFINITION const &definition);
    T_SCREEN_INFO_TYPE GetScreenInfoType() const;
    bool GetHorizontalAndVerticalScreenSize(QSize &size) const;
    void SetHorizontalAndVerticalScreenSize(QSize const &size);
    bool GetAspectRatio(float &ratio) const;
    void SetAspectRatio(float const &ratio, bool landscape);
    bool GetGammaValue(float &gamma) const;
    void SetGammaValue(float const &gamma);
    bool GetFeatureSupport(_SUPPORTED_FEATURES &features) const;
    void SetFeatureSupport(_SUPPORTED_FEATURES const &features);

    // Chromaticity, established and standard timings.
    bool GetDisplayChromacityCoordinates(_DISPLAY_CHROMACITY_COORDINATES &coordinates) const;
    void SetDisplayChromacityCoordinates(_DISPLAY_CHROMACITY_COORDINATES const &coordinates);
    bool IsEstablishedTimingSetted(T_ESTABLISHED_TIMINGS_I_II const timing) const;
    void SetEstablishedTiming(T_ESTABLISHED_TIMINGS_I_II const timing, bool set);
    bool GetStandardTimingParameters(T_STANDARD_TIMINGS_PARAMETERS &parameters,
                                     T_STANDARD_TIMING_INDEX const index) const;
    void SetStandardTimingParameters(T_STANDARD_TIMINGS_PARAMETERS const &parameters,
                                     T_STANDARD_TIMING_INDEX const index);

    // Detailed timings and the preferred format.
    _DETAILED_TIMING ComputeDetailledTiming(T_18_BYTES_DESCRIPTOR_BLOCK block) const;
    bool GetDetailledTimingDescriptor(_DETAILED_TIMING &timing, T_18_BYTES_DESCRIPTOR_BLOCK block) const;
    void SetDetailledTimingDescriptor(_DETAILED_TIMING const &timing, T_18_BYTES_DESCRIPTOR_BLOCK block);
    _FORMAT_PARAMETERS const &GetPreferredFormat() const;
    QString GetPreferredFormatName() const;
    bool CheckPrefFormatValidity() const;
    QList<T_18_BYTES_DESCRIPTOR_BLOCK> GetBlockDescriptorIndex(T_18_BLOCK_DESCRIPTOR_TYPE type) const;
    bool GetBlockDescriptorType(T_18_BYTES_DESCRIPTOR_BLOCK block, T_18_BLOCK_DESCRIPTOR_TYPE &type) const;
    bool IsBlockDescriptorDetailedTiming(T_18_BYTES_DESCRIPTOR_BLOCK block) const;
    // Rewrites descriptor block 0 of raw EDID data from a format; true when changed.
    static bool ModifyPreferedFormat(_FORMAT_PARAMETERS const &format, QByteArray &data);

    // Text and colour display descriptors.
    bool GetDisplayProductSerialNumber(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetDisplayProductSerialNumber(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetAlphanumericDataStringDescriptor(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetAlphanumericDataStringDescriptor(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetDisplayProductName(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetDisplayProductName(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetColorPoint(QList<_COLOR_POINT> &points, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetColorPoint(QList<_COLOR_POINT> const &points, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetColorManagementData(_COLOR_MANAGEMENT &data, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetColorManagementData(_COLOR_MANAGEMENT const &data, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetDummyDescriptor(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetDummyDescriptor(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block);

    // Timing display descriptors.
    bool GetDisplayRangeLimits(_RANGE_LIMITS &limits, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetDisplayRangeLimits(_RANGE_LIMITS const &limits, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetAdditionnalStandardTimings(QList<T_STANDARD_TIMINGS_PARAMETERS> &timings,
                                       T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetAdditionnalStandardTimings(QList<T_STANDARD_TIMINGS_PARAMETERS> const &timings,
                                       T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetCvt3ByteCodeDescriptor(QList<_CVT_INFOS> &codes, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetCvt3ByteCodeDescriptor(QList<_CVT_INFOS> const &codes, T_18_BYTES_DESCRIPTOR_BLOCK const &block);
    bool GetEstablishedTimings3(QBitArray &bits, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const;
    void SetEstablishedTimings3(QBitArray const &bits, T_18_BYTES_DESCRIPTOR_BLOCK const &block);

    // Extensions.
    QList<CLASS_ABSTRACT_EXTENSION *> GetAllExtensions() const;
    QList<CLASS_EXTENSION_CEA_861 *> GetCeaExtensions() const;
    QList<CLASS_EXTENSION_DISPLAY_ID *> GetDisplayIDExtensions() const;
    int GetExtensionsCount() const;
    static int GetExtensionsExpectedCount(QByteArray const &data);
    void SetExtensionsFlag(int count);

    // Checksum and raw data.
    bool ChecksumIsValid() const;
    unsigned char ComputeEdidChecksum() const;
    void GetEdidBaseSectionRawData(QByteArray &out) const;

private:
    bool Guard(char const *function) const;
    unsigned char *Descriptor(T_18_BYTES_DESCRIPTOR_BLOCK block);
    unsigned char const *Descriptor(T_18_BYTES_DESCRIPTOR_BLOCK block) const;
    bool CheckDescriptor(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag, QString const &wrongTagText,
                         char const *function) const;
    void WriteDescriptorHeader(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag);
    void RewriteChecksum();
    void WriteText(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag, QString const &text, bool lineFeed);

    unsigned char headerPattern[8];
    unsigned char baseBlock[128];
    QList<CLASS_ABSTRACT_EXTENSION *> extensions;
    _DETAILED_TIMING preferredTiming;
    bool valid;
    QString errorText;
};

// Decodes one 2-byte standard timing: first byte, 2-bit aspect code, 6-bit refresh code.
CLASS_EDID::T_STANDARD_TIMINGS_PARAMETERS ComputeStandardTiming(unsigned char first, unsigned char aspect,
                                                                unsigned char refresh);

// Reads an EDID stored as hexadecimal records of 128 data bytes each.
QByteArray ParseEdidHexFormat(QString const &path);

#endif
