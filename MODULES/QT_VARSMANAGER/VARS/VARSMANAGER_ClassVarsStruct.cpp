/*
 * Holds one list of fields of mixed types per linear index. The store supplies the minimum,
 * maximum and default lists, while names and sizes are kept in the variable; all of them are
 * matched by position, so entry i of each describes field i. Checking is recursive: the list
 * overload of VerifyVarValue passes its fields one by one to the overload for a single value,
 * which calls itself for nested lists. The JSON path runs in the same way but converts as it
 * checks. QVB and preset files are not supported for this type, and their functions refuse.
 */
#include "VARSMANAGER_ClassVarsStruct.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray.h"
#include "VARSMANAGER_ClassVarsTypedImpl.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

// The counterpart of an extern template declaration: the base's code for this type is generated in
// this source.
template class CLASS_VARS_TYPED<CLASS_VARS_STRUCT, QList<QVariant>, CLASS_VARS_ITEM_VARIANT_ARRAY>;

char const *CLASS_VARS_STRUCT::SourcePath()
{
    return "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct";
}

// Relies on the constructor's parameters having exactly these names.
#define VARS_STRUCT_BASE_ARGS                                                                                 \
    VarID, CommID, VarType, Group, SubGroup, Name, Flags, Index, MemInfo, CmdStr, RespStr, Revision, Version, \
        ExportCategory, Desc, STRUCT, Parent

CLASS_VARS_STRUCT::CLASS_VARS_STRUCT(unsigned int VarID, unsigned int CommID, QString const &VarType,
                                     QString const &Group, QString const &SubGroup, QString const &Name,
                                     unsigned int Flags, T_LIST const &Min, T_LIST const &Max, T_LIST const &Default,
                                     T_LIST const &Sizes, QStringList const &Names, bool HasCache,
                                     CLASS_VARS_INDEX const *Index, CLASS_ABSTRACT_VARSMEM_INFO *MemInfo,
                                     QString const &CmdStr, QString const &RespStr, unsigned int Revision,
                                     unsigned int Version, QString const &ExportCategory, T_GET Get, T_SET Set,
                                     T_INIT Init, T_CHECK Check, T_DEFAULT DefaultFct, _VARS_INIT_DESC const *Desc,
                                     CLASS_VARS_ENUM const *Enum, unsigned int FieldCount, QString const &Info,
                                     QObject *Parent)
    : CLASS_VARS_TYPED(VARS_STRUCT_BASE_ARGS), NameList(Names), SizeList(Sizes)
{
    SetCallbacks(Get, Set, Init, Check);
    // The names and sizes are not passed on: the store knows limits, defaults and the field count,
    // and this class keeps the rest. FieldCount arrives unsigned and is converted to the int used
    // here.
    AdoptStore(new CLASS_VARS_ITEM_VARIANT_ARRAY(Min, Max, HasCache, Default, GetItemCount(),
                                                 static_cast<int>(FieldCount), Enum, QMetaType::QVariantList, Info,
                                                 DefaultFct));
}

CLASS_VARS_STRUCT::CLASS_VARS_STRUCT(QJsonObject const &Json,
                                     QHash<QString, CLASS_VARS_INDEX const *> const *IndexTable,
                                     QHash<QString, CLASS_VARS_ENUM const *> const *EnumTable, QObject *Parent)
    : CLASS_VARS_TYPED(Parent)
{
    // The lines below use Store without a test, so a failed build has to leave here. The name and
    // size lists then stay empty, and the field getters answer as for an unknown field.
    if (!BuildStoreFromJson(Json, IndexTable, EnumTable))
        return;
    for (QJsonValue const &Entry : Json.value("ItemNameList").toArray())
        NameList.append(Entry.toString());
    // Nested size lists survive the conversion as QVariant lists, which is the form the recursive
    // checks read.
    SizeList = Json.value("ItemSizeList").toArray().toVariantList();
    // Names and sizes are matched by position, so 3 names with 2 sizes make the variable invalid
    // even if the store is valid.
    Valid = Store->IsValid() && NameList.size() == SizeList.size();
}

