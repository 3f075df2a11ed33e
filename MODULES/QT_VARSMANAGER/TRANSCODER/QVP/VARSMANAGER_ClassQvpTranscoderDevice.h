#ifndef VARSMANAGER_CLASSQVPTRANSCODERDEVICE_H
#define VARSMANAGER_CLASSQVPTRANSCODERDEVICE_H

// Device side of the ASCII protocol: client commands become read and write
// events (keyed by command code), variable values become response lines.

#include "VARSMANAGER_ClassQvpTranscoder.h"

class CLASS_QVP_TRANSCODER_DEVICE : public CLASS_QVP_TRANSCODER
{
public:
    // Commands of one message decoded by one Decode call at most.
    static constexpr int DECODE_SLICE = 256;

    CLASS_QVP_TRANSCODER_DEVICE(QList<QList<CLASS_VARS *> const *> const &Lists, T_TERM_MODE EncodeMode,
                                T_TERM_MODE DecodeMode, bool ReadAll, bool IeeeFloat, bool BoolArrayAsList,
                                bool SilentError);
    ~CLASS_QVP_TRANSCODER_DEVICE() override;

    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists) override;

private:
    bool SilentError = false;
};

#endif
