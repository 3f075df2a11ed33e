#include "PRESET_ImportExportHelpers.h"

#include "PRESET/PRESET_Model.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace
{
QStringList const &Source = VAR_EVT_SRC_INTERNAL;

#define HELPERS_LOCATION TRACE_LOCATION("PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers")

// The text by which an array element names an enumeration value.
QString ElementText(QJsonValue const &Element)
{
    return Element.isString() ? Element.toString() : Element.toVariant().toString();
}

QJsonArray ArrayOf(QJsonValue const &Value)
{
    return Value.isArray() ? Value.toArray() : QJsonArray();
}

QJsonValue Name(CLASS_VARS_ENUM const *Enum, int Value)
{
    return Enum->GetLiteralValue(Value);
}

void UnknownType(QString const &Location, CLASS_VARS const *Variable)
{
    QvTracesLevelError(Location + "Unknow variable type : " + Variable->GetVarType(), 0);
}

void AppendName(QByteArray &Out, CLASS_VARS_ENUM const *Enum, int Value)
{
    CLASS_VARS_TREE_ANSWER::AppendString(Out, Enum->GetLiteralValue(Value));
}

// Qt's own indented text for Value as a member at Depth.
void AppendThroughQt(QByteArray &Out, QJsonValue const &Value, int Depth)
{
    // "[\n    <value>\n]\n": the value starts one level in.
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Indented);
    QByteArray Body = Text.mid(6, Text.size() - 9);
    if (Depth > 1)
        Body.replace('\n', "\n" + QByteArray(4 * (Depth - 1), ' '));
    Out.append(Body);
}
}

QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilter(int category)
{
    QList<CLASS_VARS *> Result;
    if (category < 0 || category >= PRESET_CATEGORY_COUNT)
    {
        QvTracesLevelError(HELPERS_LOCATION + "Invalid category asked : " + QString::number(category), 0);
        return Result;
    }
    T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        if (PRESET_FamilyTable[Family].Category == category && Vars[Family].Bank != nullptr)
            Result << Vars[Family].Bank;
    return Result;
}

QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilters(QBitArray const &Categories)
{
    QList<CLASS_VARS *> Result;
    for (int Category = 0; Category < Categories.size(); ++Category)
        if (Categories.testBit(Category))
            Result << PRESET_Helpers_GetVarObjAssociateToFilter(Category);
    return Result;
}

QJsonObject PRESET_Helpers_CreateVarJson(CLASS_VARS *variable, int linearIndex, QJsonObject &object)
{
    switch (variable->GetItemType())
    {
    case CLASS_VARS::BOOL:
        PRESET_Helpers_VarBoolToJson(object, linearIndex, static_cast<CLASS_VARS_BOOL *>(variable));
        break;
    case CLASS_VARS::UNSIGNED:
        PRESET_Helpers_VarUnsignedToJson(object, linearIndex,
                                         static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(variable));
        break;
    case CLASS_VARS::SIGNED:
        PRESET_Helpers_VarSignedToJson(object, linearIndex, static_cast<CLASS_VARS_SIGNED<int> *>(variable));
        break;
    case CLASS_VARS::FLOAT:
        PRESET_Helpers_VarFloatToJson(object, linearIndex, static_cast<CLASS_VARS_FLOAT *>(variable));
        break;
    case CLASS_VARS::STRING:
        PRESET_Helpers_VarStringToJson(object, linearIndex, static_cast<CLASS_VARS_STRING *>(variable));
        break;
    case CLASS_VARS::BOOL_ARRAY:
        PRESET_Helpers_VarBoolArrayToJson(object, linearIndex, static_cast<CLASS_VARS_BOOL_ARRAY *>(variable));
        break;
    case CLASS_VARS::BYTE_ARRAY:
        PRESET_Helpers_VarByteArrayToJson(object, linearIndex, static_cast<CLASS_VARS_BYTE_ARRAY *>(variable));
        break;
    case CLASS_VARS::VARIANT_ARRAY:
        PRESET_Helpers_VarVariantArrayToJson(object, linearIndex, static_cast<CLASS_VARS_VARIANT_ARRAY *>(variable));
        break;
    default:
        UnknownType(HELPERS_LOCATION, variable);
        break;
    }
    return object;
}

