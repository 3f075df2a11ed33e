#include "COMDRIVER_HttpRequestGuard.h"

#include <QtGlobal>

#include <cstring>

namespace
{
// Bytes of a connection's start looked at, at most, before it passes.
int const START_LIMIT = 64;
int const METHOD_LIMIT = 16;

bool IsUpper(char C)
{
    return C >= 'A' && C <= 'Z';
}

bool IsLetter(char C)
{
    return IsUpper(C) || (C >= 'a' && C <= 'z');
}

bool IsSchemeChar(char C)
{
    return IsLetter(C) || (C >= '0' && C <= '9') || C == '+' || C == '.' || C == '-';
}

// Whether a line starting with "Host:" (any case) is in Data, the Size
// bytes at Tail being what came just before it.
bool HasHostLine(char const *Tail, int Size, QByteArray const &Data)
{
    static char const Host[] = "host:";
    int const Length = int(sizeof(Host)) - 1;
    int const Total = Size + Data.size();
    // A line start in Tail, its text running into Data.
    for (int I = 0; I < Size; ++I)
    {
        if (Tail[I] != '\n' || Total - I - 1 < Length)
            continue;
        int Same = 0;
        while (Same < Length)
        {
            int const At = I + 1 + Same;
            char const C = At < Size ? Tail[At] : Data.at(At - Size);
            if ((C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C) != Host[Same])
                break;
            ++Same;
        }
        if (Same == Length)
            return true;
    }
    // Line starts in Data whose text is all in Data; the others are seen with the next piece.
    char const *Begin = Data.constData();
    int const End = Data.size();
    for (char const *Line = static_cast<char const *>(std::memchr(Begin, '\n', size_t(End)));
         Line != nullptr && (Line - Begin) + Length < End;
         Line = static_cast<char const *>(std::memchr(Line + 1, '\n', size_t(End - (Line + 1 - Begin)))))
    {
        if (qstrnicmp(Line + 1, Host, uint(Length)) == 0)
            return true;
    }
    return false;
}

// Where the method of a request line ends (at the space after it), or -1.
int MethodEnd(QByteArray const &Text)
{
    int I = 0;
    while (I < Text.size() && I <= METHOD_LIMIT && IsUpper(Text.at(I)))
        ++I;
    return I > 0 && I <= METHOD_LIMIT && I < Text.size() && Text.at(I) == ' ' ? I : -1;
}

// Whether Text starts with a request line: method, space, and "/", "*" or "<scheme>://".
bool IsRequestLine(QByteArray const &Text)
{
    int I = MethodEnd(Text);
    if (I < 0 || ++I >= Text.size())
        return false;
    if (Text.at(I) == '/' || Text.at(I) == '*')
        return true;
    if (!IsLetter(Text.at(I)))
        return false;
    while (I < Text.size() && IsSchemeChar(Text.at(I)))
        ++I;
    return Text.mid(I, 3) == "://";
}

// Whether Line, all that came of the first line, may still become a request line.
bool MayBecomeRequestLine(QByteArray const &Line)
{
    int I = 0;
    while (I < Line.size() && IsUpper(Line.at(I)))
        ++I;
    if (I == Line.size())
        return I <= METHOD_LIMIT;
    if (I == 0 || I > METHOD_LIMIT || Line.at(I) != ' ')
        return false;
    if (++I == Line.size())
        return true;
    if (!IsLetter(Line.at(I)))
        return false;
    while (I < Line.size() && IsSchemeChar(Line.at(I)))
        ++I;
    QByteArray const Rest = Line.mid(I);
    return Rest.isEmpty() || Rest == ":" || Rest == ":/";
}
} // namespace

CLASS_HTTP_REQUEST_GUARD::T_VERDICT CLASS_HTTP_REQUEST_GUARD::Push(QByteArray &Data)
{
    if (HasHostLine(Tail, TailSize, Data))
        return REFUSE;
    // The last bytes of all that came so far.
    int const Keep = qMin(Data.size(), int(sizeof(Tail)));
    int const Old = qMin(TailSize, int(sizeof(Tail)) - Keep);
    std::memmove(Tail, Tail + TailSize - Old, size_t(Old));
    std::memcpy(Tail + Old, Data.constData() + Data.size() - Keep, size_t(Keep));
    TailSize = Old + Keep;
    if (Decided)
        return PASS;
    Start += Data;
    if (IsRequestLine(Start))
        return REFUSE;
    int End = Start.size();
    for (int I = 0; I < Start.size(); ++I)
    {
        if (Start.at(I) == '\n' || Start.at(I) == '\x04')
        {
            End = I;
            break;
        }
    }
    if (End < Start.size() || Start.size() >= START_LIMIT || !MayBecomeRequestLine(Start.left(End)))
    {
        Decided = true;
        Data = Start;
        Start.clear();
        return PASS;
    }
    return HOLD;
}
