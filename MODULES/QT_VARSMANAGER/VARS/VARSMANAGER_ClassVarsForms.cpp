/*
 * Writes one variable value as JSON in one of two ways: as characters appended to Text, or, when
 * Text is null, as a QVariant left in Value. Scalars can stand alone or between BeginArray and
 * EndArray, which share the InArray flag, the element count and the array under construction. A
 * negative Depth gives compact text, otherwise lines are indented by four spaces a level. Two free
 * functions at the end turn JSON elements and variants into readable text.
 */
#include "VARSMANAGER_ClassVarsForms.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QStringList>

// Puts the separator before an element, so no comma is left after the last one. Callers must have
// made sure that Text is not null.
void CLASS_VARS_JSON_WRITER::NextElement()
{
    if (Depth < 0)
    {
        if (Elements > 0)
            Text->append(',');
    }
    else
    {
        if (Elements > 0)
            Text->append(",\n", 2);
        // Elements stand one level deeper than the brackets: at Depth 1 they get 8 spaces and the
        // closing bracket 4.
        Text->append(4 * (Depth + 1), ' ');
    }
    ++Elements;
}

// Outside an array the variant keeps its exact type, for instance an unsigned int; inside one it
// has to become a JSON value.
void CLASS_VARS_JSON_WRITER::Scalar(QVariant const &Given, QJsonValue const &Element)
{
    if (InArray)
        Array.append(Element);
    else
        *Value = Given;
}

void CLASS_VARS_JSON_WRITER::Bool(bool Flag)
{
    if (Text == nullptr)
        return Scalar(QVariant(Flag), QJsonValue(Flag));
    if (InArray)
        NextElement();
    Text->append(Flag ? "true" : "false");
}

void CLASS_VARS_JSON_WRITER::Unsigned(quint32 Number)
{
    // A double holds all 32-bit values exactly, while an int would turn those above 2147483647
    // negative.
    if (Text == nullptr)
        return Scalar(QVariant(Number), QJsonValue(double(Number)));
    if (InArray)
        NextElement();
    UTILS_AppendDecimal(*Text, Number);
}

void CLASS_VARS_JSON_WRITER::Signed(qint32 Number)
{
    if (Text == nullptr)
        return Scalar(QVariant(Number), QJsonValue(Number));
    if (InArray)
        NextElement();
    UTILS_AppendDecimal(*Text, Number);
}

void CLASS_VARS_JSON_WRITER::Float(float Number)
{
    if (Text == nullptr)
        return Scalar(QVariant(Number), QJsonValue(double(Number)));
    if (InArray)
        NextElement();
    UTILS_JsonAppendNumber(*Text, double(Number));
}

void CLASS_VARS_JSON_WRITER::Number(double Number)
{
    if (Text == nullptr)
        return Scalar(QVariant(Number), QJsonValue(Number));
    if (InArray)
        NextElement();
    UTILS_JsonAppendNumber(*Text, Number);
}

void CLASS_VARS_JSON_WRITER::String(QString const &Chars)
{
    if (Text == nullptr)
        return Scalar(QVariant(Chars), QJsonValue(Chars));
    if (InArray)
        NextElement();
    UTILS_JsonAppendString(*Text, Chars);
}

void CLASS_VARS_JSON_WRITER::Name(CLASS_VARS_ENUM const &Enum, int Number)
{
    // String() already adds the separator, so calling NextElement() here as well would put in a
    // second one.
    String(Enum.GetLiteralValue(Number));
}

void CLASS_VARS_JSON_WRITER::Converted(QVariant const &Given)
{
    if (Text == nullptr)
    {
        if (InArray)
            Array.append(QJsonValue::fromVariant(Given));
        else
            *Value = Given;
        return;
    }
    if (InArray)
        NextElement();
    QJsonValue const Json = QJsonValue::fromVariant(Given);
    // Indentation matters just for nested arrays and objects; a scalar, or compact text, takes the
    // plain form.
    if (Depth < 0 || !(Json.isArray() || Json.isObject()))
        UTILS_JsonAppendValue(*Text, Json);
    else
        UTILS_JsonAppendIndentedValue(*Text, Json, InArray ? Depth + 1 : Depth);
}

void CLASS_VARS_JSON_WRITER::BeginArray()
{
    // One array at a time: a second call before EndArray() would discard the state of the first.
    InArray = true;
    Elements = 0;
    Array = QJsonArray();
    if (Text == nullptr)
        return;
    Text->append('[');
    if (Depth >= 0)
        Text->append('\n');
}

void CLASS_VARS_JSON_WRITER::EndArray()
{
    InArray = false;
    if (Text == nullptr)
    {
        *Value = QVariant(Array);
        return;
    }
    if (Depth >= 0)
    {
        // An empty array needs no line break here, because BeginArray() has already written one
        // after the bracket.
        if (Elements > 0)
            Text->append('\n');
        Text->append(4 * Depth, ' ');
    }
    Text->append(']');
}

QString VarsForms_ElementText(QJsonValue const &Element)
{
    // A string is returned without quotes, and a number goes through QVariant, so 12 gives "12".
    return Element.isString() ? Element.toString() : Element.toVariant().toString();
}

// Lists are handled by recursion. Unknown must not be null, since the default case appends to it
// without a test.
QString VarsForms_ValueForLog(CLASS_VARS_ENUM const *Enum, QVariant const &Value, QList<int> *Unknown)
{
    QStringList Parts;
    // Compared as an int because QMetaType::Float is not an enumerator of QVariant::Type.
    switch (static_cast<int>(Value.type()))
    {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Enum != nullptr ? Enum->GetLiteralValue(Value.toInt()) : Value.toString();
    case QMetaType::QString:
        return Value.toString();
    case QMetaType::QVariantList:
        // An element of unknown type leaves an empty part, as in [1;;3], and adds its type number
        // to Unknown.
        for (QVariant const &Element : Value.toList())
            Parts << VarsForms_ValueForLog(Enum, Element, Unknown);
        break;
    case QMetaType::QByteArray:
        // Plain char may be signed; without the cast the byte FF could be logged as -1 instead of
        // 255.
        for (char const C : Value.toByteArray())
            Parts << QString::number(static_cast<unsigned char>(C));
        break;
    case QMetaType::QBitArray:
    {
        QBitArray const Bits = Value.toBitArray();
        for (int i = 0; i < Bits.size(); ++i)
        {
            // Without an enumeration the bits 1, 0, 1 give [1;0;1]. With one, just the names of
            // members 0 and 2 are listed.
            if (Enum == nullptr)
                Parts << (Bits.testBit(i) ? QStringLiteral("1") : QStringLiteral("0"));
            else if (Bits.testBit(i))
                Parts << Enum->GetLiteralValue(i);
        }
        break;
    }
    default:
        // userType() gives the number of a custom type itself, and 0 stands for an invalid
        // variant.
        Unknown->append(Value.isValid() ? Value.userType() : 0);
        return QString();
    }
    return "[" + Parts.join(";") + "]";
}
