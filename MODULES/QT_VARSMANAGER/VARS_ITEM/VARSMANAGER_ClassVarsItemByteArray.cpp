/*
 * Builds, reads and serialises items whose value is a fixed-length array of bytes. The in-code
 * constructors check the array length, fill limits and defaults, run the optional default function
 * and end with Complete(). The JSON constructor does the same work from a QJsonObject and sets
 * Valid itself as its last step. ToJson() writes the form that this constructor reads: stored
 * values may carry enumeration names, while defaults are numbers. TabMin, TabMax and Neutral are
 * kept in step by FillLimits() and CreateMinMaxDefaultData().
 */
#include "VARSMANAGER_ClassVarsItemByteArray.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>


static char const StorePath[] = "MODULES/QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray";
static char const StoreClass[] = "CLASS_VARS_ITEM_BYTE_ARRAY";

// Defined in the scalar item's .cpp, so the two signatures must stay the same. It dereferences
// Enum, which must not be null, and leaves *Value alone when it returns false.
bool VarsItemHlp_EnumName(CLASS_VARS_ENUM const *Enum, QString const &Text, int *Value);

static std::function<QByteArray(QByteArray const &, int)> Wrap(CLASS_VARS_ITEM_BYTE_ARRAY::T_DEFAULT_FCT Fct)
{
    // A null pointer becomes an empty std::function, which a receiver can test. A lambda around
    // the null pointer would count as set and fail when called.
    if (Fct == nullptr)
        return {};
    return [Fct](QByteArray const &Given, int Index) { return Fct(Given, Index); };
}

// Numbers (always, for defaults) or, with an enumeration, names or numbers.
static bool ReadByteList(QJsonValue const &Value, CLASS_VARS_ENUM const *Enum, QByteArray *Out)
{
    // Collected locally and copied to *Out only at the end, so a list that fails halfway leaves
    // the caller's array unchanged.
    QByteArray Bytes;
    // A Value that is not an array yields an empty list and success here; callers have to check
    // the size or the type themselves.
    for (QVariant const &Element : Value.toArray().toVariantList())
    {
        int Number = 0;
        // With an enumeration, a string must be one of its names, and one unknown name rejects the
        // whole list. Without one, a string goes through toInt(), which gives 0 for text that is
        // not a number.
        if (Enum != nullptr && Element.type() == QVariant::String)
        {
            if (!VarsItemHlp_EnumName(Enum, Element.toString(), &Number))
                return false;
        }
        else if (Enum != nullptr && !Element.canConvert<double>())
            return false;
        else
            Number = Element.toInt();
        // Keeps the low eight bits, so -56 and 200 both give the byte 200, and 300 gives 44.
        Bytes.append(static_cast<char>(Number & 0xFF));
    }
    *Out = Bytes;
    return true;
}

// Byte values as numbers, or as names when an enumeration names them (a value
// without a name stays a number so that the form reads back).
static QJsonArray WriteByteList(QByteArray const &Bytes, CLASS_VARS_ENUM const *Enum)
{
    QJsonArray List;
    for (char const C : Bytes)
    {
        // Goes through unsigned char because plain char may be signed: byte 0xC8 must be looked up
        // and written as 200, not as -56.
        int const Byte = static_cast<unsigned char>(C);
        QString const Name = Enum != nullptr ? Enum->GetLiteralValue(Byte) : QString();
        if (!Name.isEmpty())
            List.append(Name);
        else
            List.append(Byte);
    }
    return List;
}

