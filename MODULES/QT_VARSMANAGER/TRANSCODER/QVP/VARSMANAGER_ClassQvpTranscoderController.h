#ifndef VARSMANAGER_CLASSQVPTRANSCODERCONTROLLER_H
#define VARSMANAGER_CLASSQVPTRANSCODERCONTROLLER_H

// Controller side of the ASCII protocol: events become commands for a device
// (keyed by command code), device response lines become events on the local
// copies of the variables (keyed by response code). Failures are silent.

#include "VARSMANAGER_ClassQvpTranscoder.h"

class CLASS_QVP_TRANSCODER_CONTROLLER : public CLASS_QVP_TRANSCODER
{
public:
    CLASS_QVP_TRANSCODER_CONTROLLER(QList<QList<CLASS_VARS *> const *> const &Lists, T_TERM_MODE EncodeMode,
                                    T_TERM_MODE DecodeMode, bool ReadAll, bool IeeeFloat, bool BoolArrayAsList);
    ~CLASS_QVP_TRANSCODER_CONTROLLER() override;

    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists) override;
};

#endif
