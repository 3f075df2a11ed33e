/*
 * Checks the decisions an input LUT manager takes before a table is loaded: which cube file name
 * fits a conversion, which nit level counts, which BBC settings apply and which destination bit an
 * input sets. The table-driven tests pair a _data method that lists rows with a method that runs
 * once per row. One manager serves the whole class and the catalogue variables are shared too, so
 * a test writes the variables of one input and calls the manager directly. Events that such writes
 * post to the manager are dropped, which keeps its queued reactions out of later tests.
 */
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <memory>

using namespace HdrTest;
typedef LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER BASE;

namespace
{
// First argument of the catalogue calls that set or reset a variable directly instead of through
// the Write helper.
QStringList const Mem{"MEM"};
}

// The factory LUT names, the nit level rules, the BBC choice and validity
// flags, the destination bits and the records of a new input manager.
class TestLutChoice : public QObject
{
    Q_OBJECT
    std::unique_ptr<LUT::CLASS_INPUT_HDR_LUT_MANAGER> Manager;

    // Puts the three BBC choices of one input in place before a name or validity test. Judging by
    // the expected names, Reference 1 gives DR and 0 gives SR, Mapping 1 gives DM and 0 gives ITM,
    // Oetf 1 gives ST and 0 gives SQ. Settings(4, 0, 1, 0) therefore stands for scene, direct,
    // square, the defaults that several tests write back when they finish.
    void Settings(int Input, int Reference, int Mapping, int Oetf)
    {
        Write(xIN_PLUG_HDR_BBC_REFERENCE_Desc, Reference, Input);
        Write(xIN_PLUG_HDR_BBC_MAPPING_Desc, Mapping, Input);
        Write(xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_Desc, Oetf, Input);
        // A queued signal reaches its receiver as a posted event. Removing those events keeps the
        // manager from reacting to these writes later, when some other test lets the event loop
        // run.
        QCoreApplication::removePostedEvents(Manager.get());
    }

private slots:
    // The catalogue comes first because the manager and the tests work on its variables.
    void initTestCase()
    {
        BuildCatalogue();
        Manager.reset(new LUT::CLASS_INPUT_HDR_LUT_MANAGER(nullptr));
    }
    // The manager is destroyed here, at the end of the run, and not left to the destructor of the
    // test object.
    void cleanupTestCase() { Manager.reset(); }

    // Qt Test runs the slots in the order of their declaration, so this one sees the shared
    // manager before the tests below have written any variable or called it.
    void newManagerRecords()
    {
        QList<BASE::T_LUT_SLOT_INFO> const Records = Manager->GetCurrentLutSlotInfo();
        QCOMPARE(Records.size(), 32);
        // All 32 bits are set at the start, so a new manager treats each input as still to be
        // processed.
        QCOMPARE(Manager->GetPendingSlots(), QBitArray(32, true));
        QCOMPARE(Manager->GetManagerType(), BASE::HDR_INPUT_MANAGER);
        QCOMPARE(Manager->GetResumeIndex(), 0);
        for (int n = 0; n < 32; ++n)
        {
            BASE::T_LUT_SLOT_INFO const &R = Records.at(n);
            QCOMPARE(R.slotIndex, n);
            QVERIFY(R.pathsChanged);
            QVERIFY(!R.lutEnabled);
            QVERIFY(R.keyerFromLibrary);
            QVERIFY(!R.convFromLibrary && !R.corrFromLibrary);
            QCOMPARE(R.nitLevelStatus, 1);
            // The input colourspace is compared with the default of the same index in the
            // catalogue, so the test follows the catalogue if that default changes.
            QCOMPARE(R.lutInColorspace, nIN_PLUG_LUT_IN_COLORSPACE_Desc->LinearGetVarSignedDefaultValue(n));
            // Eight inputs share a card. Cards count from 1 and positions from 0, so input 9 is on
            // card 9 / 8 + 1 = 2 at position 9 % 8 = 1.
            QCOMPARE(R.cardNumber, n / 8 + 1);
            QCOMPARE(R.cardPosition, n % 8);
        }
        // These literals check the layout without the formula used in the loop: a second card away
        // from its first position, and the last input of all.
        QCOMPARE(Records.at(9).cardNumber, 2);
        QCOMPARE(Records.at(9).cardPosition, 1);
        QCOMPARE(Records.at(31).cardNumber, 4);
        QCOMPARE(Records.at(31).cardPosition, 7);
    }

