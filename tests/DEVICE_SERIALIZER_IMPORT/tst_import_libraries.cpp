// Import of the archived still and LUT libraries by the three methods, the
// copy-first replacement, and the refused lists and names.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cerrno>
#include <sys/stat.h>

using namespace ArchiveTest;

namespace
{
QString const DATA = QStringLiteral("D/");
QString const STILLS = QStringLiteral("QV_USER_LIB/Frame/FrameLibrary/");
QString const ICONS = QStringLiteral("QV_USER_LIB/Frame/IconFrameLibrary/");
QString const LUTS = QStringLiteral("QV_USER_LIB/LutLibrary/Corr/");

// The listing is sorted by name with upper case first, so "INFO_arc3" comes before "arc3"; the
// expected lists below must be written in that order. Hidden files are included, so a leftover
// whose name starts with a dot would also fail a comparison. Subfolders are not listed, and a
// missing folder gives an empty list.
QStringList Files(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void Write(QString const &Path, QByteArray const &Data)
{
    DrxTest::WriteFile(Path, Data);
}

// The still library with a still "dev3" in slot 3, and an archive with
// "arc3" for slot 3 and "arc4" for slot 4.
struct T_STILLS
{
    // Both folders exist before the manager is built on them. The manager goes into the global
    // pointer FrameLibMonitorObj, so only one T_STILLS may be alive at a time.
    T_STILLS()
    {
        QDir().mkpath(STILLS);
        QDir().mkpath(ICONS);
        FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(STILLS, ICONS);
        // Still slots count from 1 to 200, unlike the correction LUT slots, which start at 0.
        // Clearing all of them drops any validity an earlier test left, so slot 3 is the only
        // occupied one.
        for (int Slot = 1; Slot <= 200; ++Slot)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
        Write(STILLS + "dev3", "device");
        Write(STILLS + "INFO_dev3", "[General]\nSlot=3\n");
        Write(ICONS + "dev3", "device icon");
        // A still is tied to its slot by these two variables as well as by its files: the valid
        // flag says the slot is taken, and the hash name is the name of the file in STILLS and
        // ICONS.
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {3});
        xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "dev3", {3});
        Archive({{"3", "arc3"}, {"4", "arc4"}});
    }
    ~T_STILLS()
    {
        // The global pointer is reset after the delete, so nothing can reach the destroyed manager
        // between two tests.
        delete FrameLibMonitorObj;
        FrameLibMonitorObj = nullptr;
    }
    // Writes three files for each entry (still, INFO_ side file, thumbnail) and then the list that
    // names them. A negative Count declares the true number of entries; any other value is written
    // as given, so two entries with Count 3 make a list that contradicts itself. A second call
    // replaces the list but leaves the files of the first call in the archive.
    static void Archive(QList<QPair<QString, QString>> const &Entries, int Count = -1)
    {
        QJsonObject Stills;
        for (auto const &Entry : Entries)
        {
            Stills.insert(Entry.first, Entry.second);
            // The content carries the archived name, so a test can tell an archived file from the
            // device's own even where both have the same name.
            Write(DATA + "FRAMES/FrameLibrary/" + Entry.second, "archived " + Entry.second.toUtf8());
            Write(DATA + "FRAMES/FrameLibrary/INFO_" + Entry.second, "[General]\nSlot=" + Entry.first.toUtf8() + "\n");
            Write(DATA + "FRAMES/IconFrameLibrary/" + Entry.second, "icon");
        }
        QJsonObject List{{"StillInLibrary", Stills}, {"Count_StillInLibrary", Count < 0 ? Stills.size() : Count}};
        Write(DATA + "FRAMES/frameslist.json", QJsonDocument(List).toJson());
    }
};

