#include "VARSMANAGER_ClassVarsVariantArray.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

template class CLASS_VARS_TYPED<CLASS_VARS_VARIANT_ARRAY, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>;

char const *CLASS_VARS_VARIANT_ARRAY::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray";
}

#define VARS_LIST_BASE_ARGS                                                                                   \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, VARIANT_ARRAY, Parent

// A JSON number as an element of the list's type. Qt reads an integral
// number as a qlonglong, which the element check refuses for 32-bit lists,
// and a fraction as a double; both become the list's type, a fraction cut
// toward zero as the integer variables do. A number outside the type stays a
// double so that the range check refuses it with its trace.
static QVariant JsonListElement(QJsonValue const &Json, int Base)
{
    if (!Json.isDouble())
        return Json.toVariant();
    double const X = Json.toDouble();
    if (Base == QMetaType::Int && X > -2147483649.0 && X < 2147483648.0)
        return QVariant(static_cast<int>(X));
    if (Base == QMetaType::UInt && X > -1.0 && X < 4294967296.0)
        return QVariant(static_cast<unsigned int>(X));
    return QVariant(X);
}

static QList<QVariant> Repeat(QVariant const &Value, unsigned int Count)
{
    QList<QVariant> List;
    for (unsigned int i = 0; i < Count && i < 0x7FFFFFFFu; ++i)
        List.append(Value);
    return List;
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, QVariant const &Min, QVariant const &Max, QVariant const &Default,
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
    T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
    CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount, unsigned short Chars, QMetaType::Type BaseItemType,
    QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_LIST_BASE_ARGS), CharCount(Chars)
{
    SetCallbacks(Get, Set, Init, Check);
    AdoptStore(new CLASS_VARS_ITEM_VARIANT_ARRAY(
        Repeat(Min, ItemArrayCount), Repeat(Max, ItemArrayCount), HasCache, Repeat(Default, ItemArrayCount),
        GetItemCount(), static_cast<int>(ItemArrayCount), Enum, BaseItemType, Info, DefaultFct));
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(
    unsigned int VarID, unsigned int CommID, QString const &VarType, QString const &Group, QString const &SubGroup,
    QString const &Name, unsigned int Flags, QVariant const &Min, QVariant const &Max, QList<T_LIST> const *Defaults,
    bool HasCache, CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo, QString const &CmdStr,
    QString const &RespStr, unsigned int Revision, unsigned int Version, QString const &ExportCategory, T_GET Get,
    T_SET Set, T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
    CLASS_VARS_ENUM const *Enum, unsigned int ItemArrayCount, unsigned short Chars, QMetaType::Type BaseItemType,
    QString const &Info, QObject *Parent)
    : CLASS_VARS_TYPED(VARS_LIST_BASE_ARGS), CharCount(Chars)
{
    SetCallbacks(Get, Set, Init, Check);
    AdoptStore(new CLASS_VARS_ITEM_VARIANT_ARRAY(Repeat(Min, ItemArrayCount), Repeat(Max, ItemArrayCount), HasCache,
                                                 Defaults, GetItemCount(), static_cast<int>(ItemArrayCount), Enum,
                                                 BaseItemType, Info, DefaultFct));
}

CLASS_VARS_VARIANT_ARRAY::CLASS_VARS_VARIANT_ARRAY(QJsonObject const &Json,
                                                   QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                                   QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable,
                                                   QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    if (BuildStoreFromJson(Json, IndexTable, EnumTable) && Json.contains("ItemCharCount"))
        CharCount = static_cast<unsigned short>(Json.value("ItemCharCount").toInt(0) & 0xFFFF);
}

CLASS_VARS_VARIANT_ARRAY::~CLASS_VARS_VARIANT_ARRAY() = default;

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArray(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetVariantArray", __LINE__, true);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArrayValue(QStringList const &Sources,
                                                               T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, QString(), Index, "GetVariantArrayValue", __LINE__, false);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::MultiCacheGetVariantArray(QStringList const &Sources, QString const &CacheKey,
                                                                    T_VARS_INDEX_VALUES const &Index)
{
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetVariantArray", __LINE__, false);
}

void CLASS_VARS_VARIANT_ARRAY::SetVariantArray(QStringList const &Sources, T_LIST const &Value,
                                               T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetVariantArray", __LINE__);
}

void CLASS_VARS_VARIANT_ARRAY::MultiCacheSetVariantArray(QStringList const &Sources, T_LIST const &Value,
                                                         QString const &CacheKey, T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetVariantArray", __LINE__);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::LinearGetArray(QStringList const &Sources, int LinearIndex,
                                                         QString const &CacheKey)
{
    return InternalGet(Sources, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::LinearGetArrayValue(QStringList const &Sources, int LinearIndex,
                                                              QString const &CacheKey)
{
    return InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_VARIANT_ARRAY::LinearSetArray(QStringList const &Sources, T_LIST const &Value, int LinearIndex,
                                              QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::GetVariantArrayDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetVariantArrayDefaultValue", __LINE__);
}

QList<QVariant> const &CLASS_VARS_VARIANT_ARRAY::LinearGetArrayDefaultValue(int LinearIndex) const
{
    return LinearDefaultRef(LinearIndex);
}

QMetaType::Type CLASS_VARS_VARIANT_ARRAY::GetBaseItemType() const
{
    return Store != nullptr ? Store->GetBaseItemType() : QMetaType::UnknownType;
}

QMetaType::Type CLASS_VARS_VARIANT_ARRAY::GetSubtype() const
{
    return Store != nullptr ? Store->GetSubtype() : QMetaType::UnknownType;
}

int CLASS_VARS_VARIANT_ARRAY::GetItemArrayCount() const
{
    return Store != nullptr ? Store->GetItemArrayCount() : 0;
}

QVariant CLASS_VARS_VARIANT_ARRAY::GetMaxValue() const
{
    return Store != nullptr ? Store->GetMax() : QVariant();
}

QVariant CLASS_VARS_VARIANT_ARRAY::GetMinValue() const
{
    return Store != nullptr ? Store->GetMin() : QVariant();
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::RefusedReadValue(int LinearIndex) const
{
    return StoreDefault(LinearIndex >= 0 && LinearIndex < GetItemCount() ? LinearIndex : 0);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::TranslationRefusedDefault() const
{
    return Store != nullptr ? Store->GetTabMin() : T_LIST();
}

bool CLASS_VARS_VARIANT_ARRAY::PreCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "InternalSet", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_VARIANT_ARRAY::CacheWriteCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "CacheWriteVarValue", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_VARIANT_ARRAY::VerifyVarValue(T_LIST const &Value) const
{
    if (!SizeCheck(Value.size(), "VerifyVarValue", __LINE__, "Wrong list size for "))
        return false;
    if (Store == nullptr)
        return Value.isEmpty();
    int const Base = GetBaseItemType();
    T_LIST const &Min = Store->GetTabMin();
    T_LIST const &Max = Store->GetTabMax();
    for (int i = 0; i < Value.size(); ++i)
    {
        QVariant const &Element = Value.at(i);
        int const Type = static_cast<int>(Element.type());
        if (Type == QMetaType::Int || Type == QMetaType::UInt || Type == QMetaType::Double)
        {
            double const X = Element.toDouble();
            double const Lo = Min.value(i).toDouble();
            double const Hi = Max.value(i).toDouble();
            bool const BaseOk = Base == QMetaType::Int || Base == QMetaType::UInt || Base == QMetaType::Double;
            // NaN fails the range like any value outside it.
            if (!BaseOk || !(X >= Lo && X <= Hi))
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong value for " + Name + " : " + QString::number(X, 'g', 6) + " the range is [" +
                               QString::number(Lo, 'g', 6) + ":" + QString::number(Hi, 'g', 6) + "]");
                return false;
            }
        }
        else if (Type == QMetaType::LongLong || Type == QMetaType::ULongLong)
        {
            qlonglong const X = Element.toLongLong();
            qlonglong const Lo = Min.value(i).toLongLong();
            qlonglong const Hi = Max.value(i).toLongLong();
            bool const BaseOk = Base == QMetaType::LongLong || Base == QMetaType::ULongLong;
            if (!BaseOk || X < Lo || X > Hi)
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong value for " + Name + " : " + QString::number(X) + " the range is [" +
                               QString::number(Lo) + ":" + QString::number(Hi) + "]");
                return false;
            }
        }
        else if (Type == QMetaType::QString)
        {
            if (Base != QMetaType::QString || Element.toString().size() > CharCount)
            {
                TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                           "Wrong string size for " + Name + " must be " + QString::number(CharCount) + " characters");
                return false;
            }
        }
        else
        {
            char const *TypeName = Element.isValid() ? QMetaType::typeName(Type) : nullptr;
            TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                       "Unknown type " + QString::fromLatin1(TypeName != nullptr ? TypeName : ""));
            return false;
        }
    }
    return true;
}

bool CLASS_VARS_VARIANT_ARRAY::CheckValue(QVariant const &Value) const
{
    return VerifyVarValue(Value.toList());
}

QVariant CLASS_VARS_VARIANT_ARRAY::GetValueFromJson(QJsonValue const &Value, int LinearIndex) const
{
    QJsonArray Array;
    if (!JsonArrayElements(Value, 1, Array))
        return QVariant();
    std::vector<int> Dims;
    GetIndexInList(LinearIndex, Dims);
    T_LIST List = GetVariantArrayDefaultValue(Dims);
    bool const Named = GetEnum() != nullptr;
    for (int i = 0; i < Array.size() && i < List.size(); ++i)
    {
        int Number = 0;
        if (Named && !JsonEnumValue(Array.at(i), Number))
            return QVariant();
        List[i] = Named ? QVariant(Number) : JsonListElement(Array.at(i), GetBaseItemType());
    }
    return VerifyVarValue(List) ? QVariant(List) : QVariant();
}

QJsonObject CLASS_VARS_VARIANT_ARRAY::ToJson()
{
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json = CLASS_VARS_TYPED::ToJson();
    Json.insert("ItemCharCount", static_cast<int>(CharCount));
    return Json;
}

void CLASS_VARS_VARIANT_ARRAY::StoreRead(int LinearIndex, QString const &CacheKey, T_LIST const *Fallback,
                                         T_LIST &Out) const
{
    Store->GetCacheValue(static_cast<unsigned int>(LinearIndex), Out, CacheKey, Fallback);
}

void CLASS_VARS_VARIANT_ARRAY::StoreWrite(int LinearIndex, T_LIST const &Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QList<QVariant> CLASS_VARS_VARIANT_ARRAY::StoreDefault(int LinearIndex) const
{
    return Store != nullptr ? Store->GetDefaultValue(static_cast<unsigned int>(LinearIndex)) : T_LIST();
}