CLASS_VARS_STRUCT::~CLASS_VARS_STRUCT() = default;

QVariant CLASS_VARS_STRUCT::GetStruct(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    // The base returns a plain list; here and in GetStructValue it is wrapped in a QVariant, while
    // the multi-cache and linear getters return the list itself.
    return QVariant(IndexedGet(Sources, QString(), Index, "GetStruct", __LINE__, true));
}

QVariant CLASS_VARS_STRUCT::GetStructValue(QStringList const &Sources, T_VARS_INDEX_VALUES const &Index)
{
    return QVariant(IndexedGet(Sources, QString(), Index, "GetStructValue", __LINE__, false));
}

QList<QVariant> CLASS_VARS_STRUCT::MultiCacheGetStruct(QStringList const &Sources, QString const &CacheKey,
                                                       T_VARS_INDEX_VALUES const &Index)
{
    // Passes false as GetStructValue does, not the true of GetStruct.
    return IndexedGet(Sources, CacheKey, Index, "MultiCacheGetStruct", __LINE__, false);
}

void CLASS_VARS_STRUCT::SetStruct(QStringList const &Sources, T_LIST const &Value, T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, QString(), Index, "SetStruct", __LINE__);
}

void CLASS_VARS_STRUCT::MultiCacheSetStruct(QStringList const &Sources, T_LIST const &Value, QString const &CacheKey,
                                            T_VARS_INDEX_VALUES const &Index)
{
    IndexedSet(Sources, Value, CacheKey, Index, "MultiCacheSetStruct", __LINE__);
}

QList<QVariant> CLASS_VARS_STRUCT::LinearGetStruct(QStringList const &Sources, int LinearIndex, QString const &CacheKey)
{
    return InternalGet(Sources, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_STRUCT::LinearGetStructValue(QStringList const &Sources, int LinearIndex,
                                                        QString const &CacheKey)
{
    return InternalGetValue(Sources, LinearIndex, CacheKey);
}

void CLASS_VARS_STRUCT::LinearSetStruct(QStringList const &Sources, T_LIST const &Value, int LinearIndex,
                                        QString const &CacheKey)
{
    InternalSet(Sources, Value, LinearIndex, CacheKey);
}

QList<QVariant> CLASS_VARS_STRUCT::GetStructDefaultValue(T_VARS_INDEX_VALUES const &Index) const
{
    return IndexedDefault(Index, "GetStructDefaultValue", __LINE__);
}

// Gives a reference where GetStructDefaultValue gives a copy, so a caller that wants to keep the
// list should copy it.
QList<QVariant> const &CLASS_VARS_STRUCT::LinearGetStructDefaultValue(int LinearIndex) const
{
    return LinearDefaultRef(LinearIndex);
}

QString CLASS_VARS_STRUCT::GetItemNameByIndex(int Field) const
{
    // An unknown field, negative or past the end, gives a null text.
    return Field >= 0 && Field < NameList.size() ? NameList.at(Field) : QString();
}

int CLASS_VARS_STRUCT::GetBaseItemType(int Field) const
{
    // The names are kept here and the maxima in the store, so the two lists can differ in length
    // and the field must lie within both.
    if (Field < 0 || Field >= NameList.size() || Field >= GetStructMaxValue().size())
        return QVariant::Invalid;
    // The type of a field is read from its maximum value.
    return static_cast<int>(GetStructMaxValue().at(Field).type());
}

QVariant CLASS_VARS_STRUCT::GetMinValueForIndex(int Field) const
{
    if (Field < 0 || Field >= NameList.size() || Field >= GetStructMinValue().size())
        return QVariant();
    QVariant const &Min = GetStructMinValue().at(Field);
    // For a text field 0 is reported instead of the stored minimum, just as GetMaxValueForIndex
    // reports 0x10FFFF. Fields of other types give their limits as stored.
    return Min.type() == QVariant::String ? QVariant(0) : Min;
}

QVariant CLASS_VARS_STRUCT::GetMaxValueForIndex(int Field) const
{
    if (Field < 0 || Field >= NameList.size() || Field >= GetStructMaxValue().size())
        return QVariant();
    QVariant const &Max = GetStructMaxValue().at(Field);
    return Max.type() == QVariant::String ? QVariant(0x10FFFF) : Max;
}

QList<QVariant> const &CLASS_VARS_STRUCT::GetStructMinValue() const
{
    // The function returns a reference, so without a store it needs a list that outlives the call.
    static T_LIST const Empty;
    return Store != nullptr ? Store->GetTabMin() : Empty;
}

QList<QVariant> const &CLASS_VARS_STRUCT::GetStructMaxValue() const
{
    static T_LIST const Empty;
    return Store != nullptr ? Store->GetTabMax() : Empty;
}

int CLASS_VARS_STRUCT::GetItemArrayCount() const
{
    return Store != nullptr ? Store->GetItemArrayCount() : 0;
}

// Compares only the number of fields; their types and ranges are left to VerifyVarValue.
// CacheWriteCheck makes the same comparison and differs in the function name it reports.
bool CLASS_VARS_STRUCT::PreCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "InternalSet", __LINE__, "Wrong Array size for ");
}

