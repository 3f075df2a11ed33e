/*
 * Checks how the output and still LUT managers turn the stored BBC settings into file names,
 * validity flags and destination bits. Both managers live from initTestCase to cleanupTestCase and
 * work on catalogue variables shared by all the tests, so a test writes its slot first, calls the
 * manager directly and finally puts the slot back to fixed values. Events queued by these writes
 * are thrown away, which leaves the direct call as the thing under test. The same expected values
 * hold for both managers except for the destination bits, where each kind has its own rows.
 */
#include "decision_helpers.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassOutputHdrLutManager.h"
#include "HDR/HDR_ClassStillHdrLutManager.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <memory>

using namespace HdrTest;
using namespace DecisionTest;

namespace
{
QStringList const Mem{"MEM"};

// Reference (1 display), mapping (1 direct) and OETF (0 square) of one slot.
struct T_SETTINGS
{
    // Filled by position, so {0, 1, 0} means scene reference, direct mapping and square OETF.
    int Reference;
    int Mapping;
    int Oetf;
};
} // namespace

// The BBC names, the setting validity flags and the destination bits of the
// output and still managers.
class TestBbcChoice : public QObject
{
    Q_OBJECT
    std::unique_ptr<LUT::CLASS_OUTPUT_HDR_LUT_MANAGER> Outputs;
    std::unique_ptr<LUT::CLASS_STILL_HDR_LUT_MANAGER> Stills;

    // Writes the same settings to the output and the still variables, so one call prepares both
    // managers for the same slot number. Both managers must already exist.
    void Store(T_SETTINGS const &S, int Slot)
    {
        Write(xOUT_HDR_BBC_REFERENCE_Desc, S.Reference, Slot);
        Write(xOUT_HDR_BBC_MAPPING_Desc, S.Mapping, Slot);
        Write(xOUT_HDR_BBC_OETF_IMPLEMENTATION_Desc, S.Oetf, Slot);
        Write(xSTILL_SLOT_HDR_BBC_REFERENCE_Desc, S.Reference, Slot);
        Write(xSTILL_SLOT_HDR_BBC_MAPPING_Desc, S.Mapping, Slot);
        Write(xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_Desc, S.Oetf, Slot);
        // Without this, a queued change could reach a manager later, when another test is using
        // its variables.
        QCoreApplication::removePostedEvents(Outputs.get());
        QCoreApplication::removePostedEvents(Stills.get());
    }

private slots:
    void initTestCase()
    {
        // The managers work on the catalogue's variables, so the catalogue is built before them.
        BuildCatalogue();
        Outputs.reset(new LUT::CLASS_OUTPUT_HDR_LUT_MANAGER(nullptr));
        Stills.reset(new LUT::CLASS_STILL_HDR_LUT_MANAGER(nullptr));
    }
    void cleanupTestCase()
    {
        Outputs.reset();
        Stills.reset();
    }