CLASS_VARS_ITEM_BYTE_ARRAY::CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char MinArg, unsigned char MaxArg, bool HasCache,
                                                       unsigned char Default, int Count, int ArrayCount,
                                                       CLASS_VARS_ENUM const *EnumArg, QString const &InfoArg,
                                                       T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QByteArray>(StorePath, StoreClass, static_cast<unsigned short>(ArrayCount & 0xFFFF), Count,
                                        HasCache, true, Fct != nullptr, BYTE_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    // A refused length leaves before Complete(), with the limits and the default still empty.
    if (!CheckArrayCount(ArrayCount))
        return;
    CreateMinMaxDefaultData(MinArg, MaxArg, Default, ArrayCount);
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

CLASS_VARS_ITEM_BYTE_ARRAY::CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char MinArg, unsigned char MaxArg, bool HasCache,
                                                       QList<QByteArray> const *Defaults, int Count, int ArrayCount,
                                                       CLASS_VARS_ENUM const *EnumArg, QString const &InfoArg,
                                                       T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QByteArray>(StorePath, StoreClass, static_cast<unsigned short>(ArrayCount & 0xFFFF), Count,
                                        HasCache, true, Fct != nullptr, BYTE_ARRAY, EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    if (!CheckArrayCount(ArrayCount))
        return;
    if (Defaults == nullptr)
    {
        // Without a list the minimum fills the single default. With MinArg 5 and ArrayCount 3, Fct
        // receives {5, 5, 5} and index 0, and its result replaces that default.
        CreateMinMaxDefaultData(MinArg, MaxArg, MinArg, ArrayCount);
        if (Fct != nullptr)
            SingleDefault = Fct(SingleDefault, 0);
    }
    else
    {
        if (!TakeDefaultArrays(*Defaults, Wrap(Fct), ArrayCount))
            return;
        // CreateMinMaxDefaultData() is not called on this path, so the limits and Neutral have to
        // be filled here.
        FillLimits(MinArg, MaxArg);
    }
    Complete();
}

CLASS_VARS_ITEM_BYTE_ARRAY::CLASS_VARS_ITEM_BYTE_ARRAY(unsigned char MinArg, unsigned char MaxArg, bool HasCache,
                                                       int Count, int ArrayCount, CLASS_VARS_ENUM const *EnumArg,
                                                       QString const &InfoArg, T_DEFAULT_FCT Fct)
    : CLASS_VARS_ITEM_TYPED<QByteArray>(StorePath, StoreClass, 1, Count, HasCache, true, Fct != nullptr, BYTE_ARRAY,
                                        EnumArg, InfoArg),
      ItemArrayCount(ArrayCount)
{
    if (!CheckArrayCount(ArrayCount))
        return;
    CreateMinMaxDefaultData(MinArg, MaxArg, MinArg, ArrayCount);
    ApplyDefaultFunction(Wrap(Fct));
    Complete();
}

CLASS_VARS_ITEM_BYTE_ARRAY::CLASS_VARS_ITEM_BYTE_ARRAY(QJsonObject const &Json,
                                                       QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
    : CLASS_VARS_ITEM_TYPED<QByteArray>(StorePath, StoreClass)
{
    // The cheap checks come first; FromJson() must have succeeded before ItemCount, DefaultFlag
    // and Enum are used below.
    if (GetTypeFromJson(Json) != BYTE_ARRAY || !Json.contains("Min") || !Json.contains("Max") ||
        !Json.contains("ItemArrayCount") || !FromJson(Json, Enums))
        return;
    // Range-checked as a 64-bit number before narrowing: 4294967297 is refused here, whereas a
    // direct cast to int would typically give 1.
    qint64 const ArrayCount = CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("ItemArrayCount"));
    if (ArrayCount < 0 || ArrayCount > 0x7FFFFFFF)
        return;
    // Must be set before FillLimits() and the size checks below, which read it.
    ItemArrayCount = static_cast<int>(ArrayCount);
    // The mask undoes the signed form that ToJson() writes: a limit of 200 is stored as -56, and
    // -56 & 0xFF is 200 again.
    unsigned char const MinByte =
        static_cast<unsigned char>(CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("Min")) & 0xFF);
    unsigned char const MaxByte =
        static_cast<unsigned char>(CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("Max")) & 0xFF);
    // TabDefault takes precedence; SingleDefault is looked at only when there is no table.
    if (Json.contains("TabDefault"))
    {
        QJsonArray const Tab = Json.value("TabDefault").toArray();
        // The table needs one entry per linear index, neither fewer nor more.
        if (Tab.size() != ItemCount)
            return;
        QVector<QByteArray> *Defaults = new QVector<QByteArray>();
        for (QJsonValue const &Entry : Tab)
        {
            QByteArray Bytes;
            // The null enumeration means that names are not looked up in defaults, matching what
            // ToJson() writes for them.
            if (!ReadByteList(Entry, nullptr, &Bytes) || Bytes.size() != ItemArrayCount)
            {
                // TabDefault does not point to the list yet, so it has to be freed before leaving.
                delete Defaults;
                return;
            }
            Defaults->append(Bytes);
        }
        TabDefault = Defaults;
        FillLimits(MinByte, MaxByte);
    }
    else if (Json.contains("SingleDefault"))
    {
        QByteArray Bytes;
        // The exact size is required here, so the cut to Count in CreateMinMaxDefaultData()
        // removes nothing.
        if (!ReadByteList(Json.value("SingleDefault"), nullptr, &Bytes) || Bytes.size() != ItemArrayCount)
            return;
        CreateMinMaxDefaultData(MinByte, MaxByte, Bytes, ItemArrayCount);
    }
    else
    {
        // An item flagged as having a default but carrying none is refused; without the flag the
        // minimum stands in.
        if (DefaultFlag)
            return;
        CreateMinMaxDefaultData(MinByte, MaxByte, MinByte, ItemArrayCount);
    }
    if (Json.contains("Values"))
    {
        QJsonObject const Values = Json.value("Values").toObject();
        qint64 const Count = CLASS_VARS_ITEM::JsonInt64OrZero(Json.value("ValuesCount"));
        // ValuesCount must agree with the number of entries, which catches a form whose two parts
        // do not match.
        if (Values.size() != Count || Count > ItemCount)
            return;
        QHash<int, QByteArray> *Live = new QHash<int, QByteArray>();
        for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        {
            int Index = 0;
            QByteArray Bytes;
            // The isArray() test is not redundant: ReadByteList() turns a non-array into an empty
            // list, which would pass the size check when ItemArrayCount is 0.
            if (!VarsItemHlp_ParseIndexKey(It.key(), ItemCount, &Index) || !It.value().isArray() ||
                !ReadByteList(It.value(), Enum, &Bytes) || Bytes.size() != ItemArrayCount)
            {
                delete Live;
                return;
            }
            Live->insert(Index, Bytes);
        }
        // Handed over only after each entry has been read, so a bad entry never leaves a
        // half-filled instance behind.
        InsertInstance(QString(), Live);
    }
    // Each early return above skips this line, and GetCacheValue() and ToJson() depend on the
    // flag.
    Valid = true;
}

