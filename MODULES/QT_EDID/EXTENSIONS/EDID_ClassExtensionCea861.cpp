/*
 * Decodes a CEA-861 extension block from a 128-byte working copy and edits that copy in place. The
 * constructor fills and checks the copy; getters then find a data block through one shared walk
 * over the collection and read its payload with PayloadByte, which gives 0 past the end. Data
 * block setters encode a payload and hand it to SaveDataBlock, which inserts it in front of the
 * detailed timings and moves the offset in byte 2, after which the checksum is recalculated.
 * Payload index 0 of an extended block is its extended tag code, so its data start at index 1.
 */
#include "EDID_ClassExtensionCea861.h"

#include "QT_EDID/EDID_Helpers.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cmath>
#include <cstring>

namespace
{
char const *const SOURCE_PATH = "MODULES/QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861";

void TraceError(char const *function, int line, QString const &message)
{
    EdidHelpers_TraceError(SOURCE_PATH, function, line, message);
}

// This is a macro so that __func__ and __LINE__ expand where the error is found; inside TraceError
// they would name the helper. AppendDataBlock calls TraceError directly because it reports the
// name of its caller.
#define CEA_ERROR(message) TraceError(__func__, __LINE__, (message))

typedef EDID_CODE_PAIR CodePair;


// The first number is the T_CEA_DATA_BLOCK_EXTENDED value, the second the extended tag code stored
// in the block. They differ from 4 on: 4 stands for code 5 and 13 for code 32. ExtendedTagCode
// looks up by the first and GetBlocksPresent searches by the second, so a new block kind needs its
// entry here for both.
CodePair const EXTENDED_TAGS[] = {{0, 0},  {1, 1},  {2, 2},  {3, 3},   {4, 5},   {5, 6},   {6, 7},
                                  {7, 13}, {8, 14}, {9, 15}, {10, 17}, {11, 19}, {12, 20}, {13, 32}};
CodePair const VIDEO_CAPABILITY[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
// Pairs the four-bit format code of an audio descriptor with the value kept in
// T_AUDIO_BLOCK::format. When decoding, code 15 does not go through this table: GetAudioData looks
// at the extension type in the third byte instead.
CodePair const AUDIO_FORMAT_CODES[] = {{1, 1}, {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},  {8, 8},
                                       {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 24}};
// Used with format code 15: pairs the five-bit extension type with a format value. The values go
// on after 14, so that the single format field tells all kinds apart; extension type 8, for
// example, becomes format 19.
CodePair const AUDIO_EXTENSION_TYPES[] = {{4, 15},  {5, 16},  {6, 17},  {7, 18}, {8, 19},
                                          {10, 20}, {11, 21}, {12, 22}, {13, 23}};
// Codes 28 to 31 share the value 28, so a decoded speaker does not tell which of these four codes
// was stored.
CodePair const SPEAKER_IDS[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},
                                {8, 8},   {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},
                                {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23},
                                {24, 24}, {25, 25}, {26, 26}, {27, 27}, {28, 28}, {29, 28}, {30, 28}, {31, 28}};
CodePair const INTERFACE_TYPES[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},   {4, 4},   {5, 5},  {6, 6},
                                    {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};
CodePair const INTERFACE_SUBTYPES[] = {{0, 0}, {1, 1}, {2, 2}};
CodePair const CONTENT_PROTECTION[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const MISCELLANEOUS_CODES[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const FRAME_RATE_CONVERSION[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const ORIENTATIONS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
// Codes 0 and 3 both decode to 0, so the decoded value does not tell them apart.
CodePair const ROTATIONS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}};
CodePair const ZERO_PIXELS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
CodePair const SCAN_DIRECTIONS[] = {{0, 0}, {1, 1}, {2, 2}};
CodePair const SUBPIXEL_LAYOUTS[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},   {4, 4},   {5, 5},  {6, 6},
                                     {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};
CodePair const TRANSFER_CURVES[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};

// Truncation toward zero of a value that may not fit an int (0 then).
int TruncToInt(double value)
{
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined behaviour. The negated form also sends NaN, for which both comparisons are false,
    // to the 0 branch.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

// Reads a bit that may not exist: QBitArray::testBit needs a valid index, and the arrays handed to
// the setters can be shorter than the field they are written to. A missing bit counts as clear.
bool Bit(QBitArray const &bits, int i)
{
    return i >= 0 && i < bits.size() && bits.testBit(i);
}

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
unsigned char Byte(int value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

// Tells the codes of a video format preference block that name nothing. What is left is a VIC in 1
// to 127 or 193 to 253, or a reference to a detailed timing in 129 to 144; both readers of that
// block test for reserved codes first and rely on this split.
bool IsVfpdbReserved(int svr)
{
    return svr == 0 || svr == 128 || (svr >= 145 && svr <= 192) || svr == 254 || svr == 255;
}

// The speaker fields in bit order.
bool CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::*const SPEAKER_FIELDS[20] = {
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::flFr,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::lfe1,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::fc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::blBr,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::bc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::flcFrc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::rlcRrc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::flwFrw,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpFlTpFr,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpC,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpFc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::lsRs,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::lfe2,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpBc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::siLSiR,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpSiLTpSiR,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpBlTpBr,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::btFc,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::btFlBtFr,
    &CLASS_EXTENSION_CEA_861::T_SPEAKER_ALLOCATION::tpLsTpRs,
};
} // namespace

// ---------------------------------------------------------------- frame

CLASS_EXTENSION_CEA_861::CLASS_EXTENSION_CEA_861(QByteArray const &bytes)
    : CLASS_ABSTRACT_EXTENSION(bytes), dataBlocks(blockBytes + 4), numberOfDtd(0), realBlocksSize(5)
{
    // Zeroed first so that an input shorter than 128 bytes leaves defined bytes behind it.
    // dataBlocks points at blockBytes + 4, so index i in the collection is byte 4 + i of the block
    // and follows every edit of the working copy.
    std::memset(blockBytes, 0, sizeof(blockBytes));
    // A longer input is cut at 128 bytes here, but CheckBlock still refuses it, because it looks
    // at the size of rawData.
    int const copied = qMin(rawData.size(), EXTENSION_BLOCK_SIZE);
    if (copied > 0)
        std::memcpy(blockBytes, rawData.constData(), static_cast<size_t>(copied));
    T_EXTENSION_ERROR error = EXTENSION_ERROR_SIZE;
    // CheckBlock writes its argument only on failure, so errorType keeps the base class's initial
    // value when the block is valid.
    valid = CheckBlock(error);
    if (!valid)
        errorType = error;
    // This has to come after valid is set, because it reads the offset through GetDtdOffset, which
    // returns -1 with a trace on an invalid block.
    RefreshNumberOfDtd();
}

CLASS_EXTENSION_CEA_861::~CLASS_EXTENSION_CEA_861() = default;

CLASS_ABSTRACT_EXTENSION::T_EXTENSION_TYPE CLASS_EXTENSION_CEA_861::GetExtensionType() const
{
    return EXTENSION_TYPE_CEA_861;
}

// Stops at the first failing check and reports only that one, in the order size, tag, revision,
// checksum. The size is that of the bytes received at construction, while the other checks read
// the working copy and so see later edits.
bool CLASS_EXTENSION_CEA_861::CheckBlock(T_EXTENSION_ERROR &error) const
{
    if (rawData.size() != EXTENSION_BLOCK_SIZE)
        error = EXTENSION_ERROR_SIZE;
    else if (blockBytes[0] != 0x02)
        error = EXTENSION_ERROR_TAG;
    else if (blockBytes[1] != 3)
        error = EXTENSION_ERROR_REVISION;
    else if (ByteSum(blockBytes, EXTENSION_BLOCK_SIZE) != 0)
        error = EXTENSION_ERROR_CHECKSUM;
    else
        return true;
    return false;
}

// Checks the edited copy and records the reason of a failure in errorType. The flag valid is left
// as the constructor set it, so a failed check here does not close the getters.
bool CLASS_EXTENSION_CEA_861::VerifyExtension()
{
    T_EXTENSION_ERROR error = EXTENSION_ERROR_SIZE;
    if (CheckBlock(error))
        return true;
    errorType = error;
    return false;
}

int CLASS_EXTENSION_CEA_861::ExtendedTagCode(T_CEA_DATA_BLOCK_EXTENDED key)
{
    return EdidHelpers_Forward(EXTENDED_TAGS, static_cast<int>(key), 0);
}

// ---------------------------------------------------------------- header

int CLASS_EXTENSION_CEA_861::GetRevisionNumber() const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return -1;
    }
    return blockBytes[1];
}

// Gives the raw offset byte, or -1 on an invalid block. The editing methods depend on that -1:
// their single test for an offset below 4 turns away an invalid block as well as an offset of 0 to
// 3.
int CLASS_EXTENSION_CEA_861::GetDtdOffset() const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return -1;
    }
    return blockBytes[2];
}

int CLASS_EXTENSION_CEA_861::GetNumberOfNativeDetailedTiming() const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return -1;
    }
    return blockBytes[3] & 0x0F;
}

// All flags come from byte 3, whose low nibble is the native timing count. On an invalid block
// support is left untouched.
bool CLASS_EXTENSION_CEA_861::GetMonitorSupport(T_MONITOR_SUPPORT &support) const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return false;
    }
    support.underscan = (blockBytes[3] & 0x80) != 0;
    support.basicAudio = (blockBytes[3] & 0x40) != 0;
    support.ycbcr444 = (blockBytes[3] & 0x20) != 0;
    support.ycbcr422 = (blockBytes[3] & 0x10) != 0;
    support.nativeDtdCount = GetNumberOfNativeDetailedTiming();
    return true;
}

// The four header bytes come first, so a smaller offset cannot point at a timing and is raised to
// 4.
int CLASS_EXTENSION_CEA_861::DtdStart() const
{
    int const d = blockBytes[2];
    return d >= 4 ? d : 4;
}

// Counts the descriptors that lie one after another from the start of the timing area. The count
// is kept in numberOfDtd, which SaveDataBlock and SetDetailedTimingDescriptor use to know how many
// bytes the timings take.
void CLASS_EXTENSION_CEA_861::RefreshNumberOfDtd()
{
    int const d = GetDtdOffset();
    int const start = d >= 4 ? d : 4;
    numberOfDtd = 0;
    // A descriptor takes 18 bytes, so 110 is the last start that stays inside the 128-byte array
    // (110 + 18 = 128).
    for (int p = start; p <= 110; p += 18)
    {
        // The first two bytes of a detailed timing hold its pixel clock, and a clock of 0 marks
        // bytes that are no timing. The count ends there, so anything behind the gap is not
        // counted.
        if (blockBytes[p] == 0 && blockBytes[p + 1] == 0)
            break;
        ++numberOfDtd;
    }
}

// Decodes the counted descriptors in block order; entry n - 1 is the timing that a preference code
// 128 + n refers to. It appends to the list and its result only tells whether the list is
// non-empty, so pass an empty list.
bool CLASS_EXTENSION_CEA_861::GetDetailedTimingDescriptor(QList<_DETAILED_TIMING> &timings) const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return false;
    }
    int const start = DtdStart();
    for (int k = 0; k < numberOfDtd; ++k)
    {
        int const p = start + 18 * k;
        if (p > 110) // the offset moved after counting: stay inside the block
            break;
        timings.append(EdidHelpers_DecodeDetailedTiming(blockBytes + p));
    }
    return !timings.isEmpty();
}

int CLASS_EXTENSION_CEA_861::GetNumberOfDtdBlocks() const
{
    return numberOfDtd;
}

int CLASS_EXTENSION_CEA_861::GetRealBlocksSize() const
{
    return realBlocksSize;
}

// ---------------------------------------------------------------- walks

int CLASS_EXTENSION_CEA_861::CollectionEnd(int dtdOffset) const
{
    // Gives the end of the collection as an index into dataBlocks, hence the 4 taken off. The
    // offset is capped at 127 to keep the checksum byte out. An offset of 4 gives 0, an empty
    // collection, and smaller offsets give a negative end, so that a walk visits nothing.
    return qMin(dtdOffset, EXTENSION_BLOCK_SIZE - 1) - 4;
}

// Joins the three identifier bytes, lowest first: 56 34 12 gives 0x123456. The value for a short
// block has its top byte set, which no 24-bit identifier has, so it cannot equal a real one.
unsigned int CLASS_EXTENSION_CEA_861::VendorIdentifierAt(int headerPosition, int length) const
{
    if (length < 3)
        return 0xFFFFFFFFu; // too short to carry an identifier
    return dataBlocks[headerPosition + 1] | (dataBlocks[headerPosition + 2] << 8) |
           (static_cast<unsigned int>(dataBlocks[headerPosition + 3]) << 16);
}

// The bounds test makes a field that lies past the end of a short block read as 0. Many decoders
// rely on this and read fixed positions without testing the length first.
unsigned char CLASS_EXTENSION_CEA_861::PayloadByte(Block const &block, int i) const
{
    if (i < 0 || i >= block.length)
        return 0;
    return dataBlocks[block.position + i];
}

// Copies payload bytes from index from to index to, both included. The range is clipped to the
// payload, and an empty or reversed range gives an empty array, as for indexes 3 to 2.
QByteArray CLASS_EXTENSION_CEA_861::PayloadBytes(Block const &block, int from, int to) const
{
    QByteArray bytes;
    from = qMax(from, 0);
    to = qMin(to, block.length - 1);
    for (int i = from; i <= to; ++i)
        bytes.append(static_cast<char>(dataBlocks[block.position + i]));
    return bytes;
}

