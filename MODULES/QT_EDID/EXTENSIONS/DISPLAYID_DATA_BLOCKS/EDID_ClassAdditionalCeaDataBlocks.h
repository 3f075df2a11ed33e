#ifndef EDID_CLASSADDITIONALCEADATABLOCKS_H
#define EDID_CLASSADDITIONALCEADATABLOCKS_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QString>
#include <memory>

class CLASS_EXTENSION_CEA_861;

// DisplayID block (tag 0x81) carrying CTA-861 data blocks. The payload is
// wrapped into a CTA-861 extension block so that its decoders answer for it.
class CLASS_ADDITIONAL_CEA_DATA_BLOCKS : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    explicit CLASS_ADDITIONAL_CEA_DATA_BLOCKS(QByteArray const &Block);
    CLASS_ADDITIONAL_CEA_DATA_BLOCKS();
    ~CLASS_ADDITIONAL_CEA_DATA_BLOCKS() override;

    bool IsAudioSupported() const;
    // The CTA-861 extension built from the payload, or null.
    CLASS_EXTENSION_CEA_861 const *GetCeaExtension() const { return carried.get(); }
    QByteArray GetRawData() const { return rawData; }
    void SetRawSata(QByteArray const &Data) { rawData = Data; }
    QString GetString() const { return text; }
    void SetString(QString const &Text)
    {
        text = Text;
        textSet = true;
    }
    void DecodeData();
    // The text is read as hexadecimal digit pairs.
    void EncodeData();
    // Writes the payload back; the text is encoded only when it was set.
    void SaveConfiguration();

    // The 128-byte CTA-861 block that wraps a payload.
    static QByteArray WrapPayload(QByteArray const &Payload);

private:
    std::unique_ptr<CLASS_EXTENSION_CEA_861> carried;
    QByteArray rawData;
    QString text;
    bool textSet;
};

#endif