LUT::CLASS_LUT_GENERIC_LIBRARY *CorrectionLibrary()
{
    // The caller owns the returned library; T_LUTS deletes it in its destructor.
    return new LUT::CLASS_LUT_CORR_KEYER_LIBRARY(
        LUTS, xLUT_CORR_IMPORT_PATH_Desc, xLUT_CORR_IMPORT_LABEL_Desc, xLUT_CORR_IMPORT_DESC_Desc,
        xLUT_CORR_IMPORT_STATUS_Desc, xLUT_CORR_IMPORT_SLOT_NUMBER_Desc, xLUT_CORR_IMPORT_REQUEST_Desc,
        xLUT_CORR_IMPORT_COLORSPACE_Desc, nullptr, xLUT_CORR_IMPORT_FILE_TYPE_Desc, xLUT_CORR_EXPORT_PATH_Desc,
        xLUT_CORR_EXPORT_STATUS_Desc, xLUT_CORR_EXPORT_LUT_NUMBER_Desc, xLUT_CORR_EXPORT_EXPORTED_NAME_Desc,
        xLUT_CORR_EXPORT_REQUEST_Desc, xLUT_CORR_IS_USED_Desc, xLUT_CORR_FILENAME_Desc, xLUT_CORR_HASHNAME_Desc,
        xLUT_CORR_LABEL_Desc, xLUT_CORR_DESC_Desc, xLUT_CORR_FILESIZE_Desc, xLUT_CORR_IS_VALID_Desc,
        xLUT_CORR_ERASE_Desc, xLUT_CORR_ERASE_ALL_Desc, xLUT_CORR_CRC_Desc, DIM_LUT_CORR_LIBRARY_Desc,
        IDX_LUT_CORR_LIBRARY_Desc, xLUT_CORR_COLORSPACE_Desc, nullptr);
}

// The correction library with "devlut" in slot 2, and an archived list with
// "arc2" (and its rewritten copy) for slot 2 and "arc5" for slot 5.
struct T_LUTS
{
    T_LUTS()
    {
        QDir().mkpath(LUTS);
        Library = CorrectionLibrary();
        // Correction slots count from 0 to 199. All are cleared first, which leaves slot 2 as the
        // only occupied one.
        for (int Slot = 0; Slot <= 199; ++Slot)
            xLUT_CORR_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
        Write(LUTS + "devlut", "device lut");
        Write(LUTS + "INFO_devlut", "[General]\nSlot=2\n");
        xLUT_CORR_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {2});
        xLUT_CORR_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "devlut", {2});
        Write(DATA + "LUTS/Corr/arc2", "archived 2");
        Write(DATA + "LUTS/Corr/INFO_arc2", "[General]\nSlot=2\n");
        // The rewritten copy has no side file of its own; it is announced by the "Modified" flag
        // of slot 2 in the list below.
        Write(DATA + "LUTS/Corr/arc2_Modified", "rewritten 2");
        Write(DATA + "LUTS/Corr/arc5", "archived 5");
        Write(DATA + "LUTS/Corr/INFO_arc5", "[General]\nSlot=5\n");
        // The list stays in memory until Import() writes it, so a test can spoil one key at a time
        // and leave the rest valid.
        List = QJsonObject{{"FileVersion_major", 2},
                           {"FileVersion_minor", 0},
                           {"RelativePath", "Corr"},
                           {"LutInLibrary", QJsonObject{{"2", QJsonObject{{"HashName", "arc2"}, {"Modified", true}}},
                                                        {"5", QJsonObject{{"HashName", "arc5"}}}}},
                           {"Count_LutInLibrary", 2}};
    }
    ~T_LUTS() { delete Library; }
    // Writes the current List to disk on every call, then imports it. Changes to List therefore
    // count only when made before this call, and a case that needs the list file to be absent
    // can't go through here.
    bool Import(unsigned char Method)
    {
        Write(DATA + "LUTS/lutsCorrlist.json", QJsonDocument(List).toJson());
        return ImportLutLib(Method, DATA + "LUTS/", "lutsCorrlist.json", Library, DIM_LUT_CORR_LIBRARY_Desc,
                            xLUT_CORR_IS_VALID_Desc);
    }
    LUT::CLASS_LUT_GENERIC_LIBRARY *Library;
    QJsonObject List;
};
}