bool CLASS_VARS_STRUCT::CacheWriteCheck(T_LIST const &Value) const
{
    return SizeCheck(Value.size(), "CacheWriteVarValue", __LINE__, "Wrong Array size for ");
}

QList<QVariant> CLASS_VARS_STRUCT::RefusedReadValue(int LinearIndex) const
{
    // A refused read answers with a default instead of an empty list. With 4 items, index 2 gives
    // default 2, while 4 or -1 falls back to default 0.
    return StoreDefault(LinearIndex >= 0 && LinearIndex < GetItemCount() ? LinearIndex : 0);
}

bool CLASS_VARS_STRUCT::VerifyVarValue(T_LIST const &Value) const
{
    if (!SizeCheck(Value.size(), "VerifyVarValue", __LINE__, "Wrong struct size for "))
        return false;
    // The default of index 0 supplies the expected field types whatever index the value is meant
    // for, as the index is not known here.
    T_LIST const Default = StoreDefault(0);
    // value(i) gives an invalid QVariant past the end of a list instead of failing. A field whose
    // default is invalid matches no accepted type and is refused.
    for (int i = 0; i < Value.size(); ++i)
        if (!VerifyVarValue(Value.at(i), GetStructMinValue().value(i), GetStructMaxValue().value(i), SizeList.value(i),
                            Default.value(i)))
        {
            // Names the field that failed, which the check of a single value cannot do because it
            // is not given the position.
            TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                       "Wrong value for " + Name + " at index " + QString::number(i));
            return false;
        }
    return true;
}

// Lets a float value stand for a double field and the other way round. The other types must match
// exactly.
static bool IsFloating(int Type)
{
    return Type == QMetaType::Double || Type == QMetaType::Float;
}

