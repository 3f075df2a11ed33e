/*
 * Drives the byte, bit and variant array stores through writes, reads, defaults and JSON, then
 * checks the description of the memory levels. A store is built with its range, default and
 * dimensions, written through SetCacheValue under a cache key, and asked which indexes differ from
 * the default. Its ToJson() result then feeds the second constructor, and the rebuilt store must
 * give the same values and the same JSON. Enum names in the JSON are resolved through a table
 * handed to that constructor. Inputs whose lengths, keys or names do not fit must leave IsValid()
 * false.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemBoolArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemByteArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItemVariantArray.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"

#include <QBitArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

// Takes ints so that values up to 255 can be listed without a narrowing error. Appending byte by
// byte also keeps zero bytes, which a C string would end at.
static QByteArray Bytes(std::initializer_list<int> List)
{
    QByteArray Out;
    for (int B : List)
        Out.append(static_cast<char>(B));
    return Out;
}
// The leftmost character is bit 0: "101" sets bits 0 and 2. The pattern length gives the array
// size, so trailing zeros count.
static QBitArray Bits(char const *Pattern)
{
    QBitArray Out(int(qstrlen(Pattern)));
    for (int i = 0; Pattern[i]; ++i)
        Out.setBit(i, Pattern[i] == '1');
    return Out;
}
// Default function that depends on the index. Only the first byte moves: {3, 4} at index 1 gives
// {4, 4}. The given array must not be empty.
static QByteArray AddIndex(QByteArray const &Given, int Index)
{
    QByteArray Out = Given;
    Out[0] = char(Out[0] + Index);
    return Out;
}
// Default function that sets one bit per index, so the index must stay below the number of bits;
// the caller uses 3 items of 3 bits for that reason.
static QBitArray DiagonalBit(QBitArray const &Given, int Index)
{
    QBitArray Out = Given;
    Out.setBit(Index);
    return Out;
}
// Default function for two-element lists: {5, 5} at index 2 gives {5 * 10 + 2, 5} = {52, 5}. The
// second element passes through unchanged.
static QList<QVariant> ScaleDefault(QList<QVariant> const &Given, int Index)
{
    return {Given.at(0).toInt() * 10 + Index, Given.at(1)};
}

// The slots share no state: each builds its own stores, so they can run alone or in any order.
class TestArrayStores : public QObject
{
    Q_OBJECT
private slots:
    void byteArrayStore()
    {
        // Range 0 to 200, cached, default 5, two items of three bytes. The single default fills
        // all three bytes of an item.
        CLASS_VARS_ITEM_BYTE_ARRAY Store(0, 200, true, 5, 2, 3, nullptr, "TAB_BYTE");
        QVERIFY(Store.IsValid());
        QByteArray Out;
        Store.GetCacheValue(1, Out, "");
        QCOMPARE(Out, Bytes({5, 5, 5}));
        // Writing the default value must not count as a difference; the list of differing indexes
        // is what shows it.
        Store.SetCacheValue(1, Bytes({5, 5, 5}), "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        Store.SetCacheValue(1, Bytes({5, 6, 5}), "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), QList<int>{1});
        QJsonObject Json = Store.ToJson();
        QCOMPARE(Json.value("Min").toInt(), 0);
        // The bound is written as a signed char: 200 - 256 = -56. Reading it back as an unsigned
        // char has to restore 200, which is checked below on the rebuilt store.
        QCOMPARE(Json.value("Max").toInt(), -56);
        QCOMPARE(Json.value("ItemArrayCount").toInt(), 3);
        QCOMPARE(Json.value("SingleDefault").toArray(), QJsonArray({5, 5, 5}));
        CLASS_VARS_ITEM_BYTE_ARRAY Back(Json, nullptr);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetMax(), (unsigned char)200);
        Back.GetCacheValue(1, Out, "");
        QCOMPARE(Out, Bytes({5, 6, 5}));
        QCOMPARE(Back.ToJson(), Json);
        // Going back to the default removes the difference recorded earlier for index 1.
        Store.SetCacheValue(1, Bytes({5, 5, 5}), "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        // A value shorter than the item is kept at its own length: two bytes go in and two come
        // out, with no padding to three.
        Store.SetCacheValue(0, Bytes({1, 2}), "");
        Store.GetCacheValue(0, Out, "");
        QCOMPARE(Out, Bytes({1, 2}));
    }

    void byteArrayDefaultLists()
    {
        // One default per item, passed by pointer; the list length has to equal the item count.
        QList<QByteArray> Defaults{Bytes({1, 2}), Bytes({3, 4})};
        CLASS_VARS_ITEM_BYTE_ARRAY Plain(0, 255, true, &Defaults, 2, 2, nullptr, "TAB_BYTE");
        QVERIFY(Plain.IsValid());
        QCOMPARE(Plain.ToJson().value("TabDefault").toArray(), QJsonArray({QJsonArray{1, 2}, QJsonArray{3, 4}}));
        QVERIFY(!Plain.ToJson().contains("SingleDefault"));
        // The function works on top of the list: item 1 starts from {3, 4} and AddIndex adds 1 to
        // the first byte.
        CLASS_VARS_ITEM_BYTE_ARRAY Computed(0, 255, true, &Defaults, 2, 2, nullptr, "TAB_BYTE", AddIndex);
        QCOMPARE(Computed.GetDefaultValue(1), Bytes({4, 4}));
        // The JSON constructor receives no function, so the JSON must carry the computed defaults.
        // {4, 4} also shows that the index is not added a second time.
        CLASS_VARS_ITEM_BYTE_ARRAY Back(Computed.ToJson(), nullptr);
        QCOMPARE(Back.GetDefaultValue(1), Bytes({4, 4}));

        // Three defaults for two items are refused, as is the list below whose second entry is one
        // byte short.
        QList<QByteArray> Three{Bytes({1, 2}), Bytes({3, 4}), Bytes({5, 6})};
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(0, 255, true, &Three, 2, 2, nullptr, "TAB_BYTE").IsValid());
        QList<QByteArray> Ragged{Bytes({1, 2}), Bytes({3})};
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(0, 255, true, &Ragged, 2, 2, nullptr, "TAB_BYTE").IsValid());
        // The uchar cast selects the single-default constructor; a bare 0 could also convert to a
        // null pointer for the list form. A zero item count and a zero element count are each
        // refused.
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(0, 255, true, uchar(0), 0, 2, nullptr, "TAB_BYTE").IsValid());
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(0, 255, true, uchar(0), 2, 0, nullptr, "TAB_BYTE").IsValid());
        CLASS_VARS_ITEM_BYTE_ARRAY Invalid(7, 255, true, uchar(0), 2, 0, nullptr, "TAB_BYTE");
        // Starts non-empty, so the check proves that reading an invalid store clears the output
        // instead of leaving it untouched.
        QByteArray Out = "x";
        Invalid.GetCacheValue(0, Out, "");
        QVERIFY(Out.isEmpty());
    }

    void byteArrayWithoutCache()
    {
        // With the cache off, a read fills the item with the minimum, 3, and not with the default,
        // 4. A fallback passed by the caller takes precedence over that minimum.
        CLASS_VARS_ITEM_BYTE_ARRAY Store(3, 9, false, 4, 2, 2, nullptr, "TAB_BYTE");
        QByteArray Out;
        Store.GetCacheValue(0, Out, "");
        QCOMPARE(Out, Bytes({3, 3}));
        QByteArray const Fallback = Bytes({8, 8});
        Store.GetCacheValue(0, Out, "", &Fallback);
        QCOMPARE(Out, Fallback);
        // Neither the write nor the added instance may create a cache key while the cache is off.
        Store.SetCacheValue(0, Fallback, "");
        Store.AddCacheInstance("A");
        QVERIFY(Store.GetCacheKeyList().isEmpty());
    }

    void byteArrayNames()
    {
        QMap<int, QString> Names{{0, "OFF"}, {1, "ON"}};
        CLASS_VARS_ENUM Enum("ENUM_SWITCH", &Names, nullptr, nullptr, 0);
        // The JSON constructor looks enums up by name in this table, so the key must match the
        // name given to the enum.
        QHash<QString, CLASS_VARS_ENUM const *> Table{{"ENUM_SWITCH", &Enum}};
        CLASS_VARS_ITEM_BYTE_ARRAY Store(0, 9, true, uchar(0), 2, 2, &Enum, "TAB_BYTE");
        Store.SetCacheValue(0, Bytes({1, 0}), "");
        // 7 is within the range but has no name, so the JSON mixes forms: the number 7 next to
        // "ON". The reader must accept both in one array.
        Store.SetCacheValue(1, Bytes({7, 1}), "");
        QJsonObject Json = Store.ToJson();
        QCOMPARE(Json.value("Values").toObject().value("0").toArray(), QJsonArray({"ON", "OFF"}));
        QCOMPARE(Json.value("Values").toObject().value("1").toArray(), QJsonArray({7, "ON"}));
        CLASS_VARS_ITEM_BYTE_ARRAY Back(Json, &Table);
        QVERIFY(Back.IsValid());
        QByteArray Out;
        Back.GetCacheValue(1, Out, "");
        QCOMPARE(Out, Bytes({7, 1}));
        // Values is a copy of the nested object, so the edited copy has to be inserted back into
        // Json. The unknown name "MAYBE" then makes the whole load invalid, not just that item.
        QJsonObject Values = Json.value("Values").toObject();
        Values.insert("0", QJsonArray({"ON", "MAYBE"}));
        Json.insert("Values", Values);
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(Json, &Table).IsValid());
    }

    // Items of zero bytes are accepted when they come from JSON, although the direct constructor
    // refuses them. The empty default and the empty value both match an ItemArrayCount of 0.
    void byteArrayZeroCount()
    {
        QJsonObject Json = QJsonDocument::fromJson(
                               R"({"Type":"BYTE_ARRAY","Size":0,"Count":2,"HasCache":true,"HasDefault":true,
                                   "Info":"TAB_BYTE","Min":0,"Max":0,"ItemArrayCount":0,"SingleDefault":[],
                                   "Values":{"1":[]},"ValuesCount":1})")
                               .object();
        CLASS_VARS_ITEM_BYTE_ARRAY Store(Json, nullptr);
        QVERIFY(Store.IsValid());
        QCOMPARE(Store.GetMin(), (unsigned char)0);
        QVERIFY(Store.GetTabMax().isEmpty());
        // With a Count of 2 the valid keys are 0 and 1. The value is still empty and ValuesCount
        // still 1, so key 3 is the only thing wrong.
        Json.insert("Values", QJsonObject{{"3", QJsonArray{}}});
        QVERIFY(!CLASS_VARS_ITEM_BYTE_ARRAY(Json, nullptr).IsValid());
    }

    void bitArrayStore()
    {
        // The first flag turns the cache on and the second is the default bit, here for four items
        // of three bits.
        CLASS_VARS_ITEM_BOOL_ARRAY Store(true, true, 4, 3, nullptr, "TAB_BOOL");
        QBitArray Out;
        Store.GetCacheValue(3, Out, "");
        QCOMPARE(Out, Bits("111"));
        Store.SetCacheValue(2, Bits("111"), "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        // Only the middle bit departs from "111", which is enough for index 2 to be listed.
        Store.SetCacheValue(2, Bits("101"), "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), QList<int>{2});
        CLASS_VARS_ITEM_BOOL_ARRAY Back(Store.ToJson(), nullptr);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.ToJson(), Store.ToJson());
        Back.GetCacheValue(2, Out, "");
        QCOMPARE(Out, Bits("101"));
        Store.SetCacheValue(2, Bits("111"), "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());

        // The default starts as "000" and DiagonalBit sets the bit of the item's own index, giving
        // 100, 010 and 001.
        CLASS_VARS_ITEM_BOOL_ARRAY Diagonal(true, false, 3, 3, nullptr, "TAB_BOOL", DiagonalBit);
        QCOMPARE(Diagonal.GetDefaultValue(1), Bits("010"));
        QCOMPARE(Diagonal.GetDefaultValue(2), Bits("001"));
        Diagonal.GetCacheValue(0, Out, "");
        QCOMPARE(Out, Bits("100"));

        // The count must match the items, three lists against four here, and each list must have
        // the full width, which the two-bit "11" below does not.
        QList<QBitArray> Three{Bits("101"), Bits("110"), Bits("000")};
        QVERIFY(!CLASS_VARS_ITEM_BOOL_ARRAY(true, &Three, 4, 3, nullptr, "TAB_BOOL").IsValid());
        QList<QBitArray> Ragged{Bits("101"), Bits("11")};
        QVERIFY(!CLASS_VARS_ITEM_BOOL_ARRAY(true, &Ragged, 2, 3, nullptr, "TAB_BOOL").IsValid());
        QVERIFY(!CLASS_VARS_ITEM_BOOL_ARRAY(true, true, 0, 3, nullptr, "TAB_BOOL").IsValid());

        // Without a cache the read gives cleared bits even though the default is true, as the byte
        // store gives its minimum.
        CLASS_VARS_ITEM_BOOL_ARRAY NoCache(false, true, 2, 2, nullptr, "TAB_BOOL");
        NoCache.GetCacheValue(0, Out, "");
        QCOMPARE(Out, Bits("00"));
    }

    // A default function that does not look at the index, run once: the store
    // is the same as with the function run at every index (defaults in and
    // out of range, flags, JSON form, a second application refused), the
    // JSON form read back gives the per-index form again.
    void uniformDefaultIsThePerIndexForm()
    {
        // Generic so that the bit and byte stores go through identical checks. A failing check
        // returns from this lambda only; the slot that called it carries on. Other must differ
        // from the default at index 2, or the difference test below finds nothing.
        auto const Same = [](auto &PerIndex, auto &Uniform, auto const &Fct, auto const &Other) {
            QVERIFY(PerIndex.ApplyCustomDefaultFunction(Fct));
            QVERIFY(Uniform.ApplyCustomUniformDefaultFunction(Fct));
            // Runs from -1 to the item count inclusive, one step outside at each end, so that the
            // out-of-range answers are compared too.
            for (int Index = -1; Index <= PerIndex.GetItemCount(); ++Index)
                QCOMPARE(Uniform.GetDefaultValue(Index), PerIndex.GetDefaultValue(Index));
            QVERIFY(Uniform.HasMultipleDefaultValues());
            QVERIFY(Uniform.HasCustomDefaultValue());
            QCOMPARE(QJsonDocument(Uniform.ToJson()).toJson(), QJsonDocument(PerIndex.ToJson()).toJson());
            // A default function can be applied once per store. The refusal holds across both
            // kinds: a uniform store takes no per-index function afterwards, nor the reverse.
            QVERIFY(!Uniform.ApplyCustomUniformDefaultFunction(Fct));
            QVERIFY(!Uniform.ApplyCustomDefaultFunction(Fct));
            QVERIFY(!PerIndex.ApplyCustomUniformDefaultFunction(Fct));
            // Writing an index's default back leaves nothing stored.
            Uniform.SetCacheValue(2, Other, "");
            QCOMPARE(Uniform.GetAllLinearIndexDifferentsFromDefault(""), QList<int>{2});
            // The value comes from the other store, so this passes only if both hold the same
            // default at index 2.
            Uniform.SetCacheValue(2, PerIndex.GetDefaultValue(2), "");
            QVERIFY(Uniform.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        };
        {
            CLASS_VARS_ITEM_BOOL_ARRAY PerIndex(true, false, 4, 3, nullptr, "TAB_BOOL");
            CLASS_VARS_ITEM_BOOL_ARRAY Uniform(true, false, 4, 3, nullptr, "TAB_BOOL");
            // Ignores the index and sets bit 1, turning "000" into "010" at each item; "111" is
            // therefore a differing value for the checks.
            std::function<QBitArray(QBitArray const &, int)> const Fct = [](QBitArray const &Given, int) {
                QBitArray Out = Given;
                Out.setBit(1);
                return Out;
            };
            Same(PerIndex, Uniform, Fct, Bits("111"));
            QCOMPARE(Uniform.GetDefaultValue(3), Bits("010"));
            CLASS_VARS_ITEM_BOOL_ARRAY Back(Uniform.ToJson(), nullptr);
            QCOMPARE(Back.ToJson(), PerIndex.ToJson());
        }
        {
            CLASS_VARS_ITEM_BYTE_ARRAY PerIndex(0, 200, true, 1, 5, 2, nullptr, "TAB_BYTE");
            CLASS_VARS_ITEM_BYTE_ARRAY Uniform(0, 200, true, 1, 5, 2, nullptr, "TAB_BYTE");
            // The index handed to AddIndex is fixed at 3, so the result is the same everywhere:
            // {1, 1} becomes {4, 1}.
            std::function<QByteArray(QByteArray const &, int)> const Fct = [](QByteArray const &Given, int) {
                return AddIndex(Given, 3);
            };
            Same(PerIndex, Uniform, Fct, Bytes({9, 9}));
            QCOMPARE(Uniform.GetDefaultValue(4), Bytes({4, 1}));
        }
    }

    void bitArrayNames()
    {
        QMap<int, QString> Names{{0, "A"}, {1, "B"}, {2, "C"}};
        CLASS_VARS_ENUM Enum("ENUM_ABC", &Names, nullptr, nullptr, 0);
        QHash<QString, CLASS_VARS_ENUM const *> Table{{"ENUM_ABC", &Enum}};
        // In a bit array the names stand for positions, not values: bits 0 and 2 of "101" become
        // "A" and "C". Without the enum the same default is written as true, false, true.
        QList<QBitArray> One{Bits("101")};
        CLASS_VARS_ITEM_BOOL_ARRAY Named(true, true, 2, 3, &Enum, "MAP_ENUM");
        CLASS_VARS_ITEM_BOOL_ARRAY Store(true, &One, 1, 3, &Enum, "MAP_ENUM");
        QCOMPARE(Store.ToJson().value("TabDefault").toArray(), QJsonArray({QJsonArray{"A", "C"}}));
        CLASS_VARS_ITEM_BOOL_ARRAY Plain(true, &One, 1, 3, nullptr, "MAP_ENUM");
        QCOMPARE(Plain.ToJson().value("TabDefault").toArray(), QJsonArray({QJsonArray{true, false, true}}));
        Named.SetCacheValue(1, Bits("010"), "");
        CLASS_VARS_ITEM_BOOL_ARRAY Back(Named.ToJson(), &Table);
        QVERIFY(Back.IsValid());
        QBitArray Out;
        Back.GetCacheValue(1, Out, "");
        QCOMPARE(Out, Bits("010"));
        // A list of names alone does not tell how many bits an item has, so the width of 3 is
        // checked apart from the value.
        QCOMPARE(Back.GetItemArrayCount(), 3);
    }

    void variantArrayStore()
    {
        QList<QVariant> Min{0, 0};
        QList<QVariant> Max{100, 100};
        QList<QVariant> Default{5, 5};
        // Minimum, maximum and default hold one entry per element, for three items of two
        // elements. With a UShort subtype an item takes 2 x 2 = 4 bytes.
        CLASS_VARS_ITEM_VARIANT_ARRAY Store(Min, Max, true, Default, 3, 2, nullptr, QMetaType::UShort, "TAB_WORD");
        QVERIFY(Store.IsValid());
        QCOMPARE(Store.GetSubtype(), QMetaType::UShort);
        QCOMPARE(int(Store.GetItemSize()), 4);
        // Unsigned 5 against a default of signed 5: the comparison goes by value, so the differing
        // type stores no difference.
        Store.SetCacheValue(0, {5u, 5u}, "");
        QVERIFY(Store.GetAllLinearIndexDifferentsFromDefault("").isEmpty());
        // A list shorter than the item counts as different even though its only element equals the
        // default.
        Store.SetCacheValue(0, {5}, "");
        Store.SetCacheValue(2, {7, 8}, "");
        QCOMPARE(Store.GetAllLinearIndexDifferentsFromDefault(""), (QList<int>{0, 2}));
        QList<QVariant> Out;
        Store.GetCacheValue(2, Out, "");
        QCOMPARE(Out, (QList<QVariant>{7, 8}));
        // Index 0 is set back to its default before the JSON step, because the JSON constructor
        // refuses a value list shorter than ItemArrayCount. Index 2 is then the only stored value.
        Store.SetCacheValue(0, Default, "");
        CLASS_VARS_ITEM_VARIANT_ARRAY Back(Store.ToJson(), nullptr);
        QVERIFY(Back.IsValid());
        Back.GetCacheValue(2, Out, "");
        // Compared through toInt(), so the check does not depend on which numeric type the JSON
        // reading produces.
        QCOMPARE(Out.at(1).toInt(), 8);
        QCOMPARE(Back.ToJson(), Store.ToJson());

        // With "WORD" in place of "TAB_WORD" the store reports an unknown subtype, although Int
        // was passed in.
        CLASS_VARS_ITEM_VARIANT_ARRAY Computed(Min, Max, true, Default, 3, 2, nullptr, QMetaType::Int, "WORD",
                                               ScaleDefault);
        QCOMPARE(Computed.GetSubtype(), QMetaType::UnknownType);
        // ScaleDefault gives 5 * 10 + 2 = 52 here and 5 * 10 + 0 = 50 for index 0. The second is
        // read through the cache, so a read with nothing stored uses the computed default.
        QCOMPARE(Computed.GetDefaultValue(2).at(0).toInt(), 52);
        Computed.GetCacheValue(0, Out, "");
        QCOMPARE(Out.at(0).toInt(), 50);

        // A default of one element does not fit items of two. The list form below fails for the
        // same reason in its second entry.
        QVERIFY(
            !CLASS_VARS_ITEM_VARIANT_ARRAY(Min, Max, true, {1}, 3, 2, nullptr, QMetaType::Int, "TAB_WORD").IsValid());
        QList<QList<QVariant>> Ragged{{1, 2}, {3}};
        QVERIFY(!CLASS_VARS_ITEM_VARIANT_ARRAY(Min, Max, true, &Ragged, 2, 2, nullptr, QMetaType::Int, "TAB_WORD")
                     .IsValid());
        QList<QList<QVariant>> Two{{1, 2}, {3, 4}};
        CLASS_VARS_ITEM_VARIANT_ARRAY Listed(Min, Max, true, &Two, 2, 2, nullptr, QMetaType::Int, "TAB_WORD");
        QVERIFY(Listed.IsValid());
        QJsonObject Json = Listed.ToJson();
        QVERIFY(Json.contains("TabDefault"));
        CLASS_VARS_ITEM_VARIANT_ARRAY ListedBack(Json, nullptr);
        QCOMPARE(ListedBack.GetDefaultValue(0).at(1).toInt(), 2);

        // An uncached read returns the minimum, {0, 0}, and not the default, {5, 5}. The JSON then
        // has no "Values" entry at all.
        CLASS_VARS_ITEM_VARIANT_ARRAY NoCache(Min, Max, false, Default, 1, 2, nullptr, QMetaType::Int, "TAB_WORD");
        NoCache.GetCacheValue(0, Out, "");
        QCOMPARE(Out, Min);
        NoCache.AddCacheInstance("A");
        QVERIFY(NoCache.GetCacheKeyList().isEmpty());
        QVERIFY(!NoCache.ToJson().contains("Values"));
        CLASS_VARS_ITEM_VARIANT_ARRAY Removed(Min, Max, true, Default, 1, 2, nullptr, QMetaType::Int, "TAB_WORD");
        Removed.AddCacheInstance("A");
        // Removes the instance with the empty key while "A" stays. A read for the missing key must
        // give the caller's fallback, {9, 9}, even though the store has a cache and a default.
        Removed.RemoveCacheInstance("");
        QList<QVariant> const Fallback{9, 9};
        Removed.GetCacheValue(0, Out, "", &Fallback);
        QCOMPARE(Out, Fallback);
    }

    void variantArrayNames()
    {
        QMap<int, QString> Names{{0, "ZERO"}, {1, "ONE"}};
        CLASS_VARS_ENUM Enum("ENUM_N", &Names, nullptr, nullptr, 0);
        QHash<QString, CLASS_VARS_ENUM const *> Table{{"ENUM_N", &Enum}};
        CLASS_VARS_ITEM_VARIANT_ARRAY Store({0, 0}, {9, 9}, true, {0, 0}, 2, 2, &Enum, QMetaType::Int, "TAB_WORD");
        Store.SetCacheValue(0, {1, 0}, "");
        Store.SetCacheValue(1, {1, 5}, "");
        QJsonObject Json = Store.ToJson();
        QCOMPARE(Json.value("Values").toObject().value("0").toArray(), QJsonArray({"ONE", "ZERO"}));
        // The unnamed 5 stays a number beside "ONE", as in the byte store.
        QCOMPARE(Json.value("Values").toObject().value("1").toArray(), QJsonArray({"ONE", 5}));
        CLASS_VARS_ITEM_VARIANT_ARRAY Back(Json, &Table);
        QVERIFY(Back.IsValid());
        QList<QVariant> Out;
        Back.GetCacheValue(0, Out, "");
        QCOMPARE(Out, (QList<QVariant>{1, 0}));
        // QVariant equality can convert between types, so the type is checked separately: a name
        // must come back as an int, not as text.
        QCOMPARE(Out.at(0).type(), QVariant::Int);
        // ValuesCount goes down to 1 together with the single entry. Otherwise the count mismatch
        // alone would make the load invalid and "TWO", which the enum lacks, would go untested.
        Json.insert("Values", QJsonObject{{"0", QJsonArray{"ONE", "TWO"}}});
        Json.insert("ValuesCount", 1);
        QVERIFY(!CLASS_VARS_ITEM_VARIANT_ARRAY(Json, &Table).IsValid());
    }

    void typedElementForm()
    {
        // Ten bits do not fill whole bytes, so the exact length has to survive the JSON form as
        // well as the set bit.
        QBitArray TenBits(10);
        TenBits.setBit(3);
        // Includes values that a careless conversion would spoil: 4000000000 is beyond a signed
        // int, the byte array has a zero in the middle, and the small integer types could widen to
        // int.
        QList<QVariant> List{QVariant(true),
                             QVariant(-4),
                             QVariant(4000000000u),
                             QVariant(qlonglong(-5)),
                             QVariant(qulonglong(7)),
                             QVariant(2.5),
                             QVariant(QString("txt")),
                             QVariant(Bytes({0x41, 0x42, 0x00, 0x43})),
                             QVariant(TenBits),
                             QVariant(1.5f),
                             QVariant(QList<QVariant>{1, QString("x")}),
                             QVariant::fromValue<short>(-3),
                             QVariant::fromValue<ushort>(3),
                             QVariant::fromValue<uchar>(200),
                             QVariant::fromValue<signed char>(-2)};
        QJsonArray Json = VariantArrayHlp_ListToTypedJson(List);
        QCOMPARE(Json.size(), List.size());
        // Positions 7 and 13 in the list are the byte array and the uchar. Their type numbers are
        // pinned because saved JSON depends on them.
        QCOMPARE(Json.at(7).toObject().value("ItemType").toInt(), 12);
        QCOMPARE(Json.at(13).toObject().value("ItemType").toInt(), 37);
        QList<QVariant> Back = VariantArrayHlp_TypedJsonToList(Json);
        QCOMPARE(Back.size(), List.size());
        for (int i = 0; i < List.size(); ++i)
        {
            // The type is compared before the value, since equality alone could accept a short
            // that came back as an int.
            QCOMPARE(Back.at(i).type(), List.at(i).type());
            QCOMPARE(Back.at(i), List.at(i));
        }
        // The short form of older files still reads.
        QJsonArray Old{QJsonObject{{"ItemType", 12}, {"Value", "AB"}}, QJsonObject{{"ItemType", 99}, {"Value", 1}}, 5};
        // Three entries go in and one comes out: the unknown type 99 and the bare 5 are dropped,
        // without stopping the rest from being read.
        QCOMPARE(VariantArrayHlp_TypedJsonToList(Old), (QList<QVariant>{QVariant(QByteArray("AB"))}));
    }

    void structStoreRoundTrip()
    {
        QList<QVariant> Min{0, 0.0, QString()};
        QList<QVariant> Max{10, 1.0, QString()};
        QList<QVariant> Default{1, 0.5, QString("n")};
        // The elements of an item have different types here: an int, a double and a string, each
        // with its own bounds and default.
        CLASS_VARS_ITEM_VARIANT_ARRAY Store(Min, Max, true, Default, 2, 3, nullptr, QMetaType::QVariantList, "STRUCT");
        Store.SetCacheValue(1, {2, 0.25, QString("m")}, "");
        QJsonObject Json = Store.ToJson();
        // Two forms meet in the same JSON: the bounds are written as objects, while the stored
        // values are plain numbers and strings.
        QVERIFY(Json.value("Min").toArray().at(0).isObject());
        QVERIFY(Json.value("Values").toObject().value("1").toArray().at(0).isDouble());
        CLASS_VARS_ITEM_VARIANT_ARRAY Back(Json, nullptr);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetDefaultValue(0u).at(2).toString(), QString("n"));
        // Compared by type because a JSON number does not distinguish 10 from 10.0; the integer
        // bound must not come back as a double.
        QCOMPARE(Back.GetTabMax().at(0).type(), QVariant::Int);
        QList<QVariant> Out;
        Back.GetCacheValue(1, Out, "");
        QCOMPARE(Out.at(2).toString(), QString("m"));
    }

    void variantJsonErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        // The part common to the rows: two items of two elements. It has no braces, so that Form
        // can add the default and the values before closing the object. Most failing rows then
        // differ from a valid form in one respect.
        QString const Base =
            R"("Type":"VARIANT_ARRAY","Size":4,"Count":2,"HasCache":true,"Info":"TAB_WORD","ItemArrayCount":2,"BaseItemType":2,"Min":[0,0],"Max":[9,9])";
        auto Form = [&](QString const &Rest) { return "{" + Base + "," + Rest + "}"; };
        QTest::newRow("ok") << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{"1":[2,2]},"ValuesCount":1)")
                            << true;
        QTest::newRow("empty values") << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{},"ValuesCount":0)")
                                      << true;
        // Without a default, neither "SingleDefault" nor "TabDefault" is needed; the next row
        // shows that HasDefault set to true requires one of them.
        QTest::newRow("no default") << Form(R"("HasDefault":false)") << true;
        QTest::newRow("default missing") << Form(R"("HasDefault":true)") << false;
        QTest::newRow("default short") << Form(R"("HasDefault":true,"SingleDefault":[1])") << false;
        // ValuesCount must equal the number of entries in "Values": it says 2 while only key 1 is
        // present.
        QTest::newRow("count differs")
            << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{"1":[2,2]},"ValuesCount":2)") << false;
        QTest::newRow("value short")
            << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{"1":[2]},"ValuesCount":1)") << false;
        // Keys are zero-based, so with a Count of 2 the key "2" is the first one out of range.
        QTest::newRow("key beyond count")
            << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{"2":[2,2]},"ValuesCount":1)") << false;
        QTest::newRow("key text")
            << Form(R"("HasDefault":true,"SingleDefault":[1,1],"Values":{"a":[2,2]},"ValuesCount":1)") << false;
        QTest::newRow("tab default") << Form(R"("HasDefault":true,"TabDefault":[[1,1],[2,2]])") << true;
        // "TabDefault" needs one entry per item, and one entry does not cover two items.
        QTest::newRow("tab default short") << Form(R"("HasDefault":true,"TabDefault":[[1,1]])") << false;
        QTest::newRow("empty") << "{}" << false;
    }
    void variantJsonErrors()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        CLASS_VARS_ITEM_VARIANT_ARRAY Store(QJsonDocument::fromJson(json.toUtf8()).object(), nullptr);
        QCOMPARE(Store.IsValid(), valid);
        if (valid)
        {
            // Index 5 is past the two items, so this reads outside the range twice and expects the
            // same answer.
            if (Store.HasMultipleDefaultValues())
                QCOMPARE(Store.GetDefaultValue(5u), Store.GetDefaultValue(5u));
            // Compares the store's own output after a further round trip, not the input text,
            // whose layout may differ. An invalid store gives an empty object instead.
            QCOMPARE(CLASS_VARS_ITEM_VARIANT_ARRAY(Store.ToJson(), nullptr).ToJson(), Store.ToJson());
        }
        else
            QVERIFY(Store.ToJson().isEmpty());
    }

    void persistenceDescription()
    {
        CLASS_VARSMEMFAT_INFO_FILE Info(VAR_MEM_FILE_LEVEL_1);
        QCOMPARE(Info.GetIdentifier("FILE_BANK"), -1);
        QVERIFY(!Info.IsBeingSaved());
        // Flagging a bank that is not registered has no effect: it neither starts a save nor
        // registers the bank, whose identifier stays -1.
        Info.SetSaveFlag("FILE_BANK", true);
        QVERIFY(!Info.IsBeingSaved());
        QCOMPARE(Info.GetIdentifier("FILE_BANK"), -1);
        Info.Register("FILE_BANK", 7);
        Info.SetSaveFlag("FILE_BANK", true);
        QVERIFY(Info.IsBeingSaved());
        // Registering again replaces the identifier and clears the save flag, so a save marked
        // under identifier 7 does not carry over to 9.
        Info.Register("FILE_BANK", 9);
        QCOMPARE(Info.GetIdentifier("FILE_BANK"), 9);
        QVERIFY(!Info.IsBeingSaved());
        Info.Register("FILE_PREF_BANK", 1);
        Info.SetSaveFlag("FILE_PREF_BANK", true);
        // The flag is set twice on purpose: it is not a counter, and one Unregister is enough to
        // end the saving state.
        Info.SetSaveFlag("FILE_PREF_BANK", true);
        QVERIFY(Info.IsBeingSaved());
        Info.Unregister("FILE_PREF_BANK");
        QVERIFY(!Info.IsBeingSaved());
        Info.Unregister("NONE");
        // Level 1 already supports this bank, and adding it again keeps both entries, hence a
        // count of 2.
        Info.AddSupportedBank("FILE_BANK");
        QCOMPARE(Info.GetSupportedBanks().count("FILE_BANK"), 2);
    }

    void memoryLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<unsigned int>("interval");
        QTest::addColumn<bool>("wait");
        // An empty bank name means that the level supports none, as at both ends, 0 and 7. Only
        // level 4 is protected; levels 5 and 6 save at the longer interval and wait for idle.
        QTest::newRow("0") << 0 << "" << false << 300u << false;
        QTest::newRow("1") << 1 << "FILE_BANK" << false << 300u << false;
        QTest::newRow("2") << 2 << "FILE_PREF_BANK" << false << 300u << false;
        QTest::newRow("3") << 3 << "FILE_BANK" << false << 300u << false;
        QTest::newRow("4") << 4 << "FILE_BANK" << true << 300u << false;
        QTest::newRow("5") << 5 << "FILE_BANK" << false << 2000u << true;
        QTest::newRow("6") << 6 << "FILE_BANK" << false << 2000u << true;
        QTest::newRow("7") << 7 << "" << false << 300u << false;
    }
    void memoryLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, bank);
        CLASS_VARSMEMFAT_INFO_FILE Info(static_cast<_VAR_MEM_FILE_LEVEL>(level));
        QCOMPARE(int(Info.GetMemLevel()), level);
        // An empty name must become an empty list, not a list holding one empty string.
        QCOMPARE(Info.GetSupportedBanks(), bank.isEmpty() ? QStringList() : QStringList{bank});
        QCOMPARE(Info.IsSupportedBank("FILE_BANK"), bank == "FILE_BANK");
        QTEST(Info.IsProtected(), "protect");
        QTEST(Info.GetSaveInterval(), "interval");
        QTEST(Info.GetWaitIdleBeforeSave(), "wait");
        QJsonObject Json = Info.ToJson();
        // Just the class name and the level are written. Banks, protection and timing are not part
        // of the JSON, so a reader has to get them from the level.
        QCOMPARE(Json.size(), 2);
        QCOMPARE(Json.value("MemInfoClassType").toString(), QString("CLASS_VARSMEMFAT_INFO_FILE"));
        QCOMPARE(Json.value("MemFileInfoLevel").toInt(), level);
    }

    void hugeStoreIsSparse()
    {
        // A dense store would need over 400 million bytes for these one-byte items. Building it,
        // and listing its differences, must depend on what was written and not on the item count.
        CLASS_VARS_ITEM_BYTE_ARRAY Big(0, 255, true, uchar(0), 402653208, 1, nullptr, "TAB_BYTE");
        QVERIFY(Big.IsValid());
        // The last valid index, the count minus one, so the upper limit is tested along with the
        // size.
        Big.SetCacheValue(402653207, Bytes({9}), "");
        QCOMPARE(Big.GetAllLinearIndexDifferentsFromDefault(""), QList<int>{402653207});
        QCOMPARE(Big.ToJson().value("ValuesCount").toInt(), 1);
    }
};
DRX_TEST(TestArrayStores)

#include "tst_array_stores.moc"
