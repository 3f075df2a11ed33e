#include "UTILS_Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// A key's text between its quotes.
struct T_KEY
{
    int Begin;
    int End;
};

struct T_LEVEL
{
    bool IsObject;
    bool ExpectKey;
    std::vector<T_KEY> Keys;
};

void AppendUtf8(std::string &Out, unsigned Unit)
{
    // Lone surrogates keep their three-byte form so that they compare as
    // the code units Qt keeps.
    if (Unit < 0x80)
        Out += char(Unit);
    else if (Unit < 0x800)
    {
        Out += char(0xc0 | (Unit >> 6));
        Out += char(0x80 | (Unit & 0x3f));
    }
    else if (Unit < 0x10000)
    {
        Out += char(0xe0 | (Unit >> 12));
        Out += char(0x80 | ((Unit >> 6) & 0x3f));
        Out += char(0x80 | (Unit & 0x3f));
    }
    else
    {
        Out += char(0xf0 | (Unit >> 18));
        Out += char(0x80 | ((Unit >> 12) & 0x3f));
        Out += char(0x80 | ((Unit >> 6) & 0x3f));
        Out += char(0x80 | (Unit & 0x3f));
    }
}

int Hex(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// The key's text with its escapes read as Qt reads them (an unknown escape
// stands for its character); false when Qt refuses the escape. A lone
// surrogate keeps its three-byte form (the code unit Qt keeps), or reads as
// U+FFFD with LoneAsReplacement (as Qt compares it with an unescaped key);
// *Lone tells whether there was one.
bool Unescape(char const *Begin, char const *End, std::string &Out, bool LoneAsReplacement, bool *Lone)
{
    for (char const *P = Begin; P < End; ++P)
    {
        if (*P != '\\')
        {
            Out += *P;
            continue;
        }
        if (++P >= End)
            return false;
        switch (*P)
        {
        case 'b':
            Out += '\b';
            break;
        case 'f':
            Out += '\f';
            break;
        case 'n':
            Out += '\n';
            break;
        case 'r':
            Out += '\r';
            break;
        case 't':
            Out += '\t';
            break;
        case 'u':
        {
            auto ReadUnit = [End](char const *At, unsigned &Unit) {
                if (End - At < 4)
                    return false;
                Unit = 0;
                for (int I = 0; I < 4; ++I)
                {
                    int const Digit = Hex(At[I]);
                    if (Digit < 0)
                        return false;
                    Unit = Unit * 16 + unsigned(Digit);
                }
                return true;
            };
            unsigned Unit = 0;
            if (!ReadUnit(P + 1, Unit))
                return false;
            P += 4;
            unsigned Low = 0;
            if (Unit >= 0xd800 && Unit < 0xdc00 && End - P > 6 && P[1] == '\\' && P[2] == 'u' && ReadUnit(P + 3, Low) &&
                Low >= 0xdc00 && Low < 0xe000)
            {
                Unit = 0x10000 + ((Unit - 0xd800) << 10) + (Low - 0xdc00);
                P += 6;
            }
            else if (Unit >= 0xd800 && Unit < 0xe000)
            {
                *Lone = true;
                if (LoneAsReplacement)
                    Unit = 0xfffd;
            }
            AppendUtf8(Out, Unit);
            break;
        }
        default:
            AppendUtf8(Out, static_cast<unsigned char>(*P));
        }
    }
    return true;
}

// The name under which Qt compares two unescaped keys when one holds a NUL
// byte: as C strings of the same byte length, so their bytes up to the first
// NUL and that length.
std::string PrefixName(std::string_view Key)
{
    return std::to_string(Key.size()) + '\xff' + std::string(Key.substr(0, Key.find('\0')));
}

// Adds to Renamed every key of an object that Qt would drop for a later key
// it takes for the same. Qt sorts the members by key and keeps the last of
// each run of equal keys, but compares two ways: two unescaped keys as
// Latin-1 C strings (equal when their byte lengths agree and their bytes do
// up to the first NUL), any other pair in full (UTF-16 against UTF-16, or by
// code points against an unescaped key, a lone surrogate then reading as
// U+FFFD). Those are not one equality: keys that any of them joins, through
// any chain, make one group, and all but the last of a group are renamed, so
// that no two keys left are equal to Qt.
void FindRepeats(char const *Text, std::vector<T_KEY> const &Keys, std::vector<T_KEY> &Renamed)
{
    size_t const Count = Keys.size();
    if (Count < 2)
        return;
    // The names point into Storage, which never moves.
    std::vector<std::string> Storage;
    Storage.reserve(Count);
    std::vector<std::string_view> Names(Count);
    std::vector<bool> Escaped(Count, false);
    std::vector<size_t> Usable;
    std::vector<size_t> WithNul;
    std::vector<size_t> WithLone;
    Usable.reserve(Count);
    for (size_t I = 0; I < Count; ++I)
    {
        char const *Begin = Text + Keys[I].Begin;
        char const *End = Text + Keys[I].End;
        if (std::find(Begin, End, '\\') == End)
        {
            Names[I] = std::string_view(Begin, size_t(End - Begin));
            if (std::find(Begin, End, '\0') != End)
                WithNul.push_back(I);
            Usable.push_back(I);
            continue;
        }
        Storage.emplace_back();
        bool Lone = false;
        if (!Unescape(Begin, End, Storage.back(), false, &Lone))
            continue;
        Names[I] = Storage.back();
        Escaped[I] = true;
        if (Lone)
            WithLone.push_back(I);
        Usable.push_back(I);
    }

    std::vector<size_t> Group(Count);
    for (size_t I = 0; I < Count; ++I)
        Group[I] = I;
    auto Find = [&Group](size_t I) {
        while (Group[I] != I)
            I = Group[I] = Group[Group[I]];
        return I;
    };
    auto Join = [&](size_t A, size_t B) { Group[Find(A)] = Find(B); };

    // In full: the same text.
    std::vector<size_t> Order = Usable;
    auto ByName = [&Names](size_t A, size_t B) { return Names[A] < Names[B]; };
    std::sort(Order.begin(), Order.end(), ByName);
    for (size_t I = 0; I + 1 < Order.size(); ++I)
        if (Names[Order[I]] == Names[Order[I + 1]])
            Join(Order[I], Order[I + 1]);
    // Unescaped keys holding a NUL byte: as C strings.
    if (!WithNul.empty())
    {
        std::vector<std::pair<std::string, size_t>> Prefixed;
        for (size_t I : WithNul)
            Prefixed.emplace_back(PrefixName(Names[I]), I);
        std::sort(Prefixed.begin(), Prefixed.end());
        for (size_t I = 0; I + 1 < Prefixed.size(); ++I)
            if (Prefixed[I].first == Prefixed[I + 1].first)
                Join(Prefixed[I].second, Prefixed[I + 1].second);
    }
    // An escaped key with a lone surrogate against the unescaped keys.
    for (size_t I : WithLone)
    {
        std::string Replaced;
        bool Lone = false;
        Unescape(Text + Keys[I].Begin, Text + Keys[I].End, Replaced, true, &Lone);
        auto const Below = std::lower_bound(Order.begin(), Order.end(), std::string_view(Replaced),
                                            [&Names](size_t A, std::string_view Name) { return Names[A] < Name; });
        for (auto It = Below; It != Order.end() && Names[*It] == Replaced; ++It)
            if (!Escaped[*It])
                Join(I, *It);
    }

    std::vector<size_t> Last(Count, 0);
    for (size_t I : Usable)
        Last[Find(I)] = I;
    for (size_t I : Usable)
        if (Last[Find(I)] != I)
            Renamed.push_back(Keys[I]);
}

// Every key of Text that a later key of the same object repeats, in text
// order. A text that is not JSON is scanned as far as its structure goes.
std::vector<T_KEY> RepeatedKeys(QByteArray const &Text, int *Objects = nullptr)
{
    std::vector<T_KEY> Renamed;
    std::vector<T_LEVEL> Levels;
    char const *const Data = Text.constData();
    int const Size = Text.size();
    int Count = 0;
    auto Close = [&] {
        if (Levels.back().IsObject)
        {
            size_t const Before = Renamed.size();
            FindRepeats(Data, Levels.back().Keys, Renamed);
            Count += Renamed.size() > Before ? 1 : 0;
        }
        Levels.pop_back();
    };
    for (int I = 0; I < Size; ++I)
    {
        switch (Data[I])
        {
        case '"':
        {
            int End = I + 1;
            while (End < Size && Data[End] != '"')
                End += Data[End] == '\\' ? 2 : 1;
            if (End >= Size)
            {
                I = Size;
                break;
            }
            if (!Levels.empty() && Levels.back().IsObject && Levels.back().ExpectKey)
            {
                Levels.back().Keys.push_back({I + 1, End});
                Levels.back().ExpectKey = false;
            }
            I = End;
            break;
        }
        case '{':
            Levels.push_back({true, true, {}});
            break;
        case '[':
            Levels.push_back({false, false, {}});
            break;
        case '}':
        case ']':
            if (Levels.empty())
                I = Size;
            else
                Close();
            break;
        case ',':
            if (!Levels.empty() && Levels.back().IsObject)
                Levels.back().ExpectKey = true;
            break;
        default:
            break;
        }
    }
    while (!Levels.empty())
        Close();
    std::sort(Renamed.begin(), Renamed.end(), [](T_KEY const &A, T_KEY const &B) { return A.Begin < B.Begin; });
    if (Objects != nullptr)
        *Objects = Count;
    return Renamed;
}

// Names no file holds: a control character, a per-process random part and
// a counter.
QByteArray const &StandInTag()
{
    static QByteArray const Tag = "repeated-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '-';
    return Tag;
}

bool IsStandIn(QString const &Key)
{
    static QString const Prefix = QChar(1) + QString::fromLatin1(StandInTag());
    return Key.startsWith(Prefix);
}

QJsonValue WithoutStandIns(QJsonValue const &Value);

QJsonObject WithoutStandIns(QJsonObject Object)
{
    for (auto It = Object.begin(); It != Object.end();)
    {
        if (IsStandIn(It.key()))
            It = Object.erase(It);
        else
        {
            if (It.value().isObject() || It.value().isArray())
                It.value() = WithoutStandIns(It.value());
            ++It;
        }
    }
    return Object;
}

QJsonArray WithoutStandIns(QJsonArray Array)
{
    for (int I = 0; I < Array.size(); ++I)
        if (Array.at(I).isObject() || Array.at(I).isArray())
            Array.replace(I, WithoutStandIns(Array.at(I)));
    return Array;
}

QJsonValue WithoutStandIns(QJsonValue const &Value)
{
    if (Value.isObject())
        return WithoutStandIns(Value.toObject());
    if (Value.isArray())
        return WithoutStandIns(Value.toArray());
    return Value;
}
}

