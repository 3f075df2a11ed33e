#ifndef VARSMANAGER_CLASSQVJTRANSCODERDEVICE_H
#define VARSMANAGER_CLASSQVJTRANSCODERDEVICE_H

#include "VARSMANAGER_ClassQvjTranscoder.h"

// Device side of the JSON protocol: requests of clients become protocol
// events on the variables of the tree; variable values become change messages.
class CLASS_QVJ_TRANSCODER_DEVICE : public CLASS_QVJ_TRANSCODER
{
public:
    CLASS_QVJ_TRANSCODER_DEVICE(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode);
    ~CLASS_QVJ_TRANSCODER_DEVICE() override;

    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Request, T_ERROR_LIST &Errors,
                          QString const &Key) override;
};

#endif
