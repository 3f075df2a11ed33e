/*
 * Checks how a LUT manager finds library files, loads and merges the tables of a slot, and packs
 * and transfers the result in one timer pass. A small manager derived from the real base class
 * lets a test fill the slot records itself; the test then calls TimerEvent and reads back the
 * packed data, the pending bits, the resume index and the logged destinations. Files come from a
 * temporary folder that is the current directory during the run. The catalogue variables, the
 * synchronisation state and the slow slot locks are global, so init puts them into a known state
 * before each test.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassAbstractHdrLutManager.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

using namespace HdrTest;
typedef LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER BASE;
typedef BASE::T_LUT_SLOT_INFO RECORD;

namespace
{
// First argument of the ResetVar calls on the LUT name variables.
QStringList const Mem{"MEM"};
// Relative folders, resolved against the session folder once initTestCase has made it the current
// directory. The closing slash matters, since a hash name is appended directly.
QString const Conv = "QV_USER_LIB/LutLibrary/Conv/";
QString const Corr = "QV_USER_LIB/LutLibrary/Corr/";
QString const Keyer = "QV_USER_LIB/LutLibrary/Keyer/";

// A manager of 16 slots on two cards whose destinations are the slot's position.
class FAKE_MANAGER : public BASE
{
public:
    // Fills the base class list so that the index in the list equals slotIndex, which the tests
    // rely on when they address a record. Slot 9 lands on card 2 at position 1. The resize leaves
    // all pending bits clear, so a pass has nothing to do until a test marks a slot.
    explicit FAKE_MANAGER(HDR_MANAGER_TYPE Type) : BASE(nullptr, Type)
    {
        for (int n = 0; n < 16; ++n)
        {
            T_LUT_SLOT_INFO Info;
            Info.cardNumber = n / 8 + 1;
            Info.cardPosition = n % 8;
            Info.slotIndex = n;
            lutSlotInfoList.append(Info);
        }
        pendingSlots.resize(16);
    }
    void NewSlotParam(int) override {}
    void UpdateBbcModeSupported(int, int, int) override {}
    // Logs the slot at each call, so the order of the calls shows the order in which the pass took
    // the records and which of them shared a merge.
    void SetDestinationBit(QBitArray &Bits, int Slot) override
    {
        Destinations << Slot;
        Bits.setBit(lutSlotInfoList.at(Slot).cardPosition);
    }
    // The two choice functions return an empty name. The tests here write the paths into the
    // records directly and do not go through the choice of a factory file.
    QString ComputeBbcLutToUse(int, bool, bool, bool, bool, bool &) override { return QString(); }
    QString GetLutForHlgToHlg(int, bool, bool, bool) override { return QString(); }

    // Gives write access to a record inside the list. The list keeps its size after construction,
    // so the tests can change single fields between passes.
    T_LUT_SLOT_INFO &Record(int Slot) { return lutSlotInfoList[Slot]; }
    // Marks an enabled slot whose LUT paths changed.
    void Mark(int Slot, QString const &ConvPath, QString const &CorrPath = QString(), int CorrStatus = 0)
    {
        // Sets the three things the pass looks at: the enabled flag, the changed flag and the
        // pending bit. Some tests take one of them back or set the fields without the bit, to show
        // what each does. The library slot numbers are not touched and must be set through Record
        // when the correction or keyer comes from the library.
        T_LUT_SLOT_INFO &R = lutSlotInfoList[Slot];
        R.convLutPath = ConvPath;
        R.corrLutPath = CorrPath;
        R.corrStatus = CorrStatus;
        R.lutEnabled = true;
        R.pathsChanged = true;
        pendingSlots.setBit(Slot);
    }
    // Grows over several passes on the same manager, so a test that runs more than one clears it
    // in between when the order matters.
    QList<int> Destinations;
};

// Sets the conditions a transfer depends on: the general switch, the main controller, and slow
// slots 0 and 1. With all four true and the locks free, a transfer can start.
void Resources(bool Enable, bool MocValid, bool Slow0, bool Slow1)
{
    Write(nENABLE_MOC_PCIE_Desc, Enable);
    Write(nMOC_FILE_PCIE_VALID_Desc, MocValid);
    Write(nTRANSFER_SLOW_PCIE_VALID_Desc, Slow0, 0);
    Write(nTRANSFER_SLOW_PCIE_VALID_Desc, Slow1, 1);
}

// A lock is released in the name of the user who holds it, so the owner is looked up among the
// numbers 1 to 3 first. A free slot reports 0 and is passed over, so the function can be called at
// any time.
void FreeSlowSlots()
{
    for (int Slot : {0, 1})
        for (int User : {1, 2, 3})
            if (PcieSlotSharingManager->GetUserForSlowSlot(Slot) == User)
                PcieSlotSharingManager->FreeLockSlowSlot(Slot, User);
}

// Reads the name variable of the inputs. It fits the manager built in init, which has the input
// type; the output and still types write other variables.
QString Name(int Slot)
{
    return nIN_PLUG_LUT_NAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, Slot);
}

// On a grid of 33 points an index divided by 32 is the identity. This table doubles the first
// channel and clips it at 1, keeps the second and halves the third: the point (8, 16, 32) becomes
// (0.5, 0.5, 0.5).
VALUE Double(int i, int j, int k)
{
    return {std::min(1.0f, i / 16.0f), j / 32.0f, k / 64.0f, 1.0f};
}

// Rotates the channels, so the point (16, 8, 4) becomes (4, 16, 8) / 32. Combined with Double the
// result depends on which table is applied first, and that is how the tests see the merge order.
VALUE Swap(int i, int j, int k)
{
    return {k / 32.0f, i / 32.0f, j / 32.0f, 1.0f};
}

// The text has one line for each of the 33 * 33 * 33 = 35937 points, so it is built once and
// shared by the tests.
QByteArray const &DoubleText()
{
    static QByteArray const Text = Cube3D(33, Double);
    return Text;
}

QByteArray const &SwapText()
{
    static QByteArray const Text = Cube3D(33, Swap);
    return Text;
}
} // namespace

// The library lookups and the merge-and-transfer pass, on a session folder of
// the test's own and a manager whose records the test sets.
class TestLutPass : public QObject
{
    Q_OBJECT
    QTemporaryDir Session;
    // Current directory from before the run, restored at the end.
    QString Previous;
    // Built anew for each test and data row, so records, pending bits and resume index do not
    // carry over.
    std::unique_ptr<FAKE_MANAGER> Manager;

    // Takes a path relative to the session folder. The manager finds the file under the same
    // relative path, because that folder is the current directory.
    void File(QString const &Path, QByteArray const &Data) { DrxTest::WriteFile(Session.filePath(Path), Data); }

    // A library LUT in slot Slot named Hash, with its side file's "Modified" when given.
    void LibraryLut(QString const &Folder, CLASS_VARS_STRING *HashVar, CLASS_VARS_STRING *NameVar, int Slot,
                    QString const &Hash, QByteArray const &Data, QVariant const &Modified = QVariant())
    {
        // The plain file holds the given data and the _Modified file beside it always holds Swap.
        // Both exist in each case, so the side file alone decides which one is read.
        File(Folder + Hash, Data);
        File(Folder + Hash + "_Modified", SwapText());
        QByteArray Side = "[General]\nName=n" + Hash.toUtf8() + ".cube\n";
        // An invalid variant leaves the key out altogether, which is a different case from a key
        // that says false.
        if (Modified.isValid())
            Side += "Modified=" + Modified.toString().toUtf8() + "\n";
        File(Folder + "INFO_" + Hash, Side);
        // The variables link the library slot to the file: the hash name leads to the path and the
        // other one is the name shown for it.
        Write(HashVar, Hash, Slot);
        Write(NameVar, "n" + Hash + ".cube", Slot);
    }

private slots:
    void initTestCase()
    {
        BuildCatalogue();
        // Both objects are global pointers that may already be set when this class runs, so they
        // are created only if they are still null.
        if (SynchroFinishedObj == nullptr)
            SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
        if (PcieSlotSharingManager == nullptr)
            PcieSlotSharingManager = new CLASS_PCIE_SLOT_MANAGER();
        Previous = QDir::currentPath();
        // From here on relative paths such as media/QV_LUT/QV/a.cube point into the session
        // folder. The two factory files written next stay there for all tests.
        QVERIFY(QDir::setCurrent(Session.path()));
        File("media/QV_LUT/QV/a.cube", DoubleText());
        File("media/QV_LUT/QV/b.cube", SwapText());
    }
    void cleanupTestCase()
    {
        // Has to happen before the temporary folder is removed with the test object: on some
        // systems a folder that is the current directory cannot be deleted, and later code would
        // be left in a directory that is gone.
        QDir::setCurrent(Previous);
        SynchroFinishedObj->SetSyncroStatut(false);
    }

    // Qt Test calls this before each test and each data row. It sets up the good case, with
    // synchronisation finished, all resources valid, names empty and both slow slots free, so a
    // test only has to change what it wants to see fail.
    void init()
    {
        Manager.reset(new FAKE_MANAGER(BASE::HDR_INPUT_MANAGER));
        SynchroFinishedObj->SetSyncroStatut(true);
        Resources(true, true, true, true);
        nIN_PLUG_LUT_NAME_Desc->ResetVar(Mem);
        FreeSlowSlots();
    }
    // Runs after a failed test as well, so a lock taken before the failure does not reach the next
    // one.
    void cleanup()
    {
        FreeSlowSlots();
        Manager.reset();
    }

    // The _Modified file is chosen only if the side file exists and says true. A false value, a
    // missing key and a missing side file all lead to the plain file.
    void libraryPaths_data()
    {
        QTest::addColumn<QVariant>("modified");
        QTest::addColumn<bool>("sideFile");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("modified") << QVariant(true) << true << "_Modified";
        QTest::newRow("not modified") << QVariant(false) << true << "";
        QTest::newRow("no key") << QVariant() << true << "";
        QTest::newRow("no side file") << QVariant(true) << false << "";
    }
    void libraryPaths()
    {
        QFETCH(QVariant, modified);
        QFETCH(bool, sideFile);
        QFETCH(QString, suffix);
        LibraryLut(Conv, xLUT_CONV_HASHNAME_Desc, xLUT_CONV_FILENAME_Desc, 3, "h3", DoubleText(), modified);
        LibraryLut(Corr, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_FILENAME_Desc, 150, "c150", DoubleText(), modified);
        LibraryLut(Keyer, xLUT_KEYER_HASHNAME_Desc, xLUT_KEYER_FILENAME_Desc, 99, "k99", DoubleText(), modified);
        // Only the INFO_ files go. The tables and the hash variables stay, so the path can still
        // be built and the suffix is the one thing that may change.
        if (!sideFile)
            for (QString const &Side : {Conv + "INFO_h3", Corr + "INFO_c150", Keyer + "INFO_k99"})
                QVERIFY(QFile::remove(Side));
        QString FileName;
        QString Path;
        Manager->GetLutConvPathFromBankSlot(3, FileName, Path);
        QCOMPARE(FileName, QString("nh3.cube"));
        QCOMPARE(Path, Conv + "h3" + suffix);
        Manager->GetLutCorrPathFromBankSlot(150, FileName, Path);
        QCOMPARE(Path, Corr + "c150" + suffix);
        Manager->GetLutKeyerPathFromBankSlot(99, FileName, Path);
        QCOMPARE(FileName, QString("nk99.cube"));
        QCOMPARE(Path, Keyer + "k99" + suffix);

        // The merge loads the same file.
        RECORD R;
        R.convFromLibrary = true;
        R.convStatus = R.corrStatus = R.keyerStatus = 1;
        R.convSlotInUse = 3;
        R.corrSlotInUse = 150;
        R.keyerSlotInUse = 99;
        QString Concatenated;
        // The paths are passed without a suffix and the merge is expected to add it by itself. The
        // keyer is valid but the last argument is false, so two tables come back, conversion
        // before correction.
        QCOMPARE(Manager->RetreiveLutToMerge(R, Conv + "h3", Corr + "c150", Keyer + "k99", Concatenated, false).size(),
                 2);
        QCOMPARE(Concatenated, Conv + "h3" + suffix + Corr + "c150" + suffix);
    }

    void slotOutsideTheLibrary()
    {
        // The keyer library accepts slot 99 in the test above and refuses 100 here. What comes
        // back is the bare folder, an empty file name and an error. The name starts as "x" to
        // prove that it is cleared.
        QString FileName = "x";
        QString Path;
        QStringList const Errors = HdrTest::Errors([&] { Manager->GetLutKeyerPathFromBankSlot(100, FileName, Path); });
        QCOMPARE(Path, Keyer);
        QVERIFY(FileName.isEmpty());
        QVERIFY(!Errors.isEmpty());
    }

    // The order depends on the last argument of the lookup. With the keyer it is keyer,
    // correction, conversion; without it the conversion comes first and the correction follows.
    void mergeOrder_data()
    {
        QTest::addColumn<bool>("withKeyer");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("input and still managers") << true << QStringList{Keyer + "k1", Corr + "c1", Conv + "h1"};
        QTest::newRow("output manager") << false << QStringList{Conv + "h1", Corr + "c1"};
    }
    void mergeOrder()
    {
        QFETCH(bool, withKeyer);
        QFETCH(QStringList, order);
        LibraryLut(Conv, xLUT_CONV_HASHNAME_Desc, xLUT_CONV_FILENAME_Desc, 1, "h1", DoubleText());
        LibraryLut(Corr, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_FILENAME_Desc, 1, "c1", SwapText());
        // The keyer is an identity table, so it appears in the list and in the name without
        // altering the values checked below.
        LibraryLut(Keyer, xLUT_KEYER_HASHNAME_Desc, xLUT_KEYER_FILENAME_Desc, 1, "k1", Cube3D(33, Identity33));
        RECORD R;
        R.convFromLibrary = true;
        R.convStatus = R.corrStatus = R.keyerStatus = 1;
        R.convSlotInUse = R.corrSlotInUse = R.keyerSlotInUse = 1;
        // The old text must be replaced and not extended.
        QString Concatenated = "stale";
        QList<CUBE> const Luts =
            Manager->RetreiveLutToMerge(R, Conv + "h1", Corr + "c1", Keyer + "k1", Concatenated, withKeyer);
        QCOMPARE(Concatenated, order.join(QString()));
        QCOMPARE(Luts.size(), order.size());
        // Conversion applied last with a keyer, first without.
        CUBE const Merged = Manager->MergeLut(Luts);
        // Follows the point (16, 32, 8). With the keyer, Swap moves it to (8, 16, 32) and Double
        // is read there, giving (0.5, 0.5, 0.5). Without it, Double gives (1, 1, 4 / 32), which is
        // the grid point (32, 32, 4), and Swap is read there, giving (4 / 32, 1, 1).
        VALUE const Expected = withKeyer ? Double(8, 16, 32) : Swap(32, 32, 4);
        QVERIFY2(Near(Merged.GetElt(16, 32, 8), Expected, 1e-4f), qPrintable(Text(Merged.GetElt(16, 32, 8))));
    }

    // A factory conversion is used as soon as it has a path, even with status 0. A library
    // conversion of status 3 is left out, and so is a correction of status 3, while the conversion
    // beside it still goes in. A correction of status 1 joins and stands before the conversion.
    void candidates_data()
    {
        QTest::addColumn<bool>("convFromLibrary");
        QTest::addColumn<int>("convStatus");
        QTest::addColumn<QString>("convPath");
        QTest::addColumn<int>("corrStatus");
        QTest::addColumn<QString>("concatenated");
        QString const A = "media/QV_LUT/QV/a.cube";
        QTest::newRow("factory file") << false << 0 << A << 0 << A;
        QTest::newRow("factory without a file") << false << 0 << "" << 0 << "";
        QTest::newRow("library, incompatible") << true << 3 << Conv + "h2" << 0 << "";
        QTest::newRow("incompatible correction") << false << 0 << A << 3 << A;
        QTest::newRow("valid correction") << false << 0 << A << 1 << Corr + "c2" + A;
    }
    void candidates()
    {
        QFETCH(bool, convFromLibrary);
        QFETCH(int, convStatus);
        QFETCH(QString, convPath);
        QFETCH(int, corrStatus);
        QFETCH(QString, concatenated);
        LibraryLut(Conv, xLUT_CONV_HASHNAME_Desc, xLUT_CONV_FILENAME_Desc, 2, "h2", DoubleText());
        LibraryLut(Corr, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_FILENAME_Desc, 2, "c2", SwapText());
        RECORD R;
        R.convFromLibrary = convFromLibrary;
        R.convStatus = convStatus;
        R.corrStatus = corrStatus;
        R.convSlotInUse = R.corrSlotInUse = 2;
        QString Concatenated;
        // The correction path is passed in each row, so its status alone decides whether it takes
        // part. The keyer path is empty.
        Manager->RetreiveLutToMerge(R, convPath, Corr + "c2", QString(), Concatenated, true);
        QCOMPARE(Concatenated, concatenated);
    }

    // A LUT that cannot be read is left out and not named.
    void unreadableLut()
    {
        LibraryLut(Corr, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_FILENAME_Desc, 2, "c2", SwapText());
        // The header promises 33 points per side, which needs 35937 lines, but a single line
        // follows. The file exists and must still be refused.
        File("media/QV_LUT/QV/broken.cube", "LUT_3D_SIZE 33\n0 0 0\n");
        RECORD R;
        R.corrStatus = 1;
        R.corrSlotInUse = 2;
        QString Concatenated;
        QString Second = "stale";
        QList<CUBE> Luts;
        // Two different failures, a missing file and a broken one. In the first call the valid
        // correction survives by itself; in the second nothing is left, and the stale name has to
        // become empty.
        QStringList const Errors = HdrTest::Errors([&] {
            Luts = Manager->RetreiveLutToMerge(R, "media/QV_LUT/QV/missing.cube", Corr + "c2", QString(), Concatenated,
                                               true);
            Luts += Manager->RetreiveLutToMerge(R, "media/QV_LUT/QV/broken.cube", QString(), QString(), Second, false);
        });
        QCOMPARE(Luts.size(), 1);
        QCOMPARE(Concatenated, Corr + "c2");
        QCOMPARE(Second, QString());
        // The filter includes the factory folder, so it counts exactly one message for each of the
        // two files.
        QCOMPARE(Errors.filter("LUT left out of the merge, unable to read media/QV_LUT/QV/").size(), 2);
        QVERIFY2(Errors.filter("LUT left out")
                     .first()
                     .startsWith("HDR/HDR_ClassAbstractHdrLutManager RetreiveLutToMerge() Line "),
                 qPrintable(Errors.join('\n')));
    }

    // A 1D table in the library (an archive import copies them unread) is
    // left out of the merge: packed as the 3D table of its side it would
    // take gigabytes.
    void oneDimensionalLutLeftOut()
    {
        // A valid 1D table with 1000 entries. Read as the side of a cube it would mean 1000 * 1000
        // * 1000 points, against 35937 for the usual 33.
        QByteArray OneD = "LUT_1D_SIZE 1000\n";
        for (int n = 0; n < 1000; ++n)
            OneD += "0.5 0.5 0.5\n";
        // Modified is false, so the 1D file itself is read and not the Swap table stored beside
        // it.
        LibraryLut(Corr, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_FILENAME_Desc, 3, "c3", OneD, false);
        File("media/QV_LUT/QV/one.cube", OneD);
        Resources(true, true, true, true);
        Manager->Mark(0, "media/QV_LUT/QV/one.cube", Corr + "c3", 1);
        // Mark sets the path and status of the correction but not its library slot, so the slot is
        // added before the pass.
        Manager->Record(0).corrSlotInUse = 3;
        QStringList const Errors = HdrTest::Errors([&] { Manager->TimerEvent(); });
        QCOMPARE(Errors.filter("LUT left out of the merge, unable to read ").size(), 2);
        QCOMPARE(Name(0), QString());
        // Nothing left to merge: the identity of 33 points is packed.
        QCOMPARE(Manager->Record(0).lutBinary.size(), 314432);
    }

    void mergeWithIdentities()
    {
        CUBE const Identity = Table(33, Identity33);
        CUBE const A = Table(33, Double);
        CUBE const B = Table(33, Swap);
        // An empty list is a valid request: it yields a usable 3D table of 33 points, so a slot
        // whose files were all left out can still be packed.
        CUBE const Empty = Manager->MergeLut({});
        QVERIFY(Empty.IsValid());
        QCOMPARE(Empty.GetLutSize(), 33);
        QCOMPARE(Empty.GetLutType(), CUBE::LUT_TYPE_3D);
        // An identity before, after or on both sides must leave the other table unchanged.
        for (QList<CUBE> const &List :
             {QList<CUBE>{A}, QList<CUBE>{A, Identity}, QList<CUBE>{Identity, A}, QList<CUBE>{Identity, A, Identity}})
        {
            CUBE const Merged = Manager->MergeLut(List);
            // Walks nine points from (0, 32, 0) to (32, 0, 16). The three indices differ along
            // most of the way, so exchanged channels would be noticed, and the clipped part of
            // Double is included.
            for (int n = 0; n < 33; n += 4)
                QVERIFY2(Near(Merged.GetElt(n, 32 - n, n / 2), Double(n, 32 - n, n / 2), 1e-5f),
                         qPrintable(Text(Merged.GetElt(n, 32 - n, n / 2))));
        }
        // The first LUT is applied first.
        CUBE const AB = Manager->MergeLut({A, B});
        CUBE const BA = Manager->MergeLut({B, A});
        // A first: Double turns (16, 8, 4) into (1, 8 / 32, 2 / 32), the grid point (32, 8, 2),
        // and Swap gives (2, 32, 8) / 32. B first: Swap leads to (4, 16, 8), where Double is read.
        QVERIFY(Near(AB.GetElt(16, 8, 4), {2 / 32.0f, 1.0f, 8 / 32.0f, 1.0f}, 1e-5f));
        QVERIFY(Near(BA.GetElt(16, 8, 4), Double(4, 16, 8), 1e-5f));
    }

    void beforeTheSynchronisation()
    {
        // Undoes what init prepared. The pass must then ask for another update and touch nothing:
        // the slot stays pending, and no data is packed or sent.
        SynchroFinishedObj->SetSyncroStatut(false);
        Manager->Mark(1, "media/QV_LUT/QV/a.cube");
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Manager->TimerEvent();
        QCOMPARE(Need.count(), 1);
        QVERIFY(Manager->GetPendingSlots().testBit(1));
        QVERIFY(Manager->Record(1).lutBinary.isEmpty());
        QVERIFY(Manager->Destinations.isEmpty());
    }

    void disabledRecordIsOnlyUnmarked()
    {
        Write(nIN_PLUG_LUT_NAME_Desc, "kept", 2);
        Manager->Mark(2, "media/QV_LUT/QV/a.cube");
        // Mark enables the slot, so the flag is taken back afterwards. The pass still clears the
        // pending bit and the changed flag, but it packs nothing and leaves the existing name
        // alone.
        Manager->Record(2).lutEnabled = false;
        Manager->TimerEvent();
        QVERIFY(!Manager->GetPendingSlots().testBit(2));
        QVERIFY(!Manager->Record(2).pathsChanged);
        QVERIFY(Manager->Record(2).lutBinary.isEmpty());
        QCOMPARE(Name(2), QString("kept"));
    }

    void sharing()
    {
        QString const A = "media/QV_LUT/QV/a.cube";
        Manager->Mark(1, A);
        Manager->Mark(9, A);
        Manager->Mark(3, "media/QV_LUT/QV/b.cube");
        // Slot 4 gets the same path and both flags but no pending bit. It must be neither packed
        // nor named, and its changed flag must survive, because the pass goes by the pending bits
        // even when it looks for records to share with.
        Manager->Record(4).convLutPath = A;
        Manager->Record(4).lutEnabled = true;
        Manager->Record(4).pathsChanged = true;
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Manager->TimerEvent();
        // Everything was sent, so no further update is requested.
        QCOMPARE(Need.count(), 0);
        // One merge for slots 1 and 9 (cards 1 and 2), one for slot 3.
        QCOMPARE(Manager->Destinations, (QList<int>{1, 9, 3}));
        // Slot 9 comes straight after slot 1 and before slot 3, since it joins the merge of slot 1
        // as a record with the same paths. Both must hold identical data.
        QByteArray const Binary = Manager->Record(1).lutBinary;
        QCOMPARE(Manager->Record(9).lutBinary, Binary);
        QVERIFY(Manager->Record(3).lutBinary != Binary);
        QVERIFY(Manager->Record(4).lutBinary.isEmpty());
        QCOMPARE(Name(1), A);
        QCOMPARE(Name(9), A);
        QCOMPARE(Name(4), QString());
        QCOMPARE(Manager->GetPendingSlots(), QBitArray(16));
        QVERIFY(Manager->Record(4).pathsChanged);
        QVERIFY(!Manager->Record(1).pathsChanged && !Manager->Record(9).pathsChanged);
        // Each transfer reserved a slow slot.
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(0), 2);
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(1), 2);
        // Packs the table built in memory directly, which proves that reading the file and merging
        // a single table lose nothing.
        CUBE Expected = Table(33, Double);
        QByteArray ExpectedBinary;
        Expected.BinaryFpgaConversion(ExpectedBinary);
        QCOMPARE(Binary, ExpectedBinary);
    }

    void keyerLutMakesA3D4Image()
    {
        // The colour is constant while the fourth column alternates between 0 and 1, so the extra
        // channel carries data that would be missed if it were dropped. 35937 is the number of
        // points for a side of 33.
        QByteArray Text = "LUT_3D4_SIZE 33\n";
        for (int n = 0; n < 35937; ++n)
            Text += "0.5 0.25 0.125 " + QByteArray(n % 2 ? "1" : "0") + "\n";
        LibraryLut(Keyer, xLUT_KEYER_HASHNAME_Desc, xLUT_KEYER_FILENAME_Desc, 4, "k4", Text);
        Manager->Mark(5, "media/QV_LUT/QV/a.cube");
        Manager->Record(5).keyerLutPath = Keyer + "k4";
        Manager->Record(5).keyerStatus = 1;
        Manager->Record(5).keyerSlotInUse = 4;
        Manager->TimerEvent();
        CUBE const Four(Keyer + "k4");
        QVERIFY(Four.IsValid());
        // Repeats by hand what the pass should do: keyer first, conversion after it, and the type
        // set to 3D4 before packing. The type has to be set before the conversion to binary, as it
        // is part of what is packed.
        CUBE Merged = Manager->MergeLut({Four, Table(33, Double)});
        Merged.SetLutType(CUBE::LUT_TYPE_3D4);
        QByteArray Expected;
        Merged.BinaryFpgaConversion(Expected);
        QCOMPARE(Manager->Record(5).lutBinary, Expected);
        QCOMPARE(Name(5), Keyer + "k4" + "media/QV_LUT/QV/a.cube");
    }

    // Resources missing at slot 5: the next pass starts there, shares with slot 2 and ends at 0.
    void resume()
    {
        QString const A = "media/QV_LUT/QV/a.cube";
        // With transfers switched off the pass merges slot 5 but cannot send it. The index stays
        // at 5 and the bit and changed flag remain, yet the name has already been written.
        Resources(false, true, true, true);
        Manager->Mark(5, A);
        Manager->TimerEvent();
        QCOMPARE(Manager->GetResumeIndex(), 5);
        QVERIFY(Manager->GetPendingSlots().testBit(5));
        QVERIFY(Manager->Record(5).pathsChanged);
        QCOMPARE(Name(5), A);
        // Drops what the stopped pass logged, so that the list below shows the second pass alone.
        Manager->Destinations.clear();
        Manager->Mark(1, "media/QV_LUT/QV/b.cube");
        // Slot 1 lies below the start, is disabled and is therefore no candidate for sharing. It
        // stays marked after this pass.
        Manager->Record(1).lutEnabled = false;
        Manager->Mark(2, A);
        Manager->Mark(0, "media/QV_LUT/QV/b.cube");
        Manager->Mark(7, "media/QV_LUT/QV/b.cube");
        Resources(true, true, true, true);
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Manager->TimerEvent();
        QCOMPARE(Need.count(), 0);
        QCOMPARE(Manager->GetResumeIndex(), 0);
        // The pass begins at 5 and takes slot 2 along because it has the same path. Then comes 7,
        // which takes slot 0 along with b.cube. Slots 0 and 2 are below the start and are reached
        // only through this sharing.
        QCOMPARE(Manager->Destinations, (QList<int>{5, 2, 7, 0}));
        QCOMPARE(Manager->Record(2).lutBinary, Manager->Record(5).lutBinary);
        // Below the start only shared records are reached.
        QVERIFY(Manager->GetPendingSlots().testBit(1));
        QVERIFY(!Manager->GetPendingSlots().testBit(0));
        QVERIFY(!Manager->GetPendingSlots().testBit(2));
    }

    // Card 0 is the main controller and the other cards need a slow slot. Expected owners are 0
    // for free, 1 for the lock taken by the test and 2 for the manager. A request without a card
    // succeeds even with everything off. If the main controller is busy, a card in the same
    // request must not leave a slow slot reserved.
    void transferResources_data()
    {
        QTest::addColumn<QList<int>>("cards");
        QTest::addColumn<QList<bool>>("state"); // enable, main controller valid, slow 0 valid, slow 1 valid
        QTest::addColumn<int>("owned"); // slow slots taken beforehand by another owner: bit 0 and bit 1
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("owners");
        QList<bool> const Ready{true, true, true, true};
        QTest::newRow("no destination") << QList<int>{} << QList<bool>{false, false, false, false} << 0 << true
                                        << QList<int>{0, 0};
        QTest::newRow("transfers disabled")
            << QList<int>{1} << QList<bool>{false, true, true, true} << 0 << false << QList<int>{0, 0};
        QTest::newRow("main controller only") << QList<int>{0} << Ready << 0 << true << QList<int>{0, 0};
        QTest::newRow("main controller busy")
            << QList<int>{0} << QList<bool>{true, false, true, true} << 0 << false << QList<int>{0, 0};
        QTest::newRow("first slow slot") << QList<int>{1} << Ready << 0 << true << QList<int>{2, 0};
        QTest::newRow("second slow slot")
            << QList<int>{2} << QList<bool>{true, true, false, true} << 0 << true << QList<int>{0, 2};
        QTest::newRow("first one taken") << QList<int>{2} << Ready << 1 << true << QList<int>{1, 2};
        QTest::newRow("both taken") << QList<int>{1} << Ready << 3 << false << QList<int>{1, 1};
        QTest::newRow("none valid") << QList<int>{1} << QList<bool>{true, true, false, false} << 0 << false
                                    << QList<int>{0, 0};
        QTest::newRow("main controller and a card") << QList<int>{0, 1} << Ready << 0 << true << QList<int>{2, 0};
        QTest::newRow("main controller busy and a card")
            << QList<int>{0, 1} << QList<bool>{true, false, true, true} << 0 << false << QList<int>{0, 0};
    }
    void transferResources()
    {
        QFETCH(QList<int>, cards);
        QFETCH(QList<bool>, state);
        QFETCH(int, owned);
        QFETCH(bool, result);
        QFETCH(QList<int>, owners);
        Resources(state.at(0), state.at(1), state.at(2), state.at(3));
        // The mask is read bit by bit: 1 takes slot 0, and 3 takes both. User 1 stands for the
        // other owner, so the manager must not get these slots.
        for (int Slot : {0, 1})
            if (owned & (1 << Slot))
                QVERIFY(PcieSlotSharingManager->AskLockSlowSlot(Slot, 1));
        // Maps each card to its destination bits. Inside this test the name hides the Table helper
        // that other tests call.
        QHash<int, QBitArray> Table;
        for (int Card : cards)
            Table.insert(Card, QBitArray(32, true));
        QCOMPARE(Manager->FileContentProcess(3, Table, QByteArray("x")), result);
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(0), owners.at(0));
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(1), owners.at(1));
    }

    // Both slow slots owned: the pass stops and retries the same record.
    void busySlotsStopThePass()
    {
        // Locks both slots as user 1, although init has declared them valid, so the transfer fails
        // on ownership alone.
        for (int Slot : {0, 1})
            QVERIFY(PcieSlotSharingManager->AskLockSlowSlot(Slot, 1));
        Manager->Mark(6, "media/QV_LUT/QV/a.cube");
        QSignalSpy Need(Manager.get(), &BASE::SIGNAL_NeedUpdate);
        Manager->TimerEvent();
        QCOMPARE(Need.count(), 1);
        QCOMPARE(Manager->GetResumeIndex(), 6);
        // Nothing is marked again before the second pass. The slot was kept pending and the index
        // still points at it, so freeing the locks is enough for it to go through.
        FreeSlowSlots();
        Manager->TimerEvent();
        QCOMPARE(Manager->GetResumeIndex(), 0);
        QVERIFY(!Manager->GetPendingSlots().testBit(6));
    }

    void lutNameVariables()
    {
        // The type given to the constructor decides which variable receives the name. The type 7
        // matches none of them: it must produce one error and write nothing.
        FAKE_MANAGER Output(BASE::HDR_OUTPUT_MANAGER);
        FAKE_MANAGER Still(BASE::HDR_STILL_MANAGER);
        FAKE_MANAGER Unknown(static_cast<BASE::HDR_MANAGER_TYPE>(7));
        Output.SetLutConcatanatedPath("out", 3);
        Still.SetLutConcatanatedPath("still", 40);
        QCOMPARE(nOUT_LUT_NAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 3), QString("out"));
        QCOMPARE(nSTILL_SLOT_LUT_NAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 40), QString("still"));
        QStringList const Errors = HdrTest::Errors([&] { Unknown.SetLutConcatanatedPath("lost", 3); });
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().startsWith("HDR/HDR_ClassAbstractHdrLutManager SetLutConcatanatedPath() Line "));
        QVERIFY(Errors.first().endsWith(" Unknown LUT HDR manager type"));
        // Slot 3 still holds the name written by the output manager, and the input variable of the
        // same index is empty, so the refused name ended up in neither.
        QCOMPARE(nOUT_LUT_NAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 3), QString("out"));
        QCOMPARE(Name(3), QString());
        // init resets just the input names, so this test clears the two other variables itself.
        nOUT_LUT_NAME_Desc->ResetVar(Mem);
        nSTILL_SLOT_LUT_NAME_Desc->ResetVar(Mem);
    }
};

DRX_TEST(TestLutPass)
#include "tst_lut_pass.moc"