// The type of Value picks the branch and must agree with that of Default, without any conversion:
// an unsigned 5 is refused for an int field even if 5 is in range. Size counts for texts, byte
// arrays, bit arrays and, through its entries, nested lists.
bool CLASS_VARS_STRUCT::VerifyVarValue(QVariant const &Value, QVariant const &Min, QVariant const &Max,
                                       QVariant const &Size, QVariant const &Default) const
{
    int const Type = static_cast<int>(Value.type());
    int const DefaultType = static_cast<int>(Default.type());
    switch (Type)
    {
    case QMetaType::Int:
        // Both limits are included, as in the other number branches.
        return DefaultType == Type && Min.toInt() <= Value.toInt() && Value.toInt() <= Max.toInt();
    case QMetaType::UInt:
        return DefaultType == Type && Min.toUInt() <= Value.toUInt() && Value.toUInt() <= Max.toUInt();
    case QMetaType::LongLong:
        return DefaultType == Type && Min.toLongLong() <= Value.toLongLong() && Value.toLongLong() <= Max.toLongLong();
    case QMetaType::ULongLong:
        return DefaultType == Type && Min.toULongLong() <= Value.toULongLong() &&
               Value.toULongLong() <= Max.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
    {
        double const X = Value.toDouble();
        // NaN fails the range like any value outside it.
        return IsFloating(DefaultType) && X >= Min.toDouble() && X <= Max.toDouble();
    }
    case QMetaType::QVariantList:
    {
        if (DefaultType != Type)
            return false;
        QList<QVariant> const Values = Value.toList();
        QList<QVariant> const Mins = Min.toList();
        QList<QVariant> const Maxs = Max.toList();
        QList<QVariant> const Sizes = Size.toList();
        QList<QVariant> const Defaults = Default.toList();
        // Only the minimum list is compared in length. Where the default list is shorter than the
        // value, value(j) gives an invalid default and the element is refused.
        if (Values.size() != Mins.size())
            return false;
        // Each nested element gets its own limits, size and default, so lists may be nested to any
        // depth the definition has. The first failure ends the check.
        for (int j = 0; j < Values.size(); ++j)
            if (!VerifyVarValue(Values.at(j), Mins.value(j), Maxs.value(j), Sizes.value(j), Defaults.value(j)))
                return false;
        return true;
    }
    case QMetaType::QString:
        // For a text Size is an upper limit. Byte arrays and bit arrays below must have exactly
        // that size.
        return DefaultType == Type && Value.toString().size() <= Size.toInt();
    case QMetaType::QByteArray:
    {
        if (DefaultType != Type)
            return false;
        QByteArray const Bytes = Value.toByteArray();
        QByteArray const Lo = Min.toByteArray();
        QByteArray const Hi = Max.toByteArray();
        if (Bytes.size() != Size.toInt())
            return false;
        for (int k = 0; k < Bytes.size(); ++k)
        {
            // Each byte has its own pair of limits at the same position, so a byte without such a
            // pair is refused.
            if (k >= Lo.size() || k >= Hi.size())
                return false;
            // char may be signed, in which case the byte 0x80 would read as -128 and fall below a
            // minimum of 0. As unsigned it is 128 and lies within 0 to 255.
            unsigned char const B = static_cast<unsigned char>(Bytes.at(k));
            if (B < static_cast<unsigned char>(Lo.at(k)) || B > static_cast<unsigned char>(Hi.at(k)))
                return false;
        }
        return true;
    }
    case QMetaType::QBitArray:
        // Bits have no range to check, so the count is enough.
        return DefaultType == Type && Value.toBitArray().size() == Size.toInt();
    default:
    {
        // An invalid value is not looked up at all, and typeName can return null for a type it
        // does not know. Both cases end as a null pointer, which is replaced before the message is
        // built.
        char const *TypeName = Value.isValid() ? QMetaType::typeName(Type) : nullptr;
        TraceError(SourcePath(), "VerifyVarValue", __LINE__,
                   "Unknown type " + QString::fromLatin1(TypeName != nullptr ? TypeName : ""));
        return false;
    }
    }
}

