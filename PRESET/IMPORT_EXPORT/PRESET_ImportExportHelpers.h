#ifndef PRESET_IMPORTEXPORTHELPERS_H
#define PRESET_IMPORTEXPORTHELPERS_H

// The bank variables of a parameter category, and a variable's value as a
// preset file holds it: a JSON member keyed by the variable's name, which the
// variable writes in its preset form (enumerated values by their names) and
// reads back through its ordinary write path. Internal source, live values;
// stateless, main thread.

#include <QBitArray>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

class CLASS_VARS;

// The xPEMEM_BANK_<X> variables of a category (0 SOURCE .. 12 MASK) in
// family-table order; empty, traced, for another category.
QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilter(int category);
// The same for every category set in a category filter, ascending.
QList<CLASS_VARS *> PRESET_Helpers_GetVarObjAssociateToFilters(QBitArray const &Categories);

// Inserts the value at linearIndex into object and returns a copy of it; a
// variable of a kind without preset form is traced and left out.
QJsonObject PRESET_Helpers_CreateVarJson(CLASS_VARS *variable, int linearIndex, QJsonObject &object);

// The same value as the text Qt's indented writer gives for that member of
// an object at depth Depth (4 spaces each), appended to Out: the member's
// value alone, without its key. False, traced, for a kind without preset form.
bool PRESET_Helpers_AppendVarJsonText(QByteArray &Out, CLASS_VARS *variable, int linearIndex, int Depth);

// Reads the variable's member of object and writes it at linearIndex; what
// the variable refuses it keeps.
void PRESET_Helpers_SetVarFromJson(CLASS_VARS *variable, QJsonObject const &object, int linearIndex);
// The same with the member already looked up (undefined when missing).
void PRESET_Helpers_SetVarFromJsonValue(CLASS_VARS *variable, QJsonValue const &Value, int linearIndex);

#endif
