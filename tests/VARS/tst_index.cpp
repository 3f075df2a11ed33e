/*
 * Checks how a list of dimensions is folded into one linear index and unfolded again, and how
 * dimensions and indexes are read from and written to JSON. Three dimensions and an index over
 * them are members shared by the tests, which just query them; the other cases build their own
 * local objects. An index refers to its dimensions by address, and the JSON constructors find
 * dimensions and enumerations by name in a table that the caller passes in.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class TestVarsIndex : public QObject
{
    Q_OBJECT
    CLASS_VARS_DIM DimA{"DIM_A", 0, 1, nullptr, 0};
    // This range starts at 1, so folding has to subtract the minimum: the value 2 counts as offset
    // 1.
    CLASS_VARS_DIM DimB{"DIM_B", 1, 3, nullptr, 0};
    CLASS_VARS_DIM DimC{"DIM_C", 0, 3, nullptr, 0};
    // Must stay below the three dimensions. Members are constructed in the order of declaration,
    // and the index takes the addresses of objects that have to exist by then.
    CLASS_VARS_INDEX Index{"IDX_T", {&DimA, &DimB, &DimC}, 2};

private slots:
    // The sizes are 2, 3 and 4, so there are 24 items. A dimension's weight is the product of the
    // sizes after it: 3 * 4 = 12, then 4, then 1. The last dimension therefore varies fastest.
    void weightsAndItems()
    {
        QVERIFY(Index.IsValid());
        QCOMPARE(int(Index.GetNumberOfDimensions()), 3);
        QCOMPARE(Index.GetNumberOfItems(), 24);
        QCOMPARE(Index.GetDimWeight(0), 12);
        QCOMPARE(Index.GetDimWeight(1), 4);
        QCOMPARE(Index.GetDimWeight(2), 1);
        QCOMPARE(Index.GetDim(1), &DimB);
        // Positions run from 0 to 2, and asking for one past the end gives null.
        QVERIFY(Index.GetDim(3) == nullptr);
    }

    // The linear index is the sum of (value - minimum) * weight. The "example" row gives 1 * 12 +
    // (2 - 1) * 4 + 0 * 1 = 16, and "last" gives 12 + 8 + 3 = 23. A value out of range or a list
    // of the wrong length is refused, and GetLinearIndex then answers -1.
    void fold_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("linear");
        QTest::newRow("first") << QList<int>{0, 1, 0} << true << 0;
        QTest::newRow("last") << QList<int>{1, 3, 3} << true << 23;
        QTest::newRow("example") << QList<int>{1, 2, 0} << true << 16;
        QTest::newRow("outer too big") << QList<int>{2, 1, 0} << false << -1;
        QTest::newRow("middle too small") << QList<int>{0, 0, 0} << false << -1;
        QTest::newRow("short") << QList<int>{0, 1} << false << -1;
        QTest::newRow("long") << QList<int>{0, 1, 0, 0} << false << -1;
    }
    void fold()
    {
        QFETCH(QList<int>, values);
        QFETCH(bool, ok);
        QFETCH(int, linear);
        // What VerifyVarIndex leaves here is compared for accepted rows alone, so the -1 of the
        // refused rows applies to GetLinearIndex and not to this output.
        int Out = 99;
        QCOMPARE(Index.VerifyVarIndex(values, &Out), ok);
        if (ok)
            QCOMPARE(Out, linear);
        std::vector<int> Vector(values.begin(), values.end());
        QCOMPARE(Index.VerifyVarIndex(Vector, &Out), ok);
        // Starts as the opposite of the expected result, so a call that never writes the flag
        // fails the comparison.
        bool Ok = !ok;
        QCOMPARE(Index.GetLinearIndex(Vector, &Ok), linear);
        QCOMPARE(Ok, ok);
        if (ok)
        {
            // The 7 put in beforehand must survive: GetIndexInList appends to the list and does
            // not replace it. A caller that reuses a list has to clear it first.
            QList<int> Back{7};
            Index.GetIndexInList(linear, Back);
            QCOMPARE(Back, QList<int>{7} + values);
        }
    }

    // Unfolding and folding again must give back each of the 24 linear indexes, so no two of them
    // can share a set of values.
    void unfoldFoldAll()
    {
        for (int i = 0; i < Index.GetNumberOfItems(); ++i)
        {
            std::vector<int> Values;
            Index.GetIndexInList(i, Values);
            bool Ok = false;
            QCOMPARE(Index.GetLinearIndex(Values, &Ok), i);
            QVERIFY(Ok);
        }
    }

    // An index without dimensions is valid and has one item, the empty product. Its one linear
    // index is 0, reached with an empty list, and any value given is one too many.
    void emptyIndex()
    {
        CLASS_VARS_INDEX Empty("IDX_E", {}, 0);
        QVERIFY(Empty.IsValid());
        QCOMPARE(Empty.GetNumberOfItems(), 1);
        QCOMPARE(int(Empty.GetNumberOfDimensions()), 0);
        int Out = 5;
        QVERIFY(Empty.VerifyVarIndex(QList<int>{}, &Out));
        QCOMPARE(Out, 0);
        QVERIFY(!Empty.VerifyVarIndex(QList<int>{0}, &Out));
        QList<int> List;
        Empty.GetIndexInList(0, List);
        QVERIFY(List.isEmpty());
        // An empty "DimTab" is refused when read back.
        QHash<QString, CLASS_VARS_DIM const *> Table;
        CLASS_VARS_INDEX Back(Empty.ToJson(), &Table);
        QVERIFY(!Back.IsValid());
    }

    void dimRange()
    {
        // Both ends belong to the range, so 0 to 9 makes ten values.
        CLASS_VARS_DIM Dim("DIM_R", 0, 9, nullptr, 0);
        QVERIFY(!Dim.IsInRange(-1));
        QVERIFY(Dim.IsInRange(0));
        QVERIFY(Dim.IsInRange(9));
        QVERIFY(!Dim.IsInRange(10));
        QCOMPARE(Dim.GetNumberOfValues(), 10);
        // The minimum is passed as an unsigned number, and -2 goes in as its wrapped equivalent.
        // It must be read back as signed, otherwise the range -2 to 2 would not have five values.
        CLASS_VARS_DIM Negative("DIM_N", static_cast<unsigned int>(-2), 2, nullptr, 0);
        QCOMPARE(Negative.GetMinValue(), -2);
        QVERIFY(Negative.IsInRange(-1));
        QCOMPARE(Negative.GetNumberOfValues(), 5);
    }

    // Lists the values that a dimension runs through. With an enumeration attached, the range
    // selects positions in its sorted values; without one, the range itself is the list.
    void dimInList()
    {
        QMap<int, QString> Values{{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {5, "f"}};
        // Here positions and values differ, which the first map cannot show because its values
        // equal their positions. Range 1 to 2 selects 5 and 10, and range 3 to 8 finds just
        // position 3, the value 15; positions past the end are skipped.
        QMap<int, QString> Sparse{{0, "a"}, {5, "b"}, {10, "c"}, {15, "d"}};
        CLASS_VARS_ENUM Enum("E", &Values, nullptr, nullptr, 0);
        CLASS_VARS_ENUM SparseEnum("S", &Sparse, nullptr, nullptr, 0);
        CLASS_VARS_DIM D1("D1", 2, 4, &Enum, 0);
        CLASS_VARS_DIM D2("D2", 1, 2, &SparseEnum, 0);
        CLASS_VARS_DIM D3("D3", 3, 5, nullptr, 0);
        CLASS_VARS_DIM D4("D4", 3, 8, &SparseEnum, 0);
        CLASS_VARS_INDEX Idx("I", {&D1, &D2, &D3, &D4}, 0);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // of macro arguments.
        QCOMPARE(Idx.GetDimInList(&D1), (QList<int>{2, 3, 4}));
        QCOMPARE(Idx.GetDimInList(&D2), (QList<int>{5, 10}));
        QCOMPARE(Idx.GetDimInList(&D3), (QList<int>{3, 4, 5}));
        QCOMPARE(Idx.GetDimInList(&D4), (QList<int>{15}));
        QVERIFY(Idx.GetDimInList(&DimA).isEmpty());
        // Same name and range as D3 but another object. The lookup goes by address, so the answer
        // is empty.
        CLASS_VARS_DIM SameName("D3", 3, 5, nullptr, 0);
        QVERIFY(Idx.GetDimInList(&SameName).isEmpty());
    }

    // Compares as many leading entries as the index has dimensions. With three dimensions the
    // trailing 9 is ignored, while a list of two entries is too short to match. With no dimensions
    // there is nothing to compare, so any two lists match.
    void sameDimensionsList()
    {
        QVERIFY(Index.IsSameDimensionsList(QList<int>{1, 2, 3}, QList<int>{1, 2, 3, 9}));
        QVERIFY(!Index.IsSameDimensionsList(QList<int>{1, 2}, QList<int>{1, 2, 3}));
        QVERIFY(!Index.IsSameDimensionsList(std::vector<int>{1, 2, 4}, std::vector<int>{1, 2, 3}));
        CLASS_VARS_INDEX Empty("IDX_E", {}, 0);
        QVERIFY(Empty.IsSameDimensionsList(QList<int>{}, QList<int>{5}));
    }

    void dimJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<unsigned int>("revision");
        QTest::addColumn<bool>("hasEnum");
        // The minimum 3.9 is cut to 3, not rounded. In the next row the revision 4294967297 is
        // 2^32 + 1 and keeps its low 32 bits, which gives 1.
        QTest::newRow("fraction") << R"({"Name":"D","Min":3.9,"Max":5})" << true << true << 3 << 5 << 0u << false;
        QTest::newRow("revision") << R"({"Name":"D","Min":0,"Max":5,"VerVar":4294967297})" << true << true << 0 << 5
                                  << 1u << false;
        QTest::newRow("negative") << R"({"Name":"D","Min":-4,"Max":-1})" << true << true << -4 << -1 << 0u << false;
        QTest::newRow("enum known") << R"({"Name":"D","Min":0,"Max":1,"EnumName":"E"})" << true << true << 0 << 1 << 0u
                                    << true;
        // An enumeration name that the table lacks does not make the dimension invalid. It just
        // has no enumeration, as when no table is passed at all.
        QTest::newRow("enum unknown") << R"({"Name":"D","Min":0,"Max":1,"EnumName":"F"})" << true << true << 0 << 1
                                      << 0u << false;
        QTest::newRow("no table") << R"({"Name":"D","Min":0,"Max":1,"EnumName":"E"})" << false << true << 0 << 1 << 0u
                                  << false;
        // In the refused rows the columns after "valid" are fillers, because the test returns
        // before it reads them.
        QTest::newRow("no max") << R"({"Name":"D","Min":0})" << true << false << 0 << 0 << 0u << false;
        QTest::newRow("no name") << R"({"Min":0,"Max":1})" << true << false << 0 << 0 << 0u << false;
        QTest::newRow("reversed") << R"({"Name":"D","Min":5,"Max":4})" << true << false << 0 << 0 << 0u << false;
    }
    void dimJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, withTable);
        QFETCH(bool, valid);
        QMap<int, QString> Values{{0, "a"}, {1, "b"}};
        CLASS_VARS_ENUM Enum("E", &Values, nullptr, nullptr, 0);
        QHash<QString, CLASS_VARS_ENUM const *> Table{{"E", &Enum}};
        CLASS_VARS_DIM Dim(QJsonDocument::fromJson(json.toUtf8()).object(), withTable ? &Table : nullptr);
        QCOMPARE(Dim.IsValid(), valid);
        if (!valid)
        {
            QVERIFY(Dim.ToJson().isEmpty());
            return;
        }
        QTEST(Dim.GetMinValue(), "min");
        QTEST(Dim.GetMaxValue(), "max");
        QTEST(Dim.GetVerVarRevision(), "revision");
        QFETCH(bool, hasEnum);
        QCOMPARE(Dim.GetEnum() != nullptr, hasEnum);
        // A name that was not resolved is dropped on writing: the row with "F" comes out without
        // "EnumName".
        QCOMPARE(Dim.ToJson().contains("EnumName"), hasEnum);
        CLASS_VARS_DIM Back(Dim.ToJson(), &Table);
        QCOMPARE(Back.ToJson(), Dim.ToJson());
    }

    void indexJson()
    {
        QHash<QString, CLASS_VARS_DIM const *> Table{{"DIM_A", &DimA}, {"DIM_B", &DimB}, {"DIM_C", &DimC}};
        QJsonObject Json = Index.ToJson();
        QCOMPARE(Json.value("DimTab").toArray().size(), 3);
        QCOMPARE(Json.value("VerVar").toDouble(), 2.0);
        CLASS_VARS_INDEX Back(Json, &Table);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetNumberOfItems(), 24);
        QCOMPARE(Back.ToJson(), Json);
        // Unlike a dimension, which does without its enumeration table, an index cannot be built
        // from this JSON when the table is null.
        QVERIFY(!CLASS_VARS_INDEX(Json, nullptr).IsValid());

        // One bad entry refuses the whole index. The cases are an unknown name between two known
        // ones, an entry without a name, an empty name, an entry that is no object, a missing
        // index name and a missing "DimTab".
        QStringList Bad{R"({"Name":"I","DimTab":[{"DimName":"DIM_A"},{"DimName":"DIM_X"},{"DimName":"DIM_C"}]})",
                        R"({"Name":"I","DimTab":[{"DimName":"DIM_A"},{}]})",
                        R"({"Name":"I","DimTab":[{"DimName":""}]})",
                        R"({"Name":"I","DimTab":[5]})",
                        R"({"DimTab":[{"DimName":"DIM_A"}]})",
                        R"({"Name":"I"})"};
        for (QString const &Text : Bad)
        {
            CLASS_VARS_INDEX Idx(QJsonDocument::fromJson(Text.toUtf8()).object(), &Table);
            // The loop has no data rows to name the case, so the JSON text itself is the failure
            // message.
            QVERIFY2(!Idx.IsValid(), qPrintable(Text));
            QVERIFY(Idx.ToJson().isEmpty());
        }
    }

    void oversizedIndexInvalid()
    {
        // Used twice, this gives 100000 * 100000 = 10^10 items, far more than an int can count, so
        // the index must come out invalid and not with a wrapped size.
        CLASS_VARS_DIM Big("DIM_BIG", 0, 99999, nullptr, 0);
        QHash<QString, CLASS_VARS_DIM const *> Table{{"DIM_BIG", &Big}};
        CLASS_VARS_INDEX Idx(
            QJsonDocument::fromJson(R"({"Name":"I","DimTab":[{"DimName":"DIM_BIG"},{"DimName":"DIM_BIG"}]})").object(),
            &Table);
        QVERIFY(!Idx.IsValid());
        CLASS_VARS_DIM Ok("DIM_OK", 0, 3, nullptr, 0);
        // A large product that still fits: 4 * 100663302 = 402653208 is below 2147483647, so the
        // index is valid.
        CLASS_VARS_DIM Huge("DIM_HUGE", 0, 100663301, nullptr, 0);
        CLASS_VARS_INDEX Debug("I", {&Ok, &Huge}, 0);
        QVERIFY(Debug.IsValid());
        QCOMPARE(Debug.GetNumberOfItems(), 402653208);
    }
};
// The moc include below has to follow the class, whose Q_OBJECT code is generated from this source
// file.
DRX_TEST(TestVarsIndex)

#include "tst_index.moc"