void PRESET_Helpers_VarBoolToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BOOL *variable)
{
    object.insert(variable->GetVarName(), variable->LinearGetBool(Source, linearIndex));
}

void PRESET_Helpers_VarUnsignedToJson(QJsonObject &object, int linearIndex, CLASS_VARS_UNSIGNED<unsigned int> *variable)
{
    unsigned int const Value = variable->LinearGetVarUnsigned(Source, linearIndex);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    object.insert(variable->GetVarName(),
                  Enum != nullptr ? Name(Enum, static_cast<int>(Value)) : QJsonValue(static_cast<double>(Value)));
}

void PRESET_Helpers_VarSignedToJson(QJsonObject &object, int linearIndex, CLASS_VARS_SIGNED<int> *variable)
{
    int const Value = variable->LinearGetVarSigned(Source, linearIndex);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    object.insert(variable->GetVarName(), Enum != nullptr ? Name(Enum, Value) : QJsonValue(Value));
}

void PRESET_Helpers_VarFloatToJson(QJsonObject &object, int linearIndex, CLASS_VARS_FLOAT *variable)
{
    float const Value = variable->LinearGetFloat(Source, linearIndex);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    object.insert(variable->GetVarName(), Enum != nullptr ? Name(Enum, static_cast<int>(std::trunc(Value)))
                                                          : QJsonValue(static_cast<double>(Value)));
}

void PRESET_Helpers_VarStringToJson(QJsonObject &object, int linearIndex, CLASS_VARS_STRING *variable)
{
    object.insert(variable->GetVarName(), variable->LinearGetString(Source, linearIndex));
}

void PRESET_Helpers_VarBoolArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BOOL_ARRAY *variable)
{
    QBitArray Bits;
    variable->LinearGetBoolArray(Source, linearIndex, Bits);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    QJsonArray Array;
    for (int Bit = 0; Bit < Bits.size(); ++Bit)
    {
        if (Enum == nullptr)
            Array.append(Bits.testBit(Bit));
        else if (Bits.testBit(Bit))
            Array.append(Name(Enum, Bit));
    }
    object.insert(variable->GetVarName(), Array);
}

void PRESET_Helpers_VarByteArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BYTE_ARRAY *variable)
{
    QByteArray Bytes;
    variable->LinearGetByteArray(Source, linearIndex, Bytes);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    QJsonArray Array;
    for (char Byte : Bytes)
    {
        int const Value = static_cast<unsigned char>(Byte);
        Array.append(Enum != nullptr ? Name(Enum, Value) : QJsonValue(Value));
    }
    object.insert(variable->GetVarName(), Array);
}

void PRESET_Helpers_VarVariantArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_VARIANT_ARRAY *variable)
{
    QList<QVariant> const List = variable->LinearGetArrayValue(Source, linearIndex);
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    if (Enum == nullptr)
    {
        object.insert(variable->GetVarName(), QJsonArray::fromVariantList(List));
        return;
    }
    QJsonArray Array;
    for (QVariant const &Element : List)
        Array.append(Name(Enum, static_cast<int>(std::trunc(Element.toDouble()))));
    object.insert(variable->GetVarName(), Array);
}

