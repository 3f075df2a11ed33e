#include "VARSMANAGER_ClassVarsEnum.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Json.h"
#include "QT_UTILS/UTILS_JsonText.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>

static char const SourcePath[] = "MODULES/QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum";

#define ENUM_ERROR(Message)                                                                                            \
    QvTracesLevelError(QString(SourcePath) + " CLASS_VARS_ENUM() Line " + QString::number(__LINE__) + " " + (Message), \
                       TRACES_MESSAGE_TYPE_MESSAGE)

// A number or a decimal text holding an integer of 32 bits.
static bool VariantToInt(QVariant const &Value, int *Out)
{
    if (Value.type() == QVariant::String)
    {
        bool Ok = false;
        int const Result = Value.toString().trimmed().toInt(&Ok, 10);
        if (Ok)
            *Out = Result;
        return Ok;
    }
    if (Value.canConvert<double>() && Value.type() != QVariant::Bool && Value.isValid() && !Value.isNull())
    {
        double const Number = Value.toDouble();
        if (!std::isfinite(Number) || std::trunc(Number) != Number || Number < -2147483648.0 || Number > 2147483647.0)
            return false;
        *Out = static_cast<int>(Number);
        return true;
    }
    return false;
}

CLASS_VARS_ENUM::CLASS_VARS_ENUM(QString const &EnumName, QMap<int, QString> const *ValueMap,
                                 QMap<int, QString> const *LabelMap, QMap<int, QString> const *AbbrevMap,
                                 unsigned int Rev)
    : Name(EnumName), Values(ValueMap), Labels(LabelMap), AbbrevLabels(AbbrevMap), Revision(Rev)
{
    if (Values == nullptr || Values->isEmpty())
    {
        ENUM_ERROR("Empty enum " + Name);
        return;
    }
    if (Labels != nullptr && Labels->size() != Values->size())
    {
        ENUM_ERROR("Incoherence between values and labels size for enum " + Name);
        return;
    }
    BuildLiteralTable();
    if (Labels == nullptr)
    {
        Labels = new QMap<int, QString>();
        OwnLabels = true;
    }
    Valid = true;
}

CLASS_VARS_ENUM::CLASS_VARS_ENUM(QString const &EnumName, QMap<int, QString> const &ValueMap,
                                 QMap<int, QString> const &LabelMap, QMap<int, QString> const &AbbrevMap,
                                 unsigned int Rev)
    : Name(EnumName), Revision(Rev)
{
    if (ValueMap.isEmpty())
    {
        ENUM_ERROR("Empty enum " + Name);
        return;
    }
    if (LabelMap.size() != ValueMap.size())
    {
        ENUM_ERROR("Incoherence between values and labels size for enum " + Name);
        return;
    }
    Values = new QMap<int, QString>(ValueMap);
    OwnValues = true;
    Labels = new QMap<int, QString>(LabelMap);
    OwnLabels = true;
    AbbrevLabels = new QMap<int, QString>(AbbrevMap);
    OwnAbbrevLabels = true;
    BuildLiteralTable();
    Valid = true;
}

CLASS_VARS_ENUM::CLASS_VARS_ENUM(QJsonObject const &Json)
{
    if (!Json.contains("Name") || !Json.contains("Values") || !Json.contains("Values Name"))
        return;
    QString const JsonName = Json.value("Name").toString();
    if (JsonName.isEmpty())
    {
        ENUM_ERROR("Empty enum name");
        return;
    }
    unsigned int const JsonRevision = UTILS_JsonLow32(Json.value("VerVar"));
    QVariantList const JsonValues = Json.value("Values").toArray().toVariantList();
    QVariantList const JsonLiterals = Json.value("Values Name").toArray().toVariantList();
    QVariantList const JsonLabels = Json.value("Labels").toArray().toVariantList();
    QVariantList const JsonAbbrev = Json.value("AbbrevLabel").toArray().toVariantList();
    if (JsonValues.isEmpty())
    {
        ENUM_ERROR("Empty enum " + JsonName);
        return;
    }
    if (JsonLiterals.size() != JsonValues.size())
    {
        ENUM_ERROR("Incoherence between values and values name size for enum " + JsonName);
        return;
    }
    if (!JsonLabels.isEmpty() && JsonLabels.size() != JsonValues.size())
    {
        ENUM_ERROR("Incoherence between values and labels size for enum " + JsonName);
        return;
    }
    if (!JsonAbbrev.isEmpty() && JsonAbbrev.size() != JsonValues.size())
    {
        ENUM_ERROR("Incoherence between values and abbrev labels size for enum " + JsonName);
        return;
    }
    QMap<int, QString> *ValueMap = new QMap<int, QString>();
    QMap<int, QString> *LabelMap = new QMap<int, QString>();
    QMap<int, QString> *AbbrevMap = JsonAbbrev.isEmpty() ? nullptr : new QMap<int, QString>();
    for (int i = 0; i < JsonValues.size(); ++i)
    {
        int Value = 0;
        if (!VariantToInt(JsonValues.at(i), &Value))
        {
            delete ValueMap;
            delete LabelMap;
            delete AbbrevMap;
            ENUM_ERROR("Error when converting a value from variant to int for enum: " + JsonName);
            return;
        }
        ValueMap->insert(Value, JsonLiterals.at(i).toString());
        if (!JsonLabels.isEmpty())
            LabelMap->insert(Value, JsonLabels.at(i).toString());
        if (AbbrevMap != nullptr)
        {
            QString const Abbrev = JsonAbbrev.at(i).toString();
            if (!Abbrev.isEmpty())
                AbbrevMap->insert(Value, Abbrev);
            else
                AbbrevMap->remove(Value);
        }
    }
    Name = JsonName;
    Revision = JsonRevision;
    Values = ValueMap;
    OwnValues = true;
    Labels = LabelMap;
    OwnLabels = true;
    AbbrevLabels = AbbrevMap;
    OwnAbbrevLabels = AbbrevMap != nullptr;
    BuildLiteralTable();
    Valid = true;
}

