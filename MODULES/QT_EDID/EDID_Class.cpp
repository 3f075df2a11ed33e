/*
 * Checks the 128-byte base block of an EDID, keeps it as raw bytes and reads or rewrites its
 * fields in place. The constructor tests size, version, header and checksum, then wraps the
 * following blocks of a supported kind in extension objects, which this object owns. Getters
 * decode the bytes on each call, while setters change bytes and then recompute the checksum in
 * byte 127. Methods that begin with Guard do nothing on an object found invalid. The preferred
 * timing is decoded once, at construction. Two functions work outside an object's bytes:
 * ModifyPreferedFormat edits a caller's array and ParseEdidHexFormat collects blocks from a record
 * file.
 */
#include "EDID_Class.h"

#include "EDID_Helpers.h"

#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace
{
char const *const SOURCE_PATH = "MODULES/QT_EDID/EDID_Class";

void TraceError(char const *function, int line, QString const &message)
{
    EdidHelpers_TraceError(SOURCE_PATH, function, line, message);
}

// A macro, so that __func__ and __LINE__ are those of the place that reports. Guard and
// CheckDescriptor report for their caller and call TraceError directly with its name.
#define EDID_ERROR(message) TraceError(__func__, __LINE__, (message))

typedef EDID_CODE_PAIR CodePair;

// Extension kinds by tag; any other tag is kind 8.
CodePair const EXTENSION_KINDS[] = {{0x02, 0}, {0x10, 1}, {0x40, 2}, {0x50, 3}, {0x70, 4}, {0xF0, 5}, {0xFF, 7}};
// Keyed by the top two bits of a standard timing's second byte: 0x81 >> 6 is 2, which is 5:4.
CodePair const STANDARD_ASPECTS[] = {
    {0, FORMAT_ASP_RATIO_16_10}, {1, FORMAT_ASP_RATIO_4_3}, {2, FORMAT_ASP_RATIO_5_4}, {3, FORMAT_ASP_RATIO_16_9}};
// This table and the four after it map a code to the same number. What counts is which codes have
// a row: 6 to 15 have none in INTERFACES and take the fallback the caller passes.
CodePair const SIGNAL_LEVELS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const COLOR_DEPTHS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
CodePair const INTERFACES[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
CodePair const DISPLAY_TYPES[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const COLOR_ENCODINGS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};

// Descriptor tags by T_18_BLOCK_DESCRIPTOR_TYPE value 0 to 9.
unsigned char const DESCRIPTOR_TAGS[10] = {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0x10};

// Image width (mm) by aspect ratio; the height is 200 mm.
int const IMAGE_WIDTHS[9] = {250, 266, 320, 333, 355, 379, 466, 474, 355};

int TruncToInt(double value)
{
    // Converting a double that does not fit an int is undefined behaviour. The test is written as
    // a negated range so that NaN, for which both comparisons are false, also ends up as 0. Values
    // in range lose their fraction: 51.9 gives 51.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

bool Bit(QBitArray const &bits, int i)
{
    // A bit beyond the array's end counts as clear, so a short or empty array can be encoded
    // without a size check.
    return i >= 0 && i < bits.size() && bits.testBit(i);
}

unsigned char const HEADER[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// A 10-bit chromaticity code, 1023 at most.
unsigned int ChromaticityCode(double value)
{
    // Rounded, not truncated: 0.3127 * 1024 is 320.2 and gives 320. A coordinate of 1.0 would give
    // 1024, which needs eleven bits, hence the cap at 1023.
    unsigned int code = static_cast<quint16>(TruncToInt(std::round(value * 1024.0)));
    return code > 1023 ? 1023 : code;
}

// Text bytes up to the first line feed or zero, as Latin-1.
QString DescriptorText(unsigned char const *data, int size)
{
    QByteArray bytes;
    // Without a terminator all the bytes are taken, padding spaces included.
    for (int i = 0; i < size && data[i] != 0x0A && data[i] != 0x00; ++i)
        bytes.append(static_cast<char>(data[i]));
    return QString::fromLatin1(bytes);
}
} // namespace

// ---------------------------------------------------------------- construction

CLASS_EDID::CLASS_EDID(QByteArray const &data) : valid(false)
{
    std::memcpy(headerPattern, HEADER, sizeof(headerPattern));
    // Zeroed first, so that input shorter than 128 bytes still leaves defined contents.
    std::memset(baseBlock, 0, sizeof(baseBlock));
    std::memcpy(baseBlock, data.constData(), static_cast<size_t>(qMin(data.size(), 128)));
    if (data.size() < 128)
    {
        errorText = "Mandatory Header is incorrect.";
        return;
    }
    // Tested before the header, so a block that is wrong in both respects is reported as an
    // unsupported version.
    if (baseBlock[18] == 0 || baseBlock[19] == 0xFF)
    {
        errorText = "This version revision isn't supported.";
        return;
    }
    if (std::memcmp(baseBlock, headerPattern, sizeof(headerPattern)) != 0)
    {
        errorText = "Mandatory Header is incorrect.";
        return;
    }
    if (!ChecksumIsValid())
    {
        errorText = "Checksum incorrect.";
        return;
    }
    // From here on the base block counts as valid. A broken extension further down sets the error
    // text but leaves this flag alone; a third block map is what clears it again.
    valid = true;

    // The number of blocks comes from the size of the data, not from the count in byte 126. A
    // trailing partial block is dropped: 300 bytes make 2 blocks, one of them an extension, and 44
    // bytes are ignored.
    int const blocks = data.size() / 128;
    int blockMaps = 0;
    for (int k = 1; k < blocks; ++k)
    {
        QByteArray const block = data.mid(128 * k, 128);
        int const position = k - 1;
        // The first byte of an extension block is its tag. Kinds 0 and 4 become objects; the
        // others are reported at most and do not appear in the extension list.
        int const kind = EdidHelpers_Forward(EXTENSION_KINDS, static_cast<unsigned char>(block.at(0)), 8);
        switch (kind)
        {
        case 0:
            extensions.append(new CLASS_EXTENSION_CEA_861(block));
            break;
        case 4:
            extensions.append(new CLASS_EXTENSION_DISPLAY_ID(block));
            break;
        case 1:
            EDID_ERROR("Unsupported extension yet (VTB_EXT, code 0x" + QString::number(kind, 16) + ")");
            break;
        case 2:
            EDID_ERROR("Unsupported extension yet (DI_EXT, code 0x" + QString::number(kind, 16) + ")");
            break;
        case 3:
            EDID_ERROR("Unsupported extension yet (LS_EXT, code 0x" + QString::number(kind, 16) + ")");
            break;
        case 5:
            // Two block maps are accepted, though not decoded. A third makes the whole EDID
            // invalid, yet the loop goes on, so blocks after it are still added to the list.
            if (blockMaps < 2)
            {
                EDID_ERROR("Unsupported extension yet (BLOCK_MAP, code 0x" + QString::number(kind, 16) + ")");
                ++blockMaps;
            }
            else
            {
                valid = false;
                EDID_ERROR("Maximum number of bloc map in EDID exceeded");
            }
            break;
        default:
            // An unknown block is reported if byte 126 announces it. With a count of 1, the block
            // at position 0 is reported and one at position 1 is passed over silently.
            if (position < baseBlock[126])
                EDID_ERROR("Unsupported extension yet (code 0x" + QString::number(kind, 16) + ")");
            break;
        }
    }

    static char const *const EXTENSION_ERRORS[4] = {"Size is incorrect.", "Checksum incorrect.", "Tag is incorrect.",
                                                    "This version revision isn't supported."};
    // Each invalid extension overwrites the text of the one before, so the error string ends up
    // describing the last of them. IsValid can be true while this text is set.
    for (CLASS_ABSTRACT_EXTENSION const *extension : extensions)
    {
        if (extension->IsValid())
            continue;
        QString const prefix = extension->GetExtensionType() == CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_CEA_861
                                   ? "CEA Extension. "
                               : extension->GetExtensionType() == CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_DISPLAY_ID
                                   ? "Display Id Extension. "
                                   : "";
        int const error = static_cast<int>(extension->GetErrorType());
        // An error number outside the table clears the text instead of indexing past its end.
        errorText = (error >= 0 && error < 4) ? prefix + EXTENSION_ERRORS[error] : QString();
    }

    // The first descriptor is where an EDID keeps its preferred timing. The flag has to be set by
    // now, because the getter passes through Guard and the ids that form the timing's name are
    // empty on an invalid object. On failure the timing keeps its default values.
    if (valid && !GetDetailledTimingDescriptor(preferredTiming, DESCRIPTOR_BLOCK_0))
        EDID_ERROR("Unable to get the preferred detailled timing");
}

CLASS_EDID::~CLASS_EDID()
{
    // The extensions belong to this object, so pointers obtained from the extension getters must
    // not be used after it is gone.
    for (CLASS_ABSTRACT_EXTENSION *extension : extensions)
        delete extension;
}

bool CLASS_EDID::IsValid() const
{
    return valid;
}

QString const &CLASS_EDID::GetErrorString() const
{
    return errorText;
}

bool CLASS_EDID::Guard(char const *function) const
{
    // Takes the caller's name as a parameter, since __func__ in here would be Guard itself.
    if (!valid)
        TraceError(function, __LINE__, "Invalid EDID");
    return valid;
}

void CLASS_EDID::RewriteChecksum()
{
    // To be called after the last byte of a change has been written; the sum covers bytes 0 to
    // 126.
    baseBlock[127] = ComputeEdidChecksum();
}

unsigned char *CLASS_EDID::Descriptor(T_18_BYTES_DESCRIPTOR_BLOCK block)
{
    // The four descriptors of 18 bytes fill bytes 54 to 125; block 2 starts at 54 + 36 = 90. The
    // mask keeps the address inside the block for any value: 5 is treated as 1.
    return baseBlock + 54 + 18 * (static_cast<int>(block) & 3);
}

unsigned char const *CLASS_EDID::Descriptor(T_18_BYTES_DESCRIPTOR_BLOCK block) const
{
    return baseBlock + 54 + 18 * (static_cast<int>(block) & 3);
}

// ---------------------------------------------------------------- extensions and checksum

QList<CLASS_ABSTRACT_EXTENSION *> CLASS_EDID::GetAllExtensions() const
{
    // Not guarded, and invalid extensions are included: callers have to ask each one with IsValid.
    // The list is a copy, but the objects in it stay owned by this EDID.
    return extensions;
}

QList<CLASS_EXTENSION_CEA_861 *> CLASS_EDID::GetCeaExtensions() const
{
    QList<CLASS_EXTENSION_CEA_861 *> result;
    if (!Guard(__func__))
        return result;
    // The reported type alone justifies the static_cast, so an extension class must report the
    // type that belongs to it.
    for (CLASS_ABSTRACT_EXTENSION *extension : extensions)
        if (extension->GetExtensionType() == CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_CEA_861)
            result.append(static_cast<CLASS_EXTENSION_CEA_861 *>(extension));
    return result;
}

QList<CLASS_EXTENSION_DISPLAY_ID *> CLASS_EDID::GetDisplayIDExtensions() const
{
    QList<CLASS_EXTENSION_DISPLAY_ID *> result;
    if (!Guard(__func__))
        return result;
    for (CLASS_ABSTRACT_EXTENSION *extension : extensions)
        if (extension->GetExtensionType() == CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_DISPLAY_ID)
            result.append(static_cast<CLASS_EXTENSION_DISPLAY_ID *>(extension));
    return result;
}

int CLASS_EDID::GetExtensionsCount() const
{
    // Counts the extension objects that were built. Unsupported blocks are not among them, so the
    // result can be lower than the count announced in byte 126; -1 stands for an invalid EDID.
    return valid ? extensions.size() : -1;
}

int CLASS_EDID::GetExtensionsExpectedCount(QByteArray const &data)
{
    // Reads the announced count straight from raw data, with no header or checksum test; -1 when
    // the data is too short to hold a base block.
    if (data.size() < 128)
        return -1;
    return static_cast<unsigned char>(data.at(126));
}

void CLASS_EDID::SetExtensionsFlag(int count)
{
    // Changes the announced count and not the list of extension objects. There is no Guard here,
    // and just the low eight bits are kept: 256 is stored as 0.
    baseBlock[126] = static_cast<unsigned char>(count & 0xFF);
    RewriteChecksum();
}

bool CLASS_EDID::ChecksumIsValid() const
{
    return CLASS_ABSTRACT_EXTENSION::ByteSum(baseBlock, 128) == 0;
}

unsigned char CLASS_EDID::ComputeEdidChecksum() const
{
    // The byte that brings the sum of all 128 to a multiple of 256. If the low byte of the first
    // 127 bytes' sum is 0x34, the result is 0xCC; if it is 0, the mask turns 256 into 0.
    return static_cast<unsigned char>((256 - CLASS_ABSTRACT_EXTENSION::ByteSum(baseBlock, 127)) & 0xFF);
}

void CLASS_EDID::GetEdidBaseSectionRawData(QByteArray &out) const
{
    // Replaces the contents of out with the base block as edited so far; extension blocks are not
    // appended.
    out.clear();
    out.append(reinterpret_cast<char const *>(baseBlock), 128);
}

// ---------------------------------------------------------------- identity

QString CLASS_EDID::GetManufacturerId() const
{
    if (!valid)
        return QString();
    // Three letters of five bits, A being 1, in a word with its high byte first, unlike the
    // product id. The bytes 0x04 0x43 make 0x0443, whose groups 1, 2 and 3 read as ABC.
    unsigned int const word = (baseBlock[8] << 8) | baseBlock[9];
    QString id;
    id.append(QChar(64 + ((word >> 10) & 0x1F)));
    id.append(QChar(64 + ((word >> 5) & 0x1F)));
    id.append(QChar(64 + (word & 0x1F)));
    return id;
}

void CLASS_EDID::SetManufacturerId(QString const &id)
{
    if (!Guard(__func__))
        return;
    if (id.size() != 3)
    {
        EDID_ERROR("Wrong manufacturer name format");
        return;
    }
    // Upper case first; the low five bits of a letter are then its code, as A is 0x41 and gives 1.
    QByteArray const bytes = id.toUpper().toUtf8();
    unsigned char const b1 = static_cast<unsigned char>(bytes.at(0));
    unsigned char const b2 = static_cast<unsigned char>(bytes.at(1));
    unsigned char const b3 = static_cast<unsigned char>(bytes.at(2));
    // The middle letter is split over the two bytes. For ABC this gives 1 << 2 = 0x04 and (2 << 5)
    // | 3 = 0x43.
    baseBlock[8] = static_cast<unsigned char>(((b1 & 0x1F) << 2) | ((b2 >> 3) & 0x03));
    baseBlock[9] = static_cast<unsigned char>(((b2 & 0x07) << 5) | (b3 & 0x1F));
    RewriteChecksum();
}

QString CLASS_EDID::GetProductId() const
{
    if (!valid)
        return QString();
    // Low byte first and without leading zeros: the bytes 0xAB 0x00 read as AB, whereas
    // SetProductId wants the same value written as 00AB.
    return QString::number(baseBlock[10] | (baseBlock[11] << 8), 16).toUpper();
}

namespace
{
// An explicit test, because toUInt would also take forms such as a 0x prefix, and its failure
// value 0 looks like a real id.
bool IsHexText(QString const &text, int minimum, int maximum)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (QChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}
} // namespace

void CLASS_EDID::SetProductId(QString const &id)
{
    if (!Guard(__func__))
        return;
    if (!IsHexText(id, 4, 4))
    {
        EDID_ERROR("The product ID must be composed of four hexadecimal characters");
        return;
    }
    unsigned int const value = id.toUInt(nullptr, 16);
    // For 1A2B the bytes are 0x2B, then 0x1A.
    baseBlock[10] = static_cast<unsigned char>(value & 0xFF);
    baseBlock[11] = static_cast<unsigned char>(value >> 8);
    RewriteChecksum();
}

QString CLASS_EDID::GetProductSerialNumber() const
{
    if (!Guard(__func__))
        return QString();
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
    // more would be shifted into the sign bit.
    quint32 const value =
        baseBlock[12] | (baseBlock[13] << 8) | (baseBlock[14] << 16) | (static_cast<quint32>(baseBlock[15]) << 24);
    return QString::number(value, 16).toUpper();
}

void CLASS_EDID::SetProductSerialNumber(QString const &serial)
{
    if (!Guard(__func__))
        return;
    if (!IsHexText(serial, 1, 8))
    {
        EDID_ERROR("The serial number must be composed of one to eight hexadecimal characters");
        return;
    }
    // Cannot overflow: the check above lets through eight digits at most, which are 32 bits.
    quint32 const value = serial.toUInt(nullptr, 16);
    for (int i = 0; i < 4; ++i)
        baseBlock[12 + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    RewriteChecksum();
}

CLASS_EDID::_MANUFACTURE_DATA CLASS_EDID::GetWeekAndYearOfManufactureOrModelYear() const
{
    _MANUFACTURE_DATA data;
    if (!Guard(__func__))
        return data;
    // The byte counts from 1990, so 30 is 2020. The year is filled in even when the week below
    // turns out to be reserved.
    data.year = baseBlock[17] + 1990;
    int const week = baseBlock[16];
    // Weeks up to 54 go with a year of manufacture, 0 included, which stands for no week given.
    // 0xFF says that the year is a model year; 55 to 254 are reserved and give the error kind.
    if (week <= 54)
    {
        data.kind = MANUFACTURE_WEEK_AND_YEAR;
        data.week = week;
    }
    else if (week == 0xFF)
    {
        data.kind = MANUFACTURE_MODEL_YEAR;
        data.week = 0xFF;
    }
    else
    {
        EDID_ERROR("Week of manufacture reserved: " + QString::number(week));
        data.kind = MANUFACTURE_ERROR;
        data.week = 0;
    }
    return data;
}

void CLASS_EDID::SetWeekAndYearOfManufactureOrModelYear(_MANUFACTURE_DATA const &data)
{
    if (!Guard(__func__))
        return;
    if (data.kind == MANUFACTURE_MODEL_YEAR)
    {
        // The caller has to give 0xFF, the value the getter returns for a model year, so a result
        // read with the getter can be written back unchanged.
        if (data.week != 0xFF)
        {
            EDID_ERROR("The value of week should be 0xFF if it is the model year");
            return;
        }
        baseBlock[16] = 0xFF;
    }
    else if (data.kind == MANUFACTURE_WEEK_AND_YEAR)
    {
        // The unsigned comparison also rejects negative weeks, which become very large numbers; 0
        // is accepted.
        if (static_cast<unsigned int>(data.week) > 54)
        {
            EDID_ERROR("The value of week should be between 1 and 54");
            return;
        }
        baseBlock[16] = static_cast<unsigned char>(data.week);
    }
    else
    {
        EDID_ERROR("Error detected in manufacter info type");
        return;
    }
    // 2020 is stored as 30. One byte holds 1990 to 2245; other years wrap around. The refusals
    // above return before any byte is written.
    baseBlock[17] = static_cast<unsigned char>((data.year - 1990) & 0xFF);
    RewriteChecksum();
}

QVersionNumber CLASS_EDID::GetVersionAndRevision() const
{
    if (!Guard(__func__))
        return QVersionNumber();
    return QVersionNumber(baseBlock[18], baseBlock[19]);
}

void CLASS_EDID::SetVersionAndRevision(QVersionNumber version)
{
    if (!Guard(__func__))
        return;
    int const segments = version.segmentCount();
    // Accepts 1.0 to 1.4. A version given without a second segment counts as revision 0, and the
    // unsigned cast rejects a negative one.
    if (segments == 0 || version.segmentAt(0) != 1 ||
        (segments > 1 && static_cast<unsigned int>(version.segmentAt(1)) > 4))
    {
        EDID_ERROR("The version is not in range");
        return;
    }
    // The revision written here steers other methods: the range limits and the digital input
    // definition are encoded differently for revisions 3 and 4, so set it before them.
    baseBlock[18] = 1;
    baseBlock[19] = static_cast<unsigned char>(segments > 1 ? version.segmentAt(1) : 0);
    RewriteChecksum();
}

// ---------------------------------------------------------------- basic display parameters

bool CLASS_EDID::IsInterfaceDigital() const
{
    if (!Guard(__func__))
        return false;
    // This top bit decides how the rest of byte 20 and the colour bits of byte 24 are read.
    return (baseBlock[20] & 0x80) != 0;
}

void CLASS_EDID::SetInterfaceDigital(bool digital)
{
    if (!Guard(__func__))
        return;
    // The other seven bits stay as they are although their meaning changes with the top bit. After
    // a switch, write the matching input definition and the features again; those setters look at
    // this bit, so it has to be set first.
    baseBlock[20] = static_cast<unsigned char>((baseBlock[20] & 0x7F) | (digital ? 0x80 : 0));
    RewriteChecksum();
}

bool CLASS_EDID::GetAnalogVideoInputDefinition(_ANALOG_VIDEO_INPUT_DEFINITION &definition) const
{
    if (!Guard(__func__))
        return false;
    unsigned char const b = baseBlock[20];
    // With the top bit set the lower bits describe a digital input, so decoding them as analog
    // fields would give nonsense.
    if (b & 0x80)
    {
        EDID_ERROR("The video input is not an analog input");
        return false;
    }
    definition.signalLevel = static_cast<T_ANALOG_SIGNAL_LEVEL>(EdidHelpers_Forward(SIGNAL_LEVELS, (b >> 5) & 0x03, 4));
    definition.videoSetup = (b >> 4) & 1;
    definition.compositeSyncOnHorizontal = (b & 0x04) != 0;
    definition.compositeSyncOnGreen = (b & 0x02) != 0;
    definition.serration = (b & 0x01) != 0;
    definition.separateSyncs = (b & 0x08) != 0;
    return true;
}

void CLASS_EDID::SetAnalogVideoInputDefinition(_ANALOG_VIDEO_INPUT_DEFINITION const &definition)
{
    if (!Guard(__func__))
        return;
    if (baseBlock[20] & 0x80)
    {
        EDID_ERROR("The video input is not an analog input");
        return;
    }
    // The top bit stays 0, which keeps the input analog. Signal level code 2 with separate syncs,
    // for example, gives 0x40 | 0x08 = 0x48.
    baseBlock[20] =
        static_cast<unsigned char>(((EdidHelpers_Backward(SIGNAL_LEVELS, definition.signalLevel) & 0x03) << 5) |
                                   (definition.videoSetup ? 0x10 : 0) | (definition.separateSyncs ? 0x08 : 0) |
                                   (definition.compositeSyncOnHorizontal ? 0x04 : 0) |
                                   (definition.compositeSyncOnGreen ? 0x02 : 0) | (definition.serration ? 0x01 : 0));
    RewriteChecksum();
}

bool CLASS_EDID::GetDigitalVideoInputDefinition(_DIGITAL_VIDEO_INPUT_DEFINITION &definition) const
{
    if (!Guard(__func__))
        return false;
    unsigned char const b = baseBlock[20];
    if (!(b & 0x80))
    {
        EDID_ERROR("The video input is not a digital input");
        return false;
    }
    // Bits 6 to 4 hold the colour depth and bits 3 to 0 the interface: 0xA5 is depth code 2 and
    // interface code 5. Interface codes above 5 become 6.
    definition.colorBitDepth =
        static_cast<T_DIGITAL_COLOR_DEPTH>(EdidHelpers_Forward(COLOR_DEPTHS, (b >> 4) & 0x07, 0));
    definition.interface = static_cast<T_DIGITAL_INTERFACE>(EdidHelpers_Forward(INTERFACES, b & 0x0F, 6));
    definition.dfpCompatible = (b & 0x0F) != 0;
    return true;
}

void CLASS_EDID::SetDigitalVideoInputDefinition(_DIGITAL_VIDEO_INPUT_DEFINITION const &definition)
{
    if (!Guard(__func__))
        return;
    if (!(baseBlock[20] & 0x80))
    {
        EDID_ERROR("The video input is not a digital input");
        return;
    }
    // Below the top bit, revision 3 defines just the compatibility flag in bit 0, so depth and
    // interface are not written for it. Other revisions get both codes, and the flag is ignored.
    if (baseBlock[19] == 3)
        baseBlock[20] = static_cast<unsigned char>(0x80 | (definition.dfpCompatible ? 0x01 : 0));
    else
        baseBlock[20] = static_cast<unsigned char>(
            0x80 | ((EdidHelpers_Backward(COLOR_DEPTHS, definition.colorBitDepth) & 0x07) << 4) |
            (EdidHelpers_Backward(INTERFACES, definition.interface) & 0x0F));
    RewriteChecksum();
}

CLASS_EDID::T_SCREEN_INFO_TYPE CLASS_EDID::GetScreenInfoType() const
{
    if (!Guard(__func__))
        return SCREEN_INFO_ERROR;
    // Bytes 21 and 22 share two meanings, told apart by zeros: both set is a size in centimetres,
    // byte 21 alone a landscape ratio, byte 22 alone a portrait ratio, and neither means
    // undefined.
    bool const h = baseBlock[21] != 0;
    bool const v = baseBlock[22] != 0;
    return h && v ? SCREEN_INFO_SIZE
           : h    ? SCREEN_INFO_LANDSCAPE_RATIO
           : v    ? SCREEN_INFO_PORTRAIT_RATIO
                  : SCREEN_INFO_UNDEFINED;
}

bool CLASS_EDID::GetHorizontalAndVerticalScreenSize(QSize &size) const
{
    if (!Guard(__func__))
        return false;
    if (GetScreenInfoType() != SCREEN_INFO_SIZE)
    {
        EDID_ERROR("The current stored informations are not the screen size");
        return false;
    }
    size = QSize(baseBlock[21], baseBlock[22]);
    return true;
}

void CLASS_EDID::SetHorizontalAndVerticalScreenSize(QSize const &size)
{
    if (!Guard(__func__))
        return;
    // Whole centimetres, 255 at most; larger values lose their high bits. A width or height of 0
    // changes the meaning of the pair to an aspect ratio, or to undefined.
    baseBlock[21] = static_cast<unsigned char>(size.width() & 0xFF);
    baseBlock[22] = static_cast<unsigned char>(size.height() & 0xFF);
    RewriteChecksum();
}

bool CLASS_EDID::GetAspectRatio(float &ratio) const
{
    if (!Guard(__func__))
        return false;
    // A stored 79 means (79 + 99) / 100 = 1.78 in landscape and 100 / (79 + 99), about 0.56, in
    // portrait. The ratio is width over height in both cases.
    T_SCREEN_INFO_TYPE const kind = GetScreenInfoType();
    if (kind == SCREEN_INFO_LANDSCAPE_RATIO)
        ratio = static_cast<float>((baseBlock[21] + 99) / 100.0);
    else if (kind == SCREEN_INFO_PORTRAIT_RATIO)
        ratio = static_cast<float>(100.0 / (baseBlock[22] + 99));
    else
    {
        EDID_ERROR("The current stored information are not the aspect ratio");
        return false;
    }
    return true;
}

void CLASS_EDID::SetAspectRatio(float const &ratio, bool landscape)
{
    if (!Guard(__func__))
        return;
    double const r = static_cast<double>(ratio);
    // The other byte has to be zeroed, since that zero is what marks the value as a ratio and
    // gives its orientation. Landscape 1.5 is stored as 150 - 99 = 51 and portrait 0.5 as 200 - 99
    // = 101. A portrait ratio of 0 divides to infinity, which TruncToInt turns into 0.
    if (landscape)
    {
        baseBlock[21] = static_cast<unsigned char>(TruncToInt(r * 100.0 - 99.0) & 0xFF);
        baseBlock[22] = 0;
    }
    else
    {
        baseBlock[22] = static_cast<unsigned char>(TruncToInt(100.0 / r - 99.0) & 0xFF);
        baseBlock[21] = 0;
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetGammaValue(float &gamma) const
{
    if (!Guard(__func__))
        return false;
    // 0xFF is reserved for a gamma stored in an extension; otherwise 120 means (120 + 100) / 100 =
    // 2.2.
    if (baseBlock[23] == 0xFF)
    {
        EDID_ERROR("Gamma value defined in another extension");
        return false;
    }
    gamma = static_cast<float>((baseBlock[23] + 100) / 100.0);
    return true;
}

void CLASS_EDID::SetGammaValue(float const &gamma)
{
    if (!Guard(__func__))
        return;
    // 2.5 is stored as 250 - 100 = 150. The fraction left after scaling is cut off, not rounded.
    baseBlock[23] = static_cast<unsigned char>(TruncToInt(static_cast<double>(gamma) * 100.0 - 100.0) & 0xFF);
    RewriteChecksum();
}

bool CLASS_EDID::GetFeatureSupport(_SUPPORTED_FEATURES &features) const
{
    if (!Guard(__func__))
        return false;
    unsigned char const b = baseBlock[24];
    features.standby = (b & 0x80) != 0;
    features.suspend = (b & 0x40) != 0;
    features.activeOff = (b & 0x20) != 0;
    // Bits 4 and 3 mean a colour encoding on a digital input and a display type on an analog one.
    // The field that does not apply gets a fixed value, so it does not keep what the caller had in
    // it.
    if (baseBlock[20] & 0x80)
    {
        features.displayType = DISPLAY_TYPE_MONOCHROME;
        features.colorEncoding =
            static_cast<T_DIGITAL_COLOR_ENCODING>(EdidHelpers_Forward(COLOR_ENCODINGS, (b >> 3) & 0x03, 4));
    }
    else
    {
        features.displayType =
            static_cast<T_ANALOG_DISPLAY_TYPE>(EdidHelpers_Forward(DISPLAY_TYPES, (b >> 3) & 0x03, 4));
        features.colorEncoding = COLOR_ENCODING_NONE;
    }
    features.srgbDefault = (b & 0x04) != 0;
    features.preferredTimingNative = (b & 0x02) != 0;
    features.continuousFrequency = (b & 0x01) != 0;
    return true;
}

void CLASS_EDID::SetFeatureSupport(_SUPPORTED_FEATURES const &features)
{
    if (!Guard(__func__))
        return;
    // Byte 20 decides which of the two fields is stored, so the interface kind must be set before
    // the features.
    int const kind = (baseBlock[20] & 0x80) ? EdidHelpers_Backward(COLOR_ENCODINGS, features.colorEncoding)
                                            : EdidHelpers_Backward(DISPLAY_TYPES, features.displayType);
    baseBlock[24] = static_cast<unsigned char>(
        (features.standby ? 0x80 : 0) | (features.suspend ? 0x40 : 0) | (features.activeOff ? 0x20 : 0) |
        ((kind & 0x03) << 3) | (features.srgbDefault ? 0x04 : 0) | (features.preferredTimingNative ? 0x02 : 0) |
        (features.continuousFrequency ? 0x01 : 0));
    RewriteChecksum();
}

// ---------------------------------------------------------------- chromaticity, established and standard timings

namespace
{
// High byte and (low byte, shift of its two bits) of the eight coordinates.
int const CHROMA_HIGH[8] = {27, 28, 29, 30, 31, 32, 33, 34};
// Red and green share low byte 25, blue and white share byte 26, with two bits for each
// coordinate.
int const CHROMA_LOW[8] = {25, 25, 25, 25, 26, 26, 26, 26};
int const CHROMA_SHIFT[8] = {6, 4, 2, 0, 6, 4, 2, 0};
} // namespace

bool CLASS_EDID::GetDisplayChromacityCoordinates(_DISPLAY_CHROMACITY_COORDINATES &c) const
{
    if (!Guard(__func__))
        return false;
    double *const fields[8] = {&c.redX, &c.redY, &c.greenX, &c.greenY, &c.blueX, &c.blueY, &c.whiteX, &c.whiteY};
    for (int i = 0; i < 8; ++i)
    {
        // The neighbours' bits above are still in low, but just its last two are used. For red y
        // with byte 25 at 0xEE, 0xEE >> 4 is 0x0E, whose last two bits are 1 and 0.
        int const low = baseBlock[CHROMA_LOW[i]] >> CHROMA_SHIFT[i];
        *fields[i] = EdidHelpers_GetChromaticityCoordinate(baseBlock[CHROMA_HIGH[i]], (low >> 1) & 1, low & 1);
    }
    return true;
}

void CLASS_EDID::SetDisplayChromacityCoordinates(_DISPLAY_CHROMACITY_COORDINATES const &c)
{
    if (!Guard(__func__))
        return;
    double const fields[8] = {c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, c.whiteX, c.whiteY};
    for (int i = 0; i < 8; ++i)
    {
        // A ten-bit code: 0.64 rounds to 655, or 0x28F, stored as high byte 0xA3 and low bits 3.
        // For red x those bits land as 0xC0 in byte 25; the mask keeps the other three coordinates
        // that share the byte.
        unsigned int const code = ChromaticityCode(fields[i]);
        baseBlock[CHROMA_HIGH[i]] = static_cast<unsigned char>(code >> 2);
        baseBlock[CHROMA_LOW[i]] = static_cast<unsigned char>((baseBlock[CHROMA_LOW[i]] & ~(0x03 << CHROMA_SHIFT[i])) |
                                                              ((code & 0x03) << CHROMA_SHIFT[i]));
    }
    RewriteChecksum();
}

namespace
{
bool EstablishedBit(int timing, int &byte, int &bit)
{
    // Seventeen timings run from the top bit of byte 35 downwards: 0 is bit 7 of byte 35, 10 is
    // bit 5 of byte 36, and 16 is bit 7 of byte 37. Any other number is refused, and byte and bit
    // stay as they were.
    if (timing < 0 || timing > 16)
        return false;
    if (timing < 8)
    {
        byte = 35;
        bit = 7 - timing;
    }
    else if (timing < 16)
    {
        byte = 36;
        bit = 15 - timing;
    }
    else
    {
        byte = 37;
        bit = 7;
    }
    return true;
}
} // namespace

bool CLASS_EDID::IsEstablishedTimingSetted(T_ESTABLISHED_TIMINGS_I_II const timing) const
{
    if (!Guard(__func__))
        return false;
    int byte = 0;
    int bit = 0;
    if (!EstablishedBit(timing, byte, bit))
        return false;
    return ((baseBlock[byte] >> bit) & 1) != 0;
}

void CLASS_EDID::SetEstablishedTiming(T_ESTABLISHED_TIMINGS_I_II const timing, bool set)
{
    if (!Guard(__func__))
        return;
    int byte = 0;
    int bit = 0;
    // A number without a bit changes nothing, and the checksum then comes out the same.
    if (EstablishedBit(timing, byte, bit))
        baseBlock[byte] = static_cast<unsigned char>((baseBlock[byte] & ~(1 << bit)) | (set ? (1 << bit) : 0));
    RewriteChecksum();
}

CLASS_EDID::T_STANDARD_TIMINGS_PARAMETERS ComputeStandardTiming(unsigned char first, unsigned char aspect,
                                                                unsigned char refresh)
{
    // Decodes both the eight timings of the base block and the six of a 0xFA descriptor. Callers
    // split the second byte beforehand: aspect is its top two bits, refresh the other six.
    CLASS_EDID::T_STANDARD_TIMINGS_PARAMETERS t;
    if (first == 0)
    {
        EDID_ERROR("Value of horizontal adressable pixel reserved: " + QString::number(0));
        return t; // not used, zero sizes
    }
    // The byte stores width / 8 - 31: 0xD1 is 209, and (209 + 31) * 8 = 1920. The lines follow
    // from the aspect code; code 3 gives 1920 * 9 / 16 = 1080.
    t.horizontalActivePixels = (first + 31u) * 8u;
    switch (aspect)
    {
    case 0:
        t.verticalActiveLines = t.horizontalActivePixels * 10 / 16;
        break;
    case 1:
        t.verticalActiveLines = t.horizontalActivePixels * 3 / 4;
        break;
    case 2:
        t.verticalActiveLines = t.horizontalActivePixels * 4 / 5;
        break;
    case 3:
        t.verticalActiveLines = t.horizontalActivePixels * 9 / 16;
        break;
    // Not reached with the two-bit aspect the callers pass.
    default:
        EDID_ERROR("Unable to retrieve a known aspect ratio with byte: " + QString::number(aspect));
        t.verticalActiveLines = 0;
        break;
    }
    int const ratio = EdidHelpers_Forward(STANDARD_ASPECTS, aspect, -1);
    if (ratio < 0)
        EDID_ERROR("Unable to retrieve a known aspect ratio with byte: " + QString::number(aspect));
    t.aspectRatio = ratio < 0 ? FORMAT_ASP_RATIO_NONE : static_cast<_FORMAT_ASP_RATIO>(ratio);
    // The byte pair 01 01 marks an empty slot, though it would also decode as 256 pixels at 61 Hz.
    // The sizes are filled in all the same, so callers have to look at used first.
    t.used = !(first == 1 && refresh == 1);
    t.refreshRate = t.used ? refresh + 60u : 60u;
    return t;
}

namespace
{
// Standard timing bytes; false when the aspect ratio has no code (written as 0).
bool EncodeStandardTiming(CLASS_EDID::T_STANDARD_TIMINGS_PARAMETERS const &t, unsigned char &first,
                          unsigned char &second)
{
    // Empty slots are written as the pair that ComputeStandardTiming recognises; the other fields
    // are ignored.
    if (!t.used)
    {
        first = 0x01;
        second = 0x01;
        return true;
    }
    bool known = true;
    int code = 0;
    switch (t.aspectRatio)
    {
    case FORMAT_ASP_RATIO_16_10:
        code = 0;
        break;
    case FORMAT_ASP_RATIO_4_3:
        code = 1;
        break;
    case FORMAT_ASP_RATIO_5_4:
        code = 2;
        break;
    case FORMAT_ASP_RATIO_16_9:
        code = 3;
        break;
    default:
        // The code stays 0, the one for 16:10, and both bytes are still filled in. The callers
        // trace the false and keep the bytes.
        known = false;
        break;
    }
    // 1920 pixels give 240 - 31 = 209, or 0xD1. Widths that are not multiples of 8 are cut: 1366
    // gives 139, which reads back as 1360. The number of lines is not stored, as the reader
    // derives it from the aspect ratio.
    first = static_cast<unsigned char>((t.horizontalActivePixels / 8 - 31) & 0xFF);
    // Six bits hold 60 to 123 Hz; 16:9 at 60 Hz is 3 << 6 = 0xC0.
    second = static_cast<unsigned char>((code << 6) | ((t.refreshRate - 60) & 0x3F));
    return known;
}
} // namespace

bool CLASS_EDID::GetStandardTimingParameters(T_STANDARD_TIMINGS_PARAMETERS &parameters,
                                             T_STANDARD_TIMING_INDEX const index) const
{
    if (!Guard(__func__))
        return false;
    // The unsigned cast covers negative indexes as well. Index 0 uses bytes 38 and 39, index 7
    // bytes 52 and 53.
    if (static_cast<unsigned int>(index) > 7)
    {
        EDID_ERROR("Unknown standard timing index: " + QString::number(static_cast<int>(index)));
        return false;
    }
    unsigned char const first = baseBlock[38 + 2 * index];
    unsigned char const second = baseBlock[39 + 2 * index];
    parameters = ComputeStandardTiming(first, second >> 6, second & 0x3F);
    return true;
}

void CLASS_EDID::SetStandardTimingParameters(T_STANDARD_TIMINGS_PARAMETERS const &parameters,
                                             T_STANDARD_TIMING_INDEX const index)
{
    if (!Guard(__func__))
        return;
    unsigned char first = 0;
    unsigned char second = 0;
    if (!EncodeStandardTiming(parameters, first, second))
        EDID_ERROR("Unable to convert the aspect ratio");
    if (static_cast<unsigned int>(index) <= 7)
    {
        baseBlock[38 + 2 * index] = first;
        baseBlock[39 + 2 * index] = second;
    }
    else
    {
        EDID_ERROR("Unkonwn timing index");
    }
    RewriteChecksum();
}

// ---------------------------------------------------------------- detailed timings and the preferred format

_DETAILED_TIMING CLASS_EDID::ComputeDetailledTiming(T_18_BYTES_DESCRIPTOR_BLOCK block) const
{
    // Decodes whatever the block holds, so the caller must have made sure that it is a timing and
    // not a display descriptor.
    _DETAILED_TIMING timing = EdidHelpers_DecodeDetailedTiming(Descriptor(block));
    // Manufacturer ABC with product 1A2B gives ABC1A2B_PREFERRED, whichever of the four blocks was
    // decoded.
    timing.format.NAME = GetManufacturerId() + GetProductId() + "_PREFERRED";
    return timing;
}

bool CLASS_EDID::GetDetailledTimingDescriptor(_DETAILED_TIMING &timing, T_18_BYTES_DESCRIPTOR_BLOCK block) const
{
    if (!Guard(__func__))
        return false;
    if (!IsBlockDescriptorDetailedTiming(block))
    {
        EDID_ERROR("The block at: " + QString::number(static_cast<int>(block)) +
                   " is not a detailled timing descriptor");
        return false;
    }
    timing = ComputeDetailledTiming(block);
    return true;
}

void CLASS_EDID::SetDetailledTimingDescriptor(_DETAILED_TIMING const &timing, T_18_BYTES_DESCRIPTOR_BLOCK block)
{
    if (!Guard(__func__))
        return;
    EdidHelpers_EncodeDetailedTiming(timing, Descriptor(block));
    RewriteChecksum();
}

_FORMAT_PARAMETERS const &CLASS_EDID::GetPreferredFormat() const
{
    // What the constructor decoded from the first descriptor. Writing that descriptor later does
    // not refresh it; a new object built from the changed data does.
    return preferredTiming.format;
}

QString CLASS_EDID::GetPreferredFormatName() const
{
    if (!valid)
        return QString();
    return EdidHelpers_GetFormatNameString(preferredTiming.format);
}

bool CLASS_EDID::CheckPrefFormatValidity() const
{
    _FORMAT_PARAMETERS const &f = preferredTiming.format;
    // The clock is in Hz, while descriptors store it in units of 10 kHz: anything below 10000
    // would be stored as 0, which marks a block as not being a timing.
    return f.H_ACTIVE_PIXEL_PER_LINE != 0 && f.V_ACTIVE_LINES_ODD != 0 && f.PIXEL_CLK >= 10000;
}

QList<CLASS_EDID::T_18_BYTES_DESCRIPTOR_BLOCK> CLASS_EDID::GetBlockDescriptorIndex(
    T_18_BLOCK_DESCRIPTOR_TYPE type) const
{
    QList<T_18_BYTES_DESCRIPTOR_BLOCK> result;
    for (int b = 0; b < 4; ++b)
    {
        T_18_BYTES_DESCRIPTOR_BLOCK const block = static_cast<T_18_BYTES_DESCRIPTOR_BLOCK>(b);
        // A type above 9 has no tag and selects all four blocks. That test must stay first, as it
        // keeps the table from being indexed past its end.
        if (static_cast<unsigned int>(type) > 9 || Descriptor(block)[3] == DESCRIPTOR_TAGS[type])
            result.append(block);
    }
    return result;
}

bool CLASS_EDID::GetBlockDescriptorType(T_18_BYTES_DESCRIPTOR_BLOCK block, T_18_BLOCK_DESCRIPTOR_TYPE &type) const
{
    if (IsBlockDescriptorDetailedTiming(block))
    {
        // False tells that the block is a timing. A display descriptor whose tag is not in the
        // table gives true, also with DESCRIPTOR_OTHER, so the return value is needed to tell the
        // two apart.
        type = DESCRIPTOR_OTHER;
        return false;
    }
    type = DESCRIPTOR_OTHER;
    for (int t = 0; t < 10; ++t)
        if (Descriptor(block)[3] == DESCRIPTOR_TAGS[t])
            type = static_cast<T_18_BLOCK_DESCRIPTOR_TYPE>(t);
    return true;
}

bool CLASS_EDID::IsBlockDescriptorDetailedTiming(T_18_BYTES_DESCRIPTOR_BLOCK block) const
{
    unsigned char const *d = Descriptor(block);
    // The first two bytes of a timing are its pixel clock, which is not 0; a display descriptor
    // has zeros there.
    return d[0] != 0 || d[1] != 0;
}

bool CLASS_EDID::ModifyPreferedFormat(_FORMAT_PARAMETERS const &format, QByteArray &data)
{
    {
        // A temporary object runs the constructor's checks, which also guarantees the 128 bytes
        // copied below. All refusals come before data is written, so it is unchanged when the
        // result is false.
        CLASS_EDID edid(data);
        if (!edid.IsValid())
            return false;
    }
    // The active sizes have twelve bits in the descriptor, 4095 at most.
    if (format.H_ACTIVE_PIXEL_PER_LINE > 4095 || format.V_ACTIVE_LINES_ODD > 4095)
        return false;
    // The clock is stored in 16 bits as multiples of 10 kHz; 655360000 / 10000 = 65536 is the
    // first value that does not fit.
    if (format.PIXEL_CLK >= 655360000ull)
        return false;

    unsigned char work[128];
    std::memcpy(work, data.constData(), 128);
    unsigned char *d = work + 54;

    unsigned int const ha = format.H_ACTIVE_PIXEL_PER_LINE;
    // Blanking is the total less the active part: 2200 - 1920 = 280. The masks here and below cut
    // the values to their field widths, so that none spills into a neighbour's bits.
    unsigned int const hb = (static_cast<unsigned int>(format.TOTAL_PIXELS_PER_LINE) - ha) & 0xFFF;
    unsigned int const hf = format.H_FRONT_PORCH & 0x3FF;
    unsigned int const hs = format.H_SYNC & 0x3FF;
    bool const interlaced = FormatIsInterlaced(format.SCAN_TYPE);
    unsigned int va = format.V_ACTIVE_LINES_ODD;
    unsigned int vf = format.V_FRONT_PORCH_ODD;
    unsigned int vs = format.V_SYNC;
    unsigned int vb = 0;
    if (interlaced)
    {
        // A descriptor carries one field. Records that count the odd field in
        // half-lines (its values add up to the frame) are halved first.
        unsigned int const oddSum = vs + format.V_BACK_PORCH_ODD + va + vf;
        // With 1125 total lines, a record of 540 + 2 + 5 + 15 = 562 lines gives 1124, not above
        // 1127, and is already one field. One of 1080 + 4 + 10 + 30 = 1124 gives 2248 and is
        // halved to 540, 2 and 5.
        if (2 * oddSum > static_cast<unsigned int>(format.TOTAL_LINES) + 2)
        {
            va /= 2;
            vf /= 2;
            vs /= 2;
        }
        // Half the frame, rounded down, less the active lines of the field: 562 - 540 = 22.
        vb = (format.TOTAL_LINES / 2u - va) & 0xFFF;
    }
    else
    {
        vb = (static_cast<unsigned int>(format.TOTAL_LINES) - va) & 0xFFF;
    }
    // Vertical front porch and sync have six bits each, against ten for the horizontal ones.
    vf &= 0x3F;
    vs &= 0x3F;
    // The image size follows the screen size of the base block when it gives
    // one (centimetres), so that the two agree; otherwise 200 mm high with a
    // width by aspect ratio.
    unsigned int width = IMAGE_WIDTHS[qBound(
        0, static_cast<int>(FormatGetAspectRatio(format.H_ACTIVE_PIXEL_PER_LINE, format.V_ACTIVE_LINES_ODD, false)),
        8)];
    unsigned int height = 200;
    if (work[21] != 0 && work[22] != 0)
    {
        // Centimetres to millimetres; 255 cm gives 2550, which still fits the twelve-bit size
        // fields.
        width = work[21] * 10u;
        height = work[22] * 10u;
    }

    // 148500000 Hz becomes 14850, or 0x3A02, stored as 0x02 and then 0x3A.
    unsigned int const clock = static_cast<unsigned int>(format.PIXEL_CLK / 10000u);
    d[0] = static_cast<unsigned char>(clock & 0xFF);
    d[1] = static_cast<unsigned char>(clock >> 8);
    d[2] = static_cast<unsigned char>(ha & 0xFF);
    d[3] = static_cast<unsigned char>(hb & 0xFF);
    // The upper four bits of both values share this byte: 1920 is 0x780 and 280 is 0x118, which
    // gives 0x80, 0x18 and 0x71 for bytes 2 to 4. Bytes 5 to 7 follow the same pattern for the
    // lines.
    d[4] = static_cast<unsigned char>(((ha >> 8) << 4) | (hb >> 8));
    d[5] = static_cast<unsigned char>(va & 0xFF);
    d[6] = static_cast<unsigned char>(vb & 0xFF);
    d[7] = static_cast<unsigned char>((((va >> 8) & 0x0F) << 4) | (vb >> 8));
    d[8] = static_cast<unsigned char>(hf & 0xFF);
    d[9] = static_cast<unsigned char>(hs & 0xFF);
    // Low four bits of the vertical porch and sync; 4 and 5 lines give 0x45. The next byte
    // collects the two highest bits of all four porch and sync values.
    d[10] = static_cast<unsigned char>(((vf & 0x0F) << 4) | (vs & 0x0F));
    d[11] = static_cast<unsigned char>(((hf >> 8) << 6) | ((hs >> 8) << 4) | ((vf >> 4) << 2) | (vs >> 4));
    d[12] = static_cast<unsigned char>(width & 0xFF);
    d[13] = static_cast<unsigned char>(height & 0xFF);
    d[14] = static_cast<unsigned char>((((width >> 8) & 0x0F) << 4) | ((height >> 8) & 0x0F));
    // No border on either side.
    d[15] = 0;
    d[16] = 0;
    // 0x79 keeps bits 6 to 3 and bit 0 of the old flags. Interlace in bit 7 and the vertical and
    // horizontal sync polarities in bits 2 and 1 come from the format.
    d[17] = static_cast<unsigned char>((d[17] & 0x79) | (interlaced ? 0x80 : 0) | ((format.V_SYNC_POL & 1) << 2) |
                                       ((format.H_SYNC_POL & 1) << 1));
    work[127] = static_cast<unsigned char>((256 - CLASS_ABSTRACT_EXTENSION::ByteSum(work, 127)) & 0xFF);
    // Just the base block is replaced; extension blocks behind it keep their bytes.
    data.replace(0, 128, reinterpret_cast<char const *>(work), 128);
    return true;
}

// ---------------------------------------------------------------- display descriptors

bool CLASS_EDID::CheckDescriptor(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag, QString const &wrongTagText,
                                 char const *function) const
{
    unsigned char const *d = Descriptor(block);
    // Two leading zeros tell a display descriptor from a timing, and the third byte is reserved as
    // zero. The tag is compared after this, because in a timing byte 3 is part of the blanking.
    if (d[0] != 0 || d[1] != 0 || d[2] != 0)
    {
        TraceError(function, __LINE__, "Wrong value for the flag head and reserved bytes");
        return false;
    }
    if (d[3] != tag)
    {
        TraceError(function, __LINE__, wrongTagText + QString::number(d[3], 16).toUpper());
        return false;
    }
    return true;
}

void CLASS_EDID::WriteDescriptorHeader(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag)
{
    unsigned char *d = Descriptor(block);
    // Zeroing the clock bytes turns a block that held a timing into a display descriptor. Byte 4
    // is left to the caller, since the range limits keep flags in it.
    d[0] = 0;
    d[1] = 0;
    d[2] = 0;
    d[3] = tag;
}

void CLASS_EDID::WriteText(T_18_BYTES_DESCRIPTOR_BLOCK block, unsigned char tag, QString const &text, bool lineFeed)
{
    // One byte per character (Latin-1), as the getters read them.
    QByteArray const bytes = text.toLatin1();
    WriteDescriptorHeader(block, tag);
    unsigned char *d = Descriptor(block);
    // The callers refuse texts above 13 characters. With lineFeed, a five-letter name becomes its
    // letters, 0x0A and seven spaces; a text that fills all 13 bytes gets no line feed. Without
    // lineFeed the rest is spaces.
    for (int i = 0; i < 13; ++i)
    {
        if (i < bytes.size())
            d[5 + i] = static_cast<unsigned char>(bytes.at(i));
        else if (lineFeed && i == bytes.size())
            d[5 + i] = 0x0A;
        else
            d[5 + i] = 0x20;
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetDisplayProductSerialNumber(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) || !CheckDescriptor(block, 0xFF, "Wrong data type tag for a serial number: ", __func__))
        return false;
    // Nothing is trimmed here, so a number stored by the setter, which pads with spaces and adds
    // no line feed, comes back 13 characters long.
    text = DescriptorText(Descriptor(block) + 5, 13);
    return true;
}

void CLASS_EDID::SetDisplayProductSerialNumber(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (text.size() > 13)
    {
        EDID_ERROR("Wrong size for the serial number string");
        return;
    }
    WriteText(block, 0xFF, text, false);
}

bool CLASS_EDID::GetAlphanumericDataStringDescriptor(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0xFE, "Wrong number data type tag for alphanumeric string: ", __func__))
        return false;
    // Trimming removes the spaces the setter pads with, and spaces at the start as well.
    text = DescriptorText(Descriptor(block) + 5, 13).trimmed();
    return true;
}

void CLASS_EDID::SetAlphanumericDataStringDescriptor(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (text.size() > 13)
    {
        EDID_ERROR("Wrong size for the alphanumeric data string");
        return;
    }
    WriteText(block, 0xFE, text, false);
}

bool CLASS_EDID::GetDisplayProductName(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) || !CheckDescriptor(block, 0xFC, "Wrong number data type tag for product name: ", __func__))
        return false;
    // Appends to the caller's text instead of replacing it, so a name spread over several
    // descriptors can be gathered with one call per block. The text has to be empty before the
    // first call.
    text.append(DescriptorText(Descriptor(block) + 5, 13));
    return true;
}

void CLASS_EDID::SetDisplayProductName(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (text.size() > 13)
    {
        EDID_ERROR("Wrong size for the product name");
        return;
    }
    // The line feed ends the name, so the getter stops before the padding.
    WriteText(block, 0xFC, text, true);
}

bool CLASS_EDID::GetColorPoint(QList<_COLOR_POINT> &points, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) || !CheckDescriptor(block, 0xFB, "Wrong number data type tag for color point: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    for (int p = 0; p < 2; ++p)
    {
        // Two entries of five bytes, at bytes 5 and 10: index, low bits, x, y and gamma.
        unsigned char const *w = d + 5 + 5 * p;
        // Index 0 marks an unused entry, so a successful call may add no point, one or two.
        if (w[0] == 0)
            continue;
        _COLOR_POINT point;
        point.WhitePointIndex = w[0];
        // The second byte of the entry holds the low bits: 3 and 2 for x, 1 and 0 for y.
        point.WhiteX = EdidHelpers_GetChromaticityCoordinate(w[2], (w[1] >> 3) & 1, (w[1] >> 2) & 1);
        point.WhiteY = EdidHelpers_GetChromaticityCoordinate(w[3], (w[1] >> 1) & 1, w[1] & 1);
        point.Gamma = static_cast<float>((w[4] + 100) / 100.0);
        points.append(point);
    }
    return true;
}

void CLASS_EDID::SetColorPoint(QList<_COLOR_POINT> const &points, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    // Both entries have to be given; the check comes before the header is written, so a refused
    // list leaves the block intact.
    if (points.size() != 2)
    {
        EDID_ERROR("Wrong size for the color point list");
        return;
    }
    WriteDescriptorHeader(block, 0xFB);
    unsigned char *d = Descriptor(block);
    for (int p = 0; p < 2; ++p)
    {
        _COLOR_POINT const &point = points.at(p);
        if (point.WhitePointIndex == 0)
            continue;
        unsigned char *w = d + 5 + 5 * p;
        unsigned int const x = ChromaticityCode(point.WhiteX);
        unsigned int const y = ChromaticityCode(point.WhiteY);
        w[0] = point.WhitePointIndex;
        // x 0.3127 is code 320 and y 0.329 is code 337. Their low bits 0 and 1 make 0x01 here, and
        // the high parts 0x50 and 0x54 follow in the next two bytes. The upper four bits are
        // preserved.
        w[1] = static_cast<unsigned char>((w[1] & 0xF0) | ((x & 3) << 2) | (y & 3));
        w[2] = static_cast<unsigned char>(x >> 2);
        w[3] = static_cast<unsigned char>(y >> 2);
        w[4] = static_cast<unsigned char>(TruncToInt(static_cast<double>(point.Gamma) * 100.0 - 100.0) & 0xFF);
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetColorManagementData(_COLOR_MANAGEMENT &data, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0xF9, "Wrong number data type tag for color management: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    unsigned short *const fields[6] = {&data.RedA3,   &data.RedA2,  &data.GreenA3,
                                       &data.GreenA2, &data.BlueA3, &data.BlueA2};
    // Six 16-bit values, low byte first, from byte 6 to byte 17; the third, GreenA3, is in bytes
    // 10 and 11. The order of the fields array is the order in the block and must match the
    // setter's.
    for (int i = 0; i < 6; ++i)
        *fields[i] = static_cast<unsigned short>(d[6 + 2 * i] | (d[7 + 2 * i] << 8));
    return true;
}

void CLASS_EDID::SetColorManagementData(_COLOR_MANAGEMENT const &data, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    WriteDescriptorHeader(block, 0xF9);
    unsigned char *d = Descriptor(block);
    unsigned short const fields[6] = {data.RedA3, data.RedA2, data.GreenA3, data.GreenA2, data.BlueA3, data.BlueA2};
    for (int i = 0; i < 6; ++i)
    {
        d[6 + 2 * i] = static_cast<unsigned char>(fields[i] & 0xFF);
        d[7 + 2 * i] = static_cast<unsigned char>(fields[i] >> 8);
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetDummyDescriptor(QString &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0x10, "Wrong number data type tag for Dummy Descriptor: ", __func__))
        return false;
    // The 13 bytes are returned as 26 hexadecimal digits, since they need not be text.
    text = QString::fromLatin1(QByteArray(reinterpret_cast<char const *>(Descriptor(block) + 5), 13).toHex());
    return true;
}

void CLASS_EDID::SetDummyDescriptor(QString const &text, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (text.size() > 26)
    {
        EDID_ERROR("Wrong size for the serial number string");
        return;
    }
    // 26 digits are 13 bytes, the whole payload. With fewer digits, the bytes behind them keep
    // their values.
    QByteArray const bytes = QByteArray::fromHex(text.toUtf8()).left(13);
    WriteDescriptorHeader(block, 0x10);
    unsigned char *d = Descriptor(block);
    for (int i = 0; i < bytes.size(); ++i)
        d[5 + i] = static_cast<unsigned char>(bytes.at(i));
    RewriteChecksum();
}

// ---------------------------------------------------------------- timing display descriptors

bool CLASS_EDID::GetDisplayRangeLimits(_RANGE_LIMITS &limits, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0xFD, "Wrong number data type tag for display range limit: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    int const revision = baseBlock[19];
    int maxV = 0, minV = 0, maxH = 0, minH = 0;
    // From revision 4 on, byte 4 can add 255 to a rate so that it exceeds one byte: 45 with bit 1
    // set is a maximum of 300 Hz. A minimum is raised when both bits of its pair are set, which
    // raises the maximum too. Earlier revisions ignore these flags.
    if (revision >= 4)
    {
        maxV = (d[4] & 0x02) ? 255 : 0;
        minV = (d[4] & 0x03) == 0x03 ? 255 : 0;
        maxH = (d[4] & 0x08) ? 255 : 0;
        minH = (d[4] & 0x0C) == 0x0C ? 255 : 0;
    }
    limits.MinVerticalRate = static_cast<unsigned short>(d[5] + minV);
    limits.MaxVerticalRate = static_cast<unsigned short>(d[6] + maxV);
    // A reversed range is traced but still handed to the caller, here and for the horizontal
    // rates.
    if (limits.MinVerticalRate > limits.MaxVerticalRate)
        EDID_ERROR("Min vertical rate > max vertical rate.");
    limits.MinHorizontalRate = static_cast<unsigned short>(d[7] + minH);
    limits.MaxHorizontalRate = static_cast<unsigned short>(d[8] + maxH);
    if (limits.MinHorizontalRate > limits.MaxHorizontalRate)
        EDID_ERROR("Min horizontal freq > max horizontal freq.");
    // Stored in tens of MHz: 17 means 170 MHz.
    limits.MaxPixelClock = static_cast<unsigned short>(d[9] * 10);
    // Stays in place for codes not handled below, and for 0x01 when the revision is not 4.
    limits.TimingSupport = RANGE_DEFAULT_GTF;
    if (d[10] == 0x01)
    {
        if (revision == 4)
            limits.TimingSupport = RANGE_LIMITS_ONLY;
    }
    else if (d[10] == 0x02)
    {
        limits.TimingSupport = RANGE_SECONDARY_GTF;
        // The GTF bytes are passed on as stored, without scaling; just the M value has two bytes,
        // low one first.
        limits.GtfStartBreakFrequency = d[12];
        limits.GtfC = d[13];
        limits.GtfM = static_cast<unsigned short>(d[14] | (d[15] << 8));
        limits.GtfK = d[16];
        limits.GtfJ = d[17];
    }
    else if (d[10] == 0x04 && revision == 4)
    {
        limits.TimingSupport = RANGE_CVT;
        limits.CvtVersionMajor = d[11] >> 4;
        limits.CvtVersionMinor = d[11] & 0x0F;
        limits.CvtAdditionalClockPrecision = d[12] >> 2;
        // The low two bits of byte 12 extend byte 13, in units of 8 pixels: 1 and 0x40 make 320,
        // which is 2560 pixels. The upper six bits of byte 12 are the clock precision.
        limits.CvtMaxActivePixels = static_cast<unsigned short>((((d[12] & 0x03) << 8) + d[13]) * 8);
        limits.CvtPreferredVerticalRate = d[17];
        limits.CvtSupportedAspectRatios = QBitArray(5);
        // Index 0 is bit 7. The setter uses the same order.
        for (int k = 0; k < 5; ++k)
            limits.CvtSupportedAspectRatios.setBit(k, ((d[14] >> (7 - k)) & 1) != 0);
        static _FORMAT_ASP_RATIO const PREFERRED[5] = {FORMAT_ASP_RATIO_4_3, FORMAT_ASP_RATIO_16_9,
                                                       FORMAT_ASP_RATIO_16_10, FORMAT_ASP_RATIO_5_4,
                                                       FORMAT_ASP_RATIO_15_9};
        // The top three bits are the index. 0x9F is the last byte with index 4; larger ones would
        // read past the table, so for them the field keeps its former value.
        if (d[15] <= 0x9F)
            limits.CvtPreferredAspectRatio = PREFERRED[d[15] >> 5];
        limits.CvtStandardBlanking = (d[15] & 0x10) != 0;
        limits.CvtReducedBlanking = (d[15] & 0x08) != 0;
        limits.CvtHorizontalShrink = (d[16] & 0x80) != 0;
        limits.CvtHorizontalStretch = (d[16] & 0x40) != 0;
        limits.CvtVerticalShrink = (d[16] & 0x20) != 0;
        limits.CvtVerticalStretch = (d[16] & 0x10) != 0;
    }
    return true;
}

void CLASS_EDID::SetDisplayRangeLimits(_RANGE_LIMITS const &limits, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    WriteDescriptorHeader(block, 0xFD);
    unsigned char *d = Descriptor(block);
    // This order matters: entry i goes into byte 5 + i, and bit i of byte 4 is its overflow flag.
    unsigned short const rates[4] = {limits.MinVerticalRate, limits.MaxVerticalRate, limits.MinHorizontalRate,
                                     limits.MaxHorizontalRate};
    unsigned char flags = d[4] & 0xF0;
    for (int i = 0; i < 4; ++i)
    {
        if (rates[i] >= 256)
            flags = static_cast<unsigned char>(flags | (1 << i));
        // 300 is stored as 45 with its flag set, while 255 still fits as it is, without a flag.
        d[5 + i] = static_cast<unsigned char>((rates[i] >= 256 ? rates[i] - 255 : rates[i]) & 0xFF);
    }
    d[4] = flags;
    // The remainder is dropped: 165 MHz is stored as 16 and reads back as 160.
    d[9] = static_cast<unsigned char>((limits.MaxPixelClock / 10) & 0xFF);
    int const revision = baseBlock[19];
    if (limits.TimingSupport == RANGE_LIMITS_ONLY && revision == 4)
    {
        d[10] = 0x01;
        // Without further timing data the payload is filled with a line feed and six spaces.
        d[11] = 0x0A;
        std::memset(d + 12, 0x20, 6);
    }
    else if (limits.TimingSupport == RANGE_SECONDARY_GTF)
    {
        d[10] = 0x02;
        d[12] = static_cast<unsigned char>(limits.GtfStartBreakFrequency & 0xFF);
        d[13] = static_cast<unsigned char>(limits.GtfC & 0xFF);
        d[14] = static_cast<unsigned char>(limits.GtfM & 0xFF);
        d[15] = static_cast<unsigned char>(limits.GtfM >> 8);
        d[16] = static_cast<unsigned char>(limits.GtfK & 0xFF);
        d[17] = static_cast<unsigned char>(limits.GtfJ & 0xFF);
    }
    else if (limits.TimingSupport == RANGE_CVT && revision == 4)
    {
        // The inverse of the getter: 2560 / 8 = 320 puts 1 in the low bits of byte 12 and 0x40 in
        // byte 13. A width that is not a multiple of 8 is rounded down.
        unsigned int const pixels = limits.CvtMaxActivePixels / 8u;
        d[10] = 0x04;
        d[11] = static_cast<unsigned char>(((limits.CvtVersionMajor & 0x0F) << 4) | (limits.CvtVersionMinor & 0x0F));
        d[12] = static_cast<unsigned char>(((limits.CvtAdditionalClockPrecision & 0x3F) << 2) | ((pixels >> 8) & 0x03));
        d[13] = static_cast<unsigned char>(pixels & 0xFF);
        unsigned char aspects = 0;
        for (int k = 0; k < 5; ++k)
            aspects =
                static_cast<unsigned char>(aspects | (Bit(limits.CvtSupportedAspectRatios, k) ? (1 << (7 - k)) : 0));
        d[14] = aspects;
        int code = -1;
        switch (limits.CvtPreferredAspectRatio)
        {
        case FORMAT_ASP_RATIO_4_3:
            code = 0;
            break;
        case FORMAT_ASP_RATIO_16_9:
            code = 1;
            break;
        case FORMAT_ASP_RATIO_16_10:
            code = 2;
            break;
        case FORMAT_ASP_RATIO_5_4:
            code = 3;
            break;
        case FORMAT_ASP_RATIO_15_9:
            code = 4;
            break;
        default:
            break;
        }
        // 16:9 with reduced blanking gives (1 << 5) | 0x08 = 0x28. A ratio without a code keeps
        // the three bits already in the block.
        d[15] = static_cast<unsigned char>((code < 0 ? (d[15] & 0xE0) : (code << 5)) |
                                           (limits.CvtStandardBlanking ? 0x10 : 0) |
                                           (limits.CvtReducedBlanking ? 0x08 : 0));
        d[16] = static_cast<unsigned char>(
            (limits.CvtHorizontalShrink ? 0x80 : 0) | (limits.CvtHorizontalStretch ? 0x40 : 0) |
            (limits.CvtVerticalShrink ? 0x20 : 0) | (limits.CvtVerticalStretch ? 0x10 : 0));
        d[17] = static_cast<unsigned char>(limits.CvtPreferredVerticalRate & 0xFF);
    }
    else
    {
        d[11] = 0x0A;
        std::memset(d + 12, 0x20, 6);
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetAdditionnalStandardTimings(QList<T_STANDARD_TIMINGS_PARAMETERS> &timings,
                                               T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) || !CheckDescriptor(block, 0xFA, "Wrong number data type tag for standard timing: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    // Bytes 5 to 16, two per timing. Empty slots are appended too, so a call adds six entries and
    // the position in the list matches the slot.
    for (int i = 0; i < 6; ++i)
        timings.append(ComputeStandardTiming(d[5 + 2 * i], d[6 + 2 * i] >> 6, d[6 + 2 * i] & 0x3F));
    return true;
}

void CLASS_EDID::SetAdditionnalStandardTimings(QList<T_STANDARD_TIMINGS_PARAMETERS> const &timings,
                                               T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    // Slots not needed have to be passed as entries with used false, which are written as 01 01.
    if (timings.size() != 6)
    {
        EDID_ERROR("Wrong size for the standard timing list");
        return;
    }
    WriteDescriptorHeader(block, 0xFA);
    unsigned char *d = Descriptor(block);
    for (int i = 0; i < 6; ++i)
    {
        if (!EncodeStandardTiming(timings.at(i), d[5 + 2 * i], d[6 + 2 * i]))
            EDID_ERROR("Unable to convert the aspect ratio");
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetCvt3ByteCodeDescriptor(QList<_CVT_INFOS> &codes, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0xF8, "Wrong number data type tag for CVT 3 bytes code: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    static _FORMAT_ASP_RATIO const ASPECTS[4] = {FORMAT_ASP_RATIO_4_3, FORMAT_ASP_RATIO_16_9, FORMAT_ASP_RATIO_16_10,
                                                 FORMAT_ASP_RATIO_15_9};
    for (int k = 0; k < 4; ++k)
    {
        // Four codes of three bytes, starting at bytes 6, 9, 12 and 15.
        unsigned char const *c = d + 6 + 3 * k;
        _CVT_INFOS info;
        // Twelve bits hold lines / 2 - 1, the upper four of them in the second byte. 0x1B with 2
        // gives (512 + 27 + 1) * 2 = 1080.
        info.AddressableLines = static_cast<unsigned short>((((c[1] >> 4) * 256) + c[0] + 1) * 2);
        info.AspectRatio = ASPECTS[(c[1] >> 2) & 0x03];
        // The rate code is read if the reserved top bit is clear; otherwise the field keeps its
        // default.
        if (!(c[2] & 0x80))
            info.PreferredVerticalRate = (c[2] >> 5) & 0x03;
        info.SupportedRates = QBitArray(5);
        // Index 0 is bit 4 and index 4 is bit 0.
        for (int i = 0; i < 5; ++i)
            info.SupportedRates.setBit(i, ((c[2] >> (4 - i)) & 1) != 0);
        codes.append(info);
    }
    return true;
}

void CLASS_EDID::SetCvt3ByteCodeDescriptor(QList<_CVT_INFOS> const &codes, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (codes.size() != 4)
    {
        EDID_ERROR("Wrong size for the cvt data list");
        return;
    }
    WriteDescriptorHeader(block, 0xF8);
    unsigned char *d = Descriptor(block);
    for (int k = 0; k < 4; ++k)
    {
        _CVT_INFOS const &info = codes.at(k);
        unsigned char *c = d + 6 + 3 * k;
        // 1080 lines give 1079 / 2 = 539, or 0x21B: 0x1B in the first byte and 2 in the upper half
        // of the second. With 16:9 that second byte is 0x24.
        int const v = (static_cast<int>(info.AddressableLines) - 1) / 2;
        c[0] = static_cast<unsigned char>(v & 0xFF);
        int aspect = -1;
        switch (info.AspectRatio)
        {
        case FORMAT_ASP_RATIO_4_3:
            aspect = 0;
            break;
        case FORMAT_ASP_RATIO_16_9:
            aspect = 1;
            break;
        case FORMAT_ASP_RATIO_16_10:
            aspect = 2;
            break;
        case FORMAT_ASP_RATIO_15_9:
            aspect = 3;
            break;
        default:
            break;
        }
        // A ratio without a code keeps the two aspect bits already stored.
        c[1] = static_cast<unsigned char>((((v >> 8) & 0x0F) << 4) | (aspect < 0 ? (c[1] & 0x0C) : (aspect << 2)));
        // The preferred rate has two bits; a larger value leaves the old ones. The rate flags are
        // written separately below, so each step preserves the other's bits.
        if (info.PreferredVerticalRate <= 3)
            c[2] = static_cast<unsigned char>((info.PreferredVerticalRate << 5) | (c[2] & 0x1F));
        unsigned char rates = 0;
        for (int i = 0; i < 5; ++i)
            rates = static_cast<unsigned char>(rates | (Bit(info.SupportedRates, i) ? (1 << (4 - i)) : 0));
        c[2] = static_cast<unsigned char>((c[2] & 0xE0) | rates);
    }
    RewriteChecksum();
}

bool CLASS_EDID::GetEstablishedTimings3(QBitArray &bits, T_18_BYTES_DESCRIPTOR_BLOCK const &block) const
{
    if (!Guard(__func__) ||
        !CheckDescriptor(block, 0xF7, "Wrong number data type tag for Established timing part 3: ", __func__))
        return false;
    unsigned char const *d = Descriptor(block);
    bits = QBitArray(44);
    // The bits run from the top of byte 6: 10 is bit 5 of byte 7, and 43, the last, is bit 4 of
    // byte 11. The four bits below that are not part of the array.
    for (int i = 0; i < 44; ++i)
        bits.setBit(i, ((d[6 + i / 8] >> (7 - i % 8)) & 1) != 0);
    return true;
}

void CLASS_EDID::SetEstablishedTimings3(QBitArray const &bits, T_18_BYTES_DESCRIPTOR_BLOCK const &block)
{
    if (!Guard(__func__))
        return;
    if (bits.size() != 44)
    {
        EDID_ERROR("Wrong size for the bit array of established timing III");
        return;
    }
    WriteDescriptorHeader(block, 0xF7);
    unsigned char *d = Descriptor(block);
    // Cleared first, because the loop can set bits but not clear them; this also zeroes the four
    // unused bits of the last byte.
    std::memset(d + 6, 0, 6);
    for (int i = 0; i < 44; ++i)
        if (bits.testBit(i))
            d[6 + i / 8] = static_cast<unsigned char>(d[6 + i / 8] | (1 << (7 - i % 8)));
    RewriteChecksum();
}

// ---------------------------------------------------------------- hexadecimal record files

QByteArray ParseEdidHexFormat(QString const &path)
{
    QByteArray result;
    QFile file(path);
    // A file that cannot be opened gives the same empty result as one without any usable record,
    // and no error is traced.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    int line = 0;
    while (!file.atEnd())
    {
        QByteArray text = file.readLine();
        ++line;
        if (text.isEmpty())
            continue;
        // Drops the character that starts a record; fromHex skips what is not a hexadecimal digit,
        // such as the line end.
        QByteArray const record = QByteArray::fromHex(text.mid(1));
        // Length, two address bytes, type and checksum make five bytes, the shortest record
        // possible. Shorter lines are skipped without an error.
        if (record.size() < 5)
            continue;
        // Record checksum: all bytes, the checksum included, sum to 0.
        if (CLASS_ABSTRACT_EXTENSION::ByteSum(reinterpret_cast<unsigned char const *>(record.constData()),
                                              record.size()) != 0)
        {
            EDID_ERROR("Bad record checksum at line " + QString::number(line) + " of " + path);
            // One damaged record discards the blocks read before it as well, so the caller does
            // not get an EDID with a gap.
            return QByteArray();
        }
        // Accepts data records (type 0) of exactly 0x80 bytes: 4 leading bytes, 128 of data and
        // the checksum make 133. Other records are skipped. The address is not looked at, so
        // blocks are joined in the order of the file.
        if (record.size() == 133 && static_cast<unsigned char>(record.at(0)) == 0x80 && record.at(3) == 0x00)
            result.append(record.mid(4, 128));
    }
    return result;
}
