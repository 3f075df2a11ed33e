/*
 * Declares a transcoder that turns variable events into binary frames and back, with input bytes
 * held in one buffer per registered key. EncodeQVB and DecodeQVB handle the payload of a single
 * event, apart from the framing, and the static byte helpers convert single numbers. Variables are
 * looked up by communication ID in a table shared by the whole object, while buffered bytes belong
 * to one key.
 */
#ifndef VARSMANAGER_CLASSQVBTRANSCODER_H
#define VARSMANAGER_CLASSQVBTRANSCODER_H

// QVB, the binary control protocol: frames of a synchronisation word, a
// protocol identifier, flags, a length and two CRC-CCITT checksums around a
// payload carrying one event. Every multi-byte number is little-endian.

#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class CLASS_VARS;

class CLASS_QVB_TRANSCODER : public CLASS_VARS_TRANSCODER
{
public:
    // Little-endian order puts 0x81 on the wire before 0x7E.
    static const quint16 SYNC_WORD = 0x7E81;
    static const quint8 PROTOCOL_ID = 0x14;
    static const int HEADER_SIZE = 8;
    // Two bytes more than HEADER_SIZE, the size of one CRC-CCITT checksum behind the payload.
    static const int FRAME_OVERHEAD = 10;
    static const int MAX_PAYLOAD_SIZE = 0xFFFF;
    // The largest frame is 65535 + 10 = 65545 bytes, so these 131072 bytes hold one whole frame of
    // any size, but not two of the largest.
    static const int BUFFER_CAPACITY = 0x20000;

    // Value kinds of the payload; a kind at or above the list-kind base names a
    // list whose element kind is the difference.
    enum T_VALUE_KIND
    {
        // These numbers are part of the protocol: renumbering one changes how a peer reads the
        // payload.
        KIND_BOOL = 0,
        KIND_UINT8 = 1,
        KIND_INT8 = 2,
        KIND_UINT16 = 3,
        KIND_INT16 = 4,
        KIND_UINT32 = 5,
        KIND_INT32 = 6,
        KIND_UINT64 = 7,
        KIND_INT64 = 8,
        KIND_FLOAT = 9,
        KIND_STRING = 10,
        KIND_RESERVED_11 = 11,
        KIND_STRING_ALT = 12,
        KIND_RESERVED_13 = 13,
    };

    CLASS_QVB_TRANSCODER(QList<QList<CLASS_VARS *> *> const &VarsLists, bool ReadAll, bool IeeeFloat,
                         bool BoolArrayList, bool Crc);
    ~CLASS_QVB_TRANSCODER() override;

    QByteArray const &GetEncodeTerm() const override;
    QByteArray const &GetDecodeTerm() const override;
    void Encode(T_EVT_INFO const &Evt, QByteArray &Out) override;
    bool NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key) override;
    bool IsDataRemaining() override;
    bool Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key) override;
    bool DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer) override;
    void RegisterBufferKey(QString const &Key) override;
    void UnregisterBufferKey(QString const &Key) override;
    virtual void SetVarsTableList(QList<QList<CLASS_VARS *> *> const &VarsLists);

    bool DecodeFromBuffer(QList<T_EVT_INFO> &Events, QByteArray &Buffer);

    bool EncodeQVB(T_EVT_INFO const &Evt, QByteArray &Payload) const;
    bool DecodeQVB(T_EVT_INFO &Evt, QByteArray const &Payload, QString &Error) const;
    // Position is taken by reference, so successive reads of one payload can share a single
    // running offset.
    bool DecodeNumber(QVariant &Value, int Type, QByteArray const &Payload, quint64 &Position, QString &Error) const;
    bool DecodeNumericList(QVariant &Value, int Count, int ElementType, QByteArray const &Payload, quint64 &Position,
                           QString &Error, int BaseItemType) const;

    // The type of the argument picks the overload. A plain int literal is ambiguous among the
    // one-number forms, so cast it to the width wanted.
    static void AppendNumberAsBytes(QByteArray &Out, quint8 Number);
    static void AppendNumberAsBytes(QByteArray &Out, quint16 Number);
    static void AppendNumberAsBytes(QByteArray &Out, float Number);
    static void AppendNumberAsBytes(QByteArray &Out, quint32 Number, unsigned int Count);
    static void AppendNumberAsBytes(QByteArray &Out, quint64 Number, unsigned int Count);
    static void AppendNumberAsBytes(QByteArray &Out, qint64 Number, unsigned int Count);
    // Only a bare pointer comes in, without a length: the caller must make sure that enough bytes
    // follow it.
    static void BytesToNumber(char const *Bytes, quint8 &Number);
    static void BytesToNumber(char const *Bytes, quint16 &Number);
    static void BytesToNumber(char const *Bytes, float &Number);
    static void BytesToNumber(char const *Bytes, quint32 &Number, unsigned int Count);
    static void BytesToNumber(char const *Bytes, quint64 &Number, unsigned int Count);

    // An unknown ID gives nullptr and adds no entry to the table.
    CLASS_VARS *GetVarByCommID(int CommID) const { return VarsTable.value(CommID, nullptr); }
    // What the peer's buffer holds (empty for a key that is not registered).
    QByteArray GetBufferContent(QString const &Key) const;

private:
    // With 0x80, kind 0x83 is a list of KIND_UINT16, since 0x83 - 0x80 = 3.
    quint8 ListKindBase = 0x80;
    QHash<int, CLASS_VARS *> VarsTable;
    bool ReadAllFlag = false;
    bool IeeeFloatFlag = false;
    bool BoolArrayListFlag = false;
    bool CrcFlag = false;
    // QHash does not delete what its pointers refer to, so removing an entry does not free its
    // array.
    QHash<QString, QByteArray *> NotTreatedBuffer;
    QByteArray EncodeTerm;
    QByteArray DecodeTerm;
};

#endif
