#ifndef DRXVALUES_H
#define DRXVALUES_H

// Readable texts of variable values and JSON, for exact comparisons.

#include <QBitArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

namespace DrxTest
{
// "<type>:<value>": floats exact, byte arrays in hexadecimal, bit arrays as
// 0 and 1, JSON values compact in a one-element array; lists bracketed,
// their elements separated by ",".
inline QString ValueText(QVariant const &Value)
{
    if (!Value.isValid())
        return QStringLiteral("invalid");
    QString const Type = QString::fromLatin1(Value.typeName());
    switch (Value.userType())
    {
    case QMetaType::Bool:
        return Type + ":" + (Value.toBool() ? "true" : "false");
    case QMetaType::Float:
    case QMetaType::Double:
        return Type + ":" + QString::number(Value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return Type + ":" + Value.toString();
    case QMetaType::QByteArray:
        return Type + ":" + QString::fromLatin1(Value.toByteArray().toHex());
    case QMetaType::QBitArray:
    {
        QString Bits;
        QBitArray const Array = Value.toBitArray();
        for (int i = 0; i < Array.size(); ++i)
            Bits += Array.testBit(i) ? '1' : '0';
        return Type + ":" + Bits;
    }
    case QMetaType::QVariantList:
    {
        QStringList Parts;
        for (QVariant const &Element : Value.toList())
            Parts << ValueText(Element);
        return "[" + Parts.join(",") + "]";
    }
    case QMetaType::QJsonValue:
    case QMetaType::QJsonArray:
        return Type + ":" +
               QString::fromUtf8(
                   QJsonDocument(QJsonArray{QJsonValue::fromVariant(Value)}).toJson(QJsonDocument::Compact));
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return Type + ":" + QString::number(Value.toULongLong());
    default:
        return Type + ":" + QString::number(Value.toLongLong());
    }
}

// What Qt's indented writer gives for the member Key of Object when the
// object stands at Depth (inside Depth - 1 arrays): the member's value alone.
inline QByteArray QtIndentedMember(QJsonObject const &Object, QString const &Key, int Depth)
{
    QJsonValue Nested = Object;
    for (int Level = 1; Level < Depth; ++Level)
        Nested = QJsonArray{Nested};
    QByteArray const Document =
        Nested.isArray() ? QJsonDocument(Nested.toArray()).toJson() : QJsonDocument(Nested.toObject()).toJson();
    QByteArray const Member = "\"" + Key.toUtf8() + "\": ";
    int const From = Document.indexOf(Member) + Member.size();
    int const To = Document.lastIndexOf("\n" + QByteArray(4 * (Depth - 1), ' ') + "}");
    return Document.mid(From, To - From);
}
} // namespace DrxTest

#endif