// Steps through the collection header by header and calls visit with the header's index, the
// header byte and the payload length. A visitor that returns true ends the walk. The result is the
// header index where it stopped, or the index at which the collection ran out.
template <typename VISIT> int CLASS_EXTENSION_CEA_861::WalkBlocks(int end, VISIT visit) const
{
    int q = 0;
    while (q < end)
    {
        int const header = dataBlocks[q];
        int const l = header & 0x1F;
        // The test comes before visit, so a visitor can read all l payload bytes without going
        // past the collection.
        if (q + 1 + l > end) // runs past the collection
            break;
        if (visit(q, header, l))
            break;
        // The step is at least 1 even for an empty payload, so the walk comes to an end on any
        // input. Header 0xE3, for example, has length 3 and moves on by 4.
        q += l + 1;
    }
    return q;
}

// Finds the block number occurrence, counted from 0, among those that match accepts. On success
// position is the index of its first payload byte in dataBlocks and length its payload size. On
// failure both may have changed, which is why FindTag and FindExtended search into a local Block.
template <typename MATCH>
bool CLASS_EXTENSION_CEA_861::FindOccurrence(MATCH match, int &position, int &length, int occurrence) const
{
    position = 0;
    int const d = blockBytes[2];
    // An offset of 0 means that the block has no collection, so there is nothing to walk.
    if (d == 0)
    {
        position = 1;
        return false;
    }
    int count = 0;
    bool found = false;
    int const q = WalkBlocks(CollectionEnd(d), [&](int at, int header, int l) {
        if (!match(at, header, l))
            return false;
        length = l;
        // The comparison uses the count before it is raised: for occurrence 1 the first match
        // compares 0 with 1 and the walk goes on, the second compares 1 with 1 and stops it.
        found = count == occurrence;
        ++count;
        return found;
    });
    // The walk returns the index of the header; the payload starts one byte later.
    position = q + 1;
    return found;
}

// Looks for a vendor-specific block with one exact identifier in front of end. The found flag is
// assigned anew for each visited block, which works because the walk stops at the first hit.
bool CLASS_EXTENSION_CEA_861::VendorBlockBelow(int end, unsigned int ieeeIdentifier) const
{
    bool found = false;
    WalkBlocks(end, [&](int q, int header, int l) {
        found = (header >> 5) == CEA_TAG_VENDOR_SPECIFIC && VendorIdentifierAt(q, l) == ieeeIdentifier;
        return found;
    });
    return found;
}

// Finds a block by its three-bit tag. The identifier matters for vendor-specific blocks only, and
// occurrence then counts just the blocks that pass the identifier test.
bool CLASS_EXTENSION_CEA_861::IsBlockWithTagPresent(T_CEA_DATA_BLOCK_TAG tag, int &position, int &length,
                                                    int ieeeIdentifier, int occurrence) const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return false;
    }
    return FindOccurrence(
        [&](int q, int header, int l) {
            if ((header >> 5) != static_cast<int>(tag))
                return false;
            if (tag != CEA_TAG_VENDOR_SPECIFIC)
                return true;
            unsigned int const id = VendorIdentifierAt(q, l);
            // With -1 the search takes the vendor blocks that are neither of the two HDMI kinds,
            // since those have getters of their own. A block too short for an identifier also
            // passes this test.
            return ieeeIdentifier == -1 ? (id != IEEE_HDMI_14B && id != IEEE_HDMI_FORUM)
                                        : id == static_cast<unsigned int>(ieeeIdentifier);
        },
        position, length, occurrence);
}

// Finds a block by its extended tag code, the first payload byte. A header of 0xE0 or more has tag
// 7, and a length of at least 1 makes sure that the code byte exists; callers can thus rely on a
// found block having length 1 or more.
bool CLASS_EXTENSION_CEA_861::IsBlockWithExtendedTagPresent(T_CEA_DATA_BLOCK_EXTENDED key, int &position, int &length,
                                                            int occurrence) const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return false;
    }
    int const code = ExtendedTagCode(key);
    return FindOccurrence(
        [&](int q, int header, int l) { return header >= 0xE0 && l >= 1 && dataBlocks[q + 1] == code; }, position,
        length, occurrence);
}

// Searches into a local Block and copies it on success only, so the caller's block keeps its value
// when nothing is found.
bool CLASS_EXTENSION_CEA_861::FindTag(T_CEA_DATA_BLOCK_TAG tag, int ieeeIdentifier, int occurrence, Block &block) const
{
    Block found;
    if (!IsBlockWithTagPresent(tag, found.position, found.length, ieeeIdentifier, occurrence))
        return false;
    block = found;
    return true;
}

bool CLASS_EXTENSION_CEA_861::FindExtended(T_CEA_DATA_BLOCK_EXTENDED key, int occurrence, Block &block) const
{
    Block found;
    if (!IsBlockWithExtendedTagPresent(key, found.position, found.length, occurrence))
        return false;
    block = found;
    return true;
}

// The extended key is looked at only when tag is CEA_TAG_EXTENDED. For the vendor tag the -1
// leaves the HDMI blocks out, so a block that holds only those answers false here.
bool CLASS_EXTENSION_CEA_861::BlockIsPresent(T_CEA_DATA_BLOCK_TAG tag, T_CEA_DATA_BLOCK_EXTENDED key) const
{
    int position = 0;
    int length = 0;
    if (tag == CEA_TAG_EXTENDED)
        return IsBlockWithExtendedTagPresent(key, position, length, 0);
    return IsBlockWithTagPresent(tag, position, length, -1, 0);
}

// Unlike the tag search, this compares with the given identifier alone, so the HDMI identifiers
// can be asked for too.
bool CLASS_EXTENSION_CEA_861::VendorSpecificBlockIsPresent(int ieeeIdentifier) const
{
    if (blockBytes[2] == 0)
        return false;
    return VendorBlockBelow(CollectionEnd(GetDtdOffset()), static_cast<unsigned int>(ieeeIdentifier));
}

// Fills two lists in parallel, one entry per block in block order. The detail of a vendor block is
// 1 for IEEE_HDMI_14B, 2 for IEEE_HDMI_FORUM and 0 for others; the detail of an extended block is
// its T_CEA_DATA_BLOCK_EXTENDED value. Both lists are appended to.
void CLASS_EXTENSION_CEA_861::GetBlocksPresent(QList<T_CEA_DATA_BLOCK_TAG> &tags, QList<int> &details) const
{
    if (blockBytes[2] == 0)
        return;
    WalkBlocks(CollectionEnd(GetDtdOffset()), [&](int q, int header, int l) {
        int const tag = header >> 5;
        // Returning true ends the walk, so the blocks behind one with tag 0 or 6 are not listed
        // either.
        if (tag == 0 || tag == 6)
            return true;
        int detail = 0;
        if (tag == CEA_TAG_VENDOR_SPECIFIC)
        {
            unsigned int const id = VendorIdentifierAt(q, l);
            detail = id == IEEE_HDMI_14B ? 1 : id == IEEE_HDMI_FORUM ? 2 : 0;
        }
        else if (tag == CEA_TAG_EXTENDED)
        {
            // An extended block without payload has no code byte; -1 matches no table entry, so
            // its detail stays 0.
            int const code = l >= 1 ? dataBlocks[q + 1] : -1;
            for (CodePair const &pair : EXTENDED_TAGS)
            {
                if (pair.value == code)
                {
                    detail = pair.key;
                    break;
                }
            }
        }
        tags.append(static_cast<T_CEA_DATA_BLOCK_TAG>(tag));
        details.append(detail);
        return false;
    });
}

// ---------------------------------------------------------------- editing

bool CLASS_EXTENSION_CEA_861::SaveDataBlock(int size, unsigned char const *bytes)
{
    // Inserts a whole data block, header included, between the end of the collection and the
    // detailed timings. Its header must announce exactly size - 1 payload bytes, or later walks
    // would lose step at this block. All tests come before the first write, so a refusal leaves
    // the block as it was. The checksum is left to the caller.
    if (bytes == nullptr || size < 1 || size > 32 || (bytes[0] & 0x1F) != size - 1)
    {
        CEA_ERROR("Malformed data block: its header does not match its " + QString::number(size) + " bytes.");
        return false;
    }
    int const d = GetDtdOffset();
    if (d < 4)
    {
        CEA_ERROR("No data-block collection to append to (DTD offset " + QString::number(d) + ").");
        return false;
    }
    int const m = 18 * numberOfDtd;
    // The new block and the shifted timings together must end before byte 127, which holds the
    // checksum. With offset 4, one timing and a block of 32 bytes the sum is 4 + 32 + 18 = 54,
    // which fits.
    if (d + size + m > EXTENSION_BLOCK_SIZE - 1)
    {
        CEA_ERROR("Data block of " + QString::number(size) + " bytes does not fit in the extension block.");
        return false;
    }
    // The total starts at 5, for the four header bytes and the checksum, and grows with what is
    // added through this class; blocks that were received are not counted in it.
    realBlocksSize += size;
    // The timings move up first, as the new block is written over their old place. Source and
    // target can overlap, which memmove allows and memcpy does not.
    std::memmove(blockBytes + d + size, blockBytes + d, static_cast<size_t>(m));
    std::memcpy(blockBytes + d, bytes, static_cast<size_t>(size));
    // The collection now ends where the timings start again, and this offset is what makes the new
    // block visible to the walks. numberOfDtd stays right because the timings were moved whole.
    blockBytes[2] = static_cast<unsigned char>(d + size);
    return true;
}

// Sets the last byte so that all 128 add up to 0 modulo 256. If the first 127 sum to 0xF0, it
// becomes 0x10; for a sum of 0 the mask turns 256 back into 0.
void CLASS_EXTENSION_CEA_861::UpdateChecksum()
{
    blockBytes[127] = static_cast<unsigned char>((256 - ByteSum(blockBytes, 127)) & 0xFF);
}

// Any value is stored as its low byte, but CheckBlock accepts revision 3 only, so another one
// makes the next VerifyExtension fail.
void CLASS_EXTENSION_CEA_861::SetRevisionNumber(int revision)
{
    blockBytes[1] = Byte(revision);
    UpdateChecksum();
}

void CLASS_EXTENSION_CEA_861::SetMonitorSupport(T_MONITOR_SUPPORT const &support)
{
    blockBytes[3] = static_cast<unsigned char>((support.underscan ? 0x80 : 0) | (support.basicAudio ? 0x40 : 0) |
                                               (support.ycbcr444 ? 0x20 : 0) | (support.ycbcr422 ? 0x10 : 0) |
                                               (support.nativeDtdCount & 0x0F));
    UpdateChecksum();
}

// Only the low nibble changes; the support flags in the upper four bits are kept. The count is cut
// to 0 to 15.
void CLASS_EXTENSION_CEA_861::SetNumberOfNativeDetailedTiming(int count)
{
    blockBytes[3] = static_cast<unsigned char>((blockBytes[3] & 0xF0) | (count & 0x0F));
    UpdateChecksum();
}

// Changes the offset byte alone: no timings are moved, numberOfDtd is not counted again and the
// checksum byte stays as it was.
void CLASS_EXTENSION_CEA_861::SetDtdOffset(int offset)
{
    blockBytes[2] = Byte(offset);
}

// Adds a timing behind those already counted and brings the checksum up to date itself. Since
// SaveDataBlock moves existing timings along, data blocks can still be added afterwards.
bool CLASS_EXTENSION_CEA_861::SetDetailedTimingDescriptor(_DETAILED_TIMING const &timing)
{
    int const d = GetDtdOffset();
    if (d < 4)
    {
        CEA_ERROR("No detailed timing area (DTD offset " + QString::number(d) + ").");
        return false;
    }
    int const p = d + 18 * numberOfDtd;
    // Byte 127 is kept for the checksum. With offset 4 a sixth timing ends at byte 111 and fits,
    // while a seventh would need bytes up to 129.
    if (p + 18 > EXTENSION_BLOCK_SIZE - 1)
    {
        CEA_ERROR("The detailed timing descriptor does not fit in the extension block.");
        return false;
    }
    EdidHelpers_EncodeDetailedTiming(timing, blockBytes + p);
    ++numberOfDtd;
    UpdateChecksum();
    realBlocksSize += 18;
    return true;
}

// Gives the working copy with all edits, not the bytes received. The data are copied into out, so
// later edits do not show in it.
void CLASS_EXTENSION_CEA_861::GetExtensionRawData(QByteArray &out) const
{
    out.clear();
    out.append(reinterpret_cast<char const *>(blockBytes), EXTENSION_BLOCK_SIZE);
}

