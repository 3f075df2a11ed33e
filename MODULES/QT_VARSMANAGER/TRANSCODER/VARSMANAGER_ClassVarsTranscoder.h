#ifndef VARSMANAGER_CLASSVARSTRANSCODER_H
#define VARSMANAGER_CLASSVARSTRANSCODER_H

// Abstract protocol codec. A transcoder cuts the bytes that each peer sends
// (one reception buffer per peer key) into protocol events on variables, and
// turns one event into the bytes of one outgoing message. It has no lock,
// thread, timer or signal of its own: the binding serialises every call.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class CLASS_VARS;

class CLASS_VARS_TRANSCODER
{
public:
    enum T_EVT_TYPE
    {
        WRITE_IDX = 0,
        READ_IDX = 1,
        READ_ALL = 2,
        READ_ALL_IGNORE_DEFAULT = 3,
        FETCH = 4,
    };

    // One decoded or to-be-encoded event. VarDesc is not owned; it is null
    // when Value carries an answer the transcoder has already formatted.
    struct T_EVT_INFO
    {
        T_EVT_TYPE EvtType = WRITE_IDX;
        CLASS_VARS *VarDesc = nullptr;
        qint32 LinearIndex = 0;
        QVariant Value;
    };

    CLASS_VARS_TRANSCODER() = default;
    virtual ~CLASS_VARS_TRANSCODER();

    CLASS_VARS_TRANSCODER(CLASS_VARS_TRANSCODER const &) = delete;
    CLASS_VARS_TRANSCODER &operator=(CLASS_VARS_TRANSCODER const &) = delete;

    // Bytes appended to every encoded message.
    virtual QByteArray const &GetEncodeTerm() const = 0;
    // Bytes that end a received message.
    virtual QByteArray const &GetDecodeTerm() const = 0;
    // Writes one complete message for the event, terminator included.
    virtual void Encode(T_EVT_INFO const &Event, QByteArray &Out) = 0;
    // Appends received bytes to the buffer of the key; false when the key is
    // unknown or the bytes are refused (Answer may then hold a reply).
    virtual bool NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key) = 0;
    virtual bool IsDataRemaining() = 0;
    // Consumes the next complete message of the key's buffer, appending its
    // events and the protocol errors for the peer; false when none is left.
    virtual bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) = 0;
    // Decodes one message given as text, without any buffer.
    virtual bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) = 0;
    // Creates an empty buffer for the key (replacing any existing one).
    virtual void RegisterBufferKey(QString const &Key) = 0;
    // Frees the buffer of the key; an unknown key is ignored.
    virtual void UnregisterBufferKey(QString const &Key) = 0;

    static QString EvtTypeToString(T_EVT_TYPE Type);
    static QString EvtTypeToString(int Type);
};

Q_DECLARE_METATYPE(CLASS_VARS_TRANSCODER::T_EVT_INFO)

#endif
