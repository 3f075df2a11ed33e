/*
 * Checks how a path is resolved to an item of the variable tree and how the item writes its path
 * back. Resolution walks down from the root and collects a pair of dimension name and value for
 * each indexed level; writing back walks up to the root and uses those pairs up. The rows of the
 * main test make this round trip on the fixture's tree, while the later tests build small trees or
 * damaged pair lists for cases that resolution does not produce. The last test covers a leaf whose
 * dimension pairs are missing.
 */
#include "drxtest.h"
#include "qvj_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"

#include <QJsonArray>

typedef CLASS_VARS_TREE_ITEM::T_DIM_LIST DimList;
typedef CLASS_QVJ_PROTOCOL::T_ERROR_LIST ErrorList;

// Keeps the order of the list, so a comparison also checks that the outer dimension comes first,
// as in "DIM_CARD=1,DIM_FEBE=1".
static QString DimText(DimList const &List)
{
    QStringList Parts;
    for (auto const &Pair : List)
        Parts << Pair.first + "=" + QString::number(Pair.second);
    return Parts.join(',');
}

class TestQvjTree : public QObject
{
    Q_OBJECT
private slots:
    // A row gives the path below the root and all that resolution leaves behind, on failure too:
    // pairs collected before the failing part stay in the list. "written" starts with the root's
    // name, which the path given does not contain.
    void resolution_data()
    {
        QTest::addColumn<QString>("path"); // below the root
        QTest::addColumn<QString>("item"); // name of the item found, empty for none
        QTest::addColumn<QString>("dims"); // dimension list left by resolution
        QTest::addColumn<bool>("element");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("written"); // path written back from the item

        QString const Card = "system/hardware/$card/@items";
        QString const Febe = Card + "/slotB/$febe/@items";
        QTest::newRow("root alone") << ""
                                    << "DeviceObject"
                                    << "" << false << QStringList() << "DeviceObject";
        QTest::newRow("node") << "system"
                              << "system"
                              << "" << false << QStringList() << "DeviceObject/system";
        QTest::newRow("leaf") << "system/brightness"
                              << "brightness"
                              << "" << false << QStringList() << "DeviceObject/system/brightness";
        // The walk ends at the first part not found, so "more" appears in no message. The root
        // puts its own name in front of the missing part; a plain node, in the next row, reports
        // the missing part alone.
        QTest::newRow("unknown under root") << "nosuch/more"
                                            << ""
                                            << "" << false << QStringList{"E12:\"DeviceObject\": nosuch"} << "";
        QTest::newRow("unknown under node") << "system/nosuch/more"
                                            << ""
                                            << "" << false << QStringList{"E12:\"nosuch\""} << "";
        QTest::newRow("case differs") << "system/Brightness"
                                      << ""
                                      << "" << false << QStringList{"E12:\"Brightness\""} << "";
        // A leaf has nothing below it, and the message names the leaf instead of the part that
        // follows it.
        QTest::newRow("element after leaf") << "system/brightness/x"
                                            << ""
                                            << "" << false << QStringList{"E12:\"brightness\""} << "";
        // A path that ends at the dimension node means the whole collection: no pair is stored and
        // "element" stays false.
        QTest::newRow("collection") << Card << "@items"
                                    << "" << false << QStringList() << "DeviceObject/" + Card;
        // The name slotB is looked up in the enumeration and stored as its value 1; writing back
        // turns 1 into slotB again. "element" is true because the path ends right at the index,
        // with the same item found as for the collection.
        QTest::newRow("enumerated element")
            << Card + "/slotB"
            << "@items"
            << "DIM_CARD=1" << true << QStringList() << "DeviceObject/" + Card + "/slotB";
        // An enumerated dimension takes names only: 1 is refused even though it is the value of
        // slotB.
        QTest::newRow("number on enumerated dim") << Card + "/1"
                                                  << ""
                                                  << "" << false << QStringList{"E12:\"@items\": 1"} << "";
        QTest::newRow("unknown name") << Card + "/slotZ"
                                      << ""
                                      << "" << false << QStringList{"E12:\"@items\": slotZ"} << "";
        // Each indexed level adds its pair, and "element" is false again because the path goes on
        // below the last index.
        QTest::newRow("two dimensions") << Febe + "/1/@props/isAvailable"
                                        << "isAvailable"
                                        << "DIM_CARD=1,DIM_FEBE=1" << false << QStringList()
                                        << "DeviceObject/" + Febe + "/1/@props/isAvailable";
        QTest::newRow("decimal out of range") << Febe + "/2/@props"
                                              << ""
                                              << "DIM_CARD=1" << false << QStringList{"E12:\"@items\": 2"} << "";
        QTest::newRow("no integer") << Febe + "/x"
                                    << ""
                                    << "DIM_CARD=1" << false << QStringList{"E12:\"@items\": x"} << "";
        // The index is accepted and its pair stored before the child is looked for, so DIM_CARD=1
        // remains although no item is found.
        QTest::newRow("no child after index") << Card + "/slotB/nosuch"
                                              << ""
                                              << "DIM_CARD=1" << false << QStringList{"E12:\"@items\": nosuch"} << "";
        // The pair holds the value as written in the path, not an offset from the start of the
        // range: 4 stays 4 in a range from 1 to 4.
        QTest::newRow("range from 1, last")
            << "memories/$mem/@items/4/level"
            << "level"
            << "DIM_MEM=4" << false << QStringList() << "DeviceObject/memories/$mem/@items/4/level";
        QTest::newRow("range from 1, above") << "memories/$mem/@items/5"
                                             << ""
                                             << "" << false << QStringList{"E12:\"@items\": 5"} << "";
        QTest::newRow("range from 1, zero") << "memories/$mem/@items/0"
                                            << ""
                                            << "" << false << QStringList{"E12:\"@items\": 0"} << "";
        // The text is read as a decimal number, so 03 gives 3 and comes back without its zero.
        QTest::newRow("leading zero") << "memories/$mem/@items/03"
                                      << "@items"
                                      << "DIM_MEM=3" << true << QStringList() << "DeviceObject/memories/$mem/@items/3";
    }
    void resolution()
    {
        QFETCH(QString, path);
        QFETCH(QString, item);
        QFETCH(QString, dims);
        QFETCH(bool, element);
        QFETCH(QStringList, errors);
        QFETCH(QString, written);
        QvjFixture F;
        DimList Dims;
        bool Element = false;
        ErrorList Errors;
        CLASS_VARS_TREE_ITEM *Found = F.Resolve(path, &Dims, &Element, Errors);
        QCOMPARE(Found != nullptr ? Found->GetName() : QString(), item);
        // The pairs must be compared here, as writing the path back below empties the list.
        QCOMPARE(DimText(Dims), dims);
        QCOMPARE(Element, element);
        QCOMPARE(ErrorTexts(Errors), errors);
        if (Found != nullptr)
        {
            QStringList Written;
            // Each dimension node on the way up takes its pair out of the list; a pair left over
            // would mean that a level was skipped.
            Found->AddingParentNameToList(Written, Dims);
            QCOMPARE(Written.join('/'), written);
            QVERIFY(Dims.isEmpty());
        }
    }

