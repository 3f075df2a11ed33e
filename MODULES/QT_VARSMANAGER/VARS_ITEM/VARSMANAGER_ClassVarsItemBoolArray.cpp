/*
 * Stores one fixed-length bit array per linear index, built from a default bit, a list of default
 * arrays or JSON. ItemArrayCount is the length that arrays read from JSON must match, and Neutral
 * is an all-clear array of that length, handed out while the store is not valid. ReadBitList and
 * WriteBitList mirror each other, so both must be given the same enumeration for a stored array to
 * come back unchanged.
 */
#include "VARSMANAGER_ClassVarsItemBoolArray.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>


static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray";
static char const StoreClass[] = "CLASS_VARS_ITEM_BOOL_ARRAY";

static std::function<QBitArray(QBitArray const &, int)> Wrap(CLASS_VARS_ITEM_BOOL_ARRAY::T_DEFAULT_FCT Fct)
{
    if (Fct == nullptr)
        return {};
    return [Fct](QBitArray const &Given, int Index) { return Fct(Given, Index); };
}

// With an enumeration the elements are literals, each setting the bit at its digital value, and
// the result has the enumeration's length however many are listed. Without one, each element is a
// bit: [true, false, true] gives three bits.
static QBitArray ReadBitList(QJsonValue const &Value, CLASS_VARS_ENUM const *Enum)
{
    QVariantList const Elements = Value.toArray().toVariantList();
    if (Enum != nullptr)
    {
        QBitArray Bits(Enum->GetCount(), false);
        for (QVariant const &Element : Elements)
        {
            int const Bit = Enum->GetDigitalValue(Element.toString());
            // A literal whose value falls outside the array is dropped and does not fail the read.
            if (Bit >= 0 && Bit < Bits.size())
                Bits.setBit(Bit);
        }
        return Bits;
    }
    QBitArray Bits(Elements.size(), false);
    for (int i = 0; i < Elements.size(); ++i)
        Bits.setBit(i, Elements.at(i).toBool());
    return Bits;
}

// With an enumeration only the set bits are written, as literals, so bits 0 and 2 give two
// entries. Without one every bit is written, because the list length is then the only record of
// the array's size.
static QJsonArray WriteBitList(QBitArray const &Bits, CLASS_VARS_ENUM const *Enum)
{
    QJsonArray List;
    for (int i = 0; i < Bits.size(); ++i)
    {
        if (Enum != nullptr)
        {
            if (Bits.testBit(i))
                List.append(Enum->GetLiteralValue(i));
        }
        else
            List.append(Bits.testBit(i));
    }
    return List;
}