bool PRESET_Helpers_AppendVarJsonText(QByteArray &Out, CLASS_VARS *variable, int linearIndex, int Depth)
{
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    switch (variable->GetItemType())
    {
    case CLASS_VARS::BOOL:
        Out.append(static_cast<CLASS_VARS_BOOL *>(variable)->LinearGetBool(Source, linearIndex) ? "true" : "false");
        return true;
    case CLASS_VARS::UNSIGNED:
    {
        unsigned int const Value =
            static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(variable)->LinearGetVarUnsigned(Source, linearIndex);
        if (Enum != nullptr)
            AppendName(Out, Enum, static_cast<int>(Value));
        else
            CLASS_VARS_TREE_ANSWER::AppendNumber(Out, static_cast<double>(Value));
        return true;
    }
    case CLASS_VARS::SIGNED:
    {
        int const Value = static_cast<CLASS_VARS_SIGNED<int> *>(variable)->LinearGetVarSigned(Source, linearIndex);
        if (Enum != nullptr)
            AppendName(Out, Enum, Value);
        else
            CLASS_VARS_TREE_ANSWER::AppendNumber(Out, Value);
        return true;
    }
    case CLASS_VARS::FLOAT:
    {
        float const Value = static_cast<CLASS_VARS_FLOAT *>(variable)->LinearGetFloat(Source, linearIndex);
        if (Enum != nullptr)
            AppendName(Out, Enum, static_cast<int>(std::trunc(Value)));
        else
            CLASS_VARS_TREE_ANSWER::AppendNumber(Out, static_cast<double>(Value));
        return true;
    }
    case CLASS_VARS::STRING:
        CLASS_VARS_TREE_ANSWER::AppendString(
            Out, static_cast<CLASS_VARS_STRING *>(variable)->LinearGetString(Source, linearIndex));
        return true;
    case CLASS_VARS::BOOL_ARRAY:
    {
        QBitArray Bits;
        static_cast<CLASS_VARS_BOOL_ARRAY *>(variable)->LinearGetBoolArray(Source, linearIndex, Bits);
        // With an enumeration, the names of the set bits alone.
        PRESET_Helpers_AppendGroup(Out, '[', ']', Bits.size(), Depth, [&Bits, Enum](QByteArray &To, int Bit, int) {
            if (Enum == nullptr)
                To.append(Bits.testBit(Bit) ? "true" : "false");
            else if (Bits.testBit(Bit))
                AppendName(To, Enum, Bit);
            else
                return false;
            return true;
        });
        return true;
    }
    default:
    {
        // Kinds that no preset holds: the member as the object holds it, in
        // Qt's own text (an unknown type is traced there).
        QJsonObject Object;
        PRESET_Helpers_CreateVarJson(variable, linearIndex, Object);
        if (Object.isEmpty())
            return false;
        AppendThroughQt(Out, Object.begin().value(), Depth);
        return true;
    }
    }
}

unsigned int PRESET_Helpers_GetUnsignedFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    if (Enum != nullptr)
        return static_cast<unsigned int>(value.isString() ? Enum->GetDigitalValue(value.toString()) : -1);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return 0;
    // The low 32 bits of the number truncated toward zero.
    double Low = std::fmod(std::trunc(value.toDouble()), 4294967296.0);
    if (Low < 0)
        Low += 4294967296.0;
    return static_cast<unsigned int>(Low);
}

int PRESET_Helpers_GetSignedFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    if (Enum != nullptr)
        return value.isString() ? Enum->GetDigitalValue(value.toString()) : -1;
    if (!value.isDouble())
        return 0;
    double const Number = value.toDouble();
    if (Number != std::trunc(Number) || Number < -2147483648.0 || Number > 2147483647.0)
        return 0;
    return static_cast<int>(Number);
}

float PRESET_Helpers_GetFloatFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    if (Enum != nullptr)
        return value.isString() ? static_cast<float>(Enum->GetDigitalValue(value.toString())) : -1.0f;
    return value.isDouble() ? static_cast<float>(value.toDouble()) : 0.0f;
}

QBitArray PRESET_Helpers_GetBoolArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    QJsonArray const Array = ArrayOf(value);
    if (Enum == nullptr)
    {
        QBitArray Bits(Array.size());
        for (int Bit = 0; Bit < Array.size(); ++Bit)
            Bits.setBit(Bit, Array.at(Bit).toBool());
        return Bits;
    }
    QBitArray Bits = Enum->GetAllFalseBitArray();
    for (QJsonValue const &Element : Array)
    {
        int const Bit = Enum->GetDigitalValue(ElementText(Element));
        if (Bit >= 0 && Bit < Bits.size())
            Bits.setBit(Bit);
    }
    return Bits;
}