    // Nothing stops two siblings from having the same name: both stay in the list of children, and
    // a look-up returns the one appended first.
    void firstOfSameNamedSiblings()
    {
        CLASS_VARS_TREE_ITEM_ROOT Root("R");
        auto *First = new CLASS_VARS_TREE_ITEM_NODE("twin", CLASS_VARS_TREE_ITEM::NODE, &Root);
        auto *Second = new CLASS_VARS_TREE_ITEM_NODE("twin", CLASS_VARS_TREE_ITEM::NODE, &Root);
        Root.AppendChild(First);
        Root.AppendChild(Second);
        QStringList Path{"twin"};
        DimList Dims;
        bool Element = false;
        ErrorList Errors;
        QCOMPARE(Root.GetTreeItemObj(Path, &Dims, &Element, Errors), First);
        QCOMPARE(First->GetParent(), &Root);
        QCOMPARE(Root.GetChilds().size(), 2);
        QCOMPARE(int(Second->GetItemType()), 1);
    }

    // Writing back meets pairs that do not fit the tree. The path is built from the item upwards,
    // so a stop leaves the lower end of the path and nothing of the levels above.
    void writeBackWithBadPairs()
    {
        QvjFixture F;
        DimList Dims;
        bool Element = false;
        ErrorList Errors;
        CLASS_VARS_TREE_ITEM *Leaf =
            F.Resolve("system/hardware/$card/@items/slotC/$febe/@items/0/@props/isAvailable", &Dims, &Element, Errors);
        QVERIFY(Leaf != nullptr);
        // An out-of-range value stops the path at that dimension node.
        DimList Bad{{"DIM_CARD", 1}, {"DIM_FEBE", 7}};
        // DIM_FEBE is the inner dimension and is met first on the way up. Its 7 ends the walk
        // there, so the valid DIM_CARD=1 is never reached.
        QStringList Path;
        Leaf->AddingParentNameToList(Path, Bad);
        QCOMPARE(Path.join('/'), QString("@props/isAvailable"));
        // A value without a name in the enumeration stops it too.
        QMap<int, QString> const SparseNames{{0, "zero"}, {2, "two"}};
        CLASS_VARS_ENUM Sparse("ENUM_SPARSE", &SparseNames, &SparseNames, nullptr, 0);
        // The range 0 to 2 admits 1, but the enumeration names only 0 and 2, so the range check
        // alone would let this value through.
        CLASS_VARS_DIM Dim("DIM_SPARSE", 0, 2, &Sparse, 0);
        CLASS_VARS_TREE_ITEM_ROOT Root("R");
        auto *Node = new CLASS_VARS_TREE_ITEM_NODE_DIM("@items", &Dim, &Root);
        Root.AppendChild(Node);
        DimList Hole{{"DIM_SPARSE", 1}};
        // Path still holds the result of the case before, and names are added to what it contains.
        Path.clear();
        Node->AddingParentNameToList(Path, Hole);
        // Here the node that fails is the starting item itself, so not even "@items" is written.
        QVERIFY(Path.isEmpty());
        DimList Named{{"DIM_SPARSE", 2}};
        Node->AddingParentNameToList(Path, Named);
        QCOMPARE(Path.join('/'), QString("R/@items/two"));
    }