    // Every name of the three tables, for every stored setting it answers.
    void bbcNames_data()
    {
        // The three flags describe the conversion, names holds the six files it can lead to, and
        // inQv is the folder flag the manager must hand back.
        QTest::addColumn<bool>("hlgToSdr");
        QTest::addColumn<bool>("source2020");
        QTest::addColumn<bool>("destination2020");
        QTest::addColumn<QStringList>(
            "names"); // display/direct, display/inverse, then scene: DM-SQ, DM-ST, ITM-SQ, ITM-ST
        QTest::addColumn<bool>("inQv");
        // From HLG to SDR the mapping has no effect, so the two display names are equal and the
        // ITM names repeat the DM ones.
        QTest::newRow("hlg 709 to sdr 709")
            << true << false << false << QStringList{"HLG-709-L_SDR-709-L_DR.cube",    "HLG-709-L_SDR-709-L_DR.cube",
                                                     "HLG-709-L_SDR-709-L_SR-SQ.cube", "HLG-709-L_SDR-709-L_SR-ST.cube",
                                                     "HLG-709-L_SDR-709-L_SR-SQ.cube", "HLG-709-L_SDR-709-L_SR-ST.cube"}
            << true;
        QTest::newRow("hlg 709 to sdr 2020")
            << true << false << true
            << QStringList{"HLG-709-L_SDR-2020-L_DR.cube",    "HLG-709-L_SDR-2020-L_DR.cube",
                           "HLG-709-L_SDR-2020-L_SR-SQ.cube", "HLG-709-L_SDR-2020-L_SR-ST.cube",
                           "HLG-709-L_SDR-2020-L_SR-SQ.cube", "HLG-709-L_SDR-2020-L_SR-ST.cube"}
            << true;
        // Only this conversion and its reverse, SDR 709 to HLG 2020, have BBC- in their names and
        // expect the folder flag to be false.
        QTest::newRow("hlg 2020 to sdr 709")
            << true << true << false
            << QStringList{"HLG-2020-L_SDR-709-L_BBC-DR.cube",    "HLG-2020-L_SDR-709-L_BBC-DR.cube",
                           "HLG-2020-L_SDR-709-L_BBC-SR-SQ.cube", "HLG-2020-L_SDR-709-L_BBC-SR-ST.cube",
                           "HLG-2020-L_SDR-709-L_BBC-SR-SQ.cube", "HLG-2020-L_SDR-709-L_BBC-SR-ST.cube"}
            << false;
        QTest::newRow("hlg 2020 to sdr 2020")
            << true << true << true
            << QStringList{"HLG-2020-L_SDR-2020-L_DR.cube",    "HLG-2020-L_SDR-2020-L_DR.cube",
                           "HLG-2020-L_SDR-2020-L_SR-SQ.cube", "HLG-2020-L_SDR-2020-L_SR-ST.cube",
                           "HLG-2020-L_SDR-2020-L_SR-SQ.cube", "HLG-2020-L_SDR-2020-L_SR-ST.cube"}
            << true;
        // From SDR to HLG the mapping counts, so all six names differ: DM for direct and ITM for
        // inverse.
        QTest::newRow("sdr 709 to hlg 709")
            << false << false << false
            << QStringList{"SDR-709-L_HLG-709-L_DR-DM.cube",     "SDR-709-L_HLG-709-L_DR-ITM.cube",
                           "SDR-709-L_HLG-709-L_SR-DM-SQ.cube",  "SDR-709-L_HLG-709-L_SR-DM-ST.cube",
                           "SDR-709-L_HLG-709-L_SR-ITM-SQ.cube", "SDR-709-L_HLG-709-L_SR-ITM-ST.cube"}
            << true;
        QTest::newRow("sdr 709 to hlg 2020")
            << false << false << true
            << QStringList{"SDR-709-L_HLG-2020-L_BBC-DR-DM.cube",     "SDR-709-L_HLG-2020-L_BBC-DR-ITM.cube",
                           "SDR-709-L_HLG-2020-L_BBC-SR-DM-SQ.cube",  "SDR-709-L_HLG-2020-L_BBC-SR-DM-ST.cube",
                           "SDR-709-L_HLG-2020-L_BBC-SR-ITM-SQ.cube", "SDR-709-L_HLG-2020-L_BBC-SR-ITM-ST.cube"}
            << false;
        QTest::newRow("sdr 2020 to hlg 709")
            << false << true << false
            << QStringList{"SDR-2020-L_HLG-709-L_DR-DM.cube",     "SDR-2020-L_HLG-709-L_DR-ITM.cube",
                           "SDR-2020-L_HLG-709-L_SR-DM-SQ.cube",  "SDR-2020-L_HLG-709-L_SR-DM-ST.cube",
                           "SDR-2020-L_HLG-709-L_SR-ITM-SQ.cube", "SDR-2020-L_HLG-709-L_SR-ITM-ST.cube"}
            << true;
        QTest::newRow("sdr 2020 to hlg 2020")
            << false << true << true
            << QStringList{"SDR-2020-L_HLG-2020-L_DR-DM.cube",     "SDR-2020-L_HLG-2020-L_DR-ITM.cube",
                           "SDR-2020-L_HLG-2020-L_SR-DM-SQ.cube",  "SDR-2020-L_HLG-2020-L_SR-DM-ST.cube",
                           "SDR-2020-L_HLG-2020-L_SR-ITM-SQ.cube", "SDR-2020-L_HLG-2020-L_SR-ITM-ST.cube"}
            << true;
    }
    void bbcNames()
    {
        QFETCH(bool, hlgToSdr);
        QFETCH(bool, source2020);
        QFETCH(bool, destination2020);
        QFETCH(QStringList, names);
        QFETCH(bool, inQv);
        int const Slot = 5;
        for (int Reference = 0; Reference < 2; ++Reference)
            for (int Mapping = 0; Mapping < 2; ++Mapping)
                for (int Oetf = 0; Oetf < 2; ++Oetf)
                {
                    Store({Reference, Mapping, Oetf}, Slot);
                    // Display reference uses columns 0 and 1 and ignores the OETF, so eight
                    // settings share six names. Scene starts at column 2, adds 2 for inverse
                    // mapping and 1 for OETF 1: reference 0, mapping 0, OETF 1 gives 2 + 2 + 1 =
                    // 5, the ITM-ST name.
                    int const Column = Reference == 1 ? (Mapping == 1 ? 0 : 1) : 2 + (Mapping == 1 ? 0 : 2) + Oetf;
                    QString const Where =
                        QString(" reference %1 mapping %2 oetf %3").arg(Reference).arg(Mapping).arg(Oetf);
                    for (LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *Manager :
                         QList<LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *>{Outputs.get(), Stills.get()})
                    {
                        // Starts at the wrong answer, so the check below fails if the manager
                        // leaves the flag untouched.
                        bool Folder = !inQv;
                        // The settings are added to both sides so that a failure message shows
                        // which combination it was.
                        QCOMPARE(
                            Manager->ComputeBbcLutToUse(Slot, hlgToSdr, false, source2020, destination2020, Folder) +
                                Where,
                            names.at(Column) + Where);
                        QCOMPARE(Folder, inQv);
                        // Defaults: display-referred, direct mapping, whatever is stored.
                        Folder = !inQv;
                        // With reference 0, mapping 0 and OETF 1 stored, the call above expects
                        // column 5 while this one still expects column 0; the third argument makes
                        // the difference.
                        QCOMPARE(Manager->ComputeBbcLutToUse(Slot, hlgToSdr, true, source2020, destination2020, Folder),
                                 names.at(0));
                        QCOMPARE(Folder, inQv);
                    }
                }
        Store({1, 1, 0}, Slot);
    }