class TestImportLibraries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartCatalogue(); }
    void stillMethods_data();
    void stillMethods();
    void stillReplaceKeepsDeviceStillOnFailure();
    void stillCopiesStoredBeforeTheReplacedGoes_data();
    void stillCopiesStoredBeforeTheReplacedGoes();
    void stillNameTaken();
    void refusedStillLists_data();
    void refusedStillLists();
    void lutMethods_data();
    void lutMethods();
    void refusedLutLists_data();
    void refusedLutLists();
};

void TestImportLibraries::stillMethods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("stills");
    // Slot 3 is claimed by both sides, slot 4 only by the archive. Method 0 gives slot 3 to
    // "arc3", method 1 leaves it to "dev3", and both take "arc4". Method 2 ends with the same
    // listed stills as method 0, because the device holds no other still that a merge would have
    // kept.
    QTest::newRow("MERGE_AND_REPLACE") << 0 << QStringList{"INFO_arc3", "INFO_arc4", "arc3", "arc4"};
    QTest::newRow("MERGE_WITHOUT_REPLACE") << 1 << QStringList{"INFO_arc4", "INFO_dev3", "arc4", "dev3"};
    QTest::newRow("SQUASH") << 2 << QStringList{"INFO_arc3", "INFO_arc4", "arc3", "arc4"};
}

void TestImportLibraries::stillMethods()
{
    QFETCH(int, method);
    QFETCH(QStringList, stills);
    // The session folder is declared before the fixture, so it is destroyed after it and outlives
    // the still manager.
    SessionFolder S;
    T_STILLS Stills;
    // This file is in the archive's folder but not in its list. The merges go by the list and
    // leave it out; SQUASH brings it along. Appending "extra" at the end keeps the expected list
    // sorted, since it comes after "arc4".
    Write(DATA + "FRAMES/FrameLibrary/extra", "only copied whole");
    if (method == 2)
        stills.append("extra");
    // A QVERIFY that fails inside the lambda returns from the lambda only. The failure is
    // recorded, but the checks below still run.
    DrxTest::ErrorTraces([&] { QVERIFY(ImportStillLib(uchar(method), DATA)); });
    QCOMPARE(Files(STILLS), stills);
    QCOMPARE(DrxTest::ReadFile(STILLS + "arc4"), QByteArray("archived arc4"));
    QVERIFY(QFileInfo::exists(ICONS + "arc4"));
    // The device's thumbnail shares the fate of its still: it stays only when slot 3 was not
    // replaced.
    QCOMPARE(QFileInfo::exists(ICONS + "dev3"), method == 1);
}

void TestImportLibraries::stillReplaceKeepsDeviceStillOnFailure()
{
    SessionFolder S;
    T_STILLS Stills;
    // Without its thumbnail the archived still of slot 3 can't be copied completely, while slot 4
    // is intact. The import must report failure and still bring in "arc4".
    QFile::remove(DATA + "FRAMES/IconFrameLibrary/arc3");
    QStringList Errors;
    Errors = DrxTest::ErrorTraces([&] { QVERIFY(!ImportStillLib(0, DATA)); });
    // ICONS already ends with a slash, so the expected message contains a double slash before
    // "arc3".
    QCOMPARE(Errors.filter("Failed to copy thumbnail to path " + ICONS + "/arc3").size(), 1);
    // Slot 3 keeps the device's still and nothing of the failed copy stays.
    QCOMPARE(Files(STILLS), QStringList({"INFO_arc4", "INFO_dev3", "arc4", "dev3"}));
    QVERIFY(xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {3}));
}

