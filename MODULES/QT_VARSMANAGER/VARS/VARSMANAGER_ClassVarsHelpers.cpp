/*
 * Carries stored values over to live variables by matching enumeration names, since the numbers
 * behind the names may differ between the two. CreateVarFromJson rebuilds a variable from its JSON
 * form through a table of makers. TranslateVarDimensionsValuesIfIndexDifferent converts the
 * position of a value and TranslateVarValue the value itself; the dimension translation rests on
 * TranslateEnumValue, where -1 means no counterpart. The functions keep no state between calls:
 * results come back through return values and reference arguments.
 */
#include "VARSMANAGER_ClassVarsHelpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER_ClassVarsBool.h"
#include "VARSMANAGER_ClassVarsBoolArray.h"
#include "VARSMANAGER_ClassVarsByteArray.h"
#include "VARSMANAGER_ClassVarsFloat.h"
#include "VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER_ClassVarsString.h"
#include "VARSMANAGER_ClassVarsUnsigned.h"
#include "VARSMANAGER_ClassVarsVariantArray.h"

#include <type_traits>

static char const HelpersPath[] = "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers";

// The function name in the text is fixed to TranslateVarValue, so a call from elsewhere would be
// traced under the wrong name.
static void TraceTranslate(int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(HelpersPath) + " TranslateVarValue() Line " + QString::number(Line) + " " +
                           Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

// A variable without an index counts as having zero dimensions, which lets GetSameIndexesStatus
// compare indexed and plain variables without a null test of its own.
static unsigned int DimensionCount(CLASS_VARS *Var)
{
    return Var->GetIndex() != nullptr ? Var->GetIndex()->GetNumberOfDimensions() : 0u;
}

void GetSameIndexesStatus(CLASS_VARS *First, CLASS_VARS *Second, bool &SameDimensionCount, bool &SameShape)
{
    unsigned int const Count = DimensionCount(First);
    if (Count != DimensionCount(Second))
    {
        SameDimensionCount = false;
        SameShape = false;
        return;
    }
    // Equal item counts are not enough: 2x3 and 3x2 both hold 6 items, and only the comparison per
    // dimension tells them apart. With zero dimensions the loop does not run, so a null index is
    // not dereferenced.
    SameDimensionCount = true;
    SameShape = First->GetItemCount() == Second->GetItemCount();
    for (unsigned int i = 0; SameShape && i < Count; ++i)
        SameShape =
            First->GetIndex()->GetDim(i)->GetNumberOfValues() == Second->GetIndex()->GetDim(i)->GetNumberOfValues();
}

// If the stored enumeration has ON as 2 and the live one has ON as 5, Value 2 gives 5.
int TranslateEnumValue(CLASS_VARS_ENUM const *StoredEnum, CLASS_VARS_ENUM const *LiveEnum, int Value)
{
    QString const Name = StoredEnum->GetLiteralValue(Value);
    // An empty name alone does not prove that the value is unknown, because a member could have an
    // empty name; the list of values decides.
    if (Name.isEmpty() && !StoredEnum->GetValues()->contains(Value))
        return -1;
    int const Live = LiveEnum->GetDigitalValue(Name);
    if (Live == -1 && !(LiveEnum->GetValues()->contains(-1) && LiveEnum->GetLiteralValue(-1) == Name))
        return -1;
    return Live;
}

// With 10 live and 4 stored elements and a stored length of 3, the result is 3. With 4 live and 10
// stored, or with equal counts, it is LiveDefaultLength.
int TranslatedElementCount(int LiveCount, int StoredCount, int StoredLength, int LiveDefaultLength)
{
    return LiveCount > StoredCount ? StoredLength : LiveDefaultLength;
}

QVariant TranslateVarValue(CLASS_VARS *Live, CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                           QStringList const &Sources)
{
    // A number with names on one side only cannot be matched, so nothing is written. The check
    // also lets the classes' TranslateStoredValue use the stored enumeration whenever the live one
    // exists.
    if ((Live->GetEnum() == nullptr) != (Stored->GetEnum() == nullptr))
        return QVariant();
    // Both start at the values that mean no complaint; the live variable's class changes them
    // through the pointers, and the traces below depend on them.
    int LeftOut = 0;
    bool Managed = true;
    QVariant const Value = Live->TranslateStoredValue(Stored, LiveIndex, StoredIndex, Sources, &LeftOut, &Managed);
    if (!Managed)
        TraceTranslate(__LINE__, "Unable to recall the variable: " + Live->GetVarName() + ", type not managed.");
    // One trace for each element left out; the value is still returned.
    for (int Element = 0; Element < LeftOut; ++Element)
        TraceTranslate(__LINE__, "Unable to recall the variant array variable: " + Live->GetVarName() +
                                     ", only managing integer metatype");
    return Value;
}

// Values is rewritten in place, dimension by dimension, so after a false return or with Skip set
// it can hold a mix of stored and live numbers. It is usable only on a true return with Skip
// false.
bool TranslateVarDimensionsValuesIfIndexDifferent(CLASS_VARS *Live, CLASS_VARS *Stored, std::vector<int> &Values,
                                                  bool &Skip)
{
    Skip = false;
    if (Values.empty())
        return true;
    CLASS_VARS_INDEX const *LiveIndex = Live->GetIndex();
    CLASS_VARS_INDEX const *StoredIndex = Stored->GetIndex();
    if (LiveIndex == nullptr || StoredIndex == nullptr)
        return false;
    for (size_t i = 0; i < Values.size(); ++i)
    {
        CLASS_VARS_DIM const *StoredDim = StoredIndex->GetDim(static_cast<unsigned int>(i));
        CLASS_VARS_DIM const *LiveDim = LiveIndex->GetDim(static_cast<unsigned int>(i));
        if (StoredDim == nullptr || LiveDim == nullptr)
            return false;
        CLASS_VARS_ENUM const *StoredEnum = StoredDim->GetEnum();
        CLASS_VARS_ENUM const *LiveEnum = LiveDim->GetEnum();
        if ((StoredEnum == nullptr) != (LiveEnum == nullptr))
            return false;
        // A dimension without names on both sides keeps its number as it is.
        if (StoredEnum == nullptr)
            continue;
        int const Translated = TranslateEnumValue(StoredEnum, LiveEnum, Values[i]);
        if (Translated == -1)
        {
            // The dimensions do match, but this member no longer has a live name: the result is
            // true with Skip, so that one index is dropped rather than the whole variable refused.
            Skip = true;
            return true;
        }
        Values[i] = Translated;
    }
    return true;
}

// Appends to the lists without clearing them, in order of first encounter. Duplicates are
// recognised by pointer, so two equal tables at different addresses are both listed.
void GetDimIndexEnumFromVarsList(QList<CLASS_VARS *> const &Vars, QList<CLASS_VARS_ENUM const *> &Enums,
                                 QList<CLASS_VARS_DIM const *> &Dims, QList<CLASS_VARS_INDEX const *> &Indexes)
{
    for (CLASS_VARS *Var : Vars)
    {
        if (Var == nullptr)
            continue;
        CLASS_VARS_ENUM const *Enum = Var->GetEnum();
        if (Enum != nullptr && !Enums.contains(Enum))
            Enums.append(Enum);
        // A variable without an index still contributes its own enumeration, collected above.
        CLASS_VARS_INDEX const *Index = Var->GetIndex();
        if (Index == nullptr)
            continue;
        if (!Indexes.contains(Index))
            Indexes.append(Index);
        for (unsigned int i = 0; i < Index->GetNumberOfDimensions(); ++i)
        {
            CLASS_VARS_DIM const *Dim = Index->GetDim(i);
            if (!Dims.contains(Dim))
                Dims.append(Dim);
            if (Dim->GetEnum() != nullptr && !Enums.contains(Dim->GetEnum()))
                Enums.append(Dim->GetEnum());
        }
    }
}

namespace
{
// One signature for all makers, so that they fit in a single table.
typedef CLASS_VARS *(*T_MAKE)(QJsonObject const &, QHash<QString, CLASS_VARS_INDEX const *> const *,
                              QHash<QString, CLASS_VARS_ENUM const *> const *);

// The choice is made at compile time from the constructors VAR offers; a class that takes no
// enumeration table is built without it, and Enums is then ignored.
template <typename VAR>
CLASS_VARS *Make(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                 QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    if constexpr (std::is_constructible_v<VAR, QJsonObject const &, QHash<QString, CLASS_VARS_INDEX const *> const *,
                                          QHash<QString, CLASS_VARS_ENUM const *> const *>)
        return new VAR(Json, Indexes, Enums);
    else
        return new VAR(Json, Indexes);
}

// The classes a stored form rebuilds, by their type number; a structure is
// never stored.
T_MAKE const Makers[] = {Make<CLASS_VARS_BOOL>,
                         Make<CLASS_VARS_UNSIGNED<unsigned int>>,
                         Make<CLASS_VARS_SIGNED<int>>,
                         Make<CLASS_VARS_FLOAT>,
                         Make<CLASS_VARS_STRING>,
                         Make<CLASS_VARS_BOOL_ARRAY>,
                         Make<CLASS_VARS_BYTE_ARRAY>,
                         Make<CLASS_VARS_VARIANT_ARRAY>,
                         nullptr};
// Catches a missing or surplus entry, but not a wrong order: each entry must stand at the position
// of its type number in CLASS_VARS.
static_assert(sizeof(Makers) / sizeof(Makers[0]) == CLASS_VARS::INVALID, "one maker per class type");
} // namespace

CLASS_VARS *CreateVarFromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                              QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    int const Type = CLASS_VARS::GetTypeFromJson(Json);
    // The range is tested before the table is indexed; the null entry covers the structure type.
    if (Type < 0 || Type >= CLASS_VARS::INVALID || Makers[Type] == nullptr)
        return nullptr;
    return Makers[Type](Json, Indexes, Enums);
}