    // Between two HLG signals the reference picks the file: SR for scene, DR for display.
    void hlgToHlgNames()
    {
        int const Slot = 2;
        for (LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *Manager :
             QList<LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *>{Outputs.get(), Stills.get()})
        {
            Store({0, 1, 0}, Slot);
            // Equal flags mean that source and destination share a colour space, so there is
            // nothing to convert and the name is empty.
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, true, true, false), QString());
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, false, false, true), QString());
            // True, false asks for 709 to 2020 and false, true for 2020 to 709, so these flags
            // cannot be read as source 2020, destination 2020, the order used for
            // ComputeBbcLutToUse.
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, true, false, false), QString("HLG-709-L_HLG-2020-L_SR.cube"));
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, false, true, false), QString("HLG-2020-L_HLG-709-L_SR.cube"));
            // The last argument overrides the stored reference: the slot still holds scene, yet
            // the display file is expected.
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, true, false, true), QString("HLG-709-L_HLG-2020-L_DR.cube"));
            Store({1, 1, 0}, Slot);
            QCOMPARE(Manager->GetLutForHlgToHlg(Slot, false, true, false), QString("HLG-2020-L_HLG-709-L_DR.cube"));
        }
    }

    void settingValidity_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("reference");
        QTest::addColumn<QList<bool>>("applies");
        // As the row names show, 1, 2 and 3 are SDR, HDR10 and HLG, with the destination given
        // before the source. The list holds reference, mapping and OETF in that order. Reference
        // applies between SDR and HLG in both directions, mapping only from SDR to HLG, and OETF
        // only when the reference is scene. The rows with HDR10 or with the same type on both
        // sides use none of them.
        QTest::newRow("hlg to sdr, display") << 1 << 3 << 1 << QList<bool>{true, false, false};
        QTest::newRow("hlg to sdr, scene") << 1 << 3 << 0 << QList<bool>{true, false, true};
        QTest::newRow("sdr to hlg, display") << 3 << 1 << 1 << QList<bool>{true, true, false};
        QTest::newRow("sdr to hlg, scene") << 3 << 1 << 0 << QList<bool>{true, true, true};
        QTest::newRow("hdr10 to sdr") << 1 << 2 << 0 << QList<bool>{false, false, false};
        QTest::newRow("sdr to hdr10") << 2 << 1 << 0 << QList<bool>{false, false, false};
        QTest::newRow("sdr to sdr") << 1 << 1 << 0 << QList<bool>{false, false, false};
        QTest::newRow("hlg to hlg") << 3 << 3 << 0 << QList<bool>{false, false, false};
    }
    void settingValidity()
    {
        QFETCH(int, destination);
        QFETCH(int, source);
        QFETCH(int, reference);
        QFETCH(QList<bool>, applies);
        int const Slot = 11;
        // The reference is not an argument of the update calls; the managers take it from the
        // stored variable, so it has to be written first.
        Store({reference, 1, 0}, Slot);
        // The output passes (output mode, processing mode), the still (processing mode, still mode).
        Outputs->UpdateBbcModeSupported(Slot, destination, source);
        Stills->UpdateBbcModeSupported(Slot, destination, source);
        // The flags are read straight after the calls, with no event delivery in between. The
        // extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<bool>{Boolean(xOUT_HDR_BBC_REFERENCE_VALIDITY_Desc, Slot),
                              Boolean(xOUT_HDR_BBC_MAPPING_VALIDITY_Desc, Slot),
                              Boolean(xOUT_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc, Slot)}),
                 applies);
        QCOMPARE((QList<bool>{Boolean(xSTILL_SLOT_HDR_BBC_REFERENCE_VALIDITY_Desc, Slot),
                              Boolean(xSTILL_SLOT_HDR_BBC_MAPPING_VALIDITY_Desc, Slot),
                              Boolean(xSTILL_SLOT_HDR_BBC_OETF_IMPLEMENTATION_VALIDITY_Desc, Slot)}),
                 applies);
        Store({1, 1, 0}, Slot);
    }

    void destinationBits_data()
    {
        QTest::addColumn<bool>("still");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("capability");
        QTest::addColumn<QList<int>>("bits");
        // In the output rows a capability of 8, 4 or 2 takes four, two or one bits. Slot 5 starts
        // at bit 1, so capability 4 gives bits 1 and 2.
        QTest::newRow("output 5, 8K") << false << 5 << 8 << QList<int>{1, 2, 3, 4};
        QTest::newRow("output 5, 5K") << false << 5 << 4 << QList<int>{1, 2};
        QTest::newRow("output 5, 4K") << false << 5 << 2 << QList<int>{1};
        QTest::newRow("output 7, dual") << false << 7 << 1 << QList<int>{3};
        QTest::newRow("output 23, 6") << false << 23 << 6 << QList<int>{3, 4, 5, 6};
        // In the still rows the first bit is the slot number modulo 24, so slot 30 starts at 6 and
        // slot 47 at 23. A capability of 8, 4, 2 or 1 takes that many bits and 7 takes eight, so
        // slot 47 with 8 covers bits 23 to 30.
        QTest::newRow("still 30, 5K") << true << 30 << 4 << QList<int>{6, 7, 8, 9};
        QTest::newRow("still 30, 4K") << true << 30 << 2 << QList<int>{6, 7};
        QTest::newRow("still 30, dual") << true << 30 << 1 << QList<int>{6};
        QTest::newRow("still 47, 8K") << true << 47 << 8 << Range(23, 30);
        QTest::newRow("still 0, 7") << true << 0 << 7 << Range(0, 7);
    }
    void destinationBits()
    {
        QFETCH(bool, still);
        QFETCH(int, slot);
        QFETCH(int, capability);
        QFETCH(QList<int>, bits);
        // The number of bits follows from the slot's capability, which is kept in a different
        // variable for stills and for outputs.
        Write(still ? xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc : xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, capability,
              slot);
        // The cast gives the conditional the base pointer as its type, to which the output
        // manager's pointer then converts.
        LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *Manager =
            still ? static_cast<LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER *>(Stills.get()) : Outputs.get();
        QCoreApplication::removePostedEvents(Manager);
        QBitArray Destinations(32);
        Manager->SetDestinationBit(Destinations, slot);
        QCOMPARE(SetBits(Destinations), bits);
        // Bits already set stay set.
        QBitArray Gathered(32);
        // Bit 31 lies above every range in the table, whose highest bit is 30, so no row sets it
        // by itself. SetBits lists bits in ascending order, which is why 31 is expected at the
        // end.
        Gathered.setBit(31);
        Manager->SetDestinationBit(Gathered, slot);
        QCOMPARE(SetBits(Gathered), QList<int>(bits) << 31);
        // Several rows use the same slot, such as output 5 and still 30, so the capability goes
        // back to 1 and the events this queues are dropped as well.
        Write(still ? xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc : xCONFIGOUTPUT_STATUS_CAPABILITY_Desc, 1, slot);
        QCoreApplication::removePostedEvents(Manager);
    }
};

DRX_TEST(TestBbcChoice)
#include "tst_bbc_choice.moc"