// Here the type of Default picks the branch, because JSON has a single number type and no byte or
// bit arrays. Out is assigned just before true is returned, so a refused element leaves it
// unchanged.
bool CLASS_VARS_STRUCT::VerifyVarValueFromJson(QJsonValue const &Element, QVariant &Out, QVariant const &Min,
                                               QVariant const &Max, QVariant const &Size, QVariant const &Default) const
{
    int const DefaultType = static_cast<int>(Default.type());
    switch (DefaultType)
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    {
        if (!Element.isDouble())
            return false;
        int const K = Element.toInt(0);
        if (K < Min.toInt() || K > Max.toInt())
            return false;
        Out = QVariant(K);
        return true;
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    {
        if (!Element.isDouble())
            return false;
        double const D = Element.toDouble();
        if (!(D >= Min.toDouble() && D <= Max.toDouble()))
            return false;
        Out = QVariant(D);
        return true;
    }
    case QMetaType::QVariantList:
    {
        if (!Element.isArray())
            return false;
        QJsonArray const Array = Element.toArray();
        QList<QVariant> const Mins = Min.toList();
        QList<QVariant> const Maxs = Max.toList();
        QList<QVariant> const Sizes = Size.toList();
        QList<QVariant> const Defaults = Default.toList();
        // The nested array must have as many elements as the size list has entries.
        if (Array.size() != Sizes.size())
            return false;
        // The plain conversion gives each element a slot, which the recursive call then overwrites
        // with the converted value.
        QList<QVariant> Working = Array.toVariantList();
        for (int j = 0; j < Array.size(); ++j)
            if (!VerifyVarValueFromJson(Array.at(j), Working[j], Mins.value(j), Maxs.value(j), Sizes.value(j),
                                        Defaults.value(j)))
                return false;
        // Reached only when all elements have passed, so Out never receives a partly converted
        // list.
        Out = QVariant(Working);
        return true;
    }
    case QMetaType::QString:
    {
        // As in VerifyVarValue, a text may be shorter than Size but not longer.
        if (!Element.isString() || Element.toString().size() > Size.toInt())
            return false;
        Out = QVariant(Element.toString());
        return true;
    }
    case QMetaType::QByteArray:
    {
        // JSON holds a byte array as an array of numbers, one for each byte.
        if (!Element.isArray())
            return false;
        QJsonArray const Array = Element.toArray();
        if (Array.size() != Size.toInt())
            return false;
        QByteArray const Lo = Min.toByteArray();
        QByteArray const Hi = Max.toByteArray();
        QByteArray Bytes = Default.toByteArray();
        // Adds the missing places when the default is too short. Their content does not matter,
        // because the loop below writes each of them or leaves with false.
        if (Bytes.size() < Array.size())
            Bytes.resize(Array.size());
        for (int j = 0; j < Array.size(); ++j)
        {
            // An entry that is no whole number reads as 300. That is above 255, the highest value
            // a byte limit can have, so the comparison below refuses it.
            int const B = Array.at(j).toInt(300);
            // The limits are converted to unsigned, so they run from 0 to 255 and a negative entry
            // is always below the minimum.
            if (j >= Lo.size() || j >= Hi.size() || B < static_cast<unsigned char>(Lo.at(j)) ||
                B > static_cast<unsigned char>(Hi.at(j)))
                return false;
            Bytes[j] = static_cast<char>(B);
        }
        Out = QVariant(Bytes);
        return true;
    }
    case QMetaType::QBitArray:
    {
        if (!Element.isArray())
            return false;
        QJsonArray const Array = Element.toArray();
        if (Array.size() != Size.toInt())
            return false;
        QBitArray Bits = Default.toBitArray();
        // As with the bytes, the places added here are set in the loop below.
        if (Bits.size() < Array.size())
            Bits.resize(Array.size());
        for (int j = 0; j < Array.size(); ++j)
        {
            QJsonValue const E = Array.at(j);
            // Both true and false and the numbers 1 and 0 are accepted. Anything else, such as a
            // text or 0.5, reads as 2 and is refused by the next test.
            int const B = E.isBool() ? (E.toBool() ? 1 : 0) : E.toInt(2);
            if (B != 0 && B != 1)
                return false;
            Bits.setBit(j, B == 1);
        }
        Out = QVariant(Bits);
        return true;
    }
    default:
        // Also reached when the default is invalid, for example because the list of defaults is
        // shorter than the array.
        TraceError(SourcePath(), "VerifyVarValueFromJson", __LINE__, QStringLiteral("Unmanaged type"));
        return false;
    }
}

bool CLASS_VARS_STRUCT::CheckValue(QVariant const &Value) const
{
    // toList gives an empty list for a QVariant that cannot be turned into one, such as an int,
    // and the size check then has to deal with it.
    return VerifyVarValue(Value.toList());
}

QVariant CLASS_VARS_STRUCT::GetValueFromJson(QJsonValue const &Value, int) const
{
    if (!Value.isArray())
        return QVariant();
    QJsonArray const Array = Value.toArray();
    // All fields must be present: there is no filling up from defaults.
    if (Array.size() != GetItemArrayCount())
        return QVariant();
    QList<QVariant> Working = Array.toVariantList();
    // As in VerifyVarValue, the default of index 0 supplies the types. The index argument is not
    // used.
    T_LIST const Default = StoreDefault(0);
    // Passing Working[i] lets the call replace the plain JSON conversion in place. One bad field
    // discards the whole list, so the caller gets all fields or an invalid QVariant.
    for (int i = 0; i < Array.size(); ++i)
        if (!VerifyVarValueFromJson(Array.at(i), Working[i], GetStructMinValue().value(i), GetStructMaxValue().value(i),
                                    SizeList.value(i), Default.value(i)))
            return QVariant();
    // The fields now have the types built during the check: for a byte array field, the JSON array
    // [1, 2] has become a QByteArray of two bytes.
    return QVariant(Working);
}

