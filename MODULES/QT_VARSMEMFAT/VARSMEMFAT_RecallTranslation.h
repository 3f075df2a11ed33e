#ifndef VARSMEMFAT_RECALLTRANSLATION_H
#define VARSMEMFAT_RECALLTRANSLATION_H

// Translation of the values of a variable rebuilt from a bank file onto the
// live variable of the same identifier. The banks call these through this
// small interface; it is to forward to the variable model's shared helpers
// once those exist.

#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

class CLASS_VARS;
class CLASS_VARS_DIM;
class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

namespace VARSMEMFAT_Translate
{
void GetSameIndexesStatus(CLASS_VARS *First, CLASS_VARS *Second, bool &SameDimCount, bool &SameIndexes);
QVariant TranslateVarValue(CLASS_VARS *Live, CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                           QStringList const &Sources);
bool TranslateVarDimensionsValuesIfIndexDifferent(CLASS_VARS *Live, CLASS_VARS *Stored, std::vector<int> &Values,
                                                  bool &Skip);
void GetDimIndexEnumFromVarsList(QList<CLASS_VARS *> const &Vars, QList<CLASS_VARS_ENUM const *> &Enums,
                                 QList<CLASS_VARS_DIM const *> &Dims, QList<CLASS_VARS_INDEX const *> &Indexes);
} // namespace VARSMEMFAT_Translate

#endif
