#ifndef EDID_DISPLAYIDBYTES_H
#define EDID_DISPLAYIDBYTES_H

// Bounded byte access used by the DisplayID block classes: a read outside the
// array gives 0, a write outside it is dropped.

#include <QByteArray>
#include <QString>

namespace DisplayIdBytes
{
inline unsigned int At(QByteArray const &Bytes, int Index)
{
    return (Index >= 0 && Index < Bytes.size()) ? static_cast<unsigned char>(Bytes.at(Index)) : 0u;
}
inline unsigned int Le16(QByteArray const &Bytes, int Index)
{
    return At(Bytes, Index) | (At(Bytes, Index + 1) << 8);
}
inline unsigned int Le24(QByteArray const &Bytes, int Index)
{
    return Le16(Bytes, Index) | (At(Bytes, Index + 2) << 16);
}
inline unsigned int Le32(QByteArray const &Bytes, int Index)
{
    return Le16(Bytes, Index) | (Le16(Bytes, Index + 2) << 16);
}
inline void Put(QByteArray &Bytes, int Index, unsigned int Value)
{
    if (Index >= 0 && Index < Bytes.size())
        Bytes[Index] = static_cast<char>(Value & 0xFF);
}
inline void PutLe16(QByteArray &Bytes, int Index, unsigned int Value)
{
    Put(Bytes, Index, Value);
    Put(Bytes, Index + 1, Value >> 8);
}
inline void PutLe24(QByteArray &Bytes, int Index, unsigned int Value)
{
    PutLe16(Bytes, Index, Value);
    Put(Bytes, Index + 2, Value >> 16);
}
inline void PutLe32(QByteArray &Bytes, int Index, unsigned int Value)
{
    PutLe16(Bytes, Index, Value);
    PutLe16(Bytes, Index + 2, Value >> 16);
}
// Bytes Index .. Index + Count - 1, zero where the array ends first.
inline QByteArray Slice(QByteArray const &Bytes, int Index, int Count)
{
    QByteArray out(Count > 0 ? Count : 0, '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(At(Bytes, Index + i));
    return out;
}
// Text up to the first zero byte, read as UTF-8.
inline QString Utf8UpToZero(QByteArray const &Bytes)
{
    int const end = Bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? Bytes : Bytes.left(end));
}
}

#endif
