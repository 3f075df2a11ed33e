#ifndef EDID_CLASSSTEREODISPLAYINTERFACE_H
#define EDID_CLASSSTEREODISPLAYINTERFACE_H

#include "EDID_ClassAbstractDataBlock.h"

#include <QList>

// Stereo display interface block (tag 0x10): the stereo method with its
// parameters and, when the timing support code says so, timing-code groups.
class CLASS_STEREO_DISPlAY_INTERFACE : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    struct T_STEREO_DISPLAY_INTERFACE_HEADER
    {
        unsigned char bytes[5]; // tag, revision byte, payload length, method length, method code
    };
    struct T_STEREO_INTERFACE_METHOD
    {
        unsigned char bytes[8];
    };
    struct T_TIMING_TYPE_DATA_HEADER
    {
        unsigned char byte; // bits 7-6 code type, bit 5 reserved, bits 4-0 count
    };
    struct T_STEREO_DISPLAY_INTERFACE_DECODED
    {
        int timingSupport = 0;
        int methodLength = 0;
        int methodCode = 0;
        int mirroring = 0;
        QByteArray interleavePattern;
        int polarity = 0;
        int viewCount = 0;
        int viewInterleaving = 0;
        bool timingCodesPresent = false;
        QList<int> timingCodeTypes;
        QList<int> timingCodeCounts;
        QList<QList<int>> timingCodes;
    };

    explicit CLASS_STEREO_DISPlAY_INTERFACE(QByteArray const &Block);
    CLASS_STEREO_DISPlAY_INTERFACE();
    ~CLASS_STEREO_DISPlAY_INTERFACE() override;

    void TranslateStereoDisplayInterface();
    void EncodeStereoDisplayInterface();
    void SaveStereoDisplayInterface();

    T_STEREO_DISPLAY_INTERFACE_HEADER GetStereoDisplayInterfaceHeader() const { return header; }
    T_STEREO_INTERFACE_METHOD GetStereoDisplayInterfaceMethods() const { return method; }
    QList<T_TIMING_TYPE_DATA_HEADER> GetTimingCodesHeaders() const { return groupHeaders; }
    QList<QByteArray> GetTimingCodesData() const { return groupBytes; }
    T_STEREO_DISPLAY_INTERFACE_DECODED GetDecodedStereoDisplayInterface() const { return decoded; }
    void SetStereoDisplayInterfaceHeader(T_STEREO_DISPLAY_INTERFACE_HEADER const &Header) { header = Header; }
    void SetStereoDisplayInterfaceMethods(T_STEREO_INTERFACE_METHOD const &Method) { method = Method; }
    void SetTimingCodesHeader(QList<T_TIMING_TYPE_DATA_HEADER> const &Headers) { groupHeaders = Headers; }
    void SetTimingCodesData(QList<QByteArray> const &Bytes) { groupBytes = Bytes; }
    void SetDecodedStereoDisplayInterface(T_STEREO_DISPLAY_INTERFACE_DECODED Decoded) { decoded = Decoded; }

private:
    T_STEREO_DISPLAY_INTERFACE_HEADER header;
    T_STEREO_INTERFACE_METHOD method;
    QList<T_TIMING_TYPE_DATA_HEADER> groupHeaders;
    QList<QByteArray> groupBytes;
    T_STEREO_DISPLAY_INTERFACE_DECODED decoded;
};

#endif
