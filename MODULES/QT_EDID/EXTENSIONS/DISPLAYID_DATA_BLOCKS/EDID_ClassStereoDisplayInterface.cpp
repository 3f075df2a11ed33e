#include "EDID_ClassStereoDisplayInterface.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassStereoDisplayInterface"

namespace
{
// Parameter bytes that follow the method code.
int ParameterCount(int Method)
{
    switch (Method)
    {
    case 0:
    case 1:
    case 3:
    case 5:
        return 1;
    case 2:
        return 8;
    case 4:
        return 2;
    default:
        return 0;
    }
}
}

CLASS_STEREO_DISPlAY_INTERFACE::CLASS_STEREO_DISPlAY_INTERFACE(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&header, 0, sizeof header);
    std::memset(&method, 0, sizeof method);
    if (GetBlockTag() != 0x10)
    {
        blockValid = false;
        return;
    }
    // Reads stay inside the block and its payload; missing bytes read as 0.
    int const end = qMin(Block.size(), 3 + static_cast<int>(GetBlockPayload()));
    QByteArray const block = Block.left(end);
    for (int i = 0; i < 5; ++i)
        header.bytes[i] = static_cast<unsigned char>(DisplayIdBytes::At(Block, i));
    int const params = ParameterCount(header.bytes[4]);
    for (int i = 0; i < params; ++i)
        method.bytes[i] = static_cast<unsigned char>(DisplayIdBytes::At(block, 5 + i));
    if (header.bytes[1] & 0x40)
    {
        int const n = header.bytes[3];
        int const listLength = static_cast<int>(GetBlockPayload()) - n - 1;
        int position = 0;
        while (position < listLength)
        {
            int const at = n + 4 + position;
            T_TIMING_TYPE_DATA_HEADER h;
            h.byte = static_cast<unsigned char>(DisplayIdBytes::At(block, at));
            int const count = h.byte & 0x1F;
            int const held = qBound(0, block.size() - (at + 1), count);
            groupHeaders.append(h);
            groupBytes.append(block.mid(at + 1, held));
            position += count + 1;
        }
    }
    TranslateStereoDisplayInterface();
}

CLASS_STEREO_DISPlAY_INTERFACE::CLASS_STEREO_DISPlAY_INTERFACE()
{
    std::memset(&header, 0, sizeof header);
    std::memset(&method, 0, sizeof method);
    SetBlockTag(0x10);
    SetBlockRevision(1);
}

CLASS_STEREO_DISPlAY_INTERFACE::~CLASS_STEREO_DISPlAY_INTERFACE() = default;

void CLASS_STEREO_DISPlAY_INTERFACE::TranslateStereoDisplayInterface()
{
    decoded.timingSupport = header.bytes[1] >> 6;
    decoded.methodLength = header.bytes[3];
    decoded.methodCode = header.bytes[4];
    unsigned char const *p = method.bytes;
    switch (decoded.methodCode)
    {
    case 0:
    case 1:
    case 5:
        decoded.polarity = p[0];
        break;
    case 2:
        decoded.interleavePattern = QByteArray(reinterpret_cast<char const *>(p), 8);
        break;
    case 3:
        decoded.polarity = p[0] & 1;
        decoded.mirroring = p[0] >> 1;
        break;
    case 4:
        decoded.viewCount = p[0];
        decoded.viewInterleaving = p[1];
        break;
    default:
        break;
    }
    decoded.timingCodesPresent = decoded.timingSupport == 1 || decoded.timingSupport == 3;
    if (!decoded.timingCodesPresent)
        return;
    decoded.timingCodeTypes.clear();
    decoded.timingCodeCounts.clear();
    decoded.timingCodes.clear();
    for (int g = 0; g < groupHeaders.size(); ++g)
    {
        decoded.timingCodeTypes.append(groupHeaders.at(g).byte >> 6);
        decoded.timingCodeCounts.append(groupHeaders.at(g).byte & 0x1F);
        QList<int> codes;
        QByteArray const bytes = g < groupBytes.size() ? groupBytes.at(g) : QByteArray();
        for (char c : bytes)
            codes.append(static_cast<unsigned char>(c));
        decoded.timingCodes.append(codes);
    }
}

void CLASS_STEREO_DISPlAY_INTERFACE::EncodeStereoDisplayInterface()
{
    header.bytes[1] = static_cast<unsigned char>((header.bytes[1] & 0x3F) | ((decoded.timingSupport & 3) << 6));
    header.bytes[3] = decoded.methodLength & 0xFF;
    header.bytes[4] = decoded.methodCode & 0xFF;
    unsigned char *p = method.bytes;
    switch (decoded.methodCode)
    {
    case 0:
    case 1:
    case 5:
        p[0] = decoded.polarity & 0xFF;
        break;
    case 2:
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<unsigned char>(DisplayIdBytes::At(decoded.interleavePattern, i));
        break;
    case 3:
        p[0] = static_cast<unsigned char>((decoded.polarity & 1) + decoded.mirroring * 2);
        break;
    case 4:
        p[0] = decoded.viewCount & 0xFF;
        p[1] = decoded.viewInterleaving & 0xFF;
        break;
    default:
        break;
    }
    if (!decoded.timingCodesPresent)
        return;
    groupHeaders.clear();
    groupBytes.clear();
    int const groups = qMin(decoded.timingCodeTypes.size(), decoded.timingCodeCounts.size());
    for (int g = 0; g < groups; ++g)
    {
        T_TIMING_TYPE_DATA_HEADER h;
        h.byte = static_cast<unsigned char>(((decoded.timingCodeTypes.at(g) & 3) << 6) |
                                            (decoded.timingCodeCounts.at(g) & 0x1F));
        QByteArray bytes;
        if (g < decoded.timingCodes.size())
            for (int code : decoded.timingCodes.at(g))
                bytes.append(static_cast<char>(code & 0xFF));
        groupHeaders.append(h);
        groupBytes.append(bytes);
    }
}

void CLASS_STEREO_DISPlAY_INTERFACE::SaveStereoDisplayInterface()
{
    EncodeStereoDisplayInterface();
    int const params = ParameterCount(header.bytes[4]);
    QByteArray payload;
    payload.append(static_cast<char>(header.bytes[3]));
    payload.append(static_cast<char>(header.bytes[4]));
    payload.append(reinterpret_cast<char const *>(method.bytes), params);
    for (int g = 0; g < groupHeaders.size(); ++g)
    {
        payload.append(static_cast<char>(groupHeaders.at(g).byte));
        if (g < groupBytes.size())
            payload.append(groupBytes.at(g));
    }
    if (payload.size() > 255)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_FILE) + "Payload too long for one data block");
        return;
    }
    SetBlockReserved(static_cast<unsigned char>((header.bytes[1] >> 6) << 3));
    WriteBack(0x10, payload, TRACE_LOCATION(SOURCE_FILE));
}