QJsonObject CLASS_VARS_STRUCT::ToJson()
{
    // Held to the end so that the base's part and the two lists are written under one lock. The
    // lock is recursive, so the base may take it again on this thread.
    CLASS_VARS_LOCKER Locker(&Mutex);
    QJsonObject Json = CLASS_VARS_TYPED::ToJson();
    // The JSON constructor reads the lists back under these same two keys.
    Json.insert("ItemNameList", QJsonArray::fromStringList(NameList));
    Json.insert("ItemSizeList", QJsonArray::fromVariantList(SizeList));
    return Json;
}

bool CLASS_VARS_STRUCT::ReadQvpValue(CLASS_VARS_QVP_READER &Text, QVariant *Value) const
{
    return Text.Struct(GetDefaultValue(T_VARS_INDEX_VALUES()).toList(), Value);
}

// A value that is no list is written as a list of that one value.
void CLASS_VARS_STRUCT::WriteQvpValue(CLASS_VARS_QVP_WRITER &Text, QVariant const &Value) const
{
    Text.List(Value.type() == QVariant::List ? Value.toList() : QList<QVariant>{Value});
}

// The members as the JSON library converts them.
void CLASS_VARS_STRUCT::WriteJson(CLASS_VARS_JSON_WRITER &Json, QVariant const &Value, T_VARS_JSON_FORM) const
{
    Json.Converted(Value);
}

// The value is not looked at. The writer is told which type cannot be written, and its answer is
// returned.
bool CLASS_VARS_STRUCT::WriteQvbValue(CLASS_VARS_QVB_WRITER &Bytes, QVariant const &) const
{
    return Bytes.Unsupported(GetType());
}

// Returns false without touching the writer. The two functions for reading a preset file refuse as
// well, one with an invalid QVariant and the other with false.
bool CLASS_VARS_STRUCT::WritePresetFileValue(CLASS_VARS_JSON_WRITER &, int)
{
    return false;
}

QVariant CLASS_VARS_STRUCT::PresetFileValue(QJsonValue const &) const
{
    return QVariant();
}

// The current value stays as it is, as nothing is written.
bool CLASS_VARS_STRUCT::SetFromPresetFile(QJsonValue const &, int)
{
    return false;
}

// Managed is written without a test, so the caller must pass a valid pointer. Its false tells the
// caller that no translation took place and the invalid result is not a value.
QVariant CLASS_VARS_STRUCT::TranslateStoredValue(CLASS_VARS *, int, int, QStringList const &, int *, bool *Managed)
{
    *Managed = false;
    return QVariant();
}

void CLASS_VARS_STRUCT::StoreRead(int LinearIndex, QString const &CacheKey, T_LIST const *Fallback, T_LIST &Out) const
{
    // The index becomes unsigned, so -1 would turn into a huge number: it has to be in range
    // before the call. Store must be set as well, which is not tested here or in StoreWrite.
    Store->GetCacheValue(static_cast<unsigned int>(LinearIndex), Out, CacheKey, Fallback);
}

void CLASS_VARS_STRUCT::StoreWrite(int LinearIndex, T_LIST const &Value, QString const &CacheKey)
{
    Store->SetCacheValue(LinearIndex, Value, CacheKey);
}

QList<QVariant> CLASS_VARS_STRUCT::StoreDefault(int LinearIndex) const
{
    // Returns the list by value, so VerifyVarValue and GetValueFromJson work on a list of their
    // own. Without a store it is empty.
    return Store != nullptr ? Store->GetDefaultValue(static_cast<unsigned int>(LinearIndex)) : T_LIST();
}
