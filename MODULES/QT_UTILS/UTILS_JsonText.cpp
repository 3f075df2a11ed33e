#include "UTILS_JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace
{
// What Qt's own compact writer gives for Value, taken out of a one-element array.
void AppendThroughQt(QByteArray &Out, QJsonValue const &Value)
{
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    Out.append(Text.constData() + 1, Text.size() - 2);
}
} // namespace

void UTILS_AppendDecimal(QByteArray &Out, qint64 Number)
{
    char Text[24];
    char *const End = Text + sizeof(Text);
    char *Digit = End;
    quint64 Magnitude = Number < 0 ? 0 - quint64(Number) : quint64(Number);
    do
    {
        *--Digit = char('0' + Magnitude % 10);
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (Number < 0)
        *--Digit = '-';
    Out.append(Digit, int(End - Digit));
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

void UTILS_JsonAppendNumber(QByteArray &Out, double Number)
{
    // Whole numbers that a double holds exactly are written as integers.
    if (std::floor(Number) != Number)
    {
        if (std::isfinite(Number))
            Out.append(QByteArray::number(Number, 'g', QLocale::FloatingPointShortest));
        else
            Out.append("null");
    }
    else if (std::fabs(Number) < 9007199254740992.0)
        UTILS_AppendDecimal(Out, qint64(Number));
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