// Common last step of most setters: builds the header, puts an extended code of 0 or more in front
// of the payload, and saves. A negative extendedCode means a block with a plain tag. The checksum
// is updated only after the block was stored.
bool CLASS_EXTENSION_CEA_861::AppendDataBlock(T_CEA_DATA_BLOCK_TAG tag, int extendedCode, QByteArray const &payload,
                                              char const *caller)
{
    int const length = payload.size() + (extendedCode >= 0 ? 1 : 0);
    // The length field of a header has five bits, so 31 is the limit, and the extended code counts
    // towards it. That leaves 30 bytes of data for an extended block.
    if (length > 31)
    {
        TraceError(caller, __LINE__,
                   "Data block payload of " + QString::number(length) + " bytes exceeds 31 bytes; nothing written.");
        return false;
    }
    QByteArray bytes;
    // The tag takes the upper three bits: tag 7 with an extended code and two data bytes gives
    // 0xE0 | 3 = 0xE3.
    bytes.append(static_cast<char>((static_cast<int>(tag) << 5) | length));
    if (extendedCode >= 0)
        bytes.append(static_cast<char>(extendedCode));
    bytes.append(payload);
    if (!SaveDataBlock(bytes.size(), reinterpret_cast<unsigned char const *>(bytes.constData())))
        return false;
    UpdateChecksum();
    return true;
}

// ---------------------------------------------------------------- video

QList<CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR> CLASS_EXTENSION_CEA_861::ComputeVideoDescriptorFromRawData(
    QList<T_CEA_VIDEO_DATA_BLOCK *> const &svds) const
{
    // Turns the video bytes into descriptors and looks up the format of each VIC. The result can
    // be shorter than the input, because null entries and empty codes are left out, so its indexes
    // need not match those of the block.
    QList<T_VIDEO_DESCRIPTOR> result;
    for (T_CEA_VIDEO_DATA_BLOCK const *svd : svds)
    {
        // Codes 0 and 128 carry no VIC in their low seven bits.
        if (svd == nullptr || (svd->svd & 0x7F) == 0)
            continue;
        T_VIDEO_DESCRIPTOR descriptor;
        // Bit 7 means native only in the range 129 to 192: 144 is the native VIC 16. From 193 on
        // the whole byte is the VIC, so 200 stays VIC 200 and is not native.
        descriptor.native = svd->svd >= 129 && svd->svd <= 192;
        descriptor.vic = descriptor.native ? svd->svd - 128 : svd->svd;
        bool found = false;
        descriptor.format = CEA861GetFormatParametersWithVIC(static_cast<unsigned short>(descriptor.vic), &found);
        // An unknown VIC is traced but still added, so the caller can see the number; its format
        // is whatever the lookup returned.
        if (!found)
            CEA_ERROR("Unknown VIC " + QString::number(descriptor.vic));
        result.append(descriptor);
    }
    return result;
}

namespace
{
// Adapts raw bytes to the pointer list that ComputeVideoDescriptorFromRawData takes. The pointers
// lead into storage, which gets its full size beforehand and must not be resized while they are in
// use.
QList<CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR> DecodeSvds(CLASS_EXTENSION_CEA_861 const &extension,
                                                              QByteArray const &bytes)
{
    QVector<CLASS_EXTENSION_CEA_861::T_CEA_VIDEO_DATA_BLOCK> storage(bytes.size());
    QList<CLASS_EXTENSION_CEA_861::T_CEA_VIDEO_DATA_BLOCK *> pointers;
    for (int i = 0; i < bytes.size(); ++i)
    {
        storage[i].svd = static_cast<unsigned char>(bytes.at(i));
        pointers.append(&storage[i]);
    }
    return extension.ComputeVideoDescriptorFromRawData(pointers);
}

// Reverses the decoding: native VIC 16 becomes 0x90, VIC 200 stays 200. Bit 7 is part of the
// number for VICs above 127, so the native flag only has a meaning of its own below that.
QByteArray EncodeSvds(QList<CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR> const &descriptors)
{
    QByteArray bytes;
    for (CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR const &descriptor : descriptors)
        bytes.append(static_cast<char>((descriptor.vic & 0xFF) | (descriptor.native ? 0x80 : 0)));
    return bytes;
}
} // namespace

// An empty list can mean that there is no such block or that none of its codes could be decoded.
QList<CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR> CLASS_EXTENSION_CEA_861::GetVideoData(int occurrence) const
{
    Block block;
    if (!FindTag(CEA_TAG_VIDEO, -1, occurrence, block))
        return {};
    return DecodeSvds(*this, PayloadBytes(block, 0, block.length - 1));
}

// The three scan fields are two bits each, from bits 5 and 4 downwards. A block that holds only
// its extended code reads as a flag byte of 0, which clears both flags.
bool CLASS_EXTENSION_CEA_861::GetVideoCapability(T_VIDEO_CAPABILITY &capability, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_VIDEO_CAPABILITY, occurrence, block))
        return false;
    unsigned char const p1 = PayloadByte(block, 1);
    capability.ycQuantizationSelectable = (p1 & 0x80) != 0;
    capability.rgbQuantizationSelectable = (p1 & 0x40) != 0;
    capability.ptScanBehaviour = EdidHelpers_Forward(VIDEO_CAPABILITY, (p1 >> 4) & 0x03, 0);
    capability.itScanBehaviour = EdidHelpers_Forward(VIDEO_CAPABILITY, (p1 >> 2) & 0x03, 0);
    capability.ceScanBehaviour = EdidHelpers_Forward(VIDEO_CAPABILITY, p1 & 0x03, 0);
    return true;
}

// The first data byte holds the colour spaces, the second the md bits and dciP3. A block without
// the second byte reads as having none of the latter. The fields are not assigned in bit order:
// opYcc601 is bit 3 and sYcc601 is bit 2.
bool CLASS_EXTENSION_CEA_861::GetColorimetry(T_COLORIMETRY &colorimetry, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_COLORIMETRY, occurrence, block))
        return false;
    unsigned char const p1 = PayloadByte(block, 1);
    unsigned char const p2 = PayloadByte(block, 2);
    colorimetry.xvYcc601 = (p1 & 0x01) != 0;
    colorimetry.xvYcc709 = (p1 & 0x02) != 0;
    colorimetry.opYcc601 = (p1 & 0x08) != 0;
    colorimetry.opRgb = (p1 & 0x10) != 0;
    colorimetry.sYcc601 = (p1 & 0x04) != 0;
    colorimetry.bt2020Rgb = (p1 & 0x80) != 0;
    colorimetry.bt2020Ycc = (p1 & 0x40) != 0;
    colorimetry.bt2020cYcc = (p1 & 0x20) != 0;
    colorimetry.dciP3 = (p2 & 0x80) != 0;
    colorimetry.md0 = (p2 & 0x01) != 0;
    colorimetry.md1 = (p2 & 0x02) != 0;
    colorimetry.md2 = (p2 & 0x04) != 0;
    colorimetry.md3 = (p2 & 0x08) != 0;
    return true;
}

// Starts at index 1 to step over the extended tag code, which would otherwise be taken for a VIC.
QList<CLASS_EXTENSION_CEA_861::T_VIDEO_DESCRIPTOR> CLASS_EXTENSION_CEA_861::GetYCbCR420VideoData(int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_YCBCR420_VIDEO, occurrence, block))
        return {};
    return DecodeSvds(*this, PayloadBytes(block, 1, block.length - 1));
}

// Returns the bytes behind the extended code as bits. No block and a block without map bytes are
// not told apart by the bits alone.
QBitArray CLASS_EXTENSION_CEA_861::GetYCbCr420CapabilityMap(int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_YCBCR420_CAPABILITY_MAP, occurrence, block))
        return QBitArray();
    return EdidHelpers_TranslateQByteArrayToQBitArray(PayloadBytes(block, 1, block.length - 1));
}

bool CLASS_EXTENSION_CEA_861::HasVesaVTBExtDataBlock() const
{
    Block block;
    return FindExtended(CEA_EXT_VESA_VIDEO_TIMING_BLOCK, 0, block);
}

QList<_FORMAT_PARAMETERS> CLASS_EXTENSION_CEA_861::GetVideoFormatPreference(QList<int> &dtdReferences,
                                                                            QBitArray &isDtdReference,
                                                                            int occurrence) const
{
    // Sorts the entries of a preference block into formats and timing references. Bit k of
    // isDtdReference belongs to entry k, while the two lists only hold their own kind. A reserved
    // code goes in neither list and leaves its bit clear, so bits and lists do not always line up.
    // If no block is found, the output arguments are not changed.
    QList<_FORMAT_PARAMETERS> result;
    Block block;
    if (!FindExtended(CEA_EXT_VIDEO_FORMAT_PREFERENCE, occurrence, block))
        return result;
    // The extended code is not an entry, hence the 1 taken off; a found extended block has at
    // least that byte, so the size is not negative.
    isDtdReference = QBitArray(block.length - 1);
    for (int k = 0; k < block.length - 1; ++k)
    {
        int const svr = PayloadByte(block, k + 1);
        // Converts back to a position in the whole 128-byte block for the trace: 4 header bytes,
        // the payload start, the extended code, then the entry.
        int const octet = 4 + block.position + 1 + k;
        if (IsVfpdbReserved(svr))
        {
            CEA_ERROR("Format video identification code reserved by CEA: " + QString::number(svr) +
                      " at octet: " + QString::number(octet));
        }
        else if (svr >= 129 && svr <= 144)
        {
            // The list gets the timing's number counted from 1: code 129 gives 1 and code 144
            // gives 16. Whether that timing exists is not checked here.
            dtdReferences.append(svr - 128);
            isDtdReference.setBit(k);
        }
        else
        {
            bool found = false;
            result.append(CEA861GetFormatParametersWithVIC(static_cast<unsigned short>(svr), &found));
            if (!found)
                CEA_ERROR("Format unsupported by Quorvane. format video identification: " + QString::number(svr) +
                          " at octet: " + QString::number(octet));
        }
    }
    return result;
}

QList<_FORMAT_PARAMETERS> CLASS_EXTENSION_CEA_861::GetVideoFormatYCBAndRGB(int occurrence) const
{
    Block block;
    FindExtended(CEA_EXT_YCBCR420_CAPABILITY_MAP, occurrence, block);
    return {};
}

QString CLASS_EXTENSION_CEA_861::GetPreferredFormatName() const
{
    QList<int> references;
    QBitArray bits;
    GetVideoFormatPreference(references, bits, 0); // traces reserved and unknown codes
    // No bits means no block or a block without entries.
    if (bits.isEmpty())
        return QString();
    Block block;
    if (!FindExtended(CEA_EXT_VIDEO_FORMAT_PREFERENCE, 0, block))
        return QString();
    QList<_DETAILED_TIMING> timings;
    bool timingsRead = false;
    // The most preferred entry that names a format: reserved codes, VICs
    // missing from the format table and references to missing timings are
    // passed over.
    for (int k = 0; k < block.length - 1; ++k)
    {
        int const svr = PayloadByte(block, k + 1);
        if (IsVfpdbReserved(svr))
            continue;
        if (svr >= 129 && svr <= 144)
        {
            // The timings are decoded at the first reference only and then reused, since most
            // entries can be settled without them.
            if (!timingsRead)
            {
                GetDetailedTimingDescriptor(timings);
                timingsRead = true;
            }
            int const n = svr - 128;
            // References count from 1 and the list from 0: code 130 gives n = 2 and picks
            // timings.at(1). A number beyond the timings found moves on to the next entry.
            if (n <= timings.size())
                return EdidHelpers_GetFormatNameString(timings.at(n - 1).format);
            continue;
        }
        bool found = false;
        _FORMAT_PARAMETERS const format = CEA861GetFormatParametersWithVIC(static_cast<unsigned short>(svr), &found);
        if (found)
            return EdidHelpers_GetFormatNameString(format);
    }
    return QString();
}

bool CLASS_EXTENSION_CEA_861::SetVideoData(QList<T_VIDEO_DESCRIPTOR> const &descriptors)
{
    return AppendDataBlock(CEA_TAG_VIDEO, -1, EncodeSvds(descriptors), __func__);
}

// Packs the byte in the layout GetVideoCapability reads. The table lookups are masked to two bits
// so that no value can spill into the neighbouring field or the flags.
bool CLASS_EXTENSION_CEA_861::SetVideoCapability(T_VIDEO_CAPABILITY const &capability)
{
    QByteArray payload;
    payload.append(static_cast<char>(
        (capability.ycQuantizationSelectable ? 0x80 : 0) | (capability.rgbQuantizationSelectable ? 0x40 : 0) |
        ((EdidHelpers_Backward(VIDEO_CAPABILITY, capability.ptScanBehaviour) & 0x03) << 4) |
        ((EdidHelpers_Backward(VIDEO_CAPABILITY, capability.itScanBehaviour) & 0x03) << 2) |
        (EdidHelpers_Backward(VIDEO_CAPABILITY, capability.ceScanBehaviour) & 0x03)));
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_VIDEO_CAPABILITY), payload, __func__);
}

// Both data bytes are always written, the second one even when it is 0, so the block takes four
// bytes with its header and extended code.
bool CLASS_EXTENSION_CEA_861::SetColorimetry(T_COLORIMETRY const &c)
{
    QByteArray payload;
    payload.append(static_cast<char>((c.xvYcc601 ? 0x01 : 0) | (c.xvYcc709 ? 0x02 : 0) | (c.sYcc601 ? 0x04 : 0) |
                                     (c.opYcc601 ? 0x08 : 0) | (c.opRgb ? 0x10 : 0) | (c.bt2020cYcc ? 0x20 : 0) |
                                     (c.bt2020Ycc ? 0x40 : 0) | (c.bt2020Rgb ? 0x80 : 0)));
    payload.append(static_cast<char>((c.md0 ? 0x01 : 0) | (c.md1 ? 0x02 : 0) | (c.md2 ? 0x04 : 0) | (c.md3 ? 0x08 : 0) |
                                     (c.dciP3 ? 0x80 : 0)));
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_COLORIMETRY), payload, __func__);
}

