#ifndef EDID_CLASSABSTRACTEXTENSION_H
#define EDID_CLASSABSTRACTEXTENSION_H

#include <QByteArray>

// Common base of the classes that decode one 128-byte EDID extension block.
// It keeps the bytes as received, their last byte and the result of the
// derived constructor's checks.
class CLASS_ABSTRACT_EXTENSION
{
public:
    enum T_EXTENSION_ERROR
    {
        EXTENSION_ERROR_SIZE = 0,
        EXTENSION_ERROR_CHECKSUM = 1,
        EXTENSION_ERROR_TAG = 2,
        EXTENSION_ERROR_REVISION = 3,
    };

    enum T_EXTENSION_TYPE
    {
        EXTENSION_TYPE_CEA_861 = 0,
        EXTENSION_TYPE_DISPLAY_ID = 4,
    };

    // Size of one extension block.
    static constexpr int EXTENSION_BLOCK_SIZE = 128;

    explicit CLASS_ABSTRACT_EXTENSION(QByteArray const &bytes);
    virtual ~CLASS_ABSTRACT_EXTENSION();

    virtual T_EXTENSION_TYPE GetExtensionType() const = 0;
    // Re-runs the derived class's checks on its current working copy.
    virtual bool VerifyExtension() = 0;

    bool IsValid() const;
    T_EXTENSION_ERROR GetErrorType() const;
    // Last byte received at construction, or -1 (with a trace) on an invalid block.
    int GetChecksum() const;

    // Sum of size bytes modulo 256 (0 for a null pointer or a size <= 0).
    static unsigned char ByteSum(unsigned char const *bytes, int size);

protected:
    QByteArray rawData;
    unsigned char checksum;
    bool valid;
    T_EXTENSION_ERROR errorType;

private:
    CLASS_ABSTRACT_EXTENSION(CLASS_ABSTRACT_EXTENSION const &) = delete;
    CLASS_ABSTRACT_EXTENSION &operator=(CLASS_ABSTRACT_EXTENSION const &) = delete;
};

#endif
