/*
 * Holds one signed integer per linear index, as a thin layer of named accessors over the generic
 * typed base. A constructor passes the identity arguments to the base, installs the callbacks and
 * then builds the item store, whose own validity becomes that of the variable. Reads and writes go
 * to the base either with a list of index values or with one linear number. Range checks for
 * QVariant and JSON input meet in VerifyVarValue, which takes its limits from the store.
 */
#include "VARSMANAGER_ClassVarsSigned.h"

#include "VARSMANAGER_ClassVarsTypedImpl.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"

#include <QJsonValue>

#include <cmath>

template <typename T> char const *CLASS_VARS_SIGNED<T>::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned";
}

// The names are picked up from the parameters of the constructor that uses the macro, so both
// value constructors must keep exactly these parameter names.
#define VARS_INT_BASE_ARGS                                                                                       \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version,   \
        ExportCategory, Desc, CLASS_VARS::SIGNED, Parent

// A null callback leaves the base's member as it was, so a variable passes only the hooks it
// needs. Both value constructors run this before they build the store.
template <typename T> void CLASS_VARS_SIGNED<T>::Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check)
{
    if (Get)
        this->GetFct = Get;
    if (Set)
        this->SetFct = Set;
    if (Init)
        this->InitFct = Init;
    if (Check)
        this->CheckFct = Check;
}

template <typename T>
CLASS_VARS_SIGNED<T>::CLASS_VARS_SIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType,
                                      QString const &Group, QString const &SubGroup, QString const &Name,
                                      unsigned int Flags, T Min, T Max, T Default, bool HasCache,
                                      CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                      QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                      unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set,
                                      T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                                      CLASS_VARS_ENUM const *Enum, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    // The item count comes from the base, so the store can be built only once the base constructor
    // has run with its arguments.
    this->Store = new CLASS_VARS_ITEM_SIGNED<T>(Min, Max, HasCache, Default, this->GetItemCount(), Enum, Info,
                                                DefaultFct);
    this->Valid = this->Store->IsValid();
}

template <typename T>
CLASS_VARS_SIGNED<T>::CLASS_VARS_SIGNED(unsigned int VarID, unsigned int CommID, QString const &VarType,
                                      QString const &Group, QString const &SubGroup, QString const &Name,
                                      unsigned int Flags, T Min, T Max, QList<T> const *Defaults, bool HasCache,
                                      CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                      QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                      unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set,
                                      T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                                      CLASS_VARS_ENUM const *Enum, QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    // Differs from the constructor above only in passing a list of defaults instead of a single
    // one.
    this->Store = new CLASS_VARS_ITEM_SIGNED<T>(Min, Max, HasCache, Defaults, this->GetItemCount(), Enum, Info,
                                                DefaultFct);
    this->Valid = this->Store->IsValid();
}

template <typename T>
CLASS_VARS_SIGNED<T>::CLASS_VARS_SIGNED(QJsonObject const &Json,
                                      QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                      QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent)
    : CLASS_VARS_TYPED<CLASS_VARS_SIGNED<T>, T, CLASS_VARS_ITEM_SIGNED<T>>(Parent)
{
    // On a failed precheck no store is built here and Valid is not taken from one. The limit and
    // default readers below answer 0 while Store is null.
    if (!this->JsonPrecheck(Json, IndexTable))
        return;
    this->Store = new CLASS_VARS_ITEM_SIGNED<T>(Json.value("ItemObj").toObject(), EnumTable);
    this->Valid = this->Store->IsValid();
}

template <typename T> CLASS_VARS_SIGNED<T>::~CLASS_VARS_SIGNED() = default;

template <typename T>
void CLASS_VARS_SIGNED<T>::SetVarSigned(QStringList const &Sources, T Value, T_VARS_INDEX_VALUES const &Index)
{
    // The empty QString is the cache key; the linear accessors let their caller choose one.
    this->IndexedSet(Sources, Value, QString(), Index, "SetVarSigned", __LINE__);
}

template <typename T> T CLASS_VARS_SIGNED<T>::GetVarSigned(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // The closing true is what sets this apart from GetVarSignedValue, which passes false. The
    // linear pair differs by calling InternalGet or InternalGetValue instead.
    return this->IndexedGet(Sources, QString(), Index, "GetVarSigned", __LINE__, true);
}

template <typename T>
T CLASS_VARS_SIGNED<T>::GetVarSignedValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return this->IndexedGet(Sources, QString(), Index, "GetVarSignedValue", __LINE__, false);
}

template <typename T> T CLASS_VARS_SIGNED<T>::GetVarSignedDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return this->IndexedDefault(Index, "GetVarSignedDefaultValue", __LINE__);
}