bool CLASS_EXTENSION_CEA_861::SetYCbCR420VideoData(QList<T_VIDEO_DESCRIPTOR> const &descriptors)
{
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_YCBCR420_VIDEO), EncodeSvds(descriptors),
                           __func__);
}

bool CLASS_EXTENSION_CEA_861::SetYCbCr420CapabilityMap(T_420_CAPABILITY_MAP const &map)
{
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_YCBCR420_CAPABILITY_MAP),
                           EdidHelpers_TranslateQBitArrayToQByteArray(map.capabilityBits), __func__);
}

// Writes the entries in the order of isDtdReference: a set bit takes the next timing reference, a
// clear bit the next format. Surplus elements in either list are ignored. Order is preference, so
// the lists must be sorted before the call.
bool CLASS_EXTENSION_CEA_861::SetVideoFormatPreferences(QList<_FORMAT_PARAMETERS> &formats, QList<int> dtdReferences,
                                                        QBitArray isDtdReference)
{
    int const references = isDtdReference.count(true);
    int const vics = isDtdReference.size() - references;
    // Both lists are measured before anything is encoded, because the loop reads them with at(),
    // which needs a valid index.
    if (references > dtdReferences.size() || vics > formats.size())
    {
        CEA_ERROR("Preference list needs " + QString::number(references) + " timing references and " +
                  QString::number(vics) + " formats; nothing written.");
        return false;
    }
    QByteArray payload;
    int nextReference = 0;
    int nextFormat = 0;
    for (int k = 0; k < isDtdReference.size(); ++k)
    {
        if (isDtdReference.testBit(k))
        {
            int const b = dtdReferences.at(nextReference++);
            // Timing numbers are held to 1 to 16, the range the codes 129 to 144 can name: 3 gives
            // 131, 0 gives 129 and 20 gives 144.
            payload.append(static_cast<char>(b <= 0 ? 129 : b > 16 ? 144 : 128 + b));
        }
        else
        {
            payload.append(static_cast<char>(formats.at(nextFormat++).VIC & 0xFF));
        }
    }
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_VIDEO_FORMAT_PREFERENCE), payload, __func__);
}

// ---------------------------------------------------------------- audio

QList<CLASS_EXTENSION_CEA_861::T_AUDIO_BLOCK> CLASS_EXTENSION_CEA_861::GetAudioData(int occurrence) const
{
    // Decodes descriptors of three bytes each. The first byte holds format code and channel count,
    // the second the sample rates, and the meaning of the third depends on the format, which is
    // why each code range has its own branch.
    QList<T_AUDIO_BLOCK> result;
    Block block;
    if (!FindTag(CEA_TAG_AUDIO, -1, occurrence, block))
        return result;
    // Only whole three-byte descriptors are decoded.
    for (int offset = 0; offset + 2 < block.length; offset += 3)
    {
        unsigned char const b0 = PayloadByte(block, offset);
        unsigned char const b1 = PayloadByte(block, offset + 1);
        unsigned char const b2 = PayloadByte(block, offset + 2);
        T_AUDIO_BLOCK audio;
        // Bits 6 to 3 are the format code and the low three bits the channel count less one: 0x09
        // is code 1 with 2 channels.
        int const code = (b0 >> 3) & 0x0F;
        int const channels = (b0 & 0x07) + 1;
        // QBitArray::setBit needs an existing index and nothing is resized here, so the arrays of
        // a new T_AUDIO_BLOCK must already hold seven rates and three sizes.
        auto allRates = [&audio, b1]() {
            for (int i = 0; i < 7; ++i)
                audio.sampleRates.setBit(i, ((b1 >> i) & 1) != 0);
        };
        // The extension types that use this helper define five rates only; the two upper bits are
        // not taken over.
        auto lowRates = [&audio, b1]() {
            for (int i = 0; i < 5; ++i)
                audio.sampleRates.setBit(i, ((b1 >> i) & 1) != 0);
        };
        auto sizes = [&audio, b2]() {
            for (int i = 0; i < 3; ++i)
                audio.sampleSizes.setBit(i, ((b2 >> i) & 1) != 0);
        };
        if (code == 0)
        {
            audio.format = 0;
            audio.channelCount = channels;
        }
        else if (code == 1)
        {
            audio.format = 1;
            audio.channelCount = channels;
            allRates();
            sizes();
        }
        else if (code >= 2 && code <= 8)
        {
            audio.format = EdidHelpers_Forward(AUDIO_FORMAT_CODES, code, 24);
            audio.channelCount = channels;
            allRates();
            // The byte counts in units of 8, so 80 stands for a maximum of 640.
            audio.maxBitRate = b2 * 8;
        }
        else if (code >= 9 && code <= 13)
        {
            audio.format = EdidHelpers_Forward(AUDIO_FORMAT_CODES, code, 24);
            audio.channelCount = channels;
            allRates();
            audio.formatValue = b2;
        }
        else if (code == 14)
        {
            audio.format = 14;
            audio.channelCount = channels;
            allRates();
            audio.profile = b2 & 0x07;
        }
        else
        {
            // For code 15 the real format is in the upper five bits of the third byte, which
            // leaves its low three bits for details.
            int const type = (b2 >> 3) & 0x1F;
            if (type == 4 || type == 5 || type == 6 || type == 8 || type == 10)
            {
                audio.format = EdidHelpers_Forward(AUDIO_EXTENSION_TYPES, type, 24);
                audio.channelCount = channels;
                lowRates();
                audio.frameLengths.setBit(0, (b2 & 0x02) != 0);
                audio.frameLengths.setBit(1, (b2 & 0x04) != 0);
                // Bit 0 is taken over for these two types only; for 4, 5 and 6 the field keeps its
                // initial value.
                if (type == 8 || type == 10)
                    audio.mpegSurround = (b2 & 0x01) != 0;
            }
            else if (type == 11)
            {
                audio.format = 21;
                allRates();
                audio.formatValue = b2 & 0x07;
            }
            else if (type == 12)
            {
                audio.format = 22;
                // Only rate bits 1, 2, 4 and 6 count for this type; SetAudioData applies the same
                // choice with the mask 0x56.
                for (int i : {1, 2, 4, 6})
                    audio.sampleRates.setBit(i, ((b1 >> i) & 1) != 0);
                audio.formatValue = b2 & 0x07;
            }
            else if (type == 13)
            {
                audio.format = 23;
                // The channel count less one has five bits here: three in the usual place, then
                // bit 7 of the first byte and bit 7 of the second. With 0x7F and a second byte
                // that has bit 7 set, m = 7 + 16 = 23, which means 24 channels.
                int const m = (b0 & 0x07) | ((b0 >> 7) << 3) | ((b1 >> 7) << 4);
                audio.channelCount = m + 1;
                allRates();
                sizes();
            }
            else
            {
                CEA_ERROR("Unkwown extension audio type code");
                // Leaves out just this descriptor; the loop goes on with the next three bytes.
                continue;
            }
        }
        result.append(audio);
    }
    return result;
}

// Mirror of GetAudioData: the format value selects how the three bytes are filled. Each descriptor
// takes three bytes and a payload is limited to 31, so at most ten fit into one block; with more,
// nothing is written.
bool CLASS_EXTENSION_CEA_861::SetAudioData(QList<T_AUDIO_BLOCK> const &descriptors)
{
    QByteArray payload;
    for (T_AUDIO_BLOCK const &a : descriptors)
    {
        // Eight channels become 7, the largest value the three bits hold. Format 23 does not use
        // this and encodes its count in five bits below.
        int const n = (a.channelCount - 1) & 0x07;
        int rates = 0;
        for (int i = 0; i < 7; ++i)
            rates |= Bit(a.sampleRates, i) ? (1 << i) : 0;
        int sizes = 0;
        for (int i = 0; i < 3; ++i)
            sizes |= Bit(a.sampleSizes, i) ? (1 << i) : 0;
        int const lengths = (Bit(a.frameLengths, 1) ? 0x04 : 0) | (Bit(a.frameLengths, 0) ? 0x02 : 0);
        int const type = EdidHelpers_Backward(AUDIO_EXTENSION_TYPES, a.format);
        int b0 = 0;
        int b1 = 0;
        int b2 = 0;
        if (a.format == 1)
        {
            b0 = 0x08 | n;
            b1 = rates;
            b2 = sizes;
        }
        else if (a.format >= 2 && a.format <= 8)
        {
            b0 = (EdidHelpers_Backward(AUDIO_FORMAT_CODES, a.format) << 3) | n;
            b1 = rates;
            // Stored in units of 8 with the remainder dropped: 640 gives 80, and so does 647.
            b2 = (a.maxBitRate / 8) & 0xFF;
        }
        else if (a.format >= 9 && a.format <= 13)
        {
            b0 = (EdidHelpers_Backward(AUDIO_FORMAT_CODES, a.format) << 3) | n;
            b1 = rates;
            b2 = a.formatValue & 0xFF;
        }
        else if (a.format == 14)
        {
            b0 = 0x70 | n;
            b1 = rates;
            b2 = a.profile & 0x07;
        }
        else if (a.format >= 15 && a.format <= 17)
        {
            b0 = 0x78 | n;
            b1 = rates & 0x1F;
            // The extension type goes in the upper five bits and the frame lengths in bits 2 and
            // 1. Type 4 with both lengths gives 0x20 | 0x06 = 0x26.
            b2 = (type << 3) | lengths;
        }
        else if (a.format == 19 || a.format == 20)
        {
            b0 = 0x78 | n;
            b1 = rates & 0x1F;
            // As for formats 15 to 17, with bit 0 added: type 8 with both lengths and mpegSurround
            // gives 0x40 | 0x06 | 0x01 = 0x47.
            b2 = (type << 3) | lengths | (a.mpegSurround ? 1 : 0);
        }
        else if (a.format == 21)
        {
            b0 = 0x78;
            b1 = rates;
            b2 = (type << 3) | (a.formatValue & 0x07);
        }
        else if (a.format == 22)
        {
            b0 = 0x78;
            b1 = rates & 0x56;
            b2 = (type << 3) | (a.formatValue & 0x07);
        }
        else if (a.format == 23)
        {
            // Splits the five-bit count the way the decoder joins it: 24 channels give m = 23, so
            // the first byte is 0x78 | 7 = 0x7F, bit 3 of m is clear, and bit 4 sets bit 7 of the
            // second byte.
            int const m = (a.channelCount - 1) & 0x1F;
            b0 = 0x78 | (m & 0x07) | (((m >> 3) & 1) << 7);
            b1 = rates | (((m >> 4) & 1) << 7);
            b2 = (type << 3) | sizes;
        }
        else
        {
            // Format 0 and every value without a branch of its own are written with format code 0.
            b0 = n;
            b1 = rates;
            b2 = sizes;
        }
        payload.append(static_cast<char>(b0 & 0xFF));
        payload.append(static_cast<char>(b1 & 0xFF));
        payload.append(static_cast<char>(b2 & 0xFF));
    }
    return AppendDataBlock(CEA_TAG_AUDIO, -1, payload, __func__);
}

// ---------------------------------------------------------------- speakers and room

bool CLASS_EXTENSION_CEA_861::GetSpeakerAllocation(T_SPEAKER_ALLOCATION &allocation, int occurrence) const
{
    Block block;
    if (!FindTag(CEA_TAG_SPEAKER_ALLOCATION, -1, occurrence, block))
        return false;
    // Field k lies in byte k / 8 at bit k % 8, lowest bit first: field 11 is bit 3 of the second
    // byte. The order of SPEAKER_FIELDS is therefore part of the data format, and the setter uses
    // the same table.
    for (int k = 0; k < 20; ++k)
        allocation.*SPEAKER_FIELDS[k] = ((PayloadByte(block, k / 8) >> (k % 8)) & 1) != 0;
    return true;
}

bool CLASS_EXTENSION_CEA_861::SetSpeakerAllocation(T_SPEAKER_ALLOCATION const &allocation)
{
    // All three bytes are written, as zeros where no speaker is set, since 20 fields need 2.5
    // bytes.
    QByteArray payload(3, '\0');
    for (int k = 0; k < 20; ++k)
        if (allocation.*SPEAKER_FIELDS[k])
            payload[k / 8] = static_cast<char>(static_cast<unsigned char>(payload.at(k / 8)) | (1 << (k % 8)));
    return AppendDataBlock(CEA_TAG_SPEAKER_ALLOCATION, -1, payload, __func__);
}

