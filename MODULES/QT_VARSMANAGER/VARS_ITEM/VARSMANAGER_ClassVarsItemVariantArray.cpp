/*
 * Stores one list of variants per index, each of ItemArrayCount elements, built from code or from
 * JSON and written back by ToJson. Each constructor checks the sizes before it marks the store
 * valid as its last step, so an early return leaves a store that reads as TabMin and writes only
 * the base part of its JSON. When the base type is itself a variant list, bounds and defaults go
 * through two typed helpers that record each element's type beside its value; reader and writer
 * must therefore know the same types. Cached values follow the sparse rules of the typed base.
 */
#include "VARSMANAGER_ClassVarsItemVariantArray.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray";
static char const StoreClass[] = "CLASS_VARS_ITEM_VARIANT_ARRAY";

bool VarsItemHlp_EnumName(CLASS_VARS_ENUM const *Enum, QString const &Text, int *Value);

static std::function<QList<QVariant>(QList<QVariant> const &, int)> Wrap(
    CLASS_VARS_ITEM_VARIANT_ARRAY::T_DEFAULT_FCT Fct)
{
    // An empty std::function tells ApplyDefaultFunction and TakeDefaultArrays that there is
    // nothing to call.
    if (Fct == nullptr)
        return {};
    return [Fct](QList<QVariant> const &Given, int Index) { return Fct(Given, Index); };
}

// Writes each element as an object with "ItemType" and "Value", because plain JSON would lose the
// difference between, say, a string and a byte array, or an int and a float.
QJsonArray VariantArrayHlp_ListToTypedJson(QList<QVariant> const &List)
{
    QJsonArray Array;
    for (QVariant const &Element : List)
    {
        QJsonObject Entry;
        // The reader switches on this QMetaType number. A type written here without a case in
        // VariantArrayHlp_TypedJsonToList is dropped when read back.
        int const Type = static_cast<int>(Element.type());
        Entry.insert("ItemType", Type);
        switch (Type)
        {
        case QMetaType::QBitArray:
        {
            QBitArray const Bits = Element.toBitArray();
            QJsonArray Flags;
            for (int i = 0; i < Bits.size(); ++i)
                Flags.append(Bits.testBit(i));
            Entry.insert("Value", Flags);
            break;
        }
        case QMetaType::QByteArray:
            // Every byte, zero bytes included, as one Latin-1 character.
            {
                // The size is passed because fromLatin1 would otherwise stop at the first zero
                // byte. The bytes 0x41 0x00 0x42 become three characters, and toLatin1() on the
                // way back restores all three.
                QByteArray const Raw = Element.toByteArray();
                Entry.insert("Value", QString::fromLatin1(Raw.constData(), Raw.size()));
                break;
            }
        case QMetaType::QVariantList:
            // Nested lists recurse, so their elements keep their types at any depth.
            Entry.insert("Value", VariantArrayHlp_ListToTypedJson(Element.toList()));
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::SChar:
            // An int holds every value of these four types, and JSON keeps it as a number.
            Entry.insert("Value", Element.toInt());
            break;
        default:
            Entry.insert("Value", QJsonValue::fromVariant(Element));
            break;
        }
        Array.append(Entry);
    }
    return Array;
}

