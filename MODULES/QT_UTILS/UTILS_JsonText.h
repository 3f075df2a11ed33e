#ifndef UTILS_JSONTEXT_H
#define UTILS_JSONTEXT_H

// JSON text written straight into a buffer, byte for byte what Qt's
// QJsonDocument writes: compact, or indented (4 spaces a level) for a value
// that stands as a member of an object at a given depth.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstring>

void UTILS_JsonAppendString(QByteArray &Out, QString const &Text);
void UTILS_JsonAppendNumber(QByteArray &Out, double Number);
// An integer's decimal text (as JSON and QVP write it).
void UTILS_AppendDecimal(QByteArray &Out, qint64 Number);
// The same at To, which has room for UTILS_DECIMAL_MAX bytes; returns its end.
constexpr int UTILS_DECIMAL_MAX = 20;
char *UTILS_WriteDecimal(char *To, qint64 Number);
// Text as UTF-8, as QString::toUtf8 gives it (without a copy when ASCII).
void UTILS_AppendUtf8(QByteArray &Out, QString const &Text);
// Any value, compact.
void UTILS_JsonAppendValue(QByteArray &Out, QJsonValue const &Value);
// Any value as Qt's indented writer gives it for a member at Depth (its key
// left out).
void UTILS_JsonAppendIndentedValue(QByteArray &Out, QJsonValue const &Value, int Depth);

// Qt's indented layout of an array or an object at Depth: Open, then each of
// Count items on a line of its own one level in, as Write(Out, Item, Depth + 1)
// appends it (false: that item is left out), then Close on a line at Depth.
template <typename WRITE>
void UTILS_JsonAppendGroup(QByteArray &Out, char Open, char Close, int Count, int Depth, WRITE Write)
{
    Out.append(Open);
    Out.append('\n');
    bool First = true;
    for (int Item = 0; Item < Count; ++Item)
    {
        int const Start = Out.size();
        if (!First)
            Out.append(",\n", 2);
        Out.append(4 * (Depth + 1), ' ');
        if (Write(Out, Item, Depth + 1))
            First = false;
        else
            Out.truncate(Start);
    }
    if (!First)
        Out.append('\n');
    Out.append(4 * Depth, ' ');
    Out.append(Close);
}

// Compact JSON text written through a raw pointer into the block a QByteArray
// holds: Room(n) makes n more bytes fit (the block at least doubles when it
// grows), the Put calls after it write without a check of their own; the
// other calls see to their own room. Positions count from the array's start.
// The array's size is that of the text once Done (or the writer gone).
class CLASS_UTILS_JSON_BLOCK
{
public:
    // Writes after what Out holds, in a block of at least Reserve more bytes.
    CLASS_UTILS_JSON_BLOCK(QByteArray &Out, int Reserve);
    ~CLASS_UTILS_JSON_BLOCK() { Done(); }
    CLASS_UTILS_JSON_BLOCK(CLASS_UTILS_JSON_BLOCK const &) = delete;
    CLASS_UTILS_JSON_BLOCK &operator=(CLASS_UTILS_JSON_BLOCK const &) = delete;

    void Room(int Bytes)
    {
        if (Limit - Cursor < Bytes)
            Grow(Bytes);
    }
    void Put(char C) { *Cursor++ = C; }
    void Put(char const *Data, int Size)
    {
        // Keys and values are short: copied by two overlapping words where
        // they fit, without a call.
        if (Size >= 8 && Size <= 16)
        {
            quint64 Head;
            quint64 Tail;
            std::memcpy(&Head, Data, 8);
            std::memcpy(&Tail, Data + Size - 8, 8);
            std::memcpy(Cursor, &Head, 8);
            std::memcpy(Cursor + Size - 8, &Tail, 8);
        }
        else if (Size > 16 && Size <= 32)
        {
            char Head[16];
            char Tail[16];
            std::memcpy(Head, Data, 16);
            std::memcpy(Tail, Data + Size - 16, 16);
            std::memcpy(Cursor, Head, 16);
            std::memcpy(Cursor + Size - 16, Tail, 16);
        }
        else
            std::memcpy(Cursor, Data, size_t(Size));
        Cursor += Size;
    }
    void Put(QByteArray const &Bytes) { Put(Bytes.constData(), Bytes.size()); }
    void PutDecimal(qint64 Number) { Cursor = UTILS_WriteDecimal(Cursor, Number); }

    void Append(char C)
    {
        Room(1);
        Put(C);
    }
    void Append(char const *Data, int Size)
    {
        Room(Size);
        Put(Data, Size);
    }
    void Append(QByteArray const &Bytes) { Append(Bytes.constData(), Bytes.size()); }
    void Decimal(qint64 Number)
    {
        Room(UTILS_DECIMAL_MAX);
        PutDecimal(Number);
    }
    // As UTILS_JsonAppendNumber and UTILS_JsonAppendString write them.
    void Number(double Number);
    void String(QString const &Text);

    int Size() const { return int(Cursor - Begin); }
    char const *At(int Position) const { return Begin + Position; }
    // Takes back what was written from Position on.
    void Truncate(int Position) { Cursor = Begin + Position; }
    // The array holds the text: its size is the text's.
    void Done();

private:
    void Grow(int Bytes);
    void Open(int Reserve);

    QByteArray *Out;
    char *Begin = nullptr;
    char *Cursor = nullptr;
    char *Limit = nullptr;
};

#endif