// Reads flags at index 1, speakers at 2 to 4, room size at 5 to 7 and display position at 8 to 10.
// A group that its flag marks as absent is set to 0, whatever its bytes hold.
bool CLASS_EXTENSION_CEA_861::GetRoomConfiguration(T_ROOM_CONFIGURATION &room, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_ROOM_CONFIGURATION, occurrence, block))
        return false;
    unsigned char const f = PayloadByte(block, 1);
    // A display position without location descriptors contradicts itself; the block is refused
    // before room is touched.
    if ((f & 0x80) && !(f & 0x20))
    {
        CEA_ERROR("Wrong value for Display bit, must be at false");
        return false;
    }
    room.speakerCountValid = (f & 0x40) != 0;
    room.speakerCount = room.speakerCountValid ? (f & 0x1F) : 0;
    room.locationDescriptorsPresent = (f & 0x20) != 0;
    room.xMax = room.locationDescriptorsPresent ? PayloadByte(block, 5) : 0;
    room.yMax = room.locationDescriptorsPresent ? PayloadByte(block, 6) : 0;
    room.zMax = room.locationDescriptorsPresent ? PayloadByte(block, 7) : 0;
    room.displayPresent = (f & 0x80) != 0;
    room.displayX = room.displayPresent ? static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, 8))) : 0;
    room.displayY = room.displayPresent ? static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, 9))) : 0;
    room.displayZ = room.displayPresent ? static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, 10))) : 0;
    // The array is enlarged because setBit needs an existing index; a longer one keeps its size
    // and its bits beyond 19.
    if (room.speakers.size() < 20)
        room.speakers.resize(20);
    for (int k = 0; k < 20; ++k)
        room.speakers.setBit(k, ((PayloadByte(block, 2 + k / 8) >> (k % 8)) & 1) != 0);
    return true;
}

// Writes every group at its fixed position, even one whose flag is off, so the positions read by
// GetRoomConfiguration hold. The size values are cut to one byte each.
bool CLASS_EXTENSION_CEA_861::SetRoomConfiguration(T_ROOM_CONFIGURATION const &room)
{
    QByteArray payload;
    payload.append(static_cast<char>((room.displayPresent ? 0x80 : 0) | (room.speakerCountValid ? 0x40 : 0) |
                                     (room.locationDescriptorsPresent ? 0x20 : 0) | (room.speakerCount & 0x1F)));
    QByteArray speakers(3, '\0');
    for (int k = 0; k < 20; ++k)
        if (Bit(room.speakers, k))
            speakers[k / 8] = static_cast<char>(static_cast<unsigned char>(speakers.at(k / 8)) | (1 << (k % 8)));
    payload.append(speakers);
    payload.append(static_cast<char>(Byte(room.xMax)));
    payload.append(static_cast<char>(Byte(room.yMax)));
    payload.append(static_cast<char>(Byte(room.zMax)));
    payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(room.displayX))));
    payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(room.displayY))));
    payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(room.displayZ))));
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_ROOM_CONFIGURATION), payload, __func__);
}

QList<CLASS_EXTENSION_CEA_861::T_SPEAKER_LOCATION> CLASS_EXTENSION_CEA_861::GetSpeakerLocationDescriptors(
    int occurrence) const
{
    // Descriptors have no common size, so each one must be read to find the next. They start
    // behind the extended code at index 1.
    QList<T_SPEAKER_LOCATION> result;
    Block block;
    if (!FindExtended(CEA_EXT_SPEAKER_LOCATION, occurrence, block) || block.length < 2)
        return result;
    int offset = 1;
    while (offset < block.length)
    {
        unsigned char const d0 = PayloadByte(block, offset);
        // Bit 6 says that three coordinate bytes follow the flag and speaker bytes: 0x61 is
        // channel index 1, active, with coordinates, and takes five bytes.
        int const size = (d0 & 0x40) ? 5 : 2;
        if (offset + size > block.length) // a truncated last descriptor is left out
            break;
        T_SPEAKER_LOCATION location;
        location.speakerId = EdidHelpers_Forward(SPEAKER_IDS, PayloadByte(block, offset + 1) & 0x1F, 29);
        location.channelIndex = d0 & 0x1F;
        location.active = (d0 & 0x20) != 0;
        location.coordinatesPresent = (d0 & 0x40) != 0;
        if (location.coordinatesPresent)
        {
            location.x = static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, offset + 2)));
            location.y = static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, offset + 3)));
            location.z = static_cast<float>(DecodeUnsigned8BitsToDouble(PayloadByte(block, offset + 4)));
        }
        result.append(location);
        offset += size;
    }
    return result;
}

// Each location takes two bytes, or five with coordinates, and 30 bytes are available: 15 without
// or 6 with coordinates. With more, AppendDataBlock refuses and nothing is written.
bool CLASS_EXTENSION_CEA_861::SetSpeakerLocationDescriptors(QList<T_SPEAKER_LOCATION> const &locations)
{
    QByteArray payload;
    for (T_SPEAKER_LOCATION const &location : locations)
    {
        // The channel index keeps to its five bits so that it cannot change the flags.
        payload.append(static_cast<char>((location.channelIndex & 0x1F) | (location.active ? 0x20 : 0) |
                                         (location.coordinatesPresent ? 0x40 : 0)));
        payload.append(static_cast<char>(EdidHelpers_Backward(SPEAKER_IDS, location.speakerId)));
        if (location.coordinatesPresent)
        {
            payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(location.x))));
            payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(location.y))));
            payload.append(static_cast<char>(DecodeDoubleToUnsignedChar(static_cast<double>(location.z))));
        }
    }
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_SPEAKER_LOCATION), payload, __func__);
}

// ---------------------------------------------------------------- VESA blocks

bool CLASS_EXTENSION_CEA_861::GetVesaDisplayDeviceDataBlock(T_VESA_DDDB_V1_DECODED &device, int occurrence) const
{
    // Reads the block at fixed positions; those past the end of a short block read as 0 and are
    // decoded like any stored 0. A colour depth byte of 0, for instance, gives a depth of 1.
    Block block;
    if (!FindExtended(CEA_EXT_VESA_DISPLAY_DEVICE, occurrence, block))
        return false;
    // Byte k of the whole data block (byte 0 the header) is payload byte k - 1.
    auto B = [this, &block](int k) { return static_cast<int>(PayloadByte(block, k - 1)); };
    int const type = B(2) >> 4;
    int const nibble = B(2) & 0x0F;
    device.interfaceType = EdidHelpers_Forward(INTERFACE_TYPES, type, 14);
    // For these four interface types a nibble of 0 to 2 is a subtype; any other nibble is a lane
    // count. Only one of the two is filled: the lane count is 0 for a subtype, and the subtype is
    // 4 when there are lanes.
    bool const subtype = (device.interfaceType == 0 || device.interfaceType == 4 || device.interfaceType == 10 ||
                          device.interfaceType == 11) &&
                         nibble <= 2;
    device.laneCount = subtype ? 0 : nibble;
    device.interfaceSubtype = subtype ? EdidHelpers_Forward(INTERFACE_SUBTYPES, nibble, 4) : 4;
    device.interfaceVersion = QVersionNumber(B(3) >> 4, B(3) & 0x0F);
    device.contentProtection = EdidHelpers_Forward(CONTENT_PROTECTION, B(4), 5);
    // Byte 5 is shared: its upper six bits are the minimum clock and its low two bits the top of
    // the ten-bit maximum. With 0x65 and 0x2C the minimum is 25 and the maximum 256 + 44 = 300.
    device.minClock = B(5) >> 2;
    device.maxClock = ((B(5) & 0x03) << 8) | B(6);
    device.nativeWidth = B(7) | (B(8) << 8);
    device.nativeHeight = B(9) | (B(10) << 8);
    // The byte holds hundredths above 1, so 78 reads as 1.78 and 0 as 1.00.
    device.aspectRatio = static_cast<float>(B(11) / 100.0 + 1.0);
    device.defaultOrientation = EdidHelpers_Forward(ORIENTATIONS, (B(12) >> 6) & 0x03, 4);
    device.rotationCapability = EdidHelpers_Forward(ROTATIONS, (B(12) >> 4) & 0x03, 4);
    device.zeroPixelLocation = EdidHelpers_Forward(ZERO_PIXELS, (B(12) >> 2) & 0x03, 4);
    device.scanDirection = EdidHelpers_Forward(SCAN_DIRECTIONS, B(12) & 0x03, 3);
    device.subpixelLayout = EdidHelpers_Forward(SUBPIXEL_LAYOUTS, B(13), 14);
    device.horizontalPitch = static_cast<float>(B(14) / 100.0);
    device.verticalPitch = static_cast<float>(B(15) / 100.0);
    device.responseTimeFlag = (B(30) >> 7) & 1;
    device.responseTime = B(30) & 0x7F;
    device.horizontalOverscan = B(31) >> 4;
    device.verticalOverscan = B(31) & 0x0F;
    device.miscellaneousCode = EdidHelpers_Forward(MISCELLANEOUS_CODES, (B(16) >> 6) & 0x03, 4);
    device.miscellaneousBit4 = (B(16) & 0x10) != 0;
    device.miscellaneousBit3 = (B(16) & 0x08) != 0;
    device.miscellaneousBit5 = (B(16) & 0x20) != 0;
    device.audioFlagBit7 = (B(17) & 0x80) != 0;
    device.audioFlagBit6 = (B(17) & 0x40) != 0;
    device.audioFlagBit5 = (B(17) & 0x20) != 0;
    int const delay = (B(18) & 0x7F) * 2;
    // Bit 7 is the sign, set for a positive delay, and the other bits count steps of 2: 0x85 is 10
    // and 0x05 is -10.
    device.audioDelay = static_cast<short>((B(18) & 0x80) ? delay : -delay);
    device.frameRateConversion = EdidHelpers_Forward(FRAME_RATE_CONVERSION, (B(19) >> 6) & 0x03, 4);
    device.frameRateRange = B(19) & 0x3F;
    device.nativeFrameRate = B(20);
    device.interfaceColourDepth = (B(21) >> 4) + 1;
    device.deviceColourDepth = (B(21) & 0x0F) + 1;
    device.additionalPrimaryCount = B(23) & 0x03;
    // Each coordinate has ten bits: the upper eight in byte 24 + i, the low two packed into bytes
    // 22 and 23. These tables give the byte and shift for each; the fifth value, for example, has
    // its low bits in bits 7 and 6 of byte 23. The setter repeats the same tables, so both must be
    // changed together.
    int const lowByte[6] = {22, 22, 22, 22, 23, 23};
    int const lowShift[6] = {6, 4, 2, 0, 6, 4};
    for (int i = 0; i < 6; ++i)
    {
        int const low = B(lowByte[i]) >> lowShift[i];
        device.additionalPrimaries[i] = EdidHelpers_GetChromaticityCoordinate(
            static_cast<unsigned char>(B(24 + i)), static_cast<unsigned char>((low >> 1) & 1),
            static_cast<unsigned char>(low & 1));
    }
    return true;
}

// Builds the whole 32-byte block by index, using the positions its getter reads. It goes to
// SaveDataBlock directly since header and extended code are already in the array, and therefore
// has to update the checksum itself.
bool CLASS_EXTENSION_CEA_861::SetVesaDisplayDeviceDataBlock(T_VESA_DDDB_V1_DECODED const &device)
{
    unsigned char b[32];
    std::memset(b, 0, sizeof(b));
    // Tag 7 with length 31, which matches the 32 bytes that SaveDataBlock is given.
    b[0] = 0xFF;
    b[1] = Byte(ExtendedTagCode(CEA_EXT_VESA_DISPLAY_DEVICE));
    int const type = EdidHelpers_Backward(INTERFACE_TYPES, device.interfaceType);
    int nibble = device.laneCount & 0x0F;
    // For these types the nibble can mean lanes or a subtype. A lane count other than 0 wins, and
    // the subtype is written only when there are no lanes.
    if (device.interfaceType == 0 || device.interfaceType == 4 || device.interfaceType == 10 ||
        device.interfaceType == 11)
        nibble = device.laneCount != 0 ? (device.laneCount & 0x0F)
                                       : (EdidHelpers_Backward(INTERFACE_SUBTYPES, device.interfaceSubtype) & 0x0F);
    b[2] = Byte((type << 4) | nibble);
    // QVersionNumber::segmentAt is asked only for segments that exist; a missing major or minor
    // number is written as 0.
    int const major = device.interfaceVersion.segmentCount() > 0 ? device.interfaceVersion.segmentAt(0) : 0;
    int const minor = device.interfaceVersion.segmentCount() > 1 ? device.interfaceVersion.segmentAt(1) : 0;
    b[3] = Byte((major << 4) | (minor & 0x0F));
    b[4] = Byte(EdidHelpers_Backward(CONTENT_PROTECTION, device.contentProtection));
    b[5] = Byte(((device.minClock & 0x3F) << 2) | ((device.maxClock >> 8) & 0x03));
    b[6] = Byte(device.maxClock);
    b[7] = Byte(device.nativeWidth);
    b[8] = Byte(device.nativeWidth >> 8);
    b[9] = Byte(device.nativeHeight);
    b[10] = Byte(device.nativeHeight >> 8);
    b[11] = Byte(TruncToInt(static_cast<double>((device.aspectRatio - 1.0f) * 100.0f)));
    b[12] = Byte((EdidHelpers_Backward(ORIENTATIONS, device.defaultOrientation) << 6) |
                 ((EdidHelpers_Backward(ROTATIONS, device.rotationCapability) & 0x03) << 4) |
                 ((EdidHelpers_Backward(ZERO_PIXELS, device.zeroPixelLocation) & 0x03) << 2) |
                 (EdidHelpers_Backward(SCAN_DIRECTIONS, device.scanDirection) & 0x03));
    b[13] = Byte(EdidHelpers_Backward(SUBPIXEL_LAYOUTS, device.subpixelLayout));
    b[14] = Byte(TruncToInt(static_cast<double>(device.horizontalPitch * 100.0f)));
    b[15] = Byte(TruncToInt(static_cast<double>(device.verticalPitch * 100.0f)));
    b[16] = Byte((EdidHelpers_Backward(MISCELLANEOUS_CODES, device.miscellaneousCode) << 6) |
                 (device.miscellaneousBit5 ? 0x20 : 0) | (device.miscellaneousBit4 ? 0x10 : 0) |
                 (device.miscellaneousBit3 ? 0x08 : 0));
    b[17] =
        Byte((device.audioFlagBit7 ? 0x80 : 0) | (device.audioFlagBit6 ? 0x40 : 0) | (device.audioFlagBit5 ? 0x20 : 0));
    int const delay = device.audioDelay < 0 ? -static_cast<int>(device.audioDelay) : device.audioDelay;
    b[18] = Byte((((delay & 0xFF) / 2) & 0x7F) | (device.audioDelay > 0 ? 0x80 : 0));
    b[19] = Byte((device.frameRateConversion << 6) | (device.frameRateRange & 0x3F));
    b[20] = Byte(device.nativeFrameRate);
    b[21] = Byte(((device.interfaceColourDepth - 1) << 4) | ((device.deviceColourDepth - 1) & 0x0F));
    int const lowByte[6] = {22, 22, 22, 22, 23, 23};
    int const lowShift[6] = {6, 4, 2, 0, 6, 4};
    // Each additional primary is a pair of coordinates, so a count of 2 writes four values. The
    // bound keeps the loop within the six that the tables cover.
    int const primaries = qBound(0, device.additionalPrimaryCount, 3);
    for (int i = 0; i < 2 * primaries; ++i)
    {
        // Scales to ten bits and splits: 0.64 gives 655, so 163 goes into the upper byte and 3
        // into the shared one.
        int const value = TruncToInt(device.additionalPrimaries[i] * 1024.0) & 0x3FF;
        b[24 + i] = Byte(value >> 2);
        b[lowByte[i]] = Byte(b[lowByte[i]] | ((value & 0x03) << lowShift[i]));
    }
    // The count sits in the low two bits of byte 23, whose upper bits already hold coordinate
    // bits, so it is added and not assigned.
    b[23] = Byte(b[23] | (device.additionalPrimaryCount & 0x03));
    b[30] = Byte((device.responseTime & 0x7F) | (device.responseTimeFlag ? 0x80 : 0));
    b[31] = Byte((device.horizontalOverscan << 4) + (device.verticalOverscan & 0x0F));
    if (!SaveDataBlock(32, b))
        return false;
    UpdateChecksum();
    return true;
}

