/*
 * Holds what derived extension decoders share: the received bytes, their last byte and the
 * verdict. The constructor starts every object as invalid with a size error, so the derived
 * constructor has to run its checks and set valid itself.
 */
#include "EDID_ClassAbstractExtension.h"

#include "QT_TRACES/TRACES_Interface.h"

static char const *const SOURCE_PATH = "MODULES/QT_EDID/EXTENSIONS/EDID_ClassAbstractExtension";

CLASS_ABSTRACT_EXTENSION::CLASS_ABSTRACT_EXTENSION(QByteArray const &bytes)
    : rawData(bytes), checksum(bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(bytes.size() - 1))),
      valid(false), errorType(EXTENSION_ERROR_SIZE)
{
}

CLASS_ABSTRACT_EXTENSION::~CLASS_ABSTRACT_EXTENSION() = default;

bool CLASS_ABSTRACT_EXTENSION::IsValid() const
{
    return valid;
}

CLASS_ABSTRACT_EXTENSION::T_EXTENSION_ERROR CLASS_ABSTRACT_EXTENSION::GetErrorType() const
{
    return errorType;
}

int CLASS_ABSTRACT_EXTENSION::GetChecksum() const
{
    if (!valid)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Invalid block.", TRACES_MESSAGE_TYPE_MESSAGE);
        return -1;
    }
    return checksum;
}

// Adds in an unsigned int and keeps the low eight bits, so 0x1F0 gives 0xF0.
unsigned char CLASS_ABSTRACT_EXTENSION::ByteSum(unsigned char const *bytes, int size)
{
    unsigned int sum = 0;
    if (bytes != nullptr)
    {
        for (int i = 0; i < size; ++i)
            sum += bytes[i];
    }
    return static_cast<unsigned char>(sum & 0xFF);
}