int UTILS_JsonRepeatedKeyObjects(QByteArray const &Text)
{
    int Objects = 0;
    RepeatedKeys(Text, &Objects);
    return Objects;
}

QJsonDocument UTILS_JsonParse(QByteArray const &Text, QJsonParseError *Error)
{
    std::vector<T_KEY> const Renamed = RepeatedKeys(Text);
    if (Renamed.empty())
        return QJsonDocument::fromJson(Text, Error);

    // Each earlier key of a repeat gets a name of its own for Qt's parse.
    QByteArray Folded;
    Folded.reserve(Text.size() + int(Renamed.size()) * 40);
    std::vector<std::pair<int, int>> Shifts; // (offset in Folded after the name, bytes added so far)
    int From = 0;
    int Added = 0;
    int Counter = 0;
    for (T_KEY const &Key : Renamed)
    {
        Folded.append(Text.constData() + From, Key.Begin - From);
        QByteArray const Name = "\\u0001" + StandInTag() + QByteArray::number(Counter++);
        Folded.append(Name);
        Added += Name.size() - (Key.End - Key.Begin);
        Shifts.emplace_back(Folded.size(), Added);
        From = Key.End;
    }
    Folded.append(Text.constData() + From, Text.size() - From);

    QJsonParseError Result;
    QJsonDocument Document = QJsonDocument::fromJson(Folded, &Result);
    if (Result.error != QJsonParseError::NoError)
    {
        int Shift = 0;
        for (auto const &[At, Total] : Shifts)
            if (At <= Result.offset)
                Shift = Total;
        Result.offset -= Shift;
    }
    else if (Document.isObject())
        Document.setObject(WithoutStandIns(Document.object()));
    else
        Document.setArray(WithoutStandIns(Document.array()));
    if (Error != nullptr)
        *Error = Result;
    return Document;
}

qint64 UTILS_JsonTruncatedInt64(QJsonValue const &Value)
{
    double const Number = Value.toDouble(0.0);
    if (!std::isfinite(Number))
        return 0;
    double const Truncated = std::trunc(Number);
    if (Truncated >= 9223372036854775807.0)
        return 0x7FFFFFFFFFFFFFFFLL;
    if (Truncated <= -9223372036854775808.0)
        return -0x7FFFFFFFFFFFFFFFLL - 1;
    return static_cast<qint64>(Truncated);
}

int UTILS_JsonTruncatedInt32(QJsonValue const &Value)
{
    return static_cast<int>(qBound<qint64>(-2147483647LL - 1, UTILS_JsonTruncatedInt64(Value), 2147483647LL));
}

unsigned int UTILS_JsonLow32(QJsonValue const &Value)
{
    return static_cast<unsigned int>(static_cast<quint64>(UTILS_JsonTruncatedInt64(Value)) & 0xFFFFFFFFu);
}