bool CLASS_EXTENSION_CEA_861::GetVesaDisplayTransferCaracteristics(T_DISPLAY_TRANSFER_CARACTERISTICS &transfer,
                                                                   int occurrence) const
{
    // The luminances are stored as steps and returned as absolute values. They are appended to the
    // list, so pass an empty one; the caller's structure is untouched when there is no block.
    Block block;
    if (!FindTag(CEA_TAG_VESA_DTC, -1, occurrence, block))
        return false;
    unsigned char const p0 = PayloadByte(block, 0);
    transfer.curveType = EdidHelpers_Forward(TRANSFER_CURVES, p0 >> 6, 4);
    // Counts the header too: a payload of 10 bytes gives 11, of which the header and the first
    // payload byte are no luminances. The setter uses the same count.
    transfer.blockLength = block.length + 1;
    transfer.firstLuminance = static_cast<float>((p0 & 0x3F) * 0.098);
    int sum = 0;
    for (int j = 0; j + 1 < block.length; ++j)
    {
        // Each byte is the rise over the previous point: 10 followed by 5 gives 0.98 and 1.47.
        sum += PayloadByte(block, j + 1);
        transfer.luminances.append(static_cast<float>(0.098 * sum));
    }
    return true;
}

bool CLASS_EXTENSION_CEA_861::SetVesaDisplayTransferCaracteristics(T_DISPLAY_TRANSFER_CARACTERISTICS const &transfer)
{
    // The block has 32 bytes, two of which come before the luminances, so blockLength - 2 of them
    // must be there for the loop to read. Below a length of 3 none are read and the list may be
    // empty.
    if (transfer.blockLength > 32 ||
        (transfer.blockLength >= 3 && transfer.luminances.size() < transfer.blockLength - 2))
    {
        CEA_ERROR("Transfer characteristic of length " + QString::number(transfer.blockLength) + " with " +
                  QString::number(transfer.luminances.size()) + " luminances does not fit; nothing written.");
        return false;
    }
    unsigned char b[32];
    std::memset(b, 0, sizeof(b));
    // Tag 5 with length 31: the stored block takes 32 bytes whatever blockLength says, and the
    // unused rest stays 0.
    b[0] = 0xBF;
    b[1] = Byte((EdidHelpers_Backward(TRANSFER_CURVES, transfer.curveType) << 6) |
                (TruncToInt(static_cast<double>(transfer.firstLuminance) / 0.098) & 0x3F));
    int written = 0;
    for (int j = 0; j + 2 < transfer.blockLength; ++j)
    {
        // The step is taken from the sum of the bytes already stored, not from the previous
        // luminance, so that what truncation cuts off one step is made up by a later one and does
        // not pile up.
        int const value = Byte(TruncToInt(static_cast<double>(transfer.luminances.at(j)) / 0.098 - written));
        b[2 + j] = static_cast<unsigned char>(value);
        written += value;
    }
    if (!SaveDataBlock(32, b))
        return false;
    UpdateChecksum();
    return true;
}

// ---------------------------------------------------------------- vendor-specific blocks

namespace
{
// Lowest byte first, as the getters read it: 0x123456 becomes 56 34 12. The upper eight bits are
// dropped.
QByteArray IdentifierBytes(unsigned int identifier)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(identifier & 0xFF));
    bytes.append(static_cast<char>((identifier >> 8) & 0xFF));
    bytes.append(static_cast<char>((identifier >> 16) & 0xFF));
    return bytes;
}
} // namespace

// Returns vendor blocks other than the two HDMI kinds, and occurrence counts only those. In a
// block shorter than three bytes the missing identifier bytes read as 0 and the payload is empty.
bool CLASS_EXTENSION_CEA_861::GetVendorSpecific(T_VENDOR_SPECIFIC &vendor, int occurrence) const
{
    Block block;
    if (!FindTag(CEA_TAG_VENDOR_SPECIFIC, -1, occurrence, block))
        return false;
    vendor.ieeeIdentifier =
        PayloadByte(block, 0) | (PayloadByte(block, 1) << 8) | (static_cast<unsigned int>(PayloadByte(block, 2)) << 16);
    vendor.payload = PayloadBytes(block, 3, block.length - 1);
    return true;
}

// The extended code shifts everything by one against a plain vendor block: the identifier is at 1
// to 3 and the payload starts at 4.
bool CLASS_EXTENSION_CEA_861::GetVendorSpecificVideo(T_VENDOR_SPECIFIC &vendor, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_VENDOR_SPECIFIC_VIDEO, occurrence, block))
        return false;
    vendor.ieeeIdentifier =
        PayloadByte(block, 1) | (PayloadByte(block, 2) << 8) | (static_cast<unsigned int>(PayloadByte(block, 3)) << 16);
    vendor.payload = PayloadBytes(block, 4, block.length - 1);
    return true;
}

bool CLASS_EXTENSION_CEA_861::GetVendorSpecificAudio(T_VENDOR_SPECIFIC &vendor, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_VENDOR_SPECIFIC_AUDIO, occurrence, block))
        return false;
    vendor.ieeeIdentifier =
        PayloadByte(block, 1) | (PayloadByte(block, 2) << 8) | (static_cast<unsigned int>(PayloadByte(block, 3)) << 16);
    vendor.payload = PayloadBytes(block, 4, block.length - 1);
    return true;
}

// The identifier takes three of the 31 bytes, which leaves 28 for the payload; the extended
// variants have one less.
bool CLASS_EXTENSION_CEA_861::SetVendorSpecific(T_VENDOR_SPECIFIC const &vendor)
{
    return AppendDataBlock(CEA_TAG_VENDOR_SPECIFIC, -1, IdentifierBytes(vendor.ieeeIdentifier) + vendor.payload,
                           __func__);
}

bool CLASS_EXTENSION_CEA_861::SetVendorSpecificVideo(T_VENDOR_SPECIFIC const &vendor)
{
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_VENDOR_SPECIFIC_VIDEO),
                           IdentifierBytes(vendor.ieeeIdentifier) + vendor.payload, __func__);
}

bool CLASS_EXTENSION_CEA_861::SetVendorSpecificAudio(T_VENDOR_SPECIFIC const &vendor)
{
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_VENDOR_SPECIFIC_AUDIO),
                           IdentifierBytes(vendor.ieeeIdentifier) + vendor.payload, __func__);
}

// A block without a collection needs no test of its own: an offset below 4 gives a negative end,
// the walk visits nothing and the answer is false.
bool CLASS_EXTENSION_CEA_861::HasHDMI() const
{
    if (!valid)
    {
        CEA_ERROR("Invalid block.");
        return false;
    }
    // Any vendor-specific block of the collection with the HDMI identifier.
    return VendorBlockBelow(CollectionEnd(blockBytes[2]), IEEE_HDMI_14B);
}

// Decodes a block of varying length from front to back. Returning true early means that the block
// ended there; the fields not reached keep the values they had, so pass a fresh structure.
bool CLASS_EXTENSION_CEA_861::GetHdmi14BGeneralVendorSpecific(T_HDMI_14_B_GENERAL_DATA &hdmi, int occurrence) const
{
    Block block;
    if (!FindTag(CEA_TAG_VENDOR_SPECIFIC, static_cast<int>(IEEE_HDMI_14B), occurrence, block))
        return false;
    int const l = block.length;
    auto B = [this, &block](int i) { return static_cast<int>(PayloadByte(block, i)); };
    hdmi.ieeeIdentifier = static_cast<unsigned int>(B(0) | (B(1) << 8) | (B(2) << 16));
    hdmi.physicalAddressA = static_cast<unsigned char>(B(3) >> 4);
    hdmi.physicalAddressB = static_cast<unsigned char>(B(3) & 0x0F);
    hdmi.physicalAddressC = static_cast<unsigned char>(B(4) >> 4);
    hdmi.physicalAddressD = static_cast<unsigned char>(B(4) & 0x0F);
    // Five bytes, identifier and physical address, form the fixed part. Each further byte is
    // optional and is decoded only when the length covers it.
    if (l < 6)
        return true;
    hdmi.supportsAi = (B(5) & 0x80) != 0;
    hdmi.dc48Bit = (B(5) & 0x40) != 0;
    hdmi.dc36Bit = (B(5) & 0x20) != 0;
    hdmi.dc30Bit = (B(5) & 0x10) != 0;
    hdmi.dcY444 = (B(5) & 0x08) != 0;
    hdmi.dviDual = (B(5) & 0x01) != 0;
    if (l == 6)
        return true;
    // Stored in units of 5, so 68 means 340. A higher value is traced but kept.
    hdmi.maxTmdsClock = B(6) * 5;
    if (hdmi.maxTmdsClock > 340)
        CEA_ERROR("HDMI VSDB Max TMDS rate is > 340.");
    if (l < 8)
        return true;
    int const flags = B(7);
    if (flags & 0x0F)
    {
        hdmi.cnc0 = (flags & 0x01) != 0;
        hdmi.cnc1 = (flags & 0x02) != 0;
        hdmi.cnc2 = (flags & 0x04) != 0;
        hdmi.cnc3 = (flags & 0x08) != 0;
    }
    hdmi.latencyFieldsPresent = (flags & 0x80) != 0;
    hdmi.interlacedLatencyFieldsPresent = (flags & 0x40) != 0;
    hdmi.hdmiVideoPresent = (flags & 0x20) != 0;
    // From here on the block's own flags and counts lead; a block that ends
    // early ends the decode.
    int p = 8;
    if (hdmi.latencyFieldsPresent)
    {
        if (p + 2 > l)
            return true;
        // Byte n stands for 2n - 2: 1 is a latency of 0, 255 is 508, and 0 comes out as -2. The
        // setter maps -2 back to 0.
        hdmi.videoLatency = B(8) * 2 - 2;
        hdmi.audioLatency = B(9) * 2 - 2;
        p = 10;
        // The interlaced pair exists only behind the progressive one, so its flag has no effect on
        // the position when latencyFieldsPresent is off.
        if (hdmi.interlacedLatencyFieldsPresent)
        {
            if (p + 2 > l)
                return true;
            hdmi.interlacedVideoLatency = B(10) * 2 - 2;
            hdmi.interlacedAudioLatency = B(11) * 2 - 2;
            p = 12;
        }
    }
    if (!hdmi.hdmiVideoPresent || p + 2 > l)
        return true;
    hdmi.threeDPresent = (B(p) & 0x80) != 0;
    hdmi.threeDMultiPresent = (B(p) >> 5) & 0x03;
    hdmi.imageSize = (B(p) >> 3) & 0x03;
    // One byte carries two lengths, three bits for the VICs and five for the 3D bytes: 0x65
    // announces 3 VICs and 5 bytes of 3D data.
    hdmi.hdmiVicLength = B(p + 1) >> 5;
    int r = B(p + 1) & 0x1F;
    p += 2;
    for (int i = 0; i < hdmi.hdmiVicLength; ++i)
    {
        if (p >= l)
            return true;
        hdmi.hdmiVics.append(B(p++));
    }
    if (r == 0)
    {
        hdmi.hdmi3DLength = 0;
        return true;
    }
    // The announced 3D length can reach past the block, so the nearer of the two ends is used for
    // all that follows.
    int const threeDEnd = qMin(p + r, l);
    // Value 1 brings the two structure bytes, value 2 those and a two-byte mask. What they take
    // comes off r, which then counts only the entries.
    if (hdmi.threeDMultiPresent == 1 || hdmi.threeDMultiPresent == 2)
    {
        if (p + 2 > threeDEnd)
            return true;
        hdmi.threeDStructureAll = QBitArray(9);
        // The first byte is the high one: its bit 0 becomes bit 8, and the second byte supplies
        // bits 0 to 7.
        hdmi.threeDStructureAll.setBit(8, (B(p) & 0x01) != 0);
        for (int i = 0; i < 8; ++i)
            hdmi.threeDStructureAll.setBit(i, ((B(p + 1) >> i) & 1) != 0);
        p += 2;
        r -= 2;
    }
    if (hdmi.threeDMultiPresent == 2)
    {
        if (p + 2 > threeDEnd)
            return true;
        hdmi.threeDMask = QBitArray(16);
        for (int i = 0; i < 8; ++i)
        {
            // High byte first again, so the first byte fills bits 8 to 15.
            hdmi.threeDMask.setBit(8 + i, ((B(p) >> i) & 1) != 0);
            hdmi.threeDMask.setBit(i, ((B(p + 1) >> i) & 1) != 0);
        }
        p += 2;
        r -= 2;
    }
    // This is the number of bytes left for the entries, not the number of entries, and it is the
    // announced figure even when the block ends sooner. It cannot drop below 0 when the two-byte
    // fields took more than was announced.
    hdmi.hdmi3DLength = qMax(r, 0);
    while (p < threeDEnd)
    {
        T_HDMI_3D_ENTRY entry;
        entry.vicOrder = B(p) >> 4;
        entry.structure = B(p) & 0x0F;
        // Structures 8 to 15 take a second byte. It must be stepped over for all of them, although
        // the detail is read for structure 8 only.
        int const size = (entry.structure & 0x08) ? 2 : 1;
        if (p + size > threeDEnd)
            break;
        if (entry.structure == 8)
            entry.detail = B(p + 1) >> 4;
        hdmi.threeDEntries.append(entry);
        p += size;
    }
    return true;
}