void TestImportLibraries::stillCopiesStoredBeforeTheReplacedGoes_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("error");
    QTest::newRow("MERGE_AND_REPLACE") << 0 << 0;
    QTest::newRow("MERGE_AND_REPLACE, the disk fails") << 0 << EIO;
    QTest::newRow("SQUASH") << 2 << 0;
    QTest::newRow("SQUASH, the disk fails") << 2 << EIO;
}

// The archived stills' copies are synced, files and names, before the
// still they replace goes; a disk that cannot store them fails the import,
// and a merge keeps the device's still.
void TestImportLibraries::stillCopiesStoredBeforeTheReplacedGoes()
{
    QFETCH(int, method);
    QFETCH(int, error);
    SessionFolder S;
    T_STILLS Stills;
    // The links in /proc/self/fd give absolute paths, so the relative folders are resolved for the
    // comparison. This has to follow the fixture, which creates them: the canonical path of a
    // missing folder is empty, and an empty prefix would match every path.
    QString const Library = QFileInfo(STILLS).canonicalFilePath();
    QString const Icons = QFileInfo(ICONS).canonicalFilePath();
    // The syncs in the libraries made while the device's still is there
    // ("lib/arc3", "icons/" for the thumbnails' folder), and how many in all
    // (from the threads that sync).
    QMutex Lock;
    QStringList WhileThere;
    int Syncs = 0;
    // The hook stands in for the real sync and finds the synced file from its descriptor. A file
    // gives "lib/arc3"; the folder itself gives "lib", because the canonical path has no final
    // slash, and gets its slash when it is recorded.
    UTILS_SetSyncCallForTests([&](int Fd, bool) {
        QString const Path = QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(Fd));
        QString const Where = Path.startsWith(Library) ? "lib" + Path.mid(Library.size())
                              : Path.startsWith(Icons) ? "icons" + Path.mid(Icons.size())
                                                       : QString();
        // Syncs outside the two library folders succeed and aren't counted, so the injected error
        // hits only the copies made in the libraries.
        if (Where.isEmpty())
            return 0;
        QMutexLocker const Locker(&Lock);
        ++Syncs;
        // The presence of "dev3" at the moment of the sync is what proves the order: a copy synced
        // after the removal would be counted in Syncs but be absent from WhileThere.
        if (QFileInfo::exists(STILLS + "dev3"))
            WhileThere << (Where.contains('/') ? Where : Where + "/");
        return error;
    });
    bool Done = true;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Done = ImportStillLib(uchar(method), DATA); });
    // The hook refers to local variables of this test, and a failed check returns at once. It is
    // removed before the first check so that no later sync can call it after those variables are
    // gone.
    UTILS_SetSyncCallForTests(nullptr);
    QCOMPARE(Done, error == 0);
    QVERIFY(Syncs > 0);
    if (method == 0)
    {
        // Both the files and the folders that hold their names must have been synced while the
        // device's still was there. The order is checked for the merge only; for SQUASH the test
        // checks the result, the sync count and the traces.
        for (QString const Synced : {"lib/arc3", "lib/INFO_arc3", "icons/arc3", "lib/", "icons/"})
            QVERIFY2(WhileThere.contains(Synced), qPrintable(Synced + " in " + WhileThere.join(", ")));
        // With a failing disk "arc4" is missing too: its slot was free, but its copy could not be
        // stored either.
        QCOMPARE(Files(STILLS), error == 0 ? QStringList({"INFO_arc3", "INFO_arc4", "arc3", "arc4"})
                                           : QStringList({"INFO_dev3", "dev3"}));
    }
    QCOMPARE(Errors.filter("Failed to store ").size() > 0, error != 0);
}

