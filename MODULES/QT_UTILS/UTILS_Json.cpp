#include "UTILS_Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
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
// stands for its character); false when Qt refuses the escape.
bool Unescape(char const *Begin, char const *End, std::string &Out)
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
            AppendUtf8(Out, Unit);
            break;
        }
        default:
            AppendUtf8(Out, static_cast<unsigned char>(*P));
        }
    }
    return true;
}

// The name under which Qt compares an unescaped key holding a NUL byte: its
// UTF-16 length and its bytes before the NUL, marked by a byte UTF-8 never has.
std::string RawNulName(char const *Begin, char const *Nul, char const *End)
{
    unsigned Units = 0;
    for (char const *P = Begin; P < End; ++P)
    {
        unsigned char const Byte = static_cast<unsigned char>(*P);
        if ((Byte & 0xc0) != 0x80)
            Units += Byte >= 0xf0 ? 2 : 1;
    }
    return "\xff" + std::to_string(Units) + "\xff" + std::string(Begin, Nul);
}

// Adds to Renamed every key of an object that a later key of the same
// object repeats.
void FindRepeats(char const *Text, std::vector<T_KEY> const &Keys, std::vector<T_KEY> &Renamed)
{
    if (Keys.size() < 2)
        return;
    std::vector<std::string> Storage;
    std::vector<std::string_view> Names;
    Storage.reserve(Keys.size());
    Names.reserve(Keys.size());
    std::vector<bool> Usable(Keys.size(), true);
    for (size_t I = 0; I < Keys.size(); ++I)
    {
        char const *Begin = Text + Keys[I].Begin;
        char const *End = Text + Keys[I].End;
        if (std::find(Begin, End, '\\') == End)
        {
            char const *const Nul = std::find(Begin, End, '\0');
            if (Nul == End)
            {
                Names.emplace_back(Begin, size_t(End - Begin));
                continue;
            }
            // Qt takes two unescaped keys with a NUL byte for the same when
            // their lengths agree and their bytes do up to the first NUL.
            Storage.push_back(RawNulName(Begin, Nul, End));
            Names.emplace_back(Storage.back());
            continue;
        }
        Storage.emplace_back();
        Usable[I] = Unescape(Begin, End, Storage.back());
        Names.emplace_back(Storage.back());
    }
    std::vector<int> Order(Keys.size());
    for (size_t I = 0; I < Order.size(); ++I)
        Order[I] = int(I);
    std::stable_sort(Order.begin(), Order.end(), [&Names](int A, int B) { return Names[A] < Names[B]; });
    for (size_t I = 0; I + 1 < Order.size(); ++I)
        if (Usable[Order[I]] && Usable[Order[I + 1]] && Names[Order[I]] == Names[Order[I + 1]])
            Renamed.push_back(Keys[Order[I]]);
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
