/*
 * Looks up bank variables by category and carries single values between a variable and JSON. The
 * conversion itself is left to the variable's WritePresetFileValue and SetFromPresetFile, and a
 * false from either is traced as an unknown type.
 */
#include "PRESET_ImportExportHelpers.h"

#include "PRESET/PRESET_Model.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"

namespace
{
#define HELPERS_LOCATION TRACE_LOCATION("PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers")

void UnknownType(QString const &Location, CLASS_VARS const *Variable)
{
    QvTracesLevelError(Location + "Unknow variable type : " + Variable->GetVarType(), 0);
}
} // namespace

QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilter(int category)
{
    QList<CLASS_VARS *> Result;
    if (category < 0 || category >= PRESET_CATEGORY_COUNT)
    {
        QvTracesLevelError(HELPERS_LOCATION + "Invalid category asked : " + QString::number(category), 0);
        return Result;
    }
    T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
    // The family table and the model's variables share one index; a family whose Bank is null is
    // passed over, so the list can be shorter than the category.
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        if (PRESET_FamilyTable[Family].Category == category && Vars[Family].Bank != nullptr)
            Result << Vars[Family].Bank;
    return Result;
}

QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilters(QBitArray const &Categories)
{
    QList<CLASS_VARS *> Result;
    // The order is stable for a given filter, which lets the import prepare values in one list and
    // write them back by position.
    for (int Category = 0; Category < Categories.size(); ++Category)
        if (Categories.testBit(Category))
            Result << PRESET_Helpers_GetVarObjAssociateToFilter(Category);
    return Result;
}

QJsonObject PRESET_Helpers_CreateVarJson(CLASS_VARS *variable, int linearIndex, QJsonObject &object)
{
    QVariant Form;
    CLASS_VARS_JSON_WRITER Json(&Form);
    // On failure the object is left without the member, and the caller still gets its copy.
    if (variable->WritePresetFileValue(Json, linearIndex))
        object.insert(variable->GetVarName(), QJsonValue::fromVariant(Form));
    else
        UnknownType(HELPERS_LOCATION, variable);
    return object;
}

bool PRESET_Helpers_AppendVarJsonText(QByteArray &Out, CLASS_VARS *variable, int linearIndex, int Depth)
{
    // Built on a byte array, the writer produces text directly; built on a QVariant, as above, it
    // produces a value.
    CLASS_VARS_JSON_WRITER Json(&Out, Depth);
    if (variable->WritePresetFileValue(Json, linearIndex))
        return true;
    UnknownType(HELPERS_LOCATION, variable);
    return false;
}

void PRESET_Helpers_SetVarFromJson(CLASS_VARS *variable, QJsonObject const &object, int linearIndex)
{
    PRESET_Helpers_SetVarFromJsonValue(variable, object.value(variable->GetVarName()), linearIndex);
}

void PRESET_Helpers_SetVarFromJsonValue(CLASS_VARS *variable, QJsonValue const &Value, int linearIndex)
{
    if (!variable->SetFromPresetFile(Value, linearIndex))
        UnknownType(HELPERS_LOCATION, variable);
}
