#ifndef PRESET_IMPORTEXPORTHELPERS_H
#define PRESET_IMPORTEXPORTHELPERS_H

// How a variable value looks in a preset file: the bank variables of a
// parameter category, one value as a JSON member keyed by the variable's
// name (enumerated values by their names), and the reverse, written into the
// variable through its ordinary write path. Internal source, live values;
// stateless, main thread.

#include <QBitArray>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QVariant>

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BOOL_ARRAY;
class CLASS_VARS_BYTE_ARRAY;
class CLASS_VARS_ENUM;
class CLASS_VARS_FLOAT;
class CLASS_VARS_STRING;
class CLASS_VARS_VARIANT_ARRAY;
template <typename T> class CLASS_VARS_SIGNED;
template <typename T> class CLASS_VARS_UNSIGNED;

// The xPEMEM_BANK_<X> variables of a category (0 SOURCE .. 12 MASK) in
// family-table order; empty, traced, for another category.
QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilter(int category);
// The same for every category set in a category filter, ascending.
QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilters(QBitArray const &Categories);

// Inserts the value at linearIndex into object and returns a copy of it.
QJsonObject PRESET_Helpers_CreateVarJson(CLASS_VARS *variable, int linearIndex, QJsonObject &object);
void PRESET_Helpers_VarBoolToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BOOL *variable);
void PRESET_Helpers_VarUnsignedToJson(QJsonObject &object, int linearIndex,
                                      CLASS_VARS_UNSIGNED<unsigned int> *variable);
void PRESET_Helpers_VarSignedToJson(QJsonObject &object, int linearIndex, CLASS_VARS_SIGNED<int> *variable);
void PRESET_Helpers_VarFloatToJson(QJsonObject &object, int linearIndex, CLASS_VARS_FLOAT *variable);
void PRESET_Helpers_VarStringToJson(QJsonObject &object, int linearIndex, CLASS_VARS_STRING *variable);
void PRESET_Helpers_VarBoolArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BOOL_ARRAY *variable);
void PRESET_Helpers_VarByteArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_BYTE_ARRAY *variable);
void PRESET_Helpers_VarVariantArrayToJson(QJsonObject &object, int linearIndex, CLASS_VARS_VARIANT_ARRAY *variable);

// Qt's indented layout of an array or an object at Depth (4 spaces each):
// Open, then each of Count items on a line of its own one level in, as
// Write(Out, Item, Depth + 1) appends it (false: that item is left out),
// then Close on a line at Depth.
template <typename WRITE>
void PRESET_Helpers_AppendGroup(QByteArray &Out, char Open, char Close, int Count, int Depth, WRITE Write)
{
    Out.append(Open);
    Out.append('\n');
    bool First = true;
    for (int Item = 0; Item < Count; ++Item)
    {
        int const Start = Out.size();
        if (!First)
            Out.append(",\n", 2);
        Out.append(4 * (Depth + 1), ' ');
        if (Write(Out, Item, Depth + 1))
            First = false;
        else
            Out.truncate(Start);
    }
    if (!First)
        Out.append('\n');
    Out.append(4 * Depth, ' ');
    Out.append(Close);
}

// The same value as the text Qt's indented writer gives for that member of
// an object at depth Depth (4 spaces each), appended to Out: the member's
// value alone, without its key. False, traced, for an unknown type.
bool PRESET_Helpers_AppendVarJsonText(QByteArray &Out, CLASS_VARS *variable, int linearIndex, int Depth);

// Reads the variable's member of object and writes it at linearIndex; what
// the variable refuses it keeps.
void PRESET_Helpers_SetVarFromJson(CLASS_VARS *variable, QJsonObject const &object, int linearIndex);
// The same with the member already looked up (undefined when missing).
void PRESET_Helpers_SetVarFromJsonValue(CLASS_VARS *variable, QJsonValue const &Value, int linearIndex);

// Readers: Enum is the variable's enumeration, null when it has none.
unsigned int PRESET_Helpers_GetUnsignedFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);
int PRESET_Helpers_GetSignedFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);
float PRESET_Helpers_GetFloatFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);
// With an enumeration, names it does not know are skipped.
QBitArray PRESET_Helpers_GetBoolArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);
QByteArray PRESET_Helpers_GetByteArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);
QList<QVariant> PRESET_Helpers_GetVariantArrayFromJson(QJsonValue const &value, CLASS_VARS_ENUM const *Enum);

// False for text holding CR, LF or NUL, which never travels in a value.
bool PRESET_Helpers_IsCleanText(QString const &Text);

#endif