void TestImportLibraries::stillNameTaken()
{
    SessionFolder S;
    T_STILLS Stills;
    // This file sits in the library folder without any slot pointing to it, so only the file name
    // itself collides with the archived still.
    Write(STILLS + "other", "another still");
    // The fixture's archive is removed first so that the new one holds nothing but "other" for
    // slot 3.
    QDir(DATA).removeRecursively();
    T_STILLS::Archive({{"3", "other"}});
    DrxTest::ErrorTraces([&] { QVERIFY(ImportStillLib(0, DATA)); });
    QStringList const Now = Files(STILLS);
    // Slot 3 is replaced as usual, so "dev3" goes, while the unrelated file of the same name as
    // the archived still keeps its bytes.
    QVERIFY(!Now.contains("dev3"));
    QVERIFY(Now.contains("other"));
    QCOMPARE(DrxTest::ReadFile(STILLS + "other"), QByteArray("another still"));
    // The archived still came in under a new name, with its side file and thumbnail.
    QStringList Fresh =
        Now.filter(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The pattern is a lower-case UUID without braces. Its anchors leave out the side file, whose
    // name is the same UUID behind "INFO_", so exactly one match is expected.
    QCOMPARE(Fresh.size(), 1);
    QCOMPARE(DrxTest::ReadFile(STILLS + Fresh.first()), QByteArray("archived other"));
    QVERIFY(Now.contains("INFO_" + Fresh.first()));
    QVERIFY(QFileInfo::exists(ICONS + Fresh.first()));
}

void TestImportLibraries::refusedStillLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("declared count differs") << "count"
                                            << "Invalid Json file : Json list 2 frame, but say it contain 3";
    QTest::newRow("list without its keys") << "keys"
                                           << "Invalid Json file";
    QTest::newRow("unreadable list with a merge") << "unreadable"
                                                  << "No still list in the archive, no still imported";
    QTest::newRow("name that climbs out") << "name"
                                          << "Refused still file name of slot 4";
    // The empty error text means that no trace is compared for this row; only the unchanged
    // library is checked.
    QTest::newRow("slots 0, 201 and a text") << "slots" << QString();
}

void TestImportLibraries::refusedStillLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    SessionFolder S;
    T_STILLS Stills;
    if (kind == "count")
        T_STILLS::Archive({{"3", "arc3"}, {"4", "arc4"}}, 3);
    else if (kind == "keys")
        Write(DATA + "FRAMES/frameslist.json", "{\"StillInLibrary\": {}}");
    else if (kind == "unreadable")
        QFile::remove(DATA + "FRAMES/frameslist.json");
    else if (kind == "name")
    {
        // Seen from the library folder, "../x" is QV_USER_LIB/Frame/x. A real file is put there so
        // that the name leads to something that exists, and the declared count of 1 is right,
        // which leaves the name as the only ground for refusal.
        Write("QV_USER_LIB/Frame/x", "outside");
        Write(DATA + "FRAMES/frameslist.json", R"({"StillInLibrary": {"4": "../x"}, "Count_StillInLibrary": 1})");
    }
    else
        T_STILLS::Archive({{"0", "a0"}, {"201", "a201"}, {"abc", "aabc"}});
    // The result of the import is not compared here; the cases are judged by their trace and by
    // the state of the library.
    QStringList const Errors = DrxTest::ErrorTraces([&] { ImportStillLib(0, DATA); });
    if (!error.isEmpty())
        QCOMPARE(Errors.filter(error).size(), 1);
    // Slots 0 and 201 lie just outside the range 1 to 200 and "abc" is no number, so none of their
    // files may appear. In every case the device's still keeps its place.
    QCOMPARE(Files(STILLS), QStringList({"INFO_dev3", "dev3"}));
    QVERIFY(xSTILL_IS_VALID_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {3}));
    if (kind == "unreadable")
    {
        // A chosen SQUASH still runs without the list.
        DrxTest::ErrorTraces([&] { ImportStillLib(2, DATA); });
        // The archive's files were left in place when the list was removed, so the SQUASH can
        // bring in the whole folder and "dev3" goes.
        QCOMPARE(Files(STILLS), QStringList({"INFO_arc3", "INFO_arc4", "arc3", "arc4"}));
    }
}

