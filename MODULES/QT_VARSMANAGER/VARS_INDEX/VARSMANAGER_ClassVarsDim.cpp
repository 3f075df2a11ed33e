#include "VARSMANAGER_ClassVarsDim.h"

#include "QT_TRACES/TRACES_Interface.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

// A JSON number truncated toward zero and kept within 32 signed bits.
static int JsonToInt32(QJsonValue const &Value)
{
    double const Number = Value.toDouble(0.0);
    if (!std::isfinite(Number))
        return 0;
    double const Truncated = std::trunc(Number);
    if (Truncated >= 2147483647.0)
        return 2147483647;
    if (Truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(Truncated);
}

// Low 32 bits of a JSON number truncated toward zero to 64 bits.
static unsigned int JsonToRevision(QJsonValue const &Value)
{
    double const Number = Value.toDouble(0.0);
    if (!std::isfinite(Number))
        return 0;
    double const Truncated = std::trunc(Number);
    qint64 Wide;
    if (Truncated >= 9223372036854775807.0)
        Wide = 0x7FFFFFFFFFFFFFFFLL;
    else if (Truncated <= -9223372036854775808.0)
        Wide = -0x7FFFFFFFFFFFFFFFLL - 1;
    else
        Wide = static_cast<qint64>(Truncated);
    return static_cast<unsigned int>(static_cast<quint64>(Wide) & 0xFFFFFFFFu);
}

CLASS_VARS_DIM::CLASS_VARS_DIM(QString const &DimName, unsigned int MinValue, unsigned int MaxValue,
                               CLASS_VARS_ENUM const *DimEnum, unsigned int Rev)
    : Valid(true), Name(DimName), Min(static_cast<int>(MinValue)), Max(static_cast<int>(MaxValue)), Enum(DimEnum),
      Revision(Rev)
{
}

CLASS_VARS_DIM::CLASS_VARS_DIM(QJsonObject const &Json, QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    if (!Json.contains("Name") || !Json.contains("Min") || !Json.contains("Max"))
        return;
    int const JsonMin = JsonToInt32(Json.value("Min"));
    int const JsonMax = JsonToInt32(Json.value("Max"));
    // A reversed range would give a count of zero or less: refuse it as corrupt.
    if (JsonMin > JsonMax)
        return;
    Name = Json.value("Name").toString();
    Min = JsonMin;
    Max = JsonMax;
    Revision = Json.contains("VerVar") ? JsonToRevision(Json.value("VerVar")) : 0;
    if (Enums != nullptr && Json.contains("EnumName"))
    {
        QString const EnumName = Json.value("EnumName").toString();
        if (!EnumName.isEmpty())
            Enum = Enums->value(EnumName, nullptr);
    }
    Valid = true;
}

CLASS_VARS_DIM::~CLASS_VARS_DIM()
{
    QvTracesMakePending();
}

int CLASS_VARS_DIM::GetNumberOfValues() const
{
    return static_cast<int>(static_cast<unsigned int>(Max) - static_cast<unsigned int>(Min) + 1u);
}

QJsonObject CLASS_VARS_DIM::ToJson() const
{
    QJsonObject Json;
    if (!Valid)
        return Json;
    Json.insert("Name", Name);
    Json.insert("Min", static_cast<double>(Min));
    Json.insert("Max", static_cast<double>(Max));
    Json.insert("VerVar", static_cast<double>(Revision));
    if (Enum != nullptr)
        Json.insert("EnumName", Enum->GetName());
    return Json;
}