QByteArray PRESET_Helpers_GetByteArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    QByteArray Bytes;
    for (QJsonValue const &Element : ArrayOf(value))
    {
        int const Value = Enum != nullptr ? Enum->GetDigitalValue(ElementText(Element))
                                          : static_cast<int>(static_cast<qint64>(std::llround(Element.toDouble())));
        Bytes.append(static_cast<char>(Value & 0xff));
    }
    return Bytes;
}

QList<QVariant> PRESET_Helpers_GetVariantArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum)
{
    if (Enum == nullptr)
        return ArrayOf(value).toVariantList();
    QList<QVariant> List;
    for (QJsonValue const &Element : ArrayOf(value))
        List << Enum->GetDigitalValue(ElementText(Element));
    return List;
}

bool PRESET_Helpers_IsCleanText(QString const &Text)
{
    return !Text.contains(QLatin1Char('\r')) && !Text.contains(QLatin1Char('\n')) && !Text.contains(QChar(0));
}

void PRESET_Helpers_SetVarFromJson(CLASS_VARS *variable, QJsonObject const &object, int linearIndex)
{
    PRESET_Helpers_SetVarFromJsonValue(variable, object.value(variable->GetVarName()), linearIndex);
}

void PRESET_Helpers_SetVarFromJsonValue(CLASS_VARS *variable, QJsonValue const &Value, int linearIndex)
{
    CLASS_VARS_ENUM const *Enum = variable->GetEnum();
    switch (variable->GetItemType())
    {
    case CLASS_VARS::BOOL:
        static_cast<CLASS_VARS_BOOL *>(variable)->LinearSetBool(Source, Value.isBool() && Value.toBool(), linearIndex);
        break;
    case CLASS_VARS::UNSIGNED:
        static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(variable)->InternalSet(
            Source, PRESET_Helpers_GetUnsignedFromJson(Value, Enum), linearIndex, QString());
        break;
    case CLASS_VARS::SIGNED:
        static_cast<CLASS_VARS_SIGNED<int> *>(variable)->InternalSet(
            Source, PRESET_Helpers_GetSignedFromJson(Value, Enum), linearIndex, QString());
        break;
    case CLASS_VARS::FLOAT:
        static_cast<CLASS_VARS_FLOAT *>(variable)->LinearSetFloat(Source, PRESET_Helpers_GetFloatFromJson(Value, Enum),
                                                                  linearIndex);
        break;
    case CLASS_VARS::STRING:
    {
        QString const Text = Value.isString() ? Value.toString() : QString();
        // Text from a file never brings control characters into a value.
        if (!PRESET_Helpers_IsCleanText(Text))
        {
            QvTracesLevelError(HELPERS_LOCATION + "Wrong value for " + variable->GetVarName(), 0);
            break;
        }
        static_cast<CLASS_VARS_STRING *>(variable)->LinearSetString(Source, Text, linearIndex);
        break;
    }
    case CLASS_VARS::BOOL_ARRAY:
        static_cast<CLASS_VARS_BOOL_ARRAY *>(variable)->LinearSetBoolArray(
            Source, PRESET_Helpers_GetBoolArrayFromJson(Value, Enum), linearIndex);
        break;
    case CLASS_VARS::BYTE_ARRAY:
        static_cast<CLASS_VARS_BYTE_ARRAY *>(variable)->LinearSetByteArray(
            Source, PRESET_Helpers_GetByteArrayFromJson(Value, Enum), linearIndex);
        break;
    case CLASS_VARS::VARIANT_ARRAY:
        static_cast<CLASS_VARS_VARIANT_ARRAY *>(variable)->LinearSetArray(
            Source, PRESET_Helpers_GetVariantArrayFromJson(Value, Enum), linearIndex);
        break;
    default:
        UnknownType(HELPERS_LOCATION, variable);
        break;
    }
}
