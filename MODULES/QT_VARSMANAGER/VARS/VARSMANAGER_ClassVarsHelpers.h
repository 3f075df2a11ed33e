#ifndef VARSMANAGER_CLASSVARSHELPERS_H
#define VARSMANAGER_CLASSVARSHELPERS_H

// Translation of values stored by a temporary variable (rebuilt from JSON)
// onto the live variable of the same identifier, and collection of the
// enumerations, dimensions and indexes a list of variables uses.

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

class CLASS_VARS;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;
class QJsonObject;

void GetSameIndexesStatus(CLASS_VARS *First, CLASS_VARS *Second, bool &SameDimensionCount, bool &SameShape);
// The value to write at LiveIndex of Live, or an invalid QVariant when there
// is nothing to write: the live variable translates it (TranslateStoredValue).
QVariant TranslateVarValue(CLASS_VARS *Live, CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                           QStringList const &Sources);
// The live enumeration's value for the stored enumeration's name of Value; -1 when either lacks it.
int TranslateEnumValue(CLASS_VARS_ENUM const *StoredEnum, CLASS_VARS_ENUM const *LiveEnum, int Value);
// How many elements of an array are translated: the stored value's length
// when the live array is longer than the stored one, else the live default's.
int TranslatedElementCount(int LiveCount, int StoredCount, int StoredLength, int LiveDefaultLength);
// Rewrites one stored index's per-dimension values in the live numbering; false
// when the dimensions cannot be matched, Skip when the index has no counterpart.
bool TranslateVarDimensionsValuesIfIndexDifferent(CLASS_VARS *Live, CLASS_VARS *Stored, std::vector<int> &Values,
                                                  bool &Skip);
void GetDimIndexEnumFromVarsList(QList<CLASS_VARS *> const &Vars, QList<CLASS_VARS_ENUM const *> &Enums,
                                 QList<CLASS_VARS_DIM const *> &Dims, QList<CLASS_VARS_INDEX const *> &Indexes);

// A free-standing variable of the kind named by the JSON form ("ClassVarType"),
// built on the given tables; null for a structure or an unknown kind. The
// caller checks IsValid and owns the result.
CLASS_VARS *CreateVarFromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                              QHash<QString, CLASS_VARS_ENUM const *> const *Enums);

#endif