CLASS_VARS_ITEM_BYTE_ARRAY::~CLASS_VARS_ITEM_BYTE_ARRAY() = default;

void CLASS_VARS_ITEM_BYTE_ARRAY::FillLimits(unsigned char MinArg, unsigned char MaxArg)
{
    // Assigns instead of appending, so repeated calls keep the length at ItemArrayCount.
    TabMin = QByteArray(ItemArrayCount, static_cast<char>(MinArg));
    TabMax = QByteArray(ItemArrayCount, static_cast<char>(MaxArg));
    Neutral = TabMin;
}

void CLASS_VARS_ITEM_BYTE_ARRAY::CreateMinMaxDefaultData(unsigned char MinArg, unsigned char MaxArg,
                                                         unsigned char Default, int Count)
{
    if (Count <= 0)
        return;
    // Appends to what is there, so the arrays are expected to be empty: two calls with Count 4
    // would leave 8 bytes in each.
    TabMin.append(QByteArray(Count, static_cast<char>(MinArg)));
    TabMax.append(QByteArray(Count, static_cast<char>(MaxArg)));
    SingleDefault.append(QByteArray(Count, static_cast<char>(Default)));
    Neutral = TabMin;
}

void CLASS_VARS_ITEM_BYTE_ARRAY::CreateMinMaxDefaultData(unsigned char MinArg, unsigned char MaxArg,
                                                         QByteArray const &Default, int Count)
{
    if (Count <= 0)
        return;
    TabMin.append(QByteArray(Count, static_cast<char>(MinArg)));
    TabMax.append(QByteArray(Count, static_cast<char>(MaxArg)));
    // A default longer than Count is cut; a shorter one is taken as it is, without padding.
    SingleDefault.append(Default.left(Count));
    Neutral = TabMin;
}

void CLASS_VARS_ITEM_BYTE_ARRAY::GetCacheValue(int LinearIndex, QByteArray &Out, QString const &CacheKey,
                                               QByteArray const *Fallback) const
{
    if (!Valid)
    {
        // The limits may never have been filled on an invalid item, so Out can be empty rather
        // than ItemArrayCount bytes long.
        Out = TabMin;
        return;
    }
    ReadCache(LinearIndex, CacheKey, Fallback, Out);
}

QJsonObject CLASS_VARS_ITEM_BYTE_ARRAY::ToJson() const
{
    QJsonObject Json = CLASS_VARS_ITEM::ToJson();
    if (!Valid)
        return Json;
    // The first byte speaks for the whole array, as the limits are filled uniformly. An empty
    // array, as with ItemArrayCount 0, is written as 0.
    Json.insert("Min", TabMin.isEmpty() ? 0 : static_cast<int>(static_cast<signed char>(TabMin.at(0))));
    Json.insert("Max", TabMax.isEmpty() ? 0 : static_cast<int>(static_cast<signed char>(TabMax.at(0))));
    Json.insert("ItemArrayCount", ItemArrayCount);
    // Stored values by enumeration name, defaults as numbers.
    InsertStoredJson(
        Json, [this](QByteArray const &Bytes) { return WriteByteList(Bytes, Enum); },
        [](QByteArray const &Bytes) { return WriteByteList(Bytes, nullptr); });
    return Json;
}
