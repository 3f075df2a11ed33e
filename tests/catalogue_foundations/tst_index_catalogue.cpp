/*
 * Checks the index objects of the catalogue: how many there are, which dimensions they have and in
 * what order, and how they fold a list of values into one linear position. The name table is the
 * way in for most checks, and it is compared with the global pointers and with a data file of
 * expected rows. Order matters throughout, because the first dimension weighs most in the linear
 * position and the last one weighs 1. Two small helpers serve the tests, one finding an index by
 * name and the other listing its dimension names in order.
 */
#include "drxtest.h"

#include "catalogue_fixture.h"

#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace
{
// Gives null for an unknown name, so tests check the result before they read through it.
CLASS_VARS_INDEX const *Index(QString const &Name)
{
    return IDX_HashTable.value(Name, nullptr);
}

// Keeps the dimensions in position order, so comparing two of these lists also catches swapped
// dimensions. The index must not be null.
QStringList DimNames(CLASS_VARS_INDEX const *I)
{
    QStringList Names;
    for (unsigned P = 0; P < I->GetNumberOfDimensions(); ++P)
        Names.append(I->GetDim(P)->GetName());
    return Names;
}
}

class TestIndexCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CatalogueFixture::Build(); }

    void countsAndShapes()
    {
        QCOMPARE(IDX_HashTable.size(), 126);
        // Slots 1 to 4 are addressed directly by the number of dimensions; slot 0 stays at zero.
        int ByDims[5] = {0, 0, 0, 0, 0};
        QStringList Twenty;
        for (auto It = IDX_HashTable.cbegin(); It != IDX_HashTable.cend(); ++It)
        {
            CLASS_VARS_INDEX const *I = It.value();
            QVERIFY2(I != nullptr && I->IsValid(), qPrintable(It.key()));
            QCOMPARE(I->GetName(), It.key());
            unsigned const N = I->GetNumberOfDimensions();
            // Must come before the count below: a failed check leaves the function, so N cannot
            // reach past the end of ByDims.
            QVERIFY2(N >= 1 && N <= 4, qPrintable(It.key()));
            ++ByDims[N];
            // The product is built in 64 bits, so an item count that had overflowed an int would
            // show up as a difference.
            qint64 Items = 1;
            for (unsigned P = 0; P < N; ++P)
            {
                // Dimensions are the catalogue's own objects.
                QCOMPARE(DIM_HashTable.value(I->GetDim(P)->GetName()), I->GetDim(P));
                Items *= I->GetDim(P)->GetNumberOfValues();
            }
            QCOMPARE(qint64(I->GetNumberOfItems()), Items);
            QVERIFY(I->GetExtToInternFct() == nullptr);
            QVERIFY(I->GetIntToExternFct() == nullptr);
            // Indexes with revision 20 are collected by name and compared after the loop; the
            // others must have revision 1.
            if (I->GetVerVarRevision() == 20)
                Twenty.append(It.key());
            else
                QCOMPARE(I->GetVerVarRevision(), 1u);
        }
        // The four counts add up to the whole table: 54 + 49 + 19 + 4 = 126.
        QCOMPARE(ByDims[1], 54);
        QCOMPARE(ByDims[2], 49);
        QCOMPARE(ByDims[3], 19);
        QCOMPARE(ByDims[4], 4);
        // A QHash has no fixed order of iteration, so the names are sorted before they are
        // compared with a fixed list.
        Twenty.sort();
        QCOMPARE(Twenty, (QStringList{"IDX_TALLY", "IDX_TALLY_ID", "IDX_TALLY_ID_SCREENAUX"}));
    }

    void objectsMatchData()
    {
        // Of the four columns, the second is the index name, the third its dimension names joined
        // by commas and the fourth its revision. The first is not compared.
        QVector<QStringList> const Rows = CatalogueFixture::ReadRows(QStringLiteral("indexes.tsv"));
        QCOMPARE(Rows.size(), 126);
        for (QStringList const &Row : Rows)
        {
            // Guards the accesses to columns 1 to 3 below.
            QCOMPARE(Row.size(), 4);
            CLASS_VARS_INDEX const *I = Index(Row[1]);
            QVERIFY2(I != nullptr, qPrintable(Row[1]));
            QCOMPARE(DimNames(I), Row[2].split(QLatin1Char(',')));
            QCOMPARE(I->GetVerVarRevision(), Row[3].toUInt());
        }
    }

    void globalsMatchTable()
    {
        // These compare addresses: the global and the table entry must be one object, not two
        // equal ones.
        QCOMPARE(Index("IDX_MICRO"), IDX_MICRO_Desc);
        QCOMPARE(Index("IDX_INPUT"), IDX_INPUT_Desc);
        QCOMPARE(Index("IDX_VARSCOM_INTERFACE"), IDX_VARSCOM_INTERFACE_Desc);
        QCOMPARE(IDX_INPUT_PIPE_Desc->GetDim(0), DIM_INPUT_Desc);
        QCOMPARE(IDX_INPUT_PIPE_Desc->GetDim(1), DIM_INPUT_PIPE_Desc);
        // Two separate objects although their dimension lists are the same, so an index cannot be
        // identified by its dimensions alone.
        QVERIFY(IDX_MASTERMEM_BANK_SLOT_Desc != IDX_SAVE_MASTERMEM_Desc);
        QCOMPARE(DimNames(IDX_MASTERMEM_BANK_SLOT_Desc), DimNames(IDX_SAVE_MASTERMEM_Desc));
    }

    void unknownNamesFindNothing()
    {
        // Names must match exactly. The list tries lower case, a missing prefix, an empty name, a
        // trailing blank, a dimension's name, and a spelling that lacks the underscore of
        // IDX_DEVICE_HARD_DRIVE.
        for (char const *Name : {"idx_input", "INPUT", "", "IDX_INPUT ", "DIM_INPUT", "IDX_DEVICE_HARDDRIVE"})
            QVERIFY2(!IDX_HashTable.contains(QString::fromLatin1(Name)), Name);
    }

    void dimensionOrder_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QStringList>("Dims");
        QTest::newRow("micro addr") << "IDX_MICRO_ADDR" << QStringList{"DIM_MICRO", "DIM_DBG_ADDR"};
        // The save index has the bank slot last and the recall index has it first. The layer
        // memory and monitoring pairs below differ in the same way.
        QTest::newRow("save pemem") << "IDX_SAVE_PEMEM"
                                    << QStringList{"DIM_SCREENAUX", "DIM_PRESETMODE", "DIM_PEMEM_BANK_SLOT"};
        QTest::newRow("recall pemem") << "IDX_RECALL_PEMEM"
                                      << QStringList{"DIM_PEMEM_BANK_SLOT", "DIM_SCREENAUX", "DIM_PRESETMODE"};
        QTest::newRow("save layermem") << "IDX_SAVE_LAYERMEM"
                                       << QStringList{"DIM_SCREENAUX", "DIM_PRESETMODE", "DIM_LAYER",
                                                      "DIM_LAYERMEM_BANK_SLOT"};
        QTest::newRow("recall layermem") << "IDX_RECALL_LAYERMEM"
                                         << QStringList{"DIM_LAYERMEM_BANK_SLOT", "DIM_SCREENAUX", "DIM_PRESETMODE",
                                                        "DIM_LAYER"};
        QTest::newRow("save mtvw") << "IDX_SAVE_MTVWBANK" << QStringList{"DIM_MOC_OUTPUT", "DIM_MONITORING_BANK_SLOT"};
        QTest::newRow("recall mtvw") << "IDX_RECALL_MTVWBANK"
                                     << QStringList{"DIM_MONITORING_BANK_SLOT", "DIM_MOC_OUTPUT"};
        QTest::newRow("save mastermem") << "IDX_SAVE_MASTERMEM" << QStringList{"DIM_MASTERMEM_BANK_SLOT"};
        // Not a reordering of the save index: recall has a preset mode as a second dimension,
        // which save lacks.
        QTest::newRow("recall mastermem")
            << "IDX_RECALL_MASTERMEM" << QStringList{"DIM_MASTERMEM_BANK_SLOT", "DIM_PRESETMODE"};
        QTest::newRow("custom slot") << "IDX_CUSTOM_FORMAT_SLOT_INPUT_PLUG"
                                     << QStringList{"DIM_INPUT", "DIM_INPUT_PLUG", "DIM_CUSTOM_FORMAT_SLOT"};
        QTest::newRow("template slot") << "IDX_TEMPLATE_FORMAT_SLOT_INPUT_PLUG"
                                       << QStringList{"DIM_INPUT", "DIM_INPUT_PLUG", "DIM_TEMPLATE_FORMAT"};
        QTest::newRow("audio source") << "IDX_AUDIO_SOURCE_CHANNEL" << QStringList{"DIM_AUDIO_SOURCE"};
        // The index and its dimension are spelled differently, HARD_DRIVE against HARDDRIVE, so
        // one name cannot be derived from the other.
        QTest::newRow("hard drive") << "IDX_DEVICE_HARD_DRIVE" << QStringList{"DIM_DEVICE_HARDDRIVE"};
        QTest::newRow("grid curve") << "IDX_SCREENAUX_GRID_SPACING_ROW_COLUMN_CURVE_POINT"
                                    << QStringList{"DIM_SCREENAUX", "DIM_GRID_SPACING", "DIM_GRID_DIMENSION",
                                                   "DIM_SOFTEDGE_POINT"};
        QTest::newRow("tally screen") << "IDX_TALLY_ID_SCREENAUX" << QStringList{"DIM_TALLY_ID", "DIM_SCREENAUX"};
    }
    void dimensionOrder()
    {
        QFETCH(QString, Name);
        QFETCH(QStringList, Dims);
        CLASS_VARS_INDEX const *I = Index(Name);
        QVERIFY(I != nullptr);
        QCOMPARE(DimNames(I), Dims);
    }

    void largestIndexes()
    {
        // 24 values times 16777217 values give 402653208 items, which still fits into an int.
        QCOMPARE(IDX_MICRO_ADDR_Desc->GetNumberOfItems(), 402653208);
        // The weight of a position is the product of the value counts after it, here the 16777217
        // values of the second dimension.
        QCOMPARE(IDX_MICRO_ADDR_Desc->GetDimWeight(0), 16777217);
        QCOMPARE(IDX_MICRO_ADDR_Desc->GetDimWeight(1), 1);
        QCOMPARE(IDX_PEMEM_SHADOW_BANK_SLOT_LAYER_Desc->GetNumberOfItems(), 3102192);
        // Finds the largest item count once the biggest index is left out, so a new index above
        // this size makes the test fail.
        int Second = 0;
        for (CLASS_VARS_INDEX const *I : IDX_HashTable)
            if (I != IDX_MICRO_ADDR_Desc)
                Second = qMax(Second, I->GetNumberOfItems());
        QCOMPARE(Second, 3102192);
        // The last position of the largest index folds and unfolds.
        int Linear = -1;
        // 23 * 16777217 + 16777216 = 402653207, one less than the number of items.
        QVERIFY(IDX_MICRO_ADDR_Desc->VerifyVarIndex(QList<int>{23, 16777216}, &Linear));
        QCOMPARE(Linear, 402653207);
        QList<int> Values;
        IDX_MICRO_ADDR_Desc->GetIndexInList(Linear, Values);
        QCOMPARE(Values, (QList<int>{23, 16777216}));
    }

    // Save and recall pairs fold the same values to different linear indexes.
    void saveAndRecallDiffer()
    {
        int Save = -1;
        int Recall = -1;
        // Both calls name the same screen 2, preset mode 1 and slot 7, each in the order of its
        // own index.
        QVERIFY(IDX_SAVE_PEMEM_Desc->VerifyVarIndex(QList<int>{2, 1, 7}, &Save));
        QVERIFY(IDX_RECALL_PEMEM_Desc->VerifyVarIndex(QList<int>{7, 2, 1}, &Recall));
        // Slots count from one, so slot 7 adds 6. Save gives 5 * 1000 + 6 = 5006, while recall
        // gives 6 * 96 + 5 = 581. A linear position from one index therefore must not be used with
        // the other.
        QCOMPARE(Save, (2 * 2 + 1) * 1000 + 6);
        QCOMPARE(Recall, 6 * 48 * 2 + 2 * 2 + 1);
        // Reordering the dimensions changes the positions but not the product of their sizes.
        QCOMPARE(IDX_SAVE_PEMEM_Desc->GetNumberOfItems(), IDX_RECALL_PEMEM_Desc->GetNumberOfItems());
    }

    // Each index listed here is addressed with a single value, which starts at 1 instead of 0.
    void slotsFromOneRejectZero_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::newRow("pemem") << "IDX_PEMEM_BANK_SLOT";
        QTest::newRow("pemem shadow") << "IDX_PEMEM_SHADOW_BANK_SLOT";
        QTest::newRow("layermem") << "IDX_LAYERMEM_BANK_SLOT";
        QTest::newRow("mastermem") << "IDX_MASTERMEM_BANK_SLOT";
        QTest::newRow("monitoring") << "IDX_MONITORING_BANK_SLOT";
        QTest::newRow("settings") << "IDX_SETTINGS_MEMORIES";
        QTest::newRow("cue deck") << "IDX_CTRL_CUEDECK";
        QTest::newRow("still library") << "IDX_STILL_LIBRARY";
    }
    void slotsFromOneRejectZero()
    {
        QFETCH(QString, Name);
        CLASS_VARS_INDEX const *I = Index(Name);
        QVERIFY(I != nullptr);
        CLASS_VARS_DIM const *D = I->GetDim(0);
        int Linear = -1;
        // Zero is refused rather than folded to -1, and the next line shows that 1 lands on linear
        // position 0.
        QVERIFY(!I->VerifyVarIndex(QList<int>{0}, &Linear));
        QVERIFY(I->VerifyVarIndex(QList<int>{1}, &Linear));
        QCOMPARE(Linear, 0);
        QVERIFY(I->VerifyVarIndex(QList<int>{D->GetMaxValue()}, &Linear));
        // The highest value lands on the last position, so value and position stay one apart over
        // the range.
        QCOMPARE(Linear, I->GetNumberOfItems() - 1);
        QVERIFY(!I->VerifyVarIndex(QList<int>{D->GetMaxValue() + 1}, &Linear));
    }

    void oneValuePlugDimension()
    {
        // A plug dimension with one value leaves the item count unchanged.
        QCOMPARE(IDX_OUTPUT_PLUG_Desc->GetNumberOfItems(), IDX_OUTPUT_Desc->GetNumberOfItems());
        QCOMPARE(IDX_INPUT_PLUG_Desc->GetNumberOfItems(), IDX_INPUT_Desc->GetNumberOfItems());
        QCOMPARE(IDX_MOC_OUTPUT_PLUG_Desc->GetNumberOfItems(), 2);
        int Linear = -1;
        QVERIFY(IDX_INPUT_PLUG_Desc->VerifyVarIndex(QList<int>{31, 0}, &Linear));
        // With one plug the input has weight 1, so input 31 and plug 0 give 31 * 1 + 0 = 31.
        QCOMPARE(Linear, 31);
        // Plug 1 is out of range. Without a check on each value, {0, 1} would fold to 1, the
        // position that belongs to input 1 with plug 0.
        QVERIFY(!IDX_INPUT_PLUG_Desc->VerifyVarIndex(QList<int>{0, 1}, &Linear));
    }

    void jsonForm()
    {
        QJsonObject const Json = IDX_TALLY_ID_SCREENAUX_Desc->ToJson();
        QCOMPARE(Json.value("Name").toString(), QStringLiteral("IDX_TALLY_ID_SCREENAUX"));
        QCOMPARE(Json.value("VerVar").toInt(), 20);
        // The array holds one object for each dimension, in position order, so a reader can
        // rebuild the folding order from it.
        QJsonArray const Dims = Json.value("DimTab").toArray();
        QCOMPARE(Dims.size(), 2);
        QCOMPARE(Dims.at(0).toObject().value("DimName").toString(), QStringLiteral("DIM_TALLY_ID"));
        QCOMPARE(Dims.at(1).toObject().value("DimName").toString(), QStringLiteral("DIM_SCREENAUX"));
    }
};
DRX_TEST(TestIndexCatalogue)

#include "tst_index_catalogue.moc"
