// Component version check against a system.ini of the test's own.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_ComponentVersionManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

#include <memory>

namespace
{
QString const Source = QStringLiteral("MISC/MISC_ComponentVersionManager");
QStringList const ComIntern{"COM INTERN"};
// One section per design, with the version expected for it. DESIGNTWENTYONE ends up in the FPGA
// map, MOC and IN in the micro map. The 0 for IN is deliberate input for checks().
QByteArray const ValidIni = "[DESIGNTWENTYONE]\nCRC=7\n[MOC]\nCRC=5\n[IN]\nCRC=0\n";

void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Fills the three variables that describe one component, at the pair card and index. Reported is
// what the component says of itself, the timestamp for an FPGA and the version for a micro, and is
// compared with the CRC in the file.
void SetComponent(bool Fpga, int Card, int Index, bool Available, int Design, unsigned int Reported)
{
    std::vector<int> const At{Card, Index};
    (Fpga ? xVER_FPGA_AVAILABLE_Desc : xVER_MICRO_AVAILABLE_Desc)->SetBool(ComIntern, Available, At);
    (Fpga ? xVER_FPGA_DESIGN_ID_Desc : xVER_MICRO_DESIGN_ID_Desc)->SetVarSigned(ComIntern, Design, At);
    (Fpga ? xVER_FPGA_TIMESTAMP_Desc : xVER_MICRO_Desc)->SetVarUnsigned(ComIntern, Reported, At);
}

bool Outdated(bool Fpga, int Card, int Index)
{
    return (Fpga ? xVER_FPGA_OUTDATED_Desc : xVER_MICRO_OUTDATED_Desc)->GetBool({"INTERNAL"}, {Card, Index});
}

// Looks an enum value up by its name, the reverse of how the map is keyed. Gives -1 for an unknown
// name, which callers must not use as a design.
int Design(CLASS_VARS_ENUM const *Enum, QString const &Name)
{
    for (auto It = Enum->GetValues()->cbegin(); It != Enum->GetValues()->cend(); ++It)
        if (It.value() == Name)
            return It.key();
    return -1;
}
}

// The manager reads its file and connects to the global SynchroFinishedObj in its constructor, so
// both must be ready before Make is called. init() puts the test's own object in the global, and
// cleanup() puts the previous one back.
class TestComponentVersions : public QObject
{
    Q_OBJECT
    std::unique_ptr<MiscTest::CURRENT_DIR> Dir;
    // Owned here; the global pointer only borrows it.
    std::unique_ptr<CLASS_SIGNAL_SYNCHRO_MOC_FINISH> Synchro;
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH *Previous = nullptr;