CLASS_VARS_ENUM::~CLASS_VARS_ENUM()
{
    QvTracesMakePending();
    Release();
}

void CLASS_VARS_ENUM::Release()
{
    if (OwnValues)
        delete Values;
    if (OwnLabels)
        delete Labels;
    if (OwnAbbrevLabels)
        delete AbbrevLabels;
    Values = Labels = AbbrevLabels = nullptr;
    OwnValues = OwnLabels = OwnAbbrevLabels = false;
}

void CLASS_VARS_ENUM::BuildLiteralTable()
{
    LiteralTable.clear();
    LiteralTable.reserve(Values->size());
    for (auto It = Values->constBegin(); It != Values->constEnd(); ++It)
        LiteralTable.insert(It.value(), It.key());
}

int CLASS_VARS_ENUM::GetMin() const
{
    return (Values != nullptr && !Values->isEmpty()) ? Values->firstKey() : 0;
}

int CLASS_VARS_ENUM::GetMax() const
{
    return (Values != nullptr && !Values->isEmpty()) ? Values->lastKey() : 0;
}

int CLASS_VARS_ENUM::GetCount() const
{
    return Values != nullptr ? Values->size() : 0;
}

int CLASS_VARS_ENUM::GetDigitalValue(QString const &Literal) const
{
    return LiteralTable.value(Literal, -1);
}

QString CLASS_VARS_ENUM::GetLiteralValue(int Value) const
{
    return Values != nullptr ? Values->value(Value) : QString();
}

void CLASS_VARS_ENUM::BuildJsonLiterals() const
{
    if (Values == nullptr || Values->isEmpty())
        return;
    JsonMin = Values->firstKey();
    qint64 const Span = qint64(Values->lastKey()) - JsonMin + 1;
    bool const Dense = Span <= 4 * qint64(Values->size()) + 64;
    if (Dense)
        JsonDense.resize(size_t(Span));
    for (auto It = Values->constBegin(); It != Values->constEnd(); ++It)
    {
        QByteArray Text;
        UTILS_JsonAppendString(Text, It.value());
        if (Dense)
            JsonDense[size_t(It.key() - JsonMin)] = Text;
        else
            JsonSparse.insert(It.key(), Text);
    }
}

QByteArray const &CLASS_VARS_ENUM::GetJsonLiteral(int Value) const
{
    static QByteArray const None("\"\"");
    std::call_once(JsonLiteralsMade, [this] { BuildJsonLiterals(); });
    qint64 const Offset = qint64(Value) - JsonMin;
    if (Offset >= 0 && Offset < qint64(JsonDense.size()))
    {
        QByteArray const &Text = JsonDense[size_t(Offset)];
        return Text.isEmpty() ? None : Text;
    }
    auto const It = JsonSparse.constFind(Value);
    return It != JsonSparse.constEnd() ? *It : None;
}

QString CLASS_VARS_ENUM::GetLabel(int Value) const
{
    return Labels != nullptr ? Labels->value(Value) : QString();
}

QString CLASS_VARS_ENUM::GetAbbrevLabel(int Value) const
{
    return AbbrevLabels != nullptr ? AbbrevLabels->value(Value) : QString();
}

QBitArray CLASS_VARS_ENUM::GetAllTrueBitArray() const
{
    return QBitArray(GetCount(), true);
}

QBitArray CLASS_VARS_ENUM::GetAllFalseBitArray() const
{
    return QBitArray(GetCount(), false);
}

QBitArray CLASS_VARS_ENUM::EnumListToBitArray(QList<int> const &List) const
{
    int const Count = GetCount();
    QBitArray Bits(Count, false);
    for (int Value : List)
        if (Value >= 0 && Value < Count)
            Bits.setBit(Value);
    return Bits;
}

QJsonObject CLASS_VARS_ENUM::ToJson() const
{
    QJsonObject Json;
    if (!Valid)
        return Json;
    Json.insert("Name", Name);
    Json.insert("VerVar", static_cast<double>(Revision));
    QJsonArray JsonValues;
    QJsonArray JsonLiterals;
    QJsonArray JsonAbbrev;
    for (auto It = Values->constBegin(); It != Values->constEnd(); ++It)
    {
        JsonValues.append(QString::number(It.key()));
        JsonLiterals.append(It.value());
        if (AbbrevLabels != nullptr)
            JsonAbbrev.append(AbbrevLabels->value(It.key()));
    }
    Json.insert("Values", JsonValues);
    Json.insert("Values Name", JsonLiterals);
    if (Labels != nullptr)
    {
        QJsonArray JsonLabels;
        for (auto It = Labels->constBegin(); It != Labels->constEnd(); ++It)
            JsonLabels.append(It.value());
        Json.insert("Labels", JsonLabels);
    }
    if (AbbrevLabels != nullptr)
        Json.insert("AbbrevLabel", JsonAbbrev);
    return Json;
}
