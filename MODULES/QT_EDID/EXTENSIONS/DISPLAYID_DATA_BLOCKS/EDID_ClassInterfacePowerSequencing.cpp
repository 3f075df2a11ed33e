#include "EDID_ClassInterfacePowerSequencing.h"

#include "EDID_DisplayIdBytes.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <cstring>

#define SOURCE_FILE "MODULES/QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassInterfacePowerSequencing"

CLASS_INTERFACE_POWER_SEQUENCING::CLASS_INTERFACE_POWER_SEQUENCING(QByteArray const &Block)
    : CLASS_ABSTRACT_DATA_BLOCK(Block)
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    if (ReadFixedPayload(0x0D, 6, raw.bytes))
        TranslateInterfacePowerSequencingBlock();
}

CLASS_INTERFACE_POWER_SEQUENCING::CLASS_INTERFACE_POWER_SEQUENCING()
{
    std::memset(&raw, 0, sizeof raw);
    std::memset(&decoded, 0, sizeof decoded);
    SetBlockTag(0x0D);
    SetBlockRevision(0);
}

CLASS_INTERFACE_POWER_SEQUENCING::~CLASS_INTERFACE_POWER_SEQUENCING() = default;

void CLASS_INTERFACE_POWER_SEQUENCING::TranslateInterfacePowerSequencingBlock()
{
    unsigned char const *b = raw.bytes;
    decoded.t1MinimumMs = static_cast<float>(b[0] >> 4) / 10.0f;
    decoded.t1MaximumMs = (b[0] & 0x0F) * 2;
    decoded.t2Ms = (b[1] & 0x3F) * 2;
    decoded.t3Ms = (b[2] & 0x3F) * 2;
    decoded.t4Ms = (b[3] & 0x7F) * 10;
    decoded.t5Ms = (b[4] & 0x3F) * 10;
    decoded.t6Ms = (b[5] & 0x3F) * 10;
}

void CLASS_INTERFACE_POWER_SEQUENCING::EncodeInterfacePowerSequencingBlock()
{
    float const t1 = decoded.t1MinimumMs * 10.0f;
    int const t1Min = t1 > 0.0f && t1 < 1000.0f ? static_cast<int>(t1) : 0;
    unsigned char *b = raw.bytes;
    b[0] = static_cast<unsigned char>(((t1Min & 0x0F) << 4) | ((decoded.t1MaximumMs / 2) & 0x0F));
    b[1] = (decoded.t2Ms / 2) & 0x3F;
    b[2] = (decoded.t3Ms / 2) & 0x3F;
    b[3] = (decoded.t4Ms / 10) & 0x7F;
    b[4] = (decoded.t5Ms / 10) & 0x3F;
    b[5] = (decoded.t6Ms / 10) & 0x3F;
}

void CLASS_INTERFACE_POWER_SEQUENCING::SavePowerSequencing()
{
    EncodeInterfacePowerSequencingBlock();
    WriteBack(0x0D, QByteArray(reinterpret_cast<char const *>(raw.bytes), 6), TRACE_LOCATION(SOURCE_FILE));
}
