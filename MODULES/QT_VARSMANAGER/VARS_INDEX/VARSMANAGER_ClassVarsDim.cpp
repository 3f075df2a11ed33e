/*
 * Holds a named inclusive integer range, built from plain values or from JSON and written back by
 * ToJson. The JSON constructor tests everything that can refuse the object before it assigns a
 * field, so a refused object keeps the defaults: not valid, no name, range 0..0. The enumeration
 * is only pointed to and is stored by its name, so it must outlive the dimension.
 */
#include "VARSMANAGER_ClassVarsDim.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Json.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonObject>
#include <QJsonValue>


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
    int const JsonMin = UTILS_JsonTruncatedInt32(Json.value("Min"));
    int const JsonMax = UTILS_JsonTruncatedInt32(Json.value("Max"));
    // A reversed range would give a count of zero or less: refuse it as corrupt.
    if (JsonMin > JsonMax)
        return;
    Name = Json.value("Name").toString();
    Min = JsonMin;
    Max = JsonMax;
    Revision = Json.contains("VerVar") ? UTILS_JsonLow32(Json.value("VerVar")) : 0;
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
    // The subtraction is unsigned so that a wide range wraps instead of overflowing a signed int.
    // For -2..3 this gives 3 - (-2) + 1 = 6; the full 32-bit range wraps to 0.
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