void TestImportLibraries::lutMethods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("luts");
    // "arc2_Modified" travels with "arc2": it arrives when slot 2 is replaced and stays out under
    // method 1, where "devlut" keeps the slot. Slot 5 is free on the device and is filled by all
    // three methods.
    QTest::newRow("MERGE_AND_REPLACE") << 0 << QStringList{"INFO_arc2", "INFO_arc5", "arc2", "arc2_Modified", "arc5"};
    QTest::newRow("MERGE_WITHOUT_REPLACE") << 1 << QStringList{"INFO_arc5", "INFO_devlut", "arc5", "devlut"};
    QTest::newRow("SQUASH") << 2 << QStringList{"INFO_arc2", "INFO_arc5", "arc2", "arc2_Modified", "arc5"};
}

void TestImportLibraries::lutMethods()
{
    QFETCH(int, method);
    QFETCH(QStringList, luts);
    SessionFolder S;
    T_LUTS Luts;
    DrxTest::ErrorTraces([&] { QVERIFY(Luts.Import(uchar(method))); });
    QCOMPARE(Files(LUTS), luts);
    QCOMPARE(DrxTest::ReadFile(LUTS + "arc5"), QByteArray("archived 5"));
}

void TestImportLibraries::refusedLutLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("trace");
    QTest::newRow("major version 3") << "major"
                                     << "Lut import version too new ; stopping lut import.";
    QTest::newRow("no minor version") << "minor"
                                      << "Invalid Json file ; missing version info";
    QTest::newRow("relative path of another library") << "relative"
                                                      << "Refused relative path ../Conv";
    QTest::newRow("declared count differs") << "count"
                                            << "Invalid Json file : Json list 2 lut, but say it contain 4";
    QTest::newRow("hash name that climbs out") << "hash"
                                               << "Refused lut file name of slot 5";
    QTest::newRow("no list file") << "nolist"
                                  << "Import LUT : No Lut doc found !";
}

void TestImportLibraries::refusedLutLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, trace);
    SessionFolder S;
    T_LUTS Luts;
    if (kind == "major")
        Luts.List.insert("FileVersion_major", 3);
    else if (kind == "minor")
        Luts.List.remove("FileVersion_minor");
    else if (kind == "relative")
        Luts.List.insert("RelativePath", "../Conv");
    else if (kind == "count")
        Luts.List.insert("Count_LutInLibrary", 4);
    else if (kind == "hash")
    {
        // The whole slot table is replaced by one entry, so the declared count is lowered to 1 as
        // well. Otherwise the count check could refuse the list and the name would not be what is
        // tested.
        Luts.List.insert("LutInLibrary", QJsonObject{{"5", QJsonObject{{"HashName", "../../x"}}}});
        Luts.List.insert("Count_LutInLibrary", 1);
    }
    QStringList Errors;
    if (kind == "nolist")
        Errors = DrxTest::ErrorTraces([&] {
            // Calls the import directly with a name that was never written, because Import() would
            // create the list file first.
            ImportLutLib(2, DATA + "LUTS/", "missing.json", Luts.Library, DIM_LUT_CORR_LIBRARY_Desc,
                         xLUT_CORR_IS_VALID_Desc);
        });
    else
        Errors = DrxTest::ErrorTraces([&] { QVERIFY(!Luts.Import(kind == "relative" ? 2 : 0)); });
    if (kind != "major")
        QCOMPARE(Errors.filter(trace).size(), 1);
    // The device's LUT survives in every case, including the two that run with method 2: the
    // refusal has to come before anything is cleared.
    QCOMPARE(Files(LUTS), QStringList({"INFO_devlut", "devlut"}));
}

DRX_TEST(TestImportLibraries)
#include "tst_import_libraries.moc"
