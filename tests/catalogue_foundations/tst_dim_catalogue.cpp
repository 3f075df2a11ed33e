/*
 * Checks the dimension catalogue against fixed totals, against dimensions.tsv and against
 * hand-written ranges, then checks how dimensions relate to the enumerations and indexes.
 * CatalogueFixture::Build fills the three catalogues once in initTestCase, and the cases only read
 * them. Dimensions are reached by name through the Dim lookup, by walking the hash table, or
 * through their globals, and the cases expect the same objects by each route. A dimension added or
 * removed changes several totals here as well as the data file.
 */
#include "drxtest.h"

#include "catalogue_fixture.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QJsonObject>
#include <QSet>

namespace
{
// An unknown name gives null and leaves the table as it was, so a misspelt name in a test row
// shows up as a null pointer.
CLASS_VARS_DIM const *Dim(QString const &Name)
{
    return DIM_HashTable.value(Name, nullptr);
}
}

class TestDimCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CatalogueFixture::Build(); }

    void countsAndRevisions()
    {
        QCOMPARE(DIM_HashTable.size(), 101);
        // WithEnum counts dimensions and Enums counts distinct enumerations, so the two differ
        // when dimensions share one.
        int WithEnum = 0;
        QSet<CLASS_VARS_ENUM const *> Enums;
        for (auto It = DIM_HashTable.cbegin(); It != DIM_HashTable.cend(); ++It)
        {
            QVERIFY2(It.value() != nullptr && It.value()->IsValid(), qPrintable(It.key()));
            QCOMPARE(It.value()->GetName(), It.key());
            // The u suffix gives the literal the unsigned type of the revision, as QCOMPARE needs
            // matching types.
            QCOMPARE(It.value()->GetVerVarRevision(), 1u);
            if (It.value()->GetEnum() != nullptr)
            {
                ++WithEnum;
                Enums.insert(It.value()->GetEnum());
                // Enumerations come from the catalogue, not copies of it.
                QCOMPARE(ENUM_HashTable.value(It.value()->GetEnum()->GetName()), It.value()->GetEnum());
            }
        }
        // 101 - 74 = 27 dimensions have no enumeration. The 74 others use 71 enumerations because
        // some are shared: DIM_GRID_ROW and DIM_GRID_COLUMN both use ENUM_GRID_DIMENSION_LENGTH.
        QCOMPARE(WithEnum, 74);
        QCOMPARE(Enums.size(), 71);
    }

    void objectsMatchData()
    {
        QVector<QStringList> const Rows = CatalogueFixture::ReadRows(QStringLiteral("dimensions.tsv"));
        QCOMPARE(Rows.size(), 101);
        for (QStringList const &Row : Rows)
        {
            // The fields used are name, minimum, maximum, enumeration name and revision, in
            // columns 1 to 5; column 0 is not compared.
            QCOMPARE(Row.size(), 6);
            CLASS_VARS_DIM const *D = Dim(Row[1]);
            QVERIFY2(D != nullptr, qPrintable(Row[1]));
            QCOMPARE(D->GetMinValue(), Row[2].toInt());
            QCOMPARE(D->GetMaxValue(), Row[3].toInt());
            // A dimension without an enumeration has an empty field in the file, and Qt treats a
            // null QString and an empty one as equal.
            QCOMPARE(D->GetEnum() ? D->GetEnum()->GetName() : QString(), Row[4]);
            QCOMPARE(D->GetVerVarRevision(), Row[5].toUInt());
        }
    }

    void globalsMatchTable()
    {
        QCOMPARE(Dim("DIM_MICRO"), DIM_MICRO_Desc);
        QCOMPARE(Dim("DIM_INPUT"), DIM_INPUT_Desc);
        QCOMPARE(Dim("DIM_VARSCOM_INTERFACE"), DIM_VARSCOM_INTERFACE_Desc);
        // Compares pointers, so an equal copy of the enumeration would not do.
        QCOMPARE(DIM_INPUT_Desc->GetEnum(), ENUM_INPUT_Desc);
        QCOMPARE(DIM_MICRO_Desc->GetEnum(), ENUM_MIC_Desc);
        QVERIFY(DIM_DBG_ADDR_Desc->GetEnum() == nullptr);
    }

    void unknownNamesFindNothing()
    {
        // Keys match exactly: case, prefix and a trailing blank all count.
        for (char const *Name : {"dim_input", "DIM_Input", "INPUT", "", "DIM_INPUT ", "ENUM_INPUT", "DIM_HARDDRIVE"})
            QVERIFY2(!DIM_HashTable.contains(QString::fromLatin1(Name)), Name);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Min");
        QTest::addColumn<int>("Max");
        QTest::addColumn<QString>("EnumName");
        // An empty enumeration name means that the dimension must have none. Both ends belong to
        // the range, so this one has 16777217 values.
        QTest::newRow("debug address") << "DIM_DBG_ADDR" << 0 << 16777216 << "";
        // A range of 0 to 0 is not empty: it holds the single value 0, matching an enumeration
        // with one literal.
        QTest::newRow("output plug") << "DIM_OUTPUT_PLUG" << 0 << 0 << "ENUM_OUTPUT_PLUG";
        QTest::newRow("moc output plug") << "DIM_MOC_OUTPUT_PLUG" << 0 << 0 << "ENUM_MOC_OUTPUT_PLUG";
        QTest::newRow("input plug") << "DIM_INPUT_PLUG" << 0 << 0 << "ENUM_INPUT_PLUG";
        QTest::newRow("layer") << "DIM_LAYER" << 0 << 128 << "ENUM_LAYER";
        // Uses the same enumeration as DIM_LAYER but stops at 64 instead of 128, one of the
        // partial ranges that enumerationCoverage lists.
        QTest::newRow("layers on DREL") << "DIM_LAYERSONDREL" << 0 << 64 << "ENUM_LAYER";
        QTest::newRow("layer capabilities") << "DIM_LAYER_CAPABILITIES" << 1 << 2 << "ENUM_LAYER_CAPABILITIES";
        QTest::newRow("layer id") << "DIM_LAYER_ID" << 0 << 119 << "ENUM_LAYER_ID";
        QTest::newRow("still library") << "DIM_STILL_LIBRARY" << 1 << 200 << "";
        QTest::newRow("pemem slot") << "DIM_PEMEM_BANK_SLOT" << 1 << 1000 << "";
        QTest::newRow("pemem shadow slot") << "DIM_PEMEM_SHADOW_BANK_SLOT" << 1 << 24048 << "";
        QTest::newRow("layermem slot") << "DIM_LAYERMEM_BANK_SLOT" << 1 << 50 << "";
        QTest::newRow("mastermem slot") << "DIM_MASTERMEM_BANK_SLOT" << 1 << 500 << "";
        QTest::newRow("monitoring slot") << "DIM_MONITORING_BANK_SLOT" << 1 << 50 << "";
        QTest::newRow("settings memories") << "DIM_SETTINGS_MEMORIES" << 1 << 200 << "";
        QTest::newRow("cue deck") << "DIM_CTRL_CUEDECK" << 1 << 4 << "";
        QTest::newRow("ndi ip source") << "DIM_NDI_IP_SOURCE" << 1 << 100 << "";
        QTest::newRow("ndi source") << "DIM_NDI_SOURCE" << 1 << 200 << "";
        QTest::newRow("edid data") << "DIM_EDID_DATA" << 0 << 511 << "";
        QTest::newRow("ipv4 field") << "DIM_IPV4_FIELD" << 0 << 3 << "";
        QTest::newRow("micro") << "DIM_MICRO" << 0 << 23 << "ENUM_MIC";
        QTest::newRow("slice") << "DIM_SLICE" << 0 << 3 << "ENUM_OUTPUT_SLICE";
        QTest::newRow("color") << "DIM_COLOR" << 0 << 2 << "ENUM_COLOR_RGB";
        QTest::newRow("timer") << "DIM_TIMER" << 0 << 3 << "ENUM_TIMER_SOURCE";
        QTest::newRow("custom format slot") << "DIM_CUSTOM_FORMAT_SLOT" << 0 << 15 << "ENUM_OUTPUT_CUSTOM_FORMAT_SLOT";
        QTest::newRow("hdr library") << "DIM_HDR_INFOFRAME_LIBRARY" << 0 << 103 << "ENUM_HDR_INFOFRAME_BANK_SLOT";
        QTest::newRow("grid row") << "DIM_GRID_ROW" << 0 << 7 << "ENUM_GRID_DIMENSION_LENGTH";
        QTest::newRow("grid column") << "DIM_GRID_COLUMN" << 0 << 7 << "ENUM_GRID_DIMENSION_LENGTH";
        QTest::newRow("slice row") << "DIM_SLICE_ROW" << 0 << 3 << "ENUM_GRID_SLICE_DIMENSION_LENGTH";
        QTest::newRow("slice spacing") << "DIM_SLICE_GRID_SPACING" << 0 << 2 << "ENUM_GRID_SLICE_SPACING";
        QTest::newRow("audio source") << "DIM_AUDIO_SOURCE" << 0 << 320 << "ENUM_AUDIO_SOURCE";
    }
    void ranges()
    {
        QFETCH(QString, Name);
        QFETCH(int, Min);
        QFETCH(int, Max);
        QFETCH(QString, EnumName);
        CLASS_VARS_DIM const *D = Dim(Name);
        QVERIFY(D != nullptr);
        QCOMPARE(D->GetMinValue(), Min);
        QCOMPARE(D->GetMaxValue(), Max);
        // Both ends count: 1 to 200 gives 200 values, 0 to 128 gives 129.
        QCOMPARE(D->GetNumberOfValues(), Max - Min + 1);
        QCOMPARE(D->GetEnum(), EnumName.isEmpty() ? nullptr : ENUM_HashTable.value(EnumName));
        // Tests the value just outside and the value just inside at each end; for 0 to 3 these are
        // -1, 0, 3 and 4.
        QVERIFY(!D->IsInRange(Min - 1));
        QVERIFY(D->IsInRange(Min));
        QVERIFY(D->IsInRange(Max));
        QVERIFY(!D->IsInRange(Max + 1));
    }

    void startAtOneCount()
    {
        QStringList AtOne;
        for (CLASS_VARS_DIM const *D : DIM_HashTable)
        {
            QVERIFY(D->GetMinValue() >= 0);
            if (D->GetMinValue() == 1)
                AtOne.append(D->GetName());
        }
        // The ranges table above has a row for each of these 11 dimensions, from DIM_STILL_LIBRARY
        // to DIM_NDI_SOURCE and including DIM_LAYER_CAPABILITIES.
        QCOMPARE(AtOne.size(), 11);
    }

    // Outside the three partial ranges a dimension covers its enumeration exactly.
    void enumerationCoverage()
    {
        QStringList Partial;
        for (CLASS_VARS_DIM const *D : DIM_HashTable)
        {
            CLASS_VARS_ENUM const *E = D->GetEnum();
            if (E == nullptr)
                continue;
            // A dimension may cover less than its enumeration but never reach past its end, or
            // some of its values would have no literal.
            QVERIFY(D->GetMaxValue() <= E->GetMax());
            // One differing end is enough. DIM_LAYER_ID ends at 119 where its enumeration ends at
            // 200, and DIM_LAYER_CAPABILITIES starts at 1 instead of 0.
            if (D->GetMinValue() != E->GetMin() || D->GetMaxValue() != E->GetMax())
                Partial.append(D->GetName());
        }
        // Sorted because the order of a walk through the hash table is not one to rely on.
        Partial.sort();
        QCOMPARE(Partial, (QStringList{"DIM_LAYERSONDREL", "DIM_LAYER_CAPABILITIES", "DIM_LAYER_ID"}));
    }

    void eightDimensionsBelongToNoIndex()
    {
        // Gathers the names of the dimensions that indexes use; what remains of the catalogue is
        // the unused list. A new index over one of the eight, or a new dimension without an index,
        // changes the expected list.
        QSet<QString> Used;
        for (CLASS_VARS_INDEX const *I : IDX_HashTable)
            for (unsigned P = 0; P < I->GetNumberOfDimensions(); ++P)
                Used.insert(I->GetDim(P)->GetName());
        QStringList Unused;
        for (CLASS_VARS_DIM const *D : DIM_HashTable)
            if (!Used.contains(D->GetName()))
                Unused.append(D->GetName());
        Unused.sort();
        QCOMPARE(Unused,
                 (QStringList{"DIM_CRITICAL_EVENT_LOG", "DIM_EDID_DATA", "DIM_ERROR_LAST", "DIM_IPV4_FIELD",
                              "DIM_IPV6_FIELD", "DIM_MACFIELD", "DIM_SERIAL_CARD_TYPE", "DIM_VERSION_SKARFEN"}));
    }

    void jsonForm()
    {
        QJsonObject const Layer = DIM_LAYERSONDREL_Desc->ToJson();
        QCOMPARE(Layer.value("Name").toString(), QStringLiteral("DIM_LAYERSONDREL"));
        QCOMPARE(Layer.value("Min").toInt(), 0);
        QCOMPARE(Layer.value("Max").toInt(), 64);
        QCOMPARE(Layer.value("VerVar").toInt(), 1);
        QCOMPARE(Layer.value("EnumName").toString(), QStringLiteral("ENUM_LAYER"));
        QJsonObject const Debug = DIM_DBG_ADDR_Desc->ToJson();
        QCOMPARE(Debug.value("Max").toInt(), 16777216);
        // Without an enumeration the key is left out altogether, not written as an empty string.
        QVERIFY(!Debug.contains("EnumName"));
    }
};
DRX_TEST(TestDimCatalogue)

#include "tst_dim_catalogue.moc"