bool CLASS_EXTENSION_CEA_861::SetHdmi14BGeneralVendorSpecific(T_HDMI_14_B_GENERAL_DATA const &hdmi)
{
    // The VIC length must fit its three bits and must not exceed the list, which is read with at()
    // below. Without HDMI video the VICs are not written and need no check.
    if (hdmi.hdmiVideoPresent &&
        (hdmi.hdmiVicLength < 0 || hdmi.hdmiVicLength > 7 || hdmi.hdmiVics.size() < hdmi.hdmiVicLength))
    {
        CEA_ERROR("HDMI VIC length " + QString::number(hdmi.hdmiVicLength) + " does not match the " +
                  QString::number(hdmi.hdmiVics.size()) + " VICs given; nothing written.");
        return false;
    }
    QByteArray bytes = IdentifierBytes(hdmi.ieeeIdentifier);
    bytes.append(static_cast<char>((hdmi.physicalAddressA << 4) | (hdmi.physicalAddressB & 0x0F)));
    bytes.append(static_cast<char>((hdmi.physicalAddressC << 4) | (hdmi.physicalAddressD & 0x0F)));
    int const flags5 = (hdmi.dviDual ? 0x01 : 0) | (hdmi.dcY444 ? 0x08 : 0) | (hdmi.dc30Bit ? 0x10 : 0) |
                       (hdmi.dc36Bit ? 0x20 : 0) | (hdmi.dc48Bit ? 0x40 : 0) | (hdmi.supportsAi ? 0x80 : 0);
    int const flags7 = (hdmi.cnc0 ? 0x01 : 0) | (hdmi.cnc1 ? 0x02 : 0) | (hdmi.cnc2 ? 0x04 : 0) |
                       (hdmi.cnc3 ? 0x08 : 0) | (hdmi.hdmiVideoPresent ? 0x20 : 0) |
                       (hdmi.interlacedLatencyFieldsPresent ? 0x40 : 0) | (hdmi.latencyFieldsPresent ? 0x80 : 0);
    // Each byte's meaning comes from its position, so a later one needs all before it. The block
    // is kept as short as the data allow: flags in byte 7 force all three bytes, a clock alone
    // needs two, capability flags alone one. Latency and video fields always set a bit in flags7,
    // so they never follow a shortened part.
    if (flags7 != 0)
    {
        bytes.append(static_cast<char>(flags5));
        bytes.append(static_cast<char>(Byte(hdmi.maxTmdsClock / 5)));
        bytes.append(static_cast<char>(flags7));
    }
    else if (hdmi.maxTmdsClock > 0)
    {
        bytes.append(static_cast<char>(flags5));
        bytes.append(static_cast<char>(Byte(hdmi.maxTmdsClock / 5)));
    }
    else if (flags5 != 0)
    {
        bytes.append(static_cast<char>(flags5));
    }
    if (hdmi.latencyFieldsPresent)
    {
        // Reverses 2n - 2: a latency of 508 gives 255, 0 gives 1 and -2 gives 0.
        bytes.append(static_cast<char>(Byte(hdmi.videoLatency / 2 + 1)));
        bytes.append(static_cast<char>(Byte(hdmi.audioLatency / 2 + 1)));
        if (hdmi.interlacedLatencyFieldsPresent)
        {
            bytes.append(static_cast<char>(Byte(hdmi.interlacedVideoLatency / 2 + 1)));
            bytes.append(static_cast<char>(Byte(hdmi.interlacedAudioLatency / 2 + 1)));
        }
    }
    if (hdmi.hdmiVideoPresent)
    {
        // Bytes taken by the multi-present fields: the structure bytes alone, or with the mask
        // behind them.
        int const a = hdmi.threeDMultiPresent == 1 ? 2 : hdmi.threeDMultiPresent == 2 ? 4 : 0;
        QByteArray threeD;
        if (a > 0)
        {
            // Padding or cutting to exactly two bytes makes at(0) and at(1) valid for a bit array
            // of any size, an empty one included. They are then appended in reverse because the
            // getter expects the high byte first.
            QByteArray const all =
                EdidHelpers_TranslateQBitArrayToQByteArray(hdmi.threeDStructureAll).leftJustified(2, '\0', true);
            threeD.append(all.at(1));
            threeD.append(all.at(0));
        }
        if (a == 4)
        {
            QByteArray const mask =
                EdidHelpers_TranslateQBitArrayToQByteArray(hdmi.threeDMask).leftJustified(2, '\0', true);
            threeD.append(mask.at(1));
            threeD.append(mask.at(0));
        }
        // The value only switches the entries on or off; the length written to the block is
        // counted from the bytes collected here.
        if (hdmi.hdmi3DLength > 0)
        {
            for (T_HDMI_3D_ENTRY const &entry : hdmi.threeDEntries)
            {
                threeD.append(static_cast<char>(((entry.vicOrder & 0x0F) << 4) | (entry.structure & 0x0F)));
                if (entry.structure & 0x08) // structures 8 to 15 carry a detail byte
                    threeD.append(static_cast<char>(entry.structure == 8 ? ((entry.detail & 0x0F) << 4) : 0));
            }
        }
        // The 3D length has five bits. Nothing has been stored yet, so the block stays unchanged
        // on a refusal.
        if (threeD.size() > 31)
        {
            CEA_ERROR("HDMI 3D data of " + QString::number(threeD.size()) + " bytes is too long; nothing written.");
            return false;
        }
        bytes.append(static_cast<char>((hdmi.threeDPresent ? 0x80 : 0) | ((hdmi.threeDMultiPresent & 0x03) << 5) |
                                       ((hdmi.imageSize & 0x03) << 3)));
        // Three VICs and 5 bytes of 3D data give 0x65. The VIC length was checked above and the 3D
        // size just now, so the two fields cannot run into each other.
        bytes.append(static_cast<char>((hdmi.hdmiVicLength << 5) | threeD.size()));
        for (int i = 0; i < hdmi.hdmiVicLength; ++i)
            bytes.append(static_cast<char>(Byte(hdmi.hdmiVics.at(i))));
        bytes.append(threeD);
    }
    return AppendDataBlock(CEA_TAG_VENDOR_SPECIFIC, -1, bytes, __func__);
}

void CLASS_EXTENSION_CEA_861::GetHdmiForumVendorSpecific(T_HDMI_FORUM_VS_DATA &forum, int occurrence) const
{
    // Decodes the block in stages, each depending on its length. Implausible values are traced and
    // still stored, so a caller gets what the block says. If there is no such block forum is left
    // alone, and with no return value only its unchanged fields show that.
    Block block;
    if (!FindTag(CEA_TAG_VENDOR_SPECIFIC, static_cast<int>(IEEE_HDMI_FORUM), occurrence, block))
        return;
    int const l = block.length;
    // Bytes past the block read as 0.
    auto B = [this, &block](int i) { return static_cast<int>(PayloadByte(block, i)); };
    forum.ieeeIdentifier = static_cast<unsigned int>(B(0) | (B(1) << 8) | (B(2) << 16));
    forum.version = B(3);
    if (forum.version != 1)
        CEA_ERROR("Version should be 1.");
    // Stored in units of 5: 120 means 600.
    forum.maxTmdsCharacterRate = B(4) * 5;
    if ((forum.maxTmdsCharacterRate > 0 && forum.maxTmdsCharacterRate <= 340) || forum.maxTmdsCharacterRate > 600)
        CEA_ERROR("Max TMDS rate is > 0 and <=340 or >600.");
    forum.featureFlags = QBitArray(8);
    // Bit 5 is not taken over and stays clear in the new array.
    for (int i : {0, 1, 2, 3, 4, 6, 7})
        forum.featureFlags.setBit(i, ((B(5) >> i) & 1) != 0);
    int const frl = B(6) >> 4;
    forum.maxFrlRate = frl;
    if (frl != 0)
    {
        if (frl > 6)
            CEA_ERROR("Unknown Max FRL rate : " + QString::number(frl));
        if (frl == 1 && forum.maxTmdsCharacterRate < 300)
            CEA_ERROR("Max Fixed Rate Link is 1, but Max TMDS rate < 300.");
        else if (frl >= 2 && forum.maxTmdsCharacterRate < 600)
            CEA_ERROR("Max Fixed Rate Link is >= 2, but Max TMDS rate < 600.");
    }
    forum.formatFlags = QBitArray(4);
    for (int i = 0; i < 4; ++i)
        forum.formatFlags.setBit(i, ((B(6) >> i) & 1) != 0);
    // Seven bytes are the fixed part. The presence flags set below record how far the block went,
    // and the setter uses them to write the same stages again.
    if (l < 8)
        return;
    forum.vrrFlagsPresent = true;
    forum.vrrFlags = QBitArray(8);
    for (int i = 0; i < 6; ++i)
        forum.vrrFlags.setBit(i, ((B(7) >> i) & 1) != 0);
    if (l == 8)
        return;
    forum.vrrRangePresent = true;
    forum.vrrMin = B(8) & 0x3F;
    if (forum.vrrMin > 48)
        CEA_ERROR("VRRmin > 48.");
    // The maximum has ten bits, the upper two shared with the minimum. With 0x70 and 0x90 the
    // minimum is 48 and the maximum 256 + 144 = 400.
    forum.vrrMax = ((B(8) >> 6) << 8) | B(9);
    if (forum.vrrMin == 0 && forum.vrrMax != 0)
        CEA_ERROR("VRRmin == 0, but VRRmax isn't.");
    else if (forum.vrrMax < 100)
        CEA_ERROR("VRRmax < 100.");
    if (l < 11)
        return;
    forum.dscPresent = true;
    forum.dscFlags = QBitArray(8);
    for (int i : {0, 1, 2, 3, 6, 7})
        forum.dscFlags.setBit(i, ((B(10) >> i) & 1) != 0);
    forum.dscMaxSlices = B(11) & 0x0F;
    if (forum.dscMaxSlices > 7)
        CEA_ERROR("Unknown DSC Max Slices :" + QString::number(forum.dscMaxSlices));
    forum.dscMaxFrlRate = B(11) >> 4;
    if (forum.dscMaxFrlRate > 6)
        CEA_ERROR("Unknown DSC Max Fixed Rate Link :" + QString::number(forum.dscMaxFrlRate));
    // Six bits count steps of 1024 and start at one step: 0 gives 1024 and 63 gives 65536.
    forum.dscTotalChunkBytes = (B(12) & 0x3F) * 1024 + 1024;
}

