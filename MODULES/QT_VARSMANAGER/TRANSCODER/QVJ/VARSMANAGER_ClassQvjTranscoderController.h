#ifndef VARSMANAGER_CLASSQVJTRANSCODERCONTROLLER_H
#define VARSMANAGER_CLASSQVJTRANSCODERCONTROLLER_H

#include "VARSMANAGER_ClassQvjTranscoder.h"

// Controller side of the JSON protocol: local variable events become requests
// to a device, and the device's change messages become writes of the local
// variables mirrored in the tree.
class CLASS_QVJ_TRANSCODER_CONTROLLER : public CLASS_QVJ_TRANSCODER
{
public:
    CLASS_QVJ_TRANSCODER_CONTROLLER(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode);
    ~CLASS_QVJ_TRANSCODER_CONTROLLER() override;

    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Message, T_ERROR_LIST &Errors,
                          QString const &Key) override;
};

#endif