    // Each row gives a conversion, a nit level, the colourspace of both ends (true for 709, false
    // for 2020) and the file name expected from them. The first flag picks the part before the
    // underscore and the second the part after it.
    void factoryNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("nit");
        QTest::addColumn<bool>("source709");
        QTest::addColumn<bool>("target709");
        QTest::addColumn<QString>("name");
        // HDR10 to SDR and HLG to HDR10 ignore the nit level.
        for (int Nit : {1, 10, 17, 24})
        {
            QString const N = QString::number(Nit);
            QTest::newRow(qPrintable("hdr10-sdr 709 709 nit " + N))
                << "Hdr10ToSdr" << Nit << true << true << "HDR10-709-L-1000_SDR-709-L_DR.cube";
            QTest::newRow(qPrintable("hdr10-sdr 709 2020 nit " + N))
                << "Hdr10ToSdr" << Nit << true << false << "HDR10-709-L-1000_SDR-2020-L_DR.cube";
            QTest::newRow(qPrintable("hdr10-sdr 2020 709 nit " + N))
                << "Hdr10ToSdr" << Nit << false << true << "HDR10-2020-L-1000_SDR-709-L_DR.cube";
            QTest::newRow(qPrintable("hdr10-sdr 2020 2020 nit " + N))
                << "Hdr10ToSdr" << Nit << false << false << "HDR10-2020-L-1000_SDR-2020-L_DR.cube";
            QTest::newRow(qPrintable("hlg-hdr10 709 709 nit " + N))
                << "HlgToHdr10" << Nit << true << true << "HLG-709-L_HDR10-709-L-1000_DR.cube";
            QTest::newRow(qPrintable("hlg-hdr10 709 2020 nit " + N))
                << "HlgToHdr10" << Nit << true << false << "HLG-709-L_HDR10-2020-L-1000_DR.cube";
            QTest::newRow(qPrintable("hlg-hdr10 2020 709 nit " + N))
                << "HlgToHdr10" << Nit << false << true << "HLG-2020-L_HDR10-709-L-1000_DR.cube";
            QTest::newRow(qPrintable("hlg-hdr10 2020 2020 nit " + N))
                << "HlgToHdr10" << Nit << false << false << "HLG-2020-L_HDR10-2020-L-1000_DR.cube";
        }
        // From here on the nit level matters. For SDR to HDR10, level 1 selects the 100 tables,
        // while the other levels tried, 0, 2, 10 and 24, select the 200 tables.
        QTest::newRow("sdr-hdr10 709 709 nit 1")
            << "SdrToHdr10" << 1 << true << true << "SDR-709-L_HDR10-709-L-100_DR.cube";
        QTest::newRow("sdr-hdr10 709 2020 nit 1")
            << "SdrToHdr10" << 1 << true << false << "SDR-709-L_HDR10-2020-L-100_DR.cube";
        QTest::newRow("sdr-hdr10 2020 709 nit 1")
            << "SdrToHdr10" << 1 << false << true << "SDR-2020-L_HDR10-709-L-100_DR.cube";
        QTest::newRow("sdr-hdr10 2020 2020 nit 1")
            << "SdrToHdr10" << 1 << false << false << "SDR-2020-L_HDR10-2020-L-100_DR.cube";
        QTest::newRow("sdr-hdr10 709 709 nit 0")
            << "SdrToHdr10" << 0 << true << true << "SDR-709-L_HDR10-709-L-200_DR.cube";
        QTest::newRow("sdr-hdr10 709 2020 nit 2")
            << "SdrToHdr10" << 2 << true << false << "SDR-709-L_HDR10-2020-L-200_DR.cube";
        QTest::newRow("sdr-hdr10 2020 709 nit 10")
            << "SdrToHdr10" << 10 << false << true << "SDR-2020-L_HDR10-709-L-200_DR.cube";
        QTest::newRow("sdr-hdr10 2020 2020 nit 24")
            << "SdrToHdr10" << 24 << false << false << "SDR-2020-L_HDR10-2020-L-200_DR.cube";
        // For HDR10 to HLG the limit lies between 10 and 11: levels 0, 1 and 10 give the 1000
        // tables, and 11, 17, 23 and 24 give the 4000 tables. The rows at 10 and 11 hold both
        // sides of that limit, so keep them if the list is shortened.
        QTest::newRow("hdr10-hlg 709 709 nit 10")
            << "Hdr10ToHlg" << 10 << true << true << "HDR10-709-L-1000_HLG-709-L_DR.cube";
        QTest::newRow("hdr10-hlg 709 2020 nit 1")
            << "Hdr10ToHlg" << 1 << true << false << "HDR10-709-L-1000_HLG-2020-L_DR.cube";
        QTest::newRow("hdr10-hlg 2020 709 nit 0")
            << "Hdr10ToHlg" << 0 << false << true << "HDR10-2020-L-1000_HLG-709-L_DR.cube";
        QTest::newRow("hdr10-hlg 2020 2020 nit 10")
            << "Hdr10ToHlg" << 10 << false << false << "HDR10-2020-L-1000_HLG-2020-L_DR.cube";
        QTest::newRow("hdr10-hlg 709 709 nit 11")
            << "Hdr10ToHlg" << 11 << true << true << "HDR10-709-L-4000_HLG-709-L_DR.cube";
        QTest::newRow("hdr10-hlg 709 2020 nit 24")
            << "Hdr10ToHlg" << 24 << true << false << "HDR10-709-L-4000_HLG-2020-L_DR.cube";
        QTest::newRow("hdr10-hlg 2020 709 nit 17")
            << "Hdr10ToHlg" << 17 << false << true << "HDR10-2020-L-4000_HLG-709-L_DR.cube";
        QTest::newRow("hdr10-hlg 2020 2020 nit 23")
            << "Hdr10ToHlg" << 23 << false << false << "HDR10-2020-L-4000_HLG-2020-L_DR.cube";
    }
    // The four lookups are called on the class, not on the manager, so the result depends on the
    // arguments alone and no variable has to be prepared.
    void factoryNames()
    {
        QFETCH(QString, kind);
        QFETCH(int, nit);
        QFETCH(bool, source709);
        QFETCH(bool, target709);
        QFETCH(QString, name);
        QString Result;
        // The last branch takes whatever kind is left over. A new kind needs its own branch here,
        // or its rows would be checked against the HDR10 to HLG lookup.
        if (kind == "Hdr10ToSdr")
            Result = BASE::GetLutForHdr10ToSdr(nit, source709, target709);
        else if (kind == "SdrToHdr10")
            Result = BASE::GetLutForSdrToHdr10(nit, source709, target709);
        else if (kind == "HlgToHdr10")
            Result = BASE::GetLutForHlgToHdr10(nit, source709, target709);
        else
            Result = BASE::GetLutForHdr10ToHlg(nit, source709, target709);
        QCOMPARE(Result, name);
    }

    // A forced level other than 0 is returned as it is, and 0 means that the measured level
    // counts. A measured 24 is turned into 10, while a forced 24 stays 24. In the row "forced 5"
    // the measured 17 is ignored and the status is 5.
    void nitLevels_data()
    {
        QTest::addColumn<int>("forced");
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("status");
        QTest::newRow("forced 24 kept") << 24 << 3 << 24;
        QTest::newRow("forced 5") << 5 << 17 << 5;
        QTest::newRow("measured 24 is 1000 nits") << 0 << 24 << 10;
        QTest::newRow("measured 17") << 0 << 17 << 17;
        QTest::newRow("measured 1") << 0 << 1 << 1;
    }
    void nitLevels()
    {
        QFETCH(int, forced);
        QFETCH(int, measured);
        QFETCH(int, status);
        // The level is written for input 6, the same input that the lookup below is asked about.
        Write(xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc, measured, 6);
        QCoreApplication::removePostedEvents(Manager.get());
        // The result comes back through a reference. It starts at -7, a value that no row expects,
        // so a call that writes nothing cannot pass.
        int Result = -7;
        BASE::GetInputHdr10NitLevelStatus(Result, 6, forced);
        QCOMPARE(Result, status);
        // Puts the measured level back to its default, so that no later test finds the value of
        // the last row.
        xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc->ResetVar(Mem);
    }

    // The reduction knows two results, 10 and 17. Values up to 16 become 10 and values from 17
    // become 17, with the single exception of 24, which becomes 10. The neighbours 23 and 25 are
    // listed to show that the exception covers 24 alone, and -3 and 100 show that values far
    // outside still get one of the two results.
    void nitReduction_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("reduced");
        for (int Level : {-3, 0, 1, 10, 16, 24})
            QTest::newRow(qPrintable(QString::number(Level))) << Level << 10;
        for (int Level : {17, 20, 23, 25, 100})
            QTest::newRow(qPrintable(QString::number(Level))) << Level << 17;
    }
    void nitReduction()
    {
        QFETCH(int, level);
        QFETCH(int, reduced);
        QCOMPARE(BASE::NormalizeHdr10ToSdrEnumNitToEnumNitSimplified(level), reduced);
    }

    // Covers both directions for each pairing of input and processing colourspace. HLG to SDR has
    // three names per pairing: DR, and SR with SQ or ST, with no part for the mapping. SDR to HLG
    // has six, since DM or ITM is added. With DR the OETF is not part of the name in either
    // direction.
    void bbcNames_data()
    {
        QTest::addColumn<bool>("hlgToSdr");
        QTest::addColumn<bool>("in2020");
        QTest::addColumn<bool>("proc2020");
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("mapping");
        QTest::addColumn<int>("oetf");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("qvFolder");
        // Plain row type, so that the table below stays readable. The loop after it turns each
        // entry into a Qt Test row.
        struct ROW
        {
            bool HlgToSdr, In2020, Proc2020;
            int Reference, Mapping, Oetf;
            char const *Name;
            bool Qv;
        };
        // "any" cells take the value that differs from the default.
        ROW const Rows[] = {
            {true, false, false, 1, 0, 1, "HLG-709-L_SDR-709-L_DR.cube", true},
            {true, false, false, 0, 0, 0, "HLG-709-L_SDR-709-L_SR-SQ.cube", true},
            {true, false, false, 0, 1, 1, "HLG-709-L_SDR-709-L_SR-ST.cube", true},
            {true, false, true, 1, 1, 0, "HLG-709-L_SDR-2020-L_DR.cube", true},
            {true, false, true, 0, 0, 0, "HLG-709-L_SDR-2020-L_SR-SQ.cube", true},
            {true, false, true, 0, 1, 1, "HLG-709-L_SDR-2020-L_SR-ST.cube", true},
            {true, true, false, 1, 0, 1, "HLG-2020-L_SDR-709-L_BBC-DR.cube", false},
            {true, true, false, 0, 1, 0, "HLG-2020-L_SDR-709-L_BBC-SR-SQ.cube", false},
            {true, true, false, 0, 0, 1, "HLG-2020-L_SDR-709-L_BBC-SR-ST.cube", false},
            {true, true, true, 1, 1, 1, "HLG-2020-L_SDR-2020-L_DR.cube", true},
            {true, true, true, 0, 0, 0, "HLG-2020-L_SDR-2020-L_SR-SQ.cube", true},
            {true, true, true, 0, 1, 1, "HLG-2020-L_SDR-2020-L_SR-ST.cube", true},
            {false, false, false, 1, 1, 1, "SDR-709-L_HLG-709-L_DR-DM.cube", true},
            {false, false, false, 1, 0, 0, "SDR-709-L_HLG-709-L_DR-ITM.cube", true},
            {false, false, false, 0, 1, 0, "SDR-709-L_HLG-709-L_SR-DM-SQ.cube", true},
            {false, false, false, 0, 1, 1, "SDR-709-L_HLG-709-L_SR-DM-ST.cube", true},
            {false, false, false, 0, 0, 0, "SDR-709-L_HLG-709-L_SR-ITM-SQ.cube", true},
            {false, false, false, 0, 0, 1, "SDR-709-L_HLG-709-L_SR-ITM-ST.cube", true},
            {false, false, true, 1, 1, 1, "SDR-709-L_HLG-2020-L_BBC-DR-DM.cube", false},
            {false, false, true, 1, 0, 0, "SDR-709-L_HLG-2020-L_BBC-DR-ITM.cube", false},
            {false, false, true, 0, 1, 0, "SDR-709-L_HLG-2020-L_BBC-SR-DM-SQ.cube", false},
            {false, false, true, 0, 1, 1, "SDR-709-L_HLG-2020-L_BBC-SR-DM-ST.cube", false},
            {false, false, true, 0, 0, 0, "SDR-709-L_HLG-2020-L_BBC-SR-ITM-SQ.cube", false},
            {false, false, true, 0, 0, 1, "SDR-709-L_HLG-2020-L_BBC-SR-ITM-ST.cube", false},
            {false, true, false, 1, 1, 0, "SDR-2020-L_HLG-709-L_DR-DM.cube", true},
            {false, true, false, 1, 0, 1, "SDR-2020-L_HLG-709-L_DR-ITM.cube", true},
            {false, true, false, 0, 1, 0, "SDR-2020-L_HLG-709-L_SR-DM-SQ.cube", true},
            {false, true, false, 0, 1, 1, "SDR-2020-L_HLG-709-L_SR-DM-ST.cube", true},
            {false, true, false, 0, 0, 0, "SDR-2020-L_HLG-709-L_SR-ITM-SQ.cube", true},
            {false, true, false, 0, 0, 1, "SDR-2020-L_HLG-709-L_SR-ITM-ST.cube", true},
            {false, true, true, 1, 1, 1, "SDR-2020-L_HLG-2020-L_DR-DM.cube", true},
            {false, true, true, 1, 0, 1, "SDR-2020-L_HLG-2020-L_DR-ITM.cube", true},
            {false, true, true, 0, 1, 0, "SDR-2020-L_HLG-2020-L_SR-DM-SQ.cube", true},
            {false, true, true, 0, 1, 1, "SDR-2020-L_HLG-2020-L_SR-DM-ST.cube", true},
            {false, true, true, 0, 0, 0, "SDR-2020-L_HLG-2020-L_SR-ITM-SQ.cube", true},
            {false, true, true, 0, 0, 1, "SDR-2020-L_HLG-2020-L_SR-ITM-ST.cube", true},
        };
        // The file name doubles as the row title, which works because no name occurs twice in the
        // table. The qvFolder flag is false exactly for the names with BBC in them, that is HLG
        // 2020 to SDR 709 and SDR 709 to HLG 2020.
        for (ROW const &R : Rows)
            QTest::newRow(R.Name) << R.HlgToSdr << R.In2020 << R.Proc2020 << R.Reference << R.Mapping << R.Oetf
                                  << QString(R.Name) << R.Qv;
    }
    void bbcNames()
    {
        QFETCH(bool, hlgToSdr);
        QFETCH(bool, in2020);
        QFETCH(bool, proc2020);
        QFETCH(int, reference);
        QFETCH(int, mapping);
        QFETCH(int, oetf);
        QFETCH(QString, name);
        QFETCH(bool, qvFolder);
        Settings(4, reference, mapping, oetf);
        // Starts at the opposite of the expected flag, so the comparison below holds only if the
        // call really writes it.
        bool Qv = !qvFolder;
        // The third argument is false, which makes the manager use the settings just written for
        // input 4 and not the defaults.
        QCOMPARE(Manager->ComputeBbcLutToUse(4, hlgToSdr, false, in2020, proc2020, Qv), name);
        QCOMPARE(Qv, qvFolder);
    }

    // "AUTO" takes the catalogue defaults (scene, direct, square) whatever the settings.
    void bbcDefaults()
    {
        // Each of the three settings is the opposite of its default, so a name built from the
        // settings cannot be mistaken for one built from the defaults.
        Settings(4, 1, 0, 1);
        bool Qv = false;
        // The third argument is true here. The settings 1, 0, 1 would give DR-ITM, but the
        // defaults give SR-DM-SQ.
        QCOMPARE(Manager->ComputeBbcLutToUse(4, false, true, false, false, Qv),
                 QString("SDR-709-L_HLG-709-L_SR-DM-SQ.cube"));
        QVERIFY(Qv);
        // The same conversion without the defaults gives DR-ITM, which proves that the settings
        // were in force all along and that the call above did not overwrite them.
        QCOMPARE(Manager->ComputeBbcLutToUse(4, false, false, false, false, Qv),
                 QString("SDR-709-L_HLG-709-L_DR-ITM.cube"));
        // Qv is true from the earlier checks, so this call must also clear it, as HLG 2020 to SDR
        // 709 belongs to the BBC names.
        QCOMPARE(Manager->ComputeBbcLutToUse(4, true, true, true, false, Qv),
                 QString("HLG-2020-L_SDR-709-L_BBC-SR-SQ.cube"));
        QVERIFY(!Qv);
        Settings(4, 0, 1, 0);
    }

    // The flags here mean 709, whereas the flags of the BBC rows mean 2020. A table exists only
    // when the two ends differ, so equal ends expect an empty name. Reference 1 gives DR and 0
    // gives SR, unless the defaults are requested: then reference 1 still ends in SR.
    void hlgToHlg_data()
    {
        QTest::addColumn<bool>("in709");
        QTest::addColumn<bool>("proc709");
        QTest::addColumn<int>("reference");
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QString>("name");
        QTest::newRow("709 to 2020, display") << true << false << 1 << false << "HLG-709-L_HLG-2020-L_DR.cube";
        QTest::newRow("709 to 2020, scene") << true << false << 0 << false << "HLG-709-L_HLG-2020-L_SR.cube";
        QTest::newRow("2020 to 709, display") << false << true << 1 << false << "HLG-2020-L_HLG-709-L_DR.cube";
        QTest::newRow("2020 to 709, scene") << false << true << 0 << false << "HLG-2020-L_HLG-709-L_SR.cube";
        QTest::newRow("defaults win") << false << true << 1 << true << "HLG-2020-L_HLG-709-L_SR.cube";
        QTest::newRow("both 709") << true << true << 1 << false << "";
        QTest::newRow("both 2020") << false << false << 0 << false << "";
    }
    void hlgToHlg()
    {
        QFETCH(bool, in709);
        QFETCH(bool, proc709);
        QFETCH(int, reference);
        QFETCH(bool, defaults);
        QFETCH(QString, name);
        // Mapping and OETF stay at their defaults, because the names in these rows differ only by
        // colourspace and reference.
        Settings(5, reference, 1, 0);
        QCOMPARE(Manager->GetLutForHlgToHlg(5, in709, proc709, defaults), name);
        Settings(5, 0, 1, 0);
    }

    // The modes read as 1 for SDR, 2 for HDR10 and 3 for HLG, with the processing mode before the
    // input mode. The flags stand for reference, mapping and OETF in that order. They can be true
    // only between SDR and HLG: mapping needs SDR into HLG, and the OETF needs the scene
    // reference, 0. HLG into SDR with reference 1 thus leaves the reference flag alone, {true,
    // false, false}.
    void bbcValidity_data()
    {
        QTest::addColumn<int>("procMode");
        QTest::addColumn<int>("inMode");
        QTest::addColumn<int>("reference");
        QTest::addColumn<QList<bool>>("flags");
        QTest::newRow("sdr into hdr10") << 2 << 1 << 0 << QList<bool>{false, false, false};
        QTest::newRow("hlg into hlg") << 3 << 3 << 0 << QList<bool>{false, false, false};
        QTest::newRow("sdr into hlg, scene") << 3 << 1 << 0 << QList<bool>{true, true, true};
        QTest::newRow("sdr into hlg, display") << 3 << 1 << 1 << QList<bool>{true, true, false};
        QTest::newRow("hlg into sdr, scene") << 1 << 3 << 0 << QList<bool>{true, false, true};
        QTest::newRow("hlg into sdr, display") << 1 << 3 << 1 << QList<bool>{true, false, false};
        QTest::newRow("hdr10 into sdr") << 1 << 2 << 0 << QList<bool>{false, false, false};
    }
    void bbcValidity()
    {
        QFETCH(int, procMode);
        QFETCH(int, inMode);
        QFETCH(int, reference);
        QFETCH(QList<bool>, flags);
        Settings(7, reference, 1, 0);
        // All three flags start at the opposite of the expected reference flag, so the update has
        // to change something in each row. For {true, false, true} they start at false: the first
        // and third must be raised, and the second must stay down.
        for (CLASS_VARS_BOOL *Flag : {xIN_PLUG_HDR_BBC_REFERENCE_VALIDITY_Desc, xIN_PLUG_HDR_BBC_MAPPING_VALIDITY_Desc,
                                      xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc})
            Flag->LinearSetBool(Mem, !flags.at(0), 7);
        Manager->UpdateBbcModeSupported(7, procMode, inMode);
        QCOMPARE(xIN_PLUG_HDR_BBC_REFERENCE_VALIDITY_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7), flags.at(0));
        QCOMPARE(xIN_PLUG_HDR_BBC_MAPPING_VALIDITY_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7), flags.at(1));
        QCOMPARE(xIN_PLUG_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7),
                 flags.at(2));
        Settings(7, 0, 1, 0);
    }

    // The expected bit is the position of the input on its card, so inputs 7 and 15 both set bit
    // 7. The capability does not widen the set: 1 and 2 each give a single bit.
    void destinationBits_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("capability");
        QTest::addColumn<QList<int>>("bits");
        QTest::newRow("position 7, capability 1") << 7 << 1 << QList<int>{7};
        QTest::newRow("position 7, capability 2") << 15 << 2 << QList<int>{7};
        QTest::newRow("position 2, capability 2") << 10 << 2 << QList<int>{2};
        QTest::newRow("position 0, capability 1") << 0 << 1 << QList<int>{0};
    }
    void destinationBits()
    {
        QFETCH(int, input);
        QFETCH(int, capability);
        QFETCH(QList<int>, bits);
        // The catalogue keeps the capability at 1 ("DUAL") or 2 ("4K"): one position each.
        xIN_CONFIG_CAPABILITY_Desc->LinearSetVarSigned(Mem, capability, input);
        // Reads the capability back first, so that a value changed by the catalogue shows up here
        // and not as a wrong bit further down.
        QCOMPARE(xIN_CONFIG_CAPABILITY_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, input), capability);
        QCoreApplication::removePostedEvents(Manager.get());
        QBitArray Bits(32);
        // Bit 31 is set beforehand to prove that the call adds its bit to the array and keeps what
        // is already there. The loop below therefore stops at 30 and bit 31 is checked by itself.
        Bits.setBit(31);
        Manager->SetDestinationBit(Bits, input);
        QList<int> Set;
        for (int n = 0; n < 31; ++n)
            if (Bits.testBit(n))
                Set << n;
        QCOMPARE(Set, bits);
        QVERIFY(Bits.testBit(31));
        // The reset changes the variable once more, so the events are dropped a second time after
        // it.
        xIN_CONFIG_CAPABILITY_Desc->ResetVar(Mem);
        QCoreApplication::removePostedEvents(Manager.get());
    }
};

DRX_TEST(TestLutChoice)
#include "tst_lut_choice.moc"
