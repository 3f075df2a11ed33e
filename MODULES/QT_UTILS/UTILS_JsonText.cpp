#include "UTILS_JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// What Qt's own compact writer gives for Value, taken out of a one-element array.
void AppendThroughQt(QByteArray &Out, QJsonValue const &Value)
{
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    Out.append(Text.constData() + 1, Text.size() - 2);
}
} // namespace

namespace
{
// "00" to "99".
struct T_DIGIT_PAIRS
{
    char Text[200];
    constexpr T_DIGIT_PAIRS() : Text()
    {
        for (int Pair = 0; Pair < 100; ++Pair)
        {
            Text[2 * Pair] = char('0' + Pair / 10);
            Text[2 * Pair + 1] = char('0' + Pair % 10);
        }
    }
};
constexpr T_DIGIT_PAIRS DigitPairs;

int DigitCount(quint64 Magnitude)
{
    int Count = 1;
    while (Magnitude >= 10000)
    {
        Magnitude /= 10000;
        Count += 4;
    }
    return Count + (Magnitude >= 10) + (Magnitude >= 100) + (Magnitude >= 1000);
}
} // namespace

char *UTILS_WriteDecimal(char *To, qint64 Number)
{
    quint64 Magnitude = Number < 0 ? 0 - quint64(Number) : quint64(Number);
    if (Number < 0)
        *To++ = '-';
    if (Magnitude < 10)
    {
        *To = char('0' + Magnitude);
        return To + 1;
    }
    char *const End = To + DigitCount(Magnitude);
    char *Digit = End;
    while (Magnitude >= 100)
    {
        Digit -= 2;
        std::memcpy(Digit, DigitPairs.Text + 2 * (Magnitude % 100), 2);
        Magnitude /= 100;
    }
    if (Magnitude >= 10)
    {
        Digit -= 2;
        std::memcpy(Digit, DigitPairs.Text + 2 * Magnitude, 2);
    }
    else
        *--Digit = char('0' + Magnitude);
    return End;
}

void UTILS_AppendDecimal(QByteArray &Out, qint64 Number)
{
    char Text[UTILS_DECIMAL_MAX];
    Out.append(Text, int(UTILS_WriteDecimal(Text, Number) - Text));
}

void UTILS_AppendUtf8(QByteArray &Out, QString const &Text)
{
    int const Base = Out.size();
    int const Length = Text.size();
    QChar const *From = Text.constData();
    Out.resize(Base + Length);
    char *To = Out.data() + Base;
    for (int Position = 0; Position < Length; ++Position)
    {
        ushort const Code = From[Position].unicode();
        if (Code >= 0x80)
        {
            Out.resize(Base);
            Out.append(Text.toUtf8());
            return;
        }
        To[Position] = char(Code);
    }
}

void UTILS_JsonAppendString(QByteArray &Out, QString const &Text)
{
    int const Base = Out.size();
    int const Length = Text.size();
    Out.resize(Base + Length + 2);
    char *To = Out.data() + Base;
    *To++ = '"';
    QChar const *From = Text.constData();
    for (int Position = 0; Position < Length; ++Position)
    {
        ushort const Code = From[Position].unicode();
        if (Code < 0x20 || Code > 0x7E || Code == '"' || Code == '\\')
        {
            // Escapes and UTF-8 as Qt writes them.
            Out.resize(Base);
            AppendThroughQt(Out, QJsonValue(Text));
            return;
        }
        *To++ = char(Code);
    }
    *To = '"';
}

namespace
{
// Whole numbers that a double holds exactly are written as integers.
bool WholeNumber(double Number)
{
    return std::floor(Number) == Number && std::fabs(Number) < 9007199254740992.0;
}
} // namespace

void UTILS_JsonAppendNumber(QByteArray &Out, double Number)
{
    if (WholeNumber(Number))
        UTILS_AppendDecimal(Out, qint64(Number));
    else if (std::floor(Number) != Number)
    {
        if (std::isfinite(Number))
            Out.append(QByteArray::number(Number, 'g', QLocale::FloatingPointShortest));
        else
            Out.append("null");
    }
    else
        AppendThroughQt(Out, QJsonValue(Number));
}

void UTILS_JsonAppendValue(QByteArray &Out, QJsonValue const &Value)
{
    switch (Value.type())
    {
    case QJsonValue::Bool:
        Out.append(Value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Null:
        Out.append("null");
        return;
    case QJsonValue::String:
        UTILS_JsonAppendString(Out, Value.toString());
        return;
    case QJsonValue::Double:
        UTILS_JsonAppendNumber(Out, Value.toDouble());
        return;
    case QJsonValue::Array:
    {
        QJsonArray const Array = Value.toArray();
        Out.append('[');
        for (int Position = 0; Position < Array.size(); ++Position)
        {
            if (Position > 0)
                Out.append(',');
            UTILS_JsonAppendValue(Out, Array.at(Position));
        }
        Out.append(']');
        return;
    }
    default:
        AppendThroughQt(Out, Value);
        return;
    }
}

void UTILS_JsonAppendIndentedValue(QByteArray &Out, QJsonValue const &Value, int Depth)
{
    // "[\n    <value>\n]\n": the value starts one level in.
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Indented);
    QByteArray Body = Text.mid(6, Text.size() - 9);
    if (Depth > 1)
        Body.replace('\n', "\n" + QByteArray(4 * (Depth - 1), ' '));
    Out.append(Body);
}

CLASS_UTILS_JSON_BLOCK::CLASS_UTILS_JSON_BLOCK(QByteArray &OutArg, int Reserve) : Out(&OutArg)
{
    Open(Reserve);
}

void CLASS_UTILS_JSON_BLOCK::Open(int Reserve)
{
    qint64 const Used = Out->size();
    qint64 const Capacity = Out->capacity();
    qint64 Wanted = Used + Reserve;
    Wanted = Capacity >= Wanted ? Capacity : qMax(Wanted, 2 * Capacity);
    // Reserved even when it fits, so that Done's shrinking never moves the block.
    Out->reserve(int(qMin<qint64>(Wanted, std::numeric_limits<int>::max() - 64)));
    Out->resize(Out->capacity());
    Begin = Out->data();
    Cursor = Begin + int(Used);
    Limit = Begin + Out->size();
}

void CLASS_UTILS_JSON_BLOCK::Grow(int Bytes)
{
    Out->resize(Size());
    Open(Bytes);
}

void CLASS_UTILS_JSON_BLOCK::Done()
{
    if (Begin == nullptr)
        return;
    Out->resize(Size());
    Begin = Cursor = Limit = nullptr;
}

void CLASS_UTILS_JSON_BLOCK::Number(double Value)
{
    if (WholeNumber(Value))
    {
        Decimal(qint64(Value));
        return;
    }
    QByteArray Text;
    UTILS_JsonAppendNumber(Text, Value);
    Append(Text);
}

void CLASS_UTILS_JSON_BLOCK::String(QString const &Text)
{
    int const Length = Text.size();
    Room(Length + 2);
    char *To = Cursor;
    *To++ = '"';
    QChar const *From = Text.constData();
    for (int Position = 0; Position < Length; ++Position)
    {
        ushort const Code = From[Position].unicode();
        if (Code < 0x20 || Code > 0x7E || Code == '"' || Code == '\\')
        {
            QByteArray Escaped;
            AppendThroughQt(Escaped, QJsonValue(Text));
            Append(Escaped);
            return;
        }
        *To++ = char(Code);
    }
    *To++ = '"';
    Cursor = To;
}