    std::unique_ptr<CLASS_COMPONENT_VERSION_MANAGER> Make(QByteArray const &Ini, QStringList *Lines = nullptr,
                                                          QStringList *Infos = nullptr)
    {
        // Null and empty differ: a null array writes no file, which is the missing-file case,
        // while an empty but non-null one would write an empty file.
        if (!Ini.isNull())
            MiscTest::WriteFile("system.ini", Ini);
        std::unique_ptr<CLASS_COMPONENT_VERSION_MANAGER> M;
        QStringList Traced;
        QStringList Informed;
        // Construction happens inside Traces because the configuration errors are reported by the
        // constructor.
        MiscTest::Traces([&] { M.reset(new CLASS_COMPONENT_VERSION_MANAGER("system.ini", nullptr)); }, &Traced,
                         &Informed);
        if (Lines != nullptr)
            *Lines = Traced;
        if (Infos != nullptr)
            *Infos = Informed;
        return M;
    }

private slots:
    void initTestCase()
    {
        MiscTest::BuildCatalogue();
        Previous = SynchroFinishedObj;
    }
    void cleanupTestCase() { SynchroFinishedObj = Previous; }
    void init()
    {
        MiscTest::ResetAll();
        Drain();
        Dir.reset(new MiscTest::CURRENT_DIR);
        Synchro.reset(new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr));
        SynchroFinishedObj = Synchro.get();
    }
    void cleanup()
    {
        // The global is restored first, so that it never points to a destroyed object.
        SynchroFinishedObj = Previous;
        Synchro.reset();
        Dir.reset();
    }

    // Expected lines are written as "function|message" and split again by the test. Errors and
    // informative lines are kept apart, because a missing file yields only the latter.
    void configurationErrors_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("infos");
        QString const Error = "CLASS_COMPONENT_VERSION_MANAGER|An error occured when parsing the configuration file";
        // A session without the file is the usual case: not an error.
        QTest::newRow("no file") << QByteArray() << QStringList()
                                 << QStringList{"CLASS_COMPONENT_VERSION_MANAGER|The configuration file for component "
                                                "version doesn't exists or is not readable!"};
        // Without any micro section one of the two maps stays empty, which is enough to reject the
        // whole file.
        QTest::newRow("FPGA designs only")
            << QByteArray("[DESIGNTWENTYONE]\nCRC=7\n")
            << QStringList{"ParseSystemConfigurationFile|One or more informations container is empty", Error}
            << QStringList();
        // "12ab" is refused as a whole, not read as 12. Each level then adds its own line, from
        // the value up to the constructor.
        QTest::newRow("value not a number")
            << QByteArray("[DESIGNTWENTYONE]\nCRC=7\n[MOC]\nCRC=12ab\n[IN]\nCRC=3\n")
            << QStringList{"ParseMicroInformations|The component version value \"12ab\" for \"MOC\" is not a number!",
                           "ParseSystemConfigurationFile|Unable to parse micros version informations", Error}
            << QStringList();
    }
    void configurationErrors()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, infos);
        QStringList Traced;
        QStringList Informed;
        auto M = Make(ini, &Traced, &Informed);
        // Sizes are compared first, so that at(i) stays within both lists in the loop.
        QCOMPARE(Traced.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(
                MiscTest::IsLine(Traced.at(i), Source, lines.at(i).section('|', 0, 0), lines.at(i).section('|', 1)),
                qPrintable(Traced.at(i)));
        QCOMPARE(Informed.size(), infos.size());
        for (int i = 0; i < infos.size(); ++i)
            QVERIFY2(
                MiscTest::IsLine(Informed.at(i), Source, infos.at(i).section('|', 0, 0), infos.at(i).section('|', 1)),
                qPrintable(Informed.at(i)));
        QVERIFY(!M->IsActive());
        // Idle: nothing is ever written.
        QSignalSpy Device(xVER_DEVICE_OUTDATED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // An available component with an unrecognised design would be flagged by an active
        // manager, so silence here shows that this one is idle even after the synchronisation.
        SetComponent(true, 10, 1, true, 1, 0);
        Synchro->SetSyncroStatut(true);
        Drain();
        QCOMPARE(Device.count(), 0);
        QVERIFY(!Outdated(true, 10, 1));
    }

    void noSynchronisationObject()
    {
        // Overrides what init() has set. The file is valid, so the missing object is the only
        // reason for the manager to stay inactive.
        SynchroFinishedObj = nullptr;
        QStringList Traced;
        auto M = Make(ValidIni, &Traced);
        QCOMPARE(Traced.size(), 1);
        QVERIFY(MiscTest::IsLine(Traced.at(0), Source, "CLASS_COMPONENT_VERSION_MANAGER",
                                 "Cannot connect on Synchro finished signal, obj is nullptr."));
        QVERIFY(!M->IsActive());
    }

    void maps()
    {
        auto M = Make(ValidIni);
        QVERIFY(M->IsActive());
        QCOMPARE(M->GetFpgaVersionHashMap().value("DESIGNTWENTYONE"), 7u);
        QCOMPARE(M->GetMicroVersionHashMap().value("MOC"), 5u);
        QCOMPARE(M->GetMicroVersionHashMap().value("IN"), 0u);
        QVERIFY(!M->GetFpgaVersionHashMap().contains("MOC"));
    }

    void checks()
    {
        auto M = Make(ValidIni);
        int const TwentyOne = Design(ENUM_FPGA_DESIGN_ID_Desc, "DESIGNTWENTYONE");
        int const Moc = Design(ENUM_MICRO_DESIGN_ID_Desc, "MOC");
        int const In = Design(ENUM_MICRO_DESIGN_ID_Desc, "IN");
        // Guards the setup below: design 1 has to differ from these three, and a name missing from
        // the enum would give -1.
        QVERIFY(TwentyOne >= 3 && Moc == 3 && In == 5);
        // The synchronisation is never signalled in this test, so these writes start no check, and
        // the direct calls below are the only ones.
        SetComponent(true, 10, 1, true, 1, 0); // unrecognised design
        SetComponent(true, 0, 0, true, TwentyOne, 7); // up to date
        SetComponent(true, 0, 1, true, TwentyOne, 8); // outdated
        SetComponent(false, 0, 0, true, In, 0); // listed with 0
        SetComponent(false, 0, 1, true, Moc, 5); // up to date
        SetComponent(false, 1, 0, false, Moc, 1); // not available
        // Set to true beforehand, so that the false seen after the check must have been written by
        // it.
        xVER_FPGA_OUTDATED_Desc->SetBool({"INTERNAL"}, true, {0, 0});
        QSignalSpy Device(xVER_DEVICE_OUTDATED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QSignalSpy Micro(xVER_MICRO_OUTDATED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);

        // Up to date: the flag goes false and the device flag is not written.
        M->CheckFpgaDesign(0, 0);
        QVERIFY(!Outdated(true, 0, 0));
        QCOMPARE(Device.count(), 0);
        M->CheckMicroDesign(1, 0);
        // A component that is not available is skipped without any write, not marked as up to
        // date.
        QCOMPARE(Micro.count(), 0);

        QStringList Lines = MiscTest::Errors([&] { M->CheckFpgaDesign(10, 1); });
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "CheckFpgaDesign",
                                  "Unrecognized fpga design \"UNKNOWN\" for version checking for card OUT_2 and fpga "
                                  "index 1"),
                 qPrintable(Lines.at(0)));
        // A design that cannot be recognised counts as outdated, and sets the device flag too.
        QVERIFY(Outdated(true, 10, 1));
        QVERIFY(xVER_DEVICE_OUTDATED_Desc->GetBool({"INTERNAL"}, {}));

        Lines = MiscTest::Errors([&] {
            M->CheckFpgaDesign(0, 1);
            M->CheckMicroDesign(0, 0);
            M->CheckMicroDesign(0, 1);
        });
        // Three checks but one line: 8 against 7 is flagged silently, 5 against 5 is fine, and
        // only IN is traced.
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(MiscTest::IsLine(Lines.at(0), Source, "CheckMicroDesign",
                                  "Unable to find a corresponding micro design \"IN\" in the file"),
                 qPrintable(Lines.at(0)));
        QVERIFY(Outdated(true, 0, 1));
        // IN reports 0 and the file lists 0, yet it is outdated: a listed version of 0 is treated
        // as if the design were not in the file.
        QVERIFY(Outdated(false, 0, 0));
        QVERIFY(!Outdated(false, 0, 1));
        // The device flag is never cleared here.
        SetComponent(true, 10, 1, true, TwentyOne, 7);
        M->CheckFpgaDesign(10, 1);
        // The timestamp 7 now matches, so the component's own flag is cleared while the device
        // flag stays set.
        QVERIFY(!Outdated(true, 10, 1));
        QVERIFY(xVER_DEVICE_OUTDATED_Desc->GetBool({"INTERNAL"}, {}));
    }

    void fullPassCardByCard()
    {
        auto M = Make(ValidIni);
        QList<QString> Order;
        // Declared after Order and so destroyed before it, which disconnects the lambdas before
        // the list they write to is gone.
        QObject Context;
        for (CLASS_VARS_BOOL *Flag : {xVER_FPGA_OUTDATED_Desc, xVER_MICRO_OUTDATED_Desc})
            connect(
                Flag, &CLASS_VARS::SIGNAL_NewValueEvent, &Context,
                [&Order, Flag](CLASS_VARS *, QStringList const &, int Index, QVariant const &) {
                    // The signal carries one flat index, turned back here into card and index.
                    // "F31" is FPGA 1 of card 3; the index is a single digit, so the last
                    // character is always the index.
                    QList<int> Pair;
                    Flag->GetIndexInList(Index, Pair);
                    Order << QString("%1%2%3")
                                 .arg(Flag == xVER_FPGA_OUTDATED_Desc ? "F" : "M")
                                 .arg(Pair.value(0))
                                 .arg(Pair.value(1));
                },
                Qt::DirectConnection);
        for (int Card = 0; Card <= 20; ++Card)
            for (int Index = 0; Index <= 1; ++Index)
            {
                // Design 1 is not recognised, so every check writes a flag and leaves an entry in
                // Order.
                SetComponent(true, Card, Index, true, 1, 0);
                SetComponent(false, Card, Index, true, 1, 0);
            }
        Drain();
        QVERIFY(Order.isEmpty());
        QStringList const Lines = MiscTest::Errors([&] {
            Synchro->SetSyncroStatut(true);
            Drain();
        });
        // 21 cards with 2 FPGAs and 2 micros each give 84 writes.
        QCOMPARE(Order.size(), 84);
        QStringList Expected;
        // Within a card both FPGAs come before both micros, and a card is completed before the
        // next one begins.
        for (int Card = 0; Card <= 20; ++Card)
            Expected << QString("F%1%2").arg(Card).arg(0) << QString("F%1%2").arg(Card).arg(1)
                     << QString("M%1%2").arg(Card).arg(0) << QString("M%1%2").arg(Card).arg(1);
        QCOMPARE(Order, Expected);
        QCOMPARE(Lines.filter("Unrecognized").size(), 84);
        // After the synchronisation a change checks that one component.
        Order.clear();
        SetComponent(true, 3, 1, false, 1, 0);
        SetComponent(true, 3, 1, true, Design(ENUM_FPGA_DESIGN_ID_Desc, "DESIGNTWENTYONE"), 7);
        Drain();
        // Six writes to card 3, index 1 end in exactly one flag write, and no other component is
        // checked again.
        QCOMPARE(Order, QStringList{"F31"});
    }

    void changeBeforeSynchronisationIgnored()
    {
        auto M = Make(ValidIni);
        QSignalSpy Fpga(xVER_FPGA_OUTDATED_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // Design 1 would be flagged by a check, so a flag that stays false with no signal shows
        // that none was made.
        SetComponent(true, 2, 0, true, 1, 0);
        Drain();
        QCOMPARE(Fpga.count(), 0);
        QVERIFY(!Outdated(true, 2, 0));
    }
};
DRX_TEST(TestComponentVersions)

#include "tst_versions.moc"