// ItemSize keeps only the low 16 bits of the array count, so 70000 is held there as 4464;
// ItemArrayCount has the full number.
CLASS_VARS_ITEM_BOOL_ARRAY::CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, bool DefaultBit, int Count, int ArrayCount,
                                                       CLASS_VARS_ENUM const *EnumArg, QString const &InfoArg,
                                                       T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QBitArray>(StorePath, StoreClass, static_cast<unsigned short>(ArrayCount & 0xFFFF), Count,
                                       HasCache, true, Fct != nullptr, BOOL_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    // Set before the check below, so that a store refused there still has an array of the right
    // length for GetCacheValue to hand out.
    if (ArrayCount > 0)
        Neutral = QBitArray(ArrayCount, false);
    if (!CheckArrayCount(ArrayCount))
        return;
    CreateDefaultData(DefaultBit, ArrayCount);
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

CLASS_VARS_ITEM_BOOL_ARRAY::CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, QList<QBitArray> const *Defaults, int Count,
                                                       int ArrayCount, CLASS_VARS_ENUM const *EnumArg,
                                                       QString const &InfoArg, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QBitArray>(StorePath, StoreClass, static_cast<unsigned short>(ArrayCount & 0xFFFF), Count,
                                       HasCache, true, Fct != nullptr, BOOL_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    if (ArrayCount > 0)
        Neutral = QBitArray(ArrayCount, false);
    if (!CheckArrayCount(ArrayCount))
        return;
    // Without a list the function is asked once, for index 0, and its answer becomes the single
    // default.
    if (Defaults == nullptr)
    {
        CreateDefaultData(false, ArrayCount);
        if (Fct != nullptr)
            SingleDefault = Fct(SingleDefault, 0);
    }
    else
    {
        if (!TakeDefaultArrays(*Defaults, Wrap(Fct), ArrayCount))
            return;
        // The first array of the list doubles as the single default.
        SingleDefault = TabDefault->first();
    }
    Complete();
}

CLASS_VARS_ITEM_BOOL_ARRAY::CLASS_VARS_ITEM_BOOL_ARRAY(bool HasCache, int Count, int ArrayCount,
                                                       CLASS_VARS_ENUM const *EnumArg, QString const &InfoArg,
                                                       T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QBitArray>(StorePath, StoreClass, 1, Count, HasCache, true, Fct != nullptr, BOOL_ARRAY,
                                       EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    if (ArrayCount > 0)
        Neutral = QBitArray(ArrayCount, false);
    if (!CheckArrayCount(ArrayCount))
        return;
    CreateDefaultData(false, ArrayCount);
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

CLASS_VARS_ITEM_BOOL_ARRAY::CLASS_VARS_ITEM_BOOL_ARRAY(QJsonObject const &Json,
                                                       QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_TYPED<QBitArray>(StorePath, StoreClass)
{
    // FromJson comes last because it writes fields, while the two tests before it leave the store
    // untouched.
    if (GetTypeFromJson(Json) != BOOL_ARRAY || !Json.contains("ItemArrayCount") || !FromJson(Json, Enums))
        return;
    // An enumeration decides the length whatever number was stored, in line with ReadBitList,
    // which sizes its arrays by the enumeration too.
    qint64 const ArrayCount =
        Enum != nullptr ? Enum->GetCount() : CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("ItemArrayCount"));
    // Checked while still 64 bits wide, since narrowing first could turn a too large count into a
    // plausible one.
    if (ArrayCount < 0 || ArrayCount > 0x7FFFFFFF)
        return;
    ItemArrayCount = static_cast<int>(ArrayCount);
    Neutral = QBitArray(ItemArrayCount, false);
    if (Json.contains("TabDefault"))
    {
        QJsonArray const Tab = Json.value("TabDefault").toArray();
        // There must be one default per linear index. An empty list is refused even for an item
        // count of 0, because first() is read below.
        if (Tab.size() != ItemCount || Tab.isEmpty())
            return;
        QVector<QBitArray> *Defaults = new QVector<QBitArray>();
        for (QJsonValue const &Entry : Tab)
        {
            QBitArray const Bits = ReadBitList(Entry, Enum);
            if (Bits.size() != ItemArrayCount)
            {
                // Defaults belongs to this loop until it is assigned to TabDefault, so it has to
                // be freed on the way out.
                delete Defaults;
                return;
            }
            Defaults->append(Bits);
        }
        TabDefault = Defaults;
        SingleDefault = Defaults->first();
    }
    else if (Json.contains("SingleDefault"))
    {
        QBitArray const Bits = ReadBitList(Json.value("SingleDefault"), Enum);
        if (Bits.size() != ItemArrayCount)
            return;
        SingleDefault = Bits;
    }
    else
    {
        // A store that claims a default must carry one in either form; only without that flag do
        // all bits start clear.
        if (DefaultFlag)
            return;
        SingleDefault = QBitArray(ItemArrayCount, false);
    }
    if (Json.contains("Values"))
    {
        QJsonObject const Values = Json.value("Values").toObject();
        qint64 const Count = CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("ValuesCount"));
        // The stored count guards against a truncated map. A missing "ValuesCount" reads as 0, so
        // it passes only when the map is empty.
        if (Values.size() != Count || Count > ItemCount)
            return;
        QHash<int, QBitArray> *Live = new QHash<int, QBitArray>();
        for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        {
            int Index = 0;
            QBitArray const Bits = ReadBitList(It.value(), Enum);
            // One bad key or one array of the wrong length discards the whole map, so a partly
            // read set of values is never inserted.
            if (!VarsItemHlp_ParseIndexKey(It.key(), ItemCount, &Index) || Bits.size() != ItemArrayCount)
            {
                delete Live;
                return;
            }
            Live->insert(Index, Bits);
        }
        InsertInstance(QString(), Live);
    }
    // Set last, so every return above leaves the store not valid even where fields or defaults
    // were already filled.
    Valid = true;
}

CLASS_VARS_ITEM_BOOL_ARRAY::~CLASS_VARS_ITEM_BOOL_ARRAY() = default;

void CLASS_VARS_ITEM_BOOL_ARRAY::CreateDefaultData(bool Bit, int Count)
{
    SingleDefault = QBitArray(Count > 0 ? Count : 0, Bit);
}

void CLASS_VARS_ITEM_BOOL_ARRAY::GetCacheValue(int LinearIndex, QBitArray &Out, QString const &CacheKey,
                                               QBitArray const *Fallback) const
{
    // When the store is not valid, Out receives the neutral array, or is left untouched if there
    // are no bits, so the caller should initialise it.
    if (!Valid)
    {
        if (ItemArrayCount > 0)
            Out = Neutral;
        return;
    }
    ReadCache(LinearIndex, CacheKey, Fallback, Out);
}

QJsonObject CLASS_VARS_ITEM_BOOL_ARRAY::ToJson() const
{
    QJsonObject Json = CLASS_VARS_ITEM::ToJson();
    if (!Valid)
        return Json;
    Json.insert("ItemArrayCount", ItemArrayCount);
    // One writer serves both arguments of InsertStoredJson, so whatever it writes has the form
    // that ReadBitList reads.
    auto const Write = [this](QBitArray const &Bits) { return WriteBitList(Bits, Enum); };
    InsertStoredJson(Json, Write, Write);
    return Json;
}