// Reverses VariantArrayHlp_ListToTypedJson. Entries that are not objects or have an unknown
// "ItemType" are left out, so the result may be shorter than the input; the JSON constructor
// notices this by comparing the outer size with ItemArrayCount.
QList<QVariant> VariantArrayHlp_TypedJsonToList(QJsonArray const &Array)
{
    QList<QVariant> List;
    for (QJsonValue const &EntryValue : Array)
    {
        if (!EntryValue.isObject())
            continue;
        QJsonObject const Entry = EntryValue.toObject();
        QJsonValue const Value = Entry.value("Value");
        switch (Entry.value("ItemType").toInt(0))
        {
        case QMetaType::Bool:
            List.append(QVariant(Value.toBool(false)));
            break;
        case QMetaType::Int:
            List.append(QVariant(CLASS_VARS_ITEM::JsonInt32(Value)));
            break;
        case QMetaType::UInt:
            // Read on 64 bits, since the upper half of the uint range does not fit an int. The
            // mask keeps the low 32 bits: 4294967295 stays whole and 4294967297 becomes 1.
            List.append(QVariant(
                static_cast<uint>(static_cast<quint64>(CLASS_VARS_ITEM::JsonInt64OrZero(Value)) & 0xFFFFFFFFu)));
            break;
        case QMetaType::LongLong:
            List.append(QVariant(static_cast<qlonglong>(CLASS_VARS_ITEM::JsonInt64OrZero(Value))));
            break;
        case QMetaType::ULongLong:
        {
            double const D = CLASS_VARS_ITEM::JsonTruncated(Value);
            // Zero replaces negative values and those from 1.8e19 up. That limit lies just under
            // 2^64 (about 1.845e19), and converting a double outside the target's range is
            // undefined.
            List.append(QVariant(static_cast<qulonglong>(D <= 0 ? 0 : (D >= 1.8e19 ? 0 : D))));
            break;
        }
        case QMetaType::Double:
        case QMetaType::QString:
            List.append(Value.toVariant());
            break;
        case QMetaType::QVariantList:
            List.append(QVariant(VariantArrayHlp_TypedJsonToList(Value.toArray())));
            break;
        case QMetaType::QByteArray:
            List.append(QVariant(Value.toString().toLatin1()));
            break;
        case QMetaType::QBitArray:
        {
            QVariantList const Flags = Value.toArray().toVariantList();
            QBitArray Bits(Flags.size(), false);
            for (int i = 0; i < Flags.size(); ++i)
                Bits.setBit(i, Flags.at(i).toBool());
            List.append(QVariant(Bits));
            break;
        }
        case QMetaType::Float:
            List.append(QVariant(static_cast<float>(Value.toDouble())));
            break;
        // The small integer types a struct member may hold.
        case QMetaType::Short:
            List.append(QVariant::fromValue(static_cast<short>(CLASS_VARS_ITEM::JsonInt32(Value))));
            break;
        case QMetaType::UShort:
            List.append(QVariant::fromValue(static_cast<ushort>(CLASS_VARS_ITEM::JsonInt32(Value))));
            break;
        case QMetaType::UChar:
            List.append(QVariant::fromValue(static_cast<uchar>(CLASS_VARS_ITEM::JsonInt32(Value))));
            break;
        case QMetaType::SChar:
            List.append(QVariant::fromValue(static_cast<signed char>(CLASS_VARS_ITEM::JsonInt32(Value))));
            break;
        default:
            break;
        }
    }
    return List;
}

