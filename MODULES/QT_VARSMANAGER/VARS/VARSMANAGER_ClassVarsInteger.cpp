#include "VARSMANAGER_ClassVarsInteger.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemSigned.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemUnsigned.h"
#include "VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"
#include "VARSMANAGER_ClassVarsUnsigned.h"

#include <QJsonValue>

#include <cmath>

#define VARS_INT_BASE_ARGS                                                                                    \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, VAR::ClassTypeOf(), Parent

template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::Setup(T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check)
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

template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, T Min, T Max, T Default, bool HasCache, CLASS_VARS_INDEX const *Index,
    CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr, unsigned int Revision,
    unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init, T_CHECK Check,
    T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
    QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    this->Store = new ITEM(Min, Max, HasCache, Default, this->GetItemCount(), Enum, Info, DefaultFct);
    this->Valid = this->Store->IsValid();
}

template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, T Min, T Max, QList<T> const *Defaults, bool HasCache,
    CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr, QString const &RespStr,
    unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set, T_INIT Init,
    T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc, CLASS_VARS_ENUM const *Enum, QString const &Info,
    QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(VARS_INT_BASE_ARGS)
{
    Setup(Get, Set, Init, Check);
    this->Store = new ITEM(Min, Max, HasCache, Defaults, this->GetItemCount(), Enum, Info, DefaultFct);
    this->Valid = this->Store->IsValid();
}

template <typename VAR, typename T, typename ITEM>
CLASS_VARS_INTEGER<VAR, T, ITEM>::CLASS_VARS_INTEGER(QJsonObject const &Json,
                                                     QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable,
                                                     QObject *Parent)
    : CLASS_VARS_TYPED<VAR, T, ITEM>(Parent)
{
    if (!this->JsonPrecheck(Json, IndexTable))
        return;
    this->Store = new ITEM(Json.value("ItemObj").toObject(), EnumTable);
    this->Valid = this->Store->IsValid();
}

template <typename VAR, typename T, typename ITEM> CLASS_VARS_INTEGER<VAR, T, ITEM>::~CLASS_VARS_INTEGER() = default;

template <typename VAR, typename T, typename ITEM> T CLASS_VARS_INTEGER<VAR, T, ITEM>::IntegerMin() const
{
    return this->Store != nullptr ? this->Store->GetMin() : T(0);
}

template <typename VAR, typename T, typename ITEM> T CLASS_VARS_INTEGER<VAR, T, ITEM>::IntegerMax() const
{
    return this->Store != nullptr ? this->Store->GetMax() : T(0);
}

template <typename VAR, typename T, typename ITEM> bool CLASS_VARS_INTEGER<VAR, T, ITEM>::VerifyVarValue(T Value) const
{
    T const Min = IntegerMin();
    T const Max = IntegerMax();
    if (Value >= Min && Value <= Max)
        return true;
    this->TraceError(VAR::SourcePath(), "VerifyVarValue", __LINE__,
                     "Wrong value for " + this->Name + " : " + QString::number(Value) + " the range is [" +
                         QString::number(Min) + ":" + QString::number(Max) + "]");
    return false;
}

template <typename VAR, typename T, typename ITEM>
bool CLASS_VARS_INTEGER<VAR, T, ITEM>::CheckValue(QVariant const &Value) const
{
    bool Ok = false;
    T const Number = ToNumber(Value, &Ok);
    return Ok && VerifyVarValue(Number);
}

template <typename VAR, typename T, typename ITEM>
QVariant CLASS_VARS_INTEGER<VAR, T, ITEM>::GetValueFromJson(QJsonValue const &Value, int) const
{
    CLASS_VARS_ENUM const *Enum = this->GetEnum();
    if (Enum != nullptr)
    {
        if (!Value.isString())
            return QVariant();
        QString const Text = Value.toString();
        int const Number = Enum->GetDigitalValue(Text);
        if (Enum->GetLiteralValue(Number) != Text || !Enum->GetValues()->contains(Number))
            return QVariant();
        if (!VerifyVarValue(static_cast<T>(Number)))
            return QVariant();
        return QVariant(Number);
    }
    if (!Value.isDouble())
        return QVariant();
    double const Number = std::trunc(Value.toDouble());
    if (!(Number >= double(std::numeric_limits<T>::min()) && Number <= double(std::numeric_limits<T>::max())))
        return QVariant();
    T const Result = static_cast<T>(Number);
    return VerifyVarValue(Result) ? QVariant(Result) : QVariant();
}

template <typename VAR, typename T, typename ITEM>
Q_ALWAYS_INLINE void CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreRead(int LinearIndex, QString const &CacheKey,
                                                                 T const *Fallback, T &Out) const
{
    Out = this->Store->GetCacheValue(LinearIndex, CacheKey, Fallback);
}

template <typename VAR, typename T, typename ITEM>
void CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreWrite(int LinearIndex, T Value, QString const &CacheKey)
{
    this->Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

template <typename VAR, typename T, typename ITEM>
T CLASS_VARS_INTEGER<VAR, T, ITEM>::StoreDefault(int LinearIndex) const
{
    return this->Store != nullptr ? this->Store->GetDefaultValue(LinearIndex) : T(0);
}

template class CLASS_VARS_TYPED<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
template class CLASS_VARS_INTEGER<CLASS_VARS_SIGNED<int>, int, CLASS_VARS_ITEM_SIGNED<int>>;
template class CLASS_VARS_SIGNED<int>;
template class CLASS_VARS_TYPED<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
template class CLASS_VARS_INTEGER<CLASS_VARS_UNSIGNED<unsigned int>, unsigned int,
                                  CLASS_VARS_ITEM_UNSIGNED<unsigned int>>;
template class CLASS_VARS_UNSIGNED<unsigned int>;
