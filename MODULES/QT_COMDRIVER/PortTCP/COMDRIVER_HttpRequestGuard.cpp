#include "COMDRIVER_HttpRequestGuard.h"

#include <QtGlobal>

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

// Whether a line starting with "Host:" (any case) is in Data, Tail being
// what came just before it.
bool HasHostLine(QByteArray const &Tail, QByteArray const &Data)
{
    static char const Host[] = "host:";
    int const Length = int(sizeof(Host)) - 1;
    // A line start in Tail, its text running into Data.
    QByteArray const Edge = Tail + Data.left(Length);
    for (int I = Edge.indexOf('\n'); I >= 0 && I < Tail.size(); I = Edge.indexOf('\n', I + 1))
    {
        if (Edge.size() - I - 1 >= Length && qstrnicmp(Edge.constData() + I + 1, Host, uint(Length)) == 0)
            return true;
    }
    // Line starts in Data whose text is all in Data; the others are seen with the next piece.
    for (int I = Data.indexOf('\n'); I >= 0 && I + Length < Data.size(); I = Data.indexOf('\n', I + 1))
    {
        if (qstrnicmp(Data.constData() + I + 1, Host, uint(Length)) == 0)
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
    if (HasHostLine(Tail, Data))
        return REFUSE;
    Tail = Data.size() >= 5 ? Data.right(5) : (Tail + Data).right(5);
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