// Form with one default list for every index. The item size given to the base is the element size
// times ArrayCount, kept on 16 bits: ten elements of four bytes make 40.
CLASS_VARS_ITEM_VARIANT_ARRAY::CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &MinArg,
                                                             QList<QVariant> const &MaxArg, bool HasCache,
                                                             QList<QVariant> const &Default, int Count, int ArrayCount,
                                                             CLASS_VARS_ENUM const *EnumArg, QMetaType::Type BaseType,
                                                             QString const &InfoArg, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QList<QVariant>>(
          StorePath, StoreClass, static_cast<unsigned short>((QMetaType::sizeOf(BaseType) * ArrayCount) & 0xFFFF),
          Count, HasCache, true, Fct != nullptr, VARIANT_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount), BaseItemType(BaseType)
{
    // The element type's text starts at the fifth character of the info; a shorter info gives an
    // empty text. This comes before the checks, so a refused store has its subtype too.
    SetSubtype(InfoArg.mid(4));
    if (!CheckArrayCount(ArrayCount))
        return;
    // Checked before anything is copied: a store refused here keeps an empty TabMin, and its reads
    // give an empty list.
    if (MinArg.size() != ArrayCount || MaxArg.size() != ArrayCount || Default.size() != ArrayCount)
    {
        VARS_ITEM_TRACE(StoreClass, QStringLiteral("Wrong size between Array and initialiser"));
        return;
    }
    TabMin = MinArg;
    TabMax = MaxArg;
    Neutral = TabMin;
    SingleDefault = Default;
    // Does nothing without a function, and SingleDefault then serves every index.
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

// Form with one default list per index. A null Defaults is accepted and makes the minimums the
// default.
CLASS_VARS_ITEM_VARIANT_ARRAY::CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &MinArg,
                                                             QList<QVariant> const &MaxArg, bool HasCache,
                                                             QList<QList<QVariant>> const *Defaults, int Count,
                                                             int ArrayCount, CLASS_VARS_ENUM const *EnumArg,
                                                             QMetaType::Type BaseType, QString const &InfoArg,
                                                             T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QList<QVariant>>(
          StorePath, StoreClass, static_cast<unsigned short>((QMetaType::sizeOf(BaseType) * ArrayCount) & 0xFFFF),
          Count, HasCache, true, Fct != nullptr, VARIANT_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount), BaseItemType(BaseType)
{
    SetSubtype(InfoArg.mid(4));
    if (!CheckArrayCount(ArrayCount))
        return;
    if (Defaults != nullptr)
    {
        if (MinArg.size() != ArrayCount || MaxArg.size() != ArrayCount)
        {
            VARS_ITEM_TRACE(StoreClass, QStringLiteral("Size incoherence between arrayCount and defaultValue"));
            return;
        }
        // Refuses a list whose count differs from the item count, or any entry whose length
        // differs from ArrayCount; only the wrong count is traced.
        if (!TakeDefaultArrays(*Defaults, Wrap(Fct), ArrayCount))
            return;
        TabMin = MinArg;
        TabMax = MaxArg;
        Neutral = TabMin;
    }
    else
    {
        if (MinArg.size() != ArrayCount || MaxArg.size() != ArrayCount)
        {
            VARS_ITEM_TRACE(StoreClass, QStringLiteral("Wrong size between Array and initialiser"));
            return;
        }
        TabMin = MinArg;
        TabMax = MaxArg;
        Neutral = TabMin;
        SingleDefault = TabMin;
        // The function runs once here, for index 0, and every index shares the result without a
        // table. The form without a Defaults argument calls it for each index instead.
        if (Fct != nullptr)
            SingleDefault = Fct(SingleDefault, 0);
    }
    Complete();
}

CLASS_VARS_ITEM_VARIANT_ARRAY::CLASS_VARS_ITEM_VARIANT_ARRAY(QList<QVariant> const &MinArg,
                                                             QList<QVariant> const &MaxArg, bool HasCache, int Count,
                                                             int ArrayCount, CLASS_VARS_ENUM const *EnumArg,
                                                             QMetaType::Type BaseType, QString const &InfoArg,
                                                             T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QList<QVariant>>(
          StorePath, StoreClass, static_cast<unsigned short>((QMetaType::sizeOf(BaseType) * ArrayCount) & 0xFFFF),
          Count, HasCache, true, Fct != nullptr, VARIANT_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount), BaseItemType(BaseType)
{
    SetSubtype(InfoArg.mid(4));
    if (!CheckArrayCount(ArrayCount))
        return;
    if (MinArg.size() != ArrayCount || MaxArg.size() != ArrayCount)
    {
        VARS_ITEM_TRACE(StoreClass, QStringLiteral("Wrong size between Array and initialiser"));
        return;
    }
    TabMin = MinArg;
    TabMax = MaxArg;
    Neutral = TabMin;
    // The minimums stand as the default, and must be set before the next call, which hands them to
    // the function.
    SingleDefault = TabMin;
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

// Typed must be the same here as in WriteList when the JSON was made; both sides derive it from
// BaseItemType. A value that is not an array gives an empty list, which the size checks refuse.
static QList<QVariant> ReadList(QJsonValue const &Value, bool Typed)
{
    return Typed ? VariantArrayHlp_TypedJsonToList(Value.toArray()) : Value.toArray().toVariantList();
}

static QJsonArray WriteList(QList<QVariant> const &List, bool Typed)
{
    return Typed ? VariantArrayHlp_ListToTypedJson(List) : QJsonArray::fromVariantList(List);
}

CLASS_VARS_ITEM_VARIANT_ARRAY::CLASS_VARS_ITEM_VARIANT_ARRAY(QJsonObject const &Json,
                                                             QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_TYPED<QList<QVariant>>(StorePath, StoreClass)
{
    if (GetTypeFromJson(Json) != VARIANT_ARRAY || !Json.contains("Min") || !Json.contains("Max") ||
        !Json.contains("ItemArrayCount") || !Json.contains("BaseItemType"))
        return;
    // Must succeed first: the steps below rely on Info, ItemCount, DefaultFlag and Enum of the
    // base.
    if (!FromJson(Json, Enums))
        return;
    ItemArrayCount = CLASS_VARS_ITEM::JsonInt32(Json.value("ItemArrayCount"));
    BaseItemType = CLASS_VARS_ITEM::JsonInt32(Json.value("BaseItemType"));
    SetSubtype(Info.mid(4));
    bool const Typed = BaseItemType == QMetaType::QVariantList;
    TabMin = ReadList(Json.value("Min"), Typed);
    TabMax = ReadList(Json.value("Max"), Typed);
    Neutral = TabMin;
    // Both bounds need one element per array position. From here on a refused store still reads as
    // the minimums, since TabMin is already filled.
    if (TabMin.size() != ItemArrayCount || TabMax.size() != TabMin.size())
        return;
    if (Json.contains("TabDefault"))
    {
        QJsonArray const Tab = Json.value("TabDefault").toArray();
        // The test for an empty table protects first() below, which needs at least one entry.
        if (Tab.size() != ItemCount || Tab.isEmpty())
            return;
        TabDefault = new QVector<QList<QVariant>>();
        for (QJsonValue const &Entry : Tab)
        {
            QList<QVariant> const List = ReadList(Entry, Typed);
            // A table left half filled belongs to the store and is deleted by the destructor;
            // DefaultAt ignores it as long as the store is not valid.
            if (List.size() != ItemArrayCount)
                return;
            TabDefault->append(List);
        }
        // SingleDefault is the value of index 0, as ApplyDefaultFunction leaves it.
        SingleDefault = TabDefault->first();
    }
    else if (Json.contains("SingleDefault"))
    {
        SingleDefault = ReadList(Json.value("SingleDefault"), Typed);
        if (SingleDefault.size() != ItemArrayCount)
            return;
    }
    else
    {
        // A store that claims a default but carries none is refused; one that claims none takes
        // the minimums.
        if (DefaultFlag)
            return;
        SingleDefault = TabMin;
    }
    // Only "Values" creates the live instance. Without it the store has no instance, so reads give
    // the fallback or Neutral, and writes are ignored.
    if (Json.contains("Values"))
    {
        QJsonObject const Values = Json.value("Values").toObject();
        qint64 const Count = CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("ValuesCount"));
        // The stated count must match the entries found: three entries with a "ValuesCount" of 2
        // are refused.
        if (Values.size() != Count || Count > ItemCount)
            return;
        // This local hides the member Live, which stays null until InsertInstance below. A bad
        // entry can thus delete the table here without the destructor deleting it again.
        QHash<int, QList<QVariant>> *Live = new QHash<int, QList<QVariant>>();
        for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        {
            int Index = 0;
            bool Ok = VarsItemHlp_ParseIndexKey(It.key(), ItemCount, &Index) && It.value().isArray();
            QList<QVariant> List;
            // With an enumeration, an element may be a name or a number, and both are stored as
            // int. A text that is no known name, or any other JSON type, refuses the whole store.
            if (Ok && Enum != nullptr)
            {
                for (QJsonValue const &Element : It.value().toArray())
                {
                    int Value = 0;
                    if (Element.isString() && VarsItemHlp_EnumName(Enum, Element.toString(), &Value))
                        List.append(QVariant(Value));
                    else if (Element.isDouble())
                        List.append(QVariant(CLASS_VARS_ITEM::JsonInt32(Element)));
                    else
                        Ok = false;
                }
            }
            else if (Ok)
                List = It.value().toArray().toVariantList();
            if (!Ok || List.size() != ItemArrayCount)
            {
                delete Live;
                return;
            }
            Live->insert(Index, List);
        }
        InsertInstance(QString(), Live);
    }
    // Reached only when every check above has passed.
    Valid = true;
}

CLASS_VARS_ITEM_VARIANT_ARRAY::~CLASS_VARS_ITEM_VARIANT_ARRAY() = default;

void CLASS_VARS_ITEM_VARIANT_ARRAY::SetSubtype(QString const &TypeText)
{
    Subtype = MetaTypeFromText(TypeText);
}

void CLASS_VARS_ITEM_VARIANT_ARRAY::GetCacheValue(unsigned int LinearIndex, QList<QVariant> &Out,
                                                  QString const &CacheKey, QList<QVariant> const *Fallback) const
{
    if (!Valid)
    {
        // An invalid store ignores Fallback and gives the minimums.
        Out = TabMin;
        return;
    }
    ReadCache(static_cast<int>(LinearIndex), CacheKey, Fallback, Out);
}

QJsonObject CLASS_VARS_ITEM_VARIANT_ARRAY::ToJson() const
{
    QJsonObject Json = CLASS_VARS_ITEM::ToJson();
    if (!Valid)
        return Json;
    bool const Typed = BaseItemType == QMetaType::QVariantList;
    // Bounds and defaults share the flag that the JSON constructor works out again from
    // "BaseItemType".
    Json.insert("Min", WriteList(TabMin, Typed));
    Json.insert("Max", WriteList(TabMax, Typed));
    Json.insert("ItemArrayCount", ItemArrayCount);
    Json.insert("BaseItemType", BaseItemType);
    auto const WriteValue = [this](QList<QVariant> const &List) {
        if (Enum == nullptr)
            return QJsonArray::fromVariantList(List);
        QJsonArray Array;
        for (QVariant const &Element : List)
        {
            double const D = Element.toDouble();
            // The range is tested before the cast, as converting a double that does not fit an int
            // is undefined. 2.9 gives 2; infinity, NaN and magnitudes from 2147483648 up give 0.
            int const Value = std::isfinite(D) && std::fabs(D) < 2147483648.0 ? static_cast<int>(D) : 0;
            QString const Name = Enum->GetLiteralValue(Value);
            // A value without a name stays a number so that the form reads back.
            if (!Name.isEmpty())
                Array.append(Name);
            else
                Array.append(Value);
        }
        return Array;
    };
    // Defaults are written by WriteList and not by enumeration name, because the JSON constructor
    // reads them with ReadList, which does not look names up.
    InsertStoredJson(Json, WriteValue, [Typed](QList<QVariant> const &List) { return WriteList(List, Typed); });
    return Json;
}