template <typename T>
void CLASS_VARS_SIGNED<T>::LinearSetVarSigned(QStringList const &Sources, T Value, int LinearIndex,
                                            QString const &CacheKey)
{
    this->InternalSet(Sources, Value, LinearIndex, CacheKey);
}

template <typename T>
T CLASS_VARS_SIGNED<T>::LinearGetVarSigned(QStringList const &Sources, int LinearIndex, QString const &CacheKey)
{
    return this->InternalGet(Sources, LinearIndex, CacheKey);
}

template <typename T>
T CLASS_VARS_SIGNED<T>::LinearGetVarSignedValue(QStringList const &Sources, int LinearIndex, QString const &CacheKey)
{
    return this->InternalGetValue(Sources, LinearIndex, CacheKey);
}

template <typename T> T CLASS_VARS_SIGNED<T>::GetVarSignedMinValue() const
{
    // Without a store both limits are 0, so VerifyVarValue then accepts 0 alone.
    return this->Store != nullptr ? this->Store->GetMin() : T(0);
}

template <typename T> T CLASS_VARS_SIGNED<T>::GetVarSignedMaxValue() const
{
    return this->Store != nullptr ? this->Store->GetMax() : T(0);
}

template <typename T> bool CLASS_VARS_SIGNED<T>::VerifyVarValue(T Value) const
{
    T const Min = GetVarSignedMinValue();
    T const Max = GetVarSignedMaxValue();
    // Both ends belong to the range: with limits -10 and 10, the value 10 passes while 11 is
    // traced and refused.
    if (Value >= Min && Value <= Max)
        return true;
    this->TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                     "Wrong value for " + this->Name + " : " + QString::number(Value) + " the range is [" +
                         QString::number(Min) + ":" + QString::number(Max) + "]");
    return false;
}

template <typename T> bool CLASS_VARS_SIGNED<T>::CheckValue(QVariant const &Value) const
{
    bool Ok = false;
    // toInt returns 0 when it cannot convert, and 0 may well lie in the range, so Ok has to be
    // tested first. A QVariant holding the text "12" converts and is then checked as 12.
    T const Number = Value.toInt(&Ok);
    return Ok && VerifyVarValue(Number);
}

// An invalid QVariant is the answer for every refusal. With an enumeration only its texts are
// accepted, without one only JSON numbers.
template <typename T> QVariant CLASS_VARS_SIGNED<T>::GetValueFromJson(QJsonValue const &Value, int) const
{
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    if (Enum != nullptr)
    {
        if (!Value.isString())
            return QVariant();
        QString const Text = Value.toString();
        int const Number = Enum->GetDigitalValue(Text);
        // The round trip catches an unknown text: whatever number the first lookup gave for it,
        // that number must lead back to the same text. It must also be one of the enumeration's
        // values.
        if (Enum->GetLiteralValue(Number) != Text || !Enum->GetValues()->contains(Number))
            return QVariant();
        // A number known to the enumeration can still lie outside the range of this variable.
        if (!VerifyVarValue(static_cast<T>(Number)))
            return QVariant();
        return QVariant(Number);
    }
    if (!Value.isDouble())
        return QVariant();
    // The fraction is dropped toward zero before any check, so 3.9 is taken as 3 and -3.9 as -3.
    double const Number = std::trunc(Value.toDouble());
    // Converting a double that does not fit an int is undefined in C++, so the bounds are tested
    // while the number is still a double. The negated form refuses NaN too, as a comparison with
    // NaN is false.
    if (!(Number >= -2147483648.0 && Number <= 2147483647.0))
        return QVariant();
    T const Result = static_cast<T>(Number);
    return VerifyVarValue(Result) ? QVariant(Result) : QVariant();
}

template <typename T>
Q_ALWAYS_INLINE void CLASS_VARS_SIGNED<T>::StoreRead(int LinearIndex, QString const &CacheKey, T const *Fallback, T &Out) const
{
    // Needs a store: unlike StoreDefault, neither this nor StoreWrite tests for null.
    Out = this->Store->GetCacheValue(LinearIndex, CacheKey, Fallback);
}

template <typename T> void CLASS_VARS_SIGNED<T>::StoreWrite(int LinearIndex, T Value, QString const &CacheKey)
{
    this->Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

template <typename T> T CLASS_VARS_SIGNED<T>::StoreDefault(int LinearIndex) const
{
    return this->Store != nullptr ? this->Store->GetDefaultValue(LinearIndex) : T(0);
}

// An explicit instantiation emits the members whose definitions are visible at that point, so
// these two lines stay below all the definitions. Another T would need its own pair.
template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
template class CLASS_VARS_SIGNED<int>;