bool CLASS_EXTENSION_CEA_861::SetHdmiForumVendorSpecific(T_HDMI_FORUM_VS_DATA const &forum)
{
    // Encodes the stages in the order the getter reads them. The total must fit the 31 bytes
    // AppendDataBlock allows, which the fixed fields here never exceed.
    QByteArray bytes = IdentifierBytes(forum.ieeeIdentifier);
    bytes.append(static_cast<char>(Byte(forum.version)));
    bytes.append(static_cast<char>(Byte(forum.maxTmdsCharacterRate / 5)));
    bytes.append(EdidHelpers_TranslateQBitArrayToQByteArray(forum.featureFlags).leftJustified(1, '\0', true));
    int format = 0;
    for (int i = 0; i < 4; ++i)
        format |= Bit(forum.formatFlags, i) ? (1 << i) : 0;
    bytes.append(static_cast<char>(Byte((forum.maxFrlRate << 4) | format)));
    // The stages are nested because fields are found by position: the range needs the flags byte
    // before it, and the DSC bytes need both. A stage whose forerunner is switched off is not
    // written even if its own flag is set.
    if (forum.vrrFlagsPresent)
    {
        bytes.append(EdidHelpers_TranslateQBitArrayToQByteArray(forum.vrrFlags).leftJustified(1, '\0', true));
        if (forum.vrrRangePresent)
        {
            // Shifting by 2 brings bits 9 and 8 of the maximum to bits 7 and 6: for 400 and a
            // minimum of 48 this gives 0x40 | 0x30 = 0x70, and the next byte gets 144.
            bytes.append(static_cast<char>(Byte(((forum.vrrMax >> 2) & 0xC0) | (forum.vrrMin & 0x3F))));
            bytes.append(static_cast<char>(Byte(forum.vrrMax)));
            if (forum.dscPresent)
            {
                bytes.append(EdidHelpers_TranslateQBitArrayToQByteArray(forum.dscFlags).leftJustified(1, '\0', true));
                bytes.append(static_cast<char>(Byte((forum.dscMaxFrlRate << 4) | (forum.dscMaxSlices & 0x0F))));
                bytes.append(static_cast<char>(Byte(forum.dscTotalChunkBytes / 1024 - 1)));
            }
        }
    }
    return AppendDataBlock(CEA_TAG_VENDOR_SPECIFIC, -1, bytes, __func__);
}

// ---------------------------------------------------------------- HDR and InfoFrame blocks

namespace
{
// Inverts the luminance formula 50 x 2^(code / 32) used by GetHdrStaticMetadata: 100 is one
// doubling of 50 and gives 32. The negated test sends NaN as well as 0 and negative values to 0,
// for which there is no logarithm to use.
int LuminanceCode(float value)
{
    if (!(value > 0.0f))
        return 0;
    float const logarithm = std::log(value / 50.0f);
    return Byte(TruncToInt(static_cast<double>(logarithm) / 0.6931471805599453 * 32.0));
}

CodePair const HDR_DYNAMIC_TYPES[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
} // namespace

bool CLASS_EXTENSION_CEA_861::GetHdrStaticMetadata(T_HDR_STATIC_METADATA &metadata, int occurrence) const
{
    // Fields are optional from the end: the length, which counts the extended code, tells how many
    // luminance bytes exist. The presence flags and values are set in both cases, so nothing from
    // an earlier call stays in them.
    Block block;
    if (!FindExtended(CEA_EXT_HDR_STATIC_METADATA, occurrence, block))
        return false;
    if (metadata.eotf.size() < 4)
        metadata.eotf.resize(4);
    unsigned char const eotf = PayloadByte(block, 1);
    for (int i = 0; i < 4; ++i)
        metadata.eotf.setBit(i, ((eotf >> i) & 1) != 0);
    metadata.staticMetadataType1 = (PayloadByte(block, 2) & 0x01) != 0;
    int const l = block.length;
    // Length 4 is the extended code, two fixed bytes and the first luminance byte at index 3.
    metadata.maxLuminancePresent = l >= 4;
    metadata.maxLuminance = l >= 4 ? static_cast<float>(50.0 * std::pow(2.0, PayloadByte(block, 3) / 32.0)) : 0.0f;
    metadata.maxFrameAverageLuminancePresent = l >= 5;
    metadata.maxFrameAverageLuminance =
        l >= 5 ? static_cast<float>(50.0 * std::pow(2.0, PayloadByte(block, 4) / 32.0)) : 0.0f;
    metadata.minLuminancePresent = l >= 6;
    if (l >= 6)
    {
        // The minimum is stored relative to the maximum, so maxLuminance must have been set
        // before. With a maximum of 50 and a byte of 51 the ratio is 0.2, and the result is 50 x
        // 0.04 / 100 = 0.02.
        double const ratio = PayloadByte(block, 5) / 255.0;
        metadata.minLuminance = static_cast<float>(static_cast<double>(metadata.maxLuminance) * ratio * ratio / 100.0);
    }
    else
    {
        metadata.minLuminance = 0.0f;
    }
    return true;
}

bool CLASS_EXTENSION_CEA_861::SetHdrStaticMetadata(T_HDR_STATIC_METADATA const &metadata)
{
    int eotf = 0;
    for (int i = 0; i < 8; ++i)
        eotf |= Bit(metadata.eotf, i) ? (1 << i) : 0;
    // Inverse of the getter's formula: a minimum of 0.02 at a maximum of 50 gives sqrt(0.04) x 255
    // = 51. Without a positive maximum the division has no meaning and the byte stays 0.
    int minimum = 0;
    if (metadata.maxLuminance > 0.0f)
        minimum = Byte(TruncToInt(std::round(
            std::sqrt(static_cast<double>(metadata.minLuminance) * 100.0 / static_cast<double>(metadata.maxLuminance)) *
            255.0)));
    // The luminances are recognised by position, so the payload is always a leading part of this
    // array and an absent maximum still takes its place as 0. With both the maximum and the frame
    // average present, all five bytes are written.
    unsigned char const positions[5] = {
        Byte(eotf), static_cast<unsigned char>(metadata.staticMetadataType1 ? 1 : 0),
        static_cast<unsigned char>(metadata.maxLuminancePresent ? LuminanceCode(metadata.maxLuminance) : 0),
        static_cast<unsigned char>(LuminanceCode(metadata.maxFrameAverageLuminance)),
        static_cast<unsigned char>(minimum)};
    int const n = 2 + (metadata.maxLuminancePresent ? 1 : 0) + (metadata.maxFrameAverageLuminancePresent ? 2 : 0);
    QByteArray payload(reinterpret_cast<char const *>(positions), n);
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_HDR_STATIC_METADATA), payload, __func__);
}

bool CLASS_EXTENSION_CEA_861::GetHdrDynamicMetadata(QList<T_HDR_DYNAMIC_METADATA> &metadata, int occurrence) const
{
    Block block;
    if (!FindExtended(CEA_EXT_HDR_DYNAMIC_METADATA, occurrence, block))
        return false;
    // Each element starts with its length, which does not count the length byte itself; type,
    // optional version and payload follow. Elements are appended to the list, so pass an empty
    // one.
    int p = 1;
    while (p < block.length)
    {
        int const n = PayloadByte(block, p);
        int const type = PayloadByte(block, p + 1) | (PayloadByte(block, p + 2) << 8);
        T_HDR_DYNAMIC_METADATA element;
        element.type = EdidHelpers_Forward(HDR_DYNAMIC_TYPES, type, 0);
        element.length = n;
        // Type 3 has no version byte, so its payload starts directly behind the two type bytes.
        if (type == 3)
        {
            element.version = 0;
            element.payload = PayloadBytes(block, p + 3, p + n);
        }
        else
        {
            // The version exists only if the length covers more than the type, that is from 3 on.
            // The payload runs to index p + n, and PayloadBytes cuts it at the end of the block.
            element.version = p + 3 <= p + n ? PayloadByte(block, p + 3) : 0;
            element.payload = PayloadBytes(block, p + 4, p + n);
        }
        metadata.append(element);
        // The extra 1 is the length byte; it also moves the loop on for an element of length 0.
        p += n + 1;
    }
    return true;
}

bool CLASS_EXTENSION_CEA_861::SetHdrDynamicMetadata(QList<T_HDR_DYNAMIC_METADATA> const &metadata)
{
    QByteArray bytes;
    for (T_HDR_DYNAMIC_METADATA const &element : metadata)
    {
        int const type = EdidHelpers_Backward(HDR_DYNAMIC_TYPES, element.type);
        // The length is written as given, not counted: it must be the payload size plus 2 for the
        // type, and 1 more for the version unless the type is 3. A payload of 4 bytes with type 1
        // needs 7; a wrong value makes a reader lose the next element.
        bytes.append(static_cast<char>(Byte(element.length)));
        bytes.append(static_cast<char>(type & 0xFF));
        bytes.append(static_cast<char>((type >> 8) & 0xFF));
        if (element.type != 3)
            bytes.append(static_cast<char>(element.version));
        bytes.append(element.payload);
    }
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_HDR_DYNAMIC_METADATA), bytes, __func__);
}

void CLASS_EXTENSION_CEA_861::GetInfoframeData(T_INFOFRAME_DATA &infoFrame, int occurrence) const
{
    // Reads the processing descriptor, then the InfoFrame entries behind it. A block with nothing
    // but its extended code is treated as absent. The four lists are filled in step, so index i
    // describes the same InfoFrame in each.
    Block block;
    if (!FindExtended(CEA_EXT_INFOFRAME, occurrence, block) || block.length < 2)
        return;
    int const l = block.length;
    // The upper three bits give the number of processing bytes, which start at index 3; with 0 the
    // range is 3 to 2 and nothing is copied.
    int const h = PayloadByte(block, 1) >> 5;
    infoFrame.processingDescriptorValue = PayloadByte(block, 2);
    infoFrame.processingPayload.append(PayloadBytes(block, 3, 3 + h - 1));
    if (l < h + 2)
        return;
    infoFrame.infoFrameTypes.clear();
    infoFrame.payloadLengths.clear();
    infoFrame.vendorIdentifiers.clear();
    infoFrame.payloads.clear();
    // What remains after the extended code, the two descriptor bytes and the h processing bytes:
    // with length 10 and h = 2, five bytes are left from index 5 on.
    int r = l - h - 3;
    int p = 3 + h;
    while (r > 0)
    {
        int const header = PayloadByte(block, p);
        int const m = header >> 5;
        int const k = header & 0x1F;
        // InfoFrame type 1 has a three-byte vendor identifier behind its header, and r > 3 makes
        // sure that header and identifier are both there. The identifier is kept highest byte
        // first, the reverse of its order in the block.
        if (r > 3 && k == 1)
        {
            QByteArray identifier;
            identifier.append(static_cast<char>(PayloadByte(block, p + 3)));
            identifier.append(static_cast<char>(PayloadByte(block, p + 2)));
            identifier.append(static_cast<char>(PayloadByte(block, p + 1)));
            infoFrame.vendorIdentifiers.append(identifier);
            infoFrame.infoFrameTypes.append(1);
            p += 4;
            r -= 4;
        }
        else
        {
            infoFrame.infoFrameTypes.append(k);
            // An empty identifier keeps this list level with the others.
            infoFrame.vendorIdentifiers.append(QByteArray());
            p += 1;
            r -= 1;
        }
        // A payload running past the block keeps the bytes that are there.
        infoFrame.payloads.append(PayloadBytes(block, p, p + m - 1));
        // This is the announced length, so it can be larger than the payload stored beside it. If
        // it is larger than what remains, r turns negative and the loop ends.
        infoFrame.payloadLengths.append(m);
        p += m;
        r -= m;
    }
}

bool CLASS_EXTENSION_CEA_861::SetInfoFrameData(T_INFOFRAME_DATA const &infoFrame)
{
    int const count = infoFrame.infoFrameTypes.size();
    // All lists are read with the index of infoFrameTypes, so none may be shorter than it; longer
    // ones are allowed and their rest is ignored.
    if (infoFrame.payloadLengths.size() < count || infoFrame.payloads.size() < count ||
        infoFrame.vendorIdentifiers.size() < count)
    {
        CEA_ERROR("InfoFrame lists of unequal length; nothing written.");
        return false;
    }
    QByteArray bytes;
    // The size has three bits here, so at most 7 processing bytes can be announced; the low five
    // bits stay 0.
    bytes.append(static_cast<char>(Byte(infoFrame.processingPayload.size() << 5)));
    bytes.append(static_cast<char>(Byte(infoFrame.processingDescriptorValue)));
    bytes.append(infoFrame.processingPayload);
    for (int i = 0; i < count; ++i)
    {
        int const k = infoFrame.infoFrameTypes.at(i);
        // The announced length is taken from the list and not from the payload itself. It has to
        // equal the payload's size and stay within 0 to 7, or a reader would look for the next
        // header in the wrong place.
        int const m = infoFrame.payloadLengths.at(i);
        if (k == 1)
        {
            // Brings the identifier to exactly three bytes so that the reads below are valid, then
            // writes it lowest byte first, which is the order GetInfoframeData turns round.
            QByteArray const identifier = infoFrame.vendorIdentifiers.at(i).leftJustified(3, '\0', true);
            bytes.append(static_cast<char>(Byte((m << 5) | 1)));
            bytes.append(identifier.at(2));
            bytes.append(identifier.at(1));
            bytes.append(identifier.at(0));
        }
        else
        {
            bytes.append(static_cast<char>(Byte((m << 5) | k)));
        }
        bytes.append(infoFrame.payloads.at(i));
    }
    return AppendDataBlock(CEA_TAG_EXTENDED, ExtendedTagCode(CEA_EXT_INFOFRAME), bytes, __func__);
}

bool CLASS_EXTENSION_CEA_861::HasInfoFrameDataBlock() const
{
    Block block;
    return FindExtended(CEA_EXT_INFOFRAME, 0, block);
}