    // The leaf is found with DIM_MEM=2 in Dims, but the calls that must fail get an empty list
    // instead, from which no index into the variable can be computed.
    void replaceAtLeafRefusesUnfoldableIndex()
    {
        QvjFixture F;
        DimList Dims;
        bool Element = false;
        ErrorList Errors;
        CLASS_VARS_TREE_ITEM *Leaf = F.Resolve("memories/$mem/@items/2/level", &Dims, &Element, Errors);
        QVERIFY(Leaf != nullptr);
        QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
        QVERIFY(!Leaf->ExtractReplaceEvents(Events, QJsonValue(0.5), DimList(), Errors, false));
        QCOMPARE(ErrorTexts(Errors), QStringList{"E13:\"level\": index"});
        // The refused value must not leave an event behind that would later be carried out.
        QVERIFY(Events.isEmpty());
        // Its form is then undefined.
        QVERIFY(Leaf->ToJson(CLASS_QVJ_PROTOCOL::QVJ_OP_GET, false, DimList(), QString()).isUndefined());
        // With the right pairs, an operator outside the enumeration still gives an undefined form.
        // Dims is not used up by this, and the next call needs it to read element 2.
        QVERIFY(Leaf->ToJson(CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR(9), false, Dims, QString()).isUndefined());
        QCOMPARE(Leaf->ToJson(CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE, false, Dims, QString()), QJsonValue(0.0));
    }
};
DRX_TEST(TestQvjTree)

#include "tst_qvj_tree.moc"
