// The extraction worker and the load request of the archive manager, in the
// process: refused archives (package checks, unsafe names, links, sizes, free
// space, slots), a full round trip from the export side, cancel and load.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"
#include "import_fixture.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher.h"
#include "DEVICE_SERIALIZER/SERIALIZER_BankFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ExportFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace ArchiveTest;
using namespace ImportTest;

// Extraction requests are played against CLASS_DEVICE_CONFIG without a running device. A test lays
// out an archive in its SessionFolder, either by a real export (ExportArchive) or from chosen
// entries (WriteArchive, ZipBytes), points the import variables at it and lets Extract call the
// slot and the steps behind it one after the other. The outcome is then read from the global
// xCFG_IMPORT variables, from the staging folders on disk and from the error traces. Paths are
// mostly relative to the current directory, so the SessionFolder comes before anything that
// touches a file. The variables outlive a test: T_WATCH resets them and records what is written,
// while the replaceable limits and free-space figures are changed under an EnvironmentGuard.
Q_DECLARE_METATYPE(ImportTest::T_ENTRY)

namespace
{
// A relative path given to SelectOutside is looked up below this folder, so "in.qvc" means BUNDLE
// + "in.qvc". The tests expect an archive taken from here to be deleted once handled, whether
// accepted or refused.
QString const BUNDLE = QStringLiteral("QV_APPS/webapp-bundle/");
// The trailing slash lets names be appended directly. STAGING lists the same folder without it.
QString const DATA = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/DATA/");

// Progress and status values written while the object lives.
struct T_WATCH
{
    // The resets run before the connections are made, so their own signals do not enter the lists
    // and an expected sequence can start with the first value of the run.
    T_WATCH()
    {
        for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
                 xCFG_IMPORT_EXTRACT_STATUS_Desc, xCFG_IMPORT_EXTRACT_PROGRESS_Desc, xCFG_IMPORT_EXTRACTED_VERSION_Desc,
                 xCFG_IMPORT_EXTRACTED_VERVAR_Desc, xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc,
                 xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc, xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc})
            Var->ResetVar(VAR_EVT_SRC_INTERNAL);
        // A connection to a lambda with no receiver object is not dropped by Qt when the watch
        // goes away, so the handles are kept for the destructor. The lambda also holds the address
        // of this object, which therefore must stay where it was built.
        Connections << QObject::connect(
            xCFG_IMPORT_EXTRACT_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
            [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) { Progress << Value.toInt(); });
        // Load receives the status of the load, not its progress. Tests that need the load
        // progress read the variable itself afterwards.
        Connections << QObject::connect(
            xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
            [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) { Load << Value.toInt(); });
    }
    ~T_WATCH()
    {
        // The variables live longer than the watch. Without this, the next write to one of them
        // would run a lambda on a destroyed object.
        for (QMetaObject::Connection const &C : Connections)
            QObject::disconnect(C);
    }
    // Every progress value signalled, in order. A full extraction gives 1, 5, 10, 15, 30, 60, 85,
    // 90, 100, and a refused one ends at the stage that refused it, so comparing the list also
    // shows that no later stage ran.
    QList<int> Progress;
    // 1 followed by 2 is a load that succeeded; 1 followed by 3 is a load that found none of the
    // requested modules.
    QList<int> Load;
    QList<QMetaObject::Connection> Connections;
};

// The values expected by the tests are: 0 after a cancel, 1 running, 2 done, 4 no usable file, 5
// and 6 a higher major of the export version or export standard, 7 too large, 8 not enough free
// space, 9 another platform name, 10 a damaged or refused content, 11 no module.
int ExtractStatus()
{
    return xCFG_IMPORT_EXTRACT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
}

// The last value written. It is not put back by a refusal, so it tells how far the extraction
// came; a cancel returns it to 0.
int Progress()
{
    return xCFG_IMPORT_EXTRACT_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
}

// Source 0 is a file named by path. An absolute path is taken as it stands, which is how the tests
// reach archives outside BUNDLE that must survive the extraction.
void SelectOutside(QString const &Path)
{
    xCFG_IMPORT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {});
    xCFG_IMPORT_PATH_Desc->SetString(VAR_EVT_SRC_EXTERN, Path, {});
}

// Source 1 is the configuration bank, with slots counted from 0. The status variable of the slot
// takes part in the decision as well, so a test sets it before extracting: a slot marked INVALID
// is refused whatever its folder holds.
void SelectSlot(int Slot)
{
    xCFG_IMPORT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
    xCFG_IMPORT_BANK_SLOT_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Slot, {});
}

// An extraction request, then every step the timer would run.
void Extract(CLASS_DEVICE_CONFIG &Config)
{
    // The slot merely leaves a request pending; the work is done by the ExtractProcess calls
    // below, without an event loop. When this function returns, status, progress and folders are
    // normally final and can be checked at once.
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    // The guard turns an extraction that never finishes into a failed check instead of a hanging
    // test. If it runs out, the request is still pending, which refusedArchives looks for.
    for (int Guard = 0; Config.ExtractPending() && Guard < 20; ++Guard)
        Config.ExtractProcess();
}

// Drained like an extraction, so that the defaults are back and the staging folders are gone
// before the caller looks at them.
void Cancel(CLASS_DEVICE_CONFIG &Config)
{
    Config.SLOT_ImportExtractCancelRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    for (int Guard = 0; Config.ExtractPending() && Guard < 20; ++Guard)
        Config.ExtractProcess();
}

// One bit per module, 0 being GENERAL and 5 OUTPUT. The length of 19 matters as much as the bits,
// because two QBitArray of different length are never equal: Mask({0, 5}) has to match the
// published module list in both. A bit number must stay within 0 to 18.
QBitArray Mask(std::initializer_list<int> Bits)
{
    QBitArray Result(19);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

// A real export of the modules (GENERAL and OUTPUT unless given) into Folder; the archive's path.
QString ExportArchive(QString const &Folder, QBitArray Selection = Mask({0, 5}))
{
    // Both steps of the export write below the current directory. The export's progress is of no
    // interest here, hence the callback that drops it.
    QDir().mkpath("QV_INTERNAL/DeviceCounter");
    QDir().mkpath(Folder);
    auto const Ignore = [](unsigned char) {};
    if (!SERIALIZER_ExportFct_CreateData("QV_TEMP/SERIALIZER/EXPORT/DATA/", Selection, "ts", "label", Ignore, Ignore))
        return QString();
    QString Name;
    if (!SERIALIZER_ExportFct_CreateArchive("QV_TEMP/SERIALIZER/EXPORT/DATA/", "CSL_CONFIG_X_ts", Folder, Ignore,
                                            Ignore, &Name))
        return QString();
    // The name is chosen by the export and handed back through Name. The path returned is absolute
    // even for a relative Folder; a test that wants the lookup below BUNDLE has to pass the file
    // name on its own instead.
    return QDir(Folder).absoluteFilePath(Name);
}

// The order is relied on: the data folder comes first, and STAGING.first() names the one folder
// that remains after a successful unpacking. After a refusal or a cancel none of the three may
// remain.
QStringList const STAGING = {QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/DATA"),
                             QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/EXTRACT"), QStringLiteral("tmp/IMPORT/DECRYPT")};

// The staging folders of the import that still stand.
QStringList StandingStaging()
{
    // A list rather than a yes or no, so a failed comparison with an empty QStringList names the
    // folder left behind.
    QStringList Standing;
    for (QString const &Folder : STAGING)
        if (QFileInfo::exists(Folder))
            Standing << Folder;
    return Standing;
}

// A still library of two pictures (slots 1 and 2), with their side files and thumbnails.
struct T_STILL_LIBRARY
{
    QString const Stills = QStringLiteral("QV_USER_LIB/Frame/FrameLibrary/");
    QString const Icons = QStringLiteral("QV_USER_LIB/Frame/IconFrameLibrary/");
    T_STILL_LIBRARY()
    {
        // The folders exist before the manager is created on them.
        QDir().mkpath(Stills);
        QDir().mkpath(Icons);
        // Export code reaches the library through this global pointer. The fixture owns the
        // object, so one T_STILL_LIBRARY at a time may live.
        FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(Stills, Icons);
        // All 200 slots are written, not just the two in use, so that a validity left over from
        // elsewhere cannot add a still to the export. Slots count from 1.
        for (int Slot = 1; Slot <= 200; ++Slot)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Slot <= 2, {Slot});
        for (int Slot = 1; Slot <= 2; ++Slot)
        {
            // The hash name doubles as the file name: slot 1 gives the picture s1, the side file
            // INFO_s1 and the thumbnail s1 in the icon folder. The picture texts differ by slot,
            // the icon texts do not.
            QString const Name = "s" + QString::number(Slot);
            DrxTest::WriteFile(Stills + Name, "\x89PNG picture " + Name.toUtf8());
            DrxTest::WriteFile(Stills + "INFO_" + Name, "[General]\nSlot=" + QByteArray::number(Slot) + "\n");
            DrxTest::WriteFile(Icons + Name, "\x89PNG icon");
            xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, Name, {Slot});
        }
    }
    // Marks the slots as free again and clears the global pointer, since a later export in the
    // same process would otherwise go looking for pictures of a session folder that no longer
    // exists.
    ~T_STILL_LIBRARY()
    {
        for (int Slot = 1; Slot <= 2; ++Slot)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
        delete FrameLibMonitorObj;
        FrameLibMonitorObj = nullptr;
    }
};

// The files below Folder, relative to it, sorted.
QStringList Tree(QString const &Folder)
{
    QStringList Files;
    // The top is made absolute so that the paths from the iterator and the base they are cut
    // against have the same form, whatever the caller passed.
    QDir const Top(QDir::current().absoluteFilePath(Folder));
    // Hidden files count too, otherwise a stray dot file would go unnoticed.
    QDirIterator Walk(Top.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (Walk.hasNext())
        Files << Top.relativeFilePath(Walk.next());
    // A directory is walked in no fixed order, while the expected lists are literal.
    Files.sort();
    return Files;
}

// The bytes of the files below Folder.
qint64 BytesBelow(QString const &Folder)
{
    // A folder that does not exist gives 0, the same as an empty one. T_UNPACKINGS needs this,
    // because a stage that unpacks nothing may not create its folder.
    qint64 Total = 0;
    QDirIterator Walk(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (Walk.hasNext())
    {
        // next() moves the iterator on; fileInfo() describes the entry it moved to and has no
        // meaning before the first call.
        Walk.next();
        Total += Walk.fileInfo().size();
    }
    return Total;
}

// The unpackings of an extraction, seen when their stages report their
// progress: the outer member into the extraction folder (30), the data set
// into the data folder (85). Every tool is hidden: none runs to unpack.
struct T_UNPACKINGS
{
    explicit T_UNPACKINGS(SessionFolder &S)
    {
        // Each name is covered by a script that just fails, so an extraction that still succeeds
        // did its unpacking in the process. The replacement lasts beyond this object, so a test
        // that needs the real zip or unzip runs them before it creates one.
        for (char const *Tool : {"unzip", "zip", "openssl"})
            S.Tools().AddScript(Tool, "exit 1\n");
        Seen = QObject::connect(xCFG_IMPORT_EXTRACT_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                                [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                                    // A stored outer member is read where it lies in the archive
                                    // and leaves nothing in the extraction folder, so this adds 0;
                                    // a deflated one has to be written out and adds 1. The look
                                    // has to happen inside the signal, since the staging folders
                                    // are cleared later.
                                    if (Value.toInt() == 30)
                                        Count += BytesBelow("QV_TEMP/SERIALIZER/IMPORT/EXTRACT") > 0 ? 1 : 0;
                                    // The data set adds 1 when files reached the data folder. An
                                    // archive as the export makes it therefore counts 1, and one
                                    // with a deflated member counts 2.
                                    if (Value.toInt() == 85)
                                        Count += BytesBelow(DATA) > 0 ? 1 : 0;
                                });
    }
    ~T_UNPACKINGS() { QObject::disconnect(Seen); }
    // The connected lambda holds this object's address. A copy would not be counting, yet its
    // destructor would cut the connection of the original.
    T_UNPACKINGS(T_UNPACKINGS const &) = delete;
    T_UNPACKINGS &operator=(T_UNPACKINGS const &) = delete;
    int Count = 0;
    QMetaObject::Connection Seen;
};

mode_t ModeOf(QString const &Path)
{
    // lstat describes a link itself instead of its target. The mask keeps the permission bits
    // together with the set-id and sticky bits. On failure the result has all bits set, so a check
    // that 07000 is clear fails for a missing path instead of passing by accident.
    struct stat Info;
    return lstat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_mode & 07777 : mode_t(-1);
}
}

class TestImportExtract : public QObject
{
    Q_OBJECT
private slots:
    // Run once for the whole class. The variables it provides keep their values from one test to
    // the next, so a test resets or writes those it relies on.
    void initTestCase() { StartCatalogue(); }
    void refusedArchives_data();
    void refusedArchives();
    void sizeLimit_data();
    void sizeLimit();
    void freeSpace_data();
    void freeSpace();
    void roundTripAndCancel();
    void requestWrittenDuringAnExtraction();
    void bankSlots();
    void loadRequest();
    void craftedModesChangeNoLaterImport_data();
    void craftedModesChangeNoLaterImport();
    void unpackedTreeMadeOwnerWritable();
    void startupEmptiesStaging();
    void wildcardPathsReadLiterally_data();
    void wildcardPathsReadLiterally();
    void sourceMustBeRegularFile();
    void listingBoundsBeforeUnpacking_data();
    void listingBoundsBeforeUnpacking();
    void outerMemberReadInPlaceOrUnpacked_data();
    void outerMemberReadInPlaceOrUnpacked();
    void stagingThatCannotBeEmptied();
    void unpackingStopsAtItsBound_data();
    void unpackingStopsAtItsBound();
    void entryNamesReadLiterally();
    void manySmallEntriesInOnePass_data();
    void manySmallEntriesInOnePass();
};

// The progress column pins the stage of the refusal: 1 is the search for the file, 5 the metadata
// in the archive comment, 30 the outer member, 60 its decryption, 85 the entries of the data set
// and 90 the package file inside it. A refusal with the right status at the wrong stage fails the
// row.
void TestImportExtract::refusedArchives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("progress");
    QTest::newRow("missing file: no file, progress stays at 1") << "missing" << 4 << 1;
    QTest::newRow("comment that is not JSON") << "comment" << 10 << 5;
    QTest::newRow("platform name in other letter case") << "platform" << 9 << 5;
    QTest::newRow("export standard of a higher major") << "standard" << 6 << 5;
    QTest::newRow("export version of a higher major") << "version" << 5 << 5;
    QTest::newRow("member named ../x") << "member" << 10 << 30;
    QTest::newRow("outer archive with a second entry") << "second" << 10 << 30;
    QTest::newRow("inner entry ../evil") << "dotdot" << 10 << 85;
    QTest::newRow("inner entry /abs") << "absolute" << 10 << 85;
    QTest::newRow("inner symbolic link") << "link" << 10 << 85;
    QTest::newRow("inner entry below a link") << "throughlink" << 10 << 85;
    QTest::newRow("member that does not decrypt") << "garbage" << 10 << 60;
    QTest::newRow("inner package of a newer export version") << "innerversion" << 5 << 90;
    QTest::newRow("inner package that is not JSON") << "innerbroken" << 10 << 90;
    QTest::newRow("inner entry with an empty name") << "emptyname" << 10 << 85;
    QTest::newRow("data set without any module") << "nomodule" << 11 << 90;
}

void TestImportExtract::refusedArchives()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(int, progress);
    SessionFolder S;
    EnvironmentGuard Guard;
    // 1 TiB for every folder, so that the result does not depend on the disk of the machine
    // running the test.
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    // One level above the session folder. The absolute entry names this path, the link points at
    // it and the entry below a link would arrive at it, so its existence afterwards would show
    // that something was written outside the staging folders.
    QString const Outside = QDir(S.Path()).absoluteFilePath("../evil");
    QString const Archive = BUNDLE + "in.qvc";
    // The same text serves as the archive's comment and as the package.json inside. Rows that test
    // one of the two keep the other valid, so that the refusal can come from a single place.
    QByteArray const Good = PackageText(Package());
    QList<T_ENTRY> const Data = MinimalDataSet(Good);
    // The kind "missing" has no branch on purpose: nothing is written, and the selected name leads
    // to no file.
    if (kind == "comment")
        WriteArchive(Archive, Data, "not json");
    else if (kind == "platform")
        WriteArchive(Archive, Data, PackageText(Package("Platform", "PlatformName", "trv")));
    else if (kind == "standard")
        WriteArchive(Archive, Data, PackageText(Package("General", "ExportStandard", "02.00.00")));
    else if (kind == "version")
        WriteArchive(Archive, Data, PackageText(Package("Platform", "VersionExport", "03.00.00")));
    else if (kind == "member")
        WriteArchive(Archive, Data, Good, "../x");
    else if (kind == "second")
        DrxTest::WriteFile(Archive, ZipBytes({{"1a2b3c", "x"}, {"other", "y"}}, Good));
    else if (kind == "dotdot")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{"../evil", "boom"}}, Good);
    else if (kind == "absolute")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{Outside, "boom"}}, Good);
    else if (kind == "link")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{"VARS/lnk.json", Outside.toUtf8(), true}}, Good);
    else if (kind == "throughlink")
        WriteArchive(
            Archive,
            Data + QList<T_ENTRY>{{"up", QDir(S.Path()).absolutePath().toUtf8() + "/..", true}, {"up/evil", "boom"}},
            Good);
    else if (kind == "garbage")
        DrxTest::WriteFile(Archive, ZipBytes({{"1a2b3c", QByteArray(64, 'z')}}, Good));
    else if (kind == "innerversion")
        WriteArchive(Archive, MinimalDataSet(PackageText(Package("Platform", "VersionExport", "03.00.00"))), Good);
    else if (kind == "innerbroken")
        WriteArchive(Archive, MinimalDataSet("{\"Platform\": "), Good);
    else if (kind == "emptyname")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{"", "nameless"}}, Good);
    else if (kind == "nomodule")
        WriteArchive(Archive, {{"package.json", Good}}, Good);
    SelectOutside("in.qvc");

    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    QCOMPARE(Progress(), progress);
    QVERIFY(!QFileInfo::exists(Outside));
    // Whatever stage refused, the three staging folders are gone. A partly unpacked data set left
    // here could be taken for a valid one by a load request.
    QVERIFY(!QFileInfo::exists(DATA));
    QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/IMPORT/EXTRACT"));
    QVERIFY(!QFileInfo::exists("tmp/IMPORT/DECRYPT"));
    // A refused archive of the web application's folder is consumed.
    QVERIFY(!QFileInfo::exists(Archive));
    QVERIFY(!Config.ExtractPending());
    // The trace is asked for from the unpacking stages on; the rows refused earlier are checked by
    // status and progress alone.
    if (status == 10 && progress >= 30)
        QVERIFY2(!Errors.isEmpty(), "the refusal is traced");
    // A later load request finds nothing to load.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
}

void TestImportExtract::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    // 2 GiB is 2147483648 and 5 MiB is 5242880, together 2152726528. The bound itself is still
    // accepted.
    QTest::newRow("2 GiB and 5 MiB pass") << qint64(2152726528) << false;
    QTest::newRow("one byte more") << qint64(2152726529) << true;
}

void TestImportExtract::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    SessionFolder S;
    T_WATCH Watch;
    // The content does not matter to the size check. A sparse file gets its length without taking
    // that much disk, which keeps the test quick.
    QFile File(BUNDLE + "big.qvc");
    QVERIFY(File.open(QIODevice::WriteOnly));
    QVERIFY(File.resize(size)); // sparse
    File.close();
    SelectOutside("big.qvc");
    CLASS_DEVICE_CONFIG Config;
    DrxTest::ErrorTraces([&] { Extract(Config); });
    if (refused)
    {
        // Refused at the very first stage: 5 is missing from the list, so the metadata of an
        // oversized file was never read.
        QCOMPARE(ExtractStatus(), 7);
        QCOMPARE(Watch.Progress, QList<int>({1}));
    }
    else
    {
        // Past the size check, the metadata of a file that is no zip is refused.
        QCOMPARE(ExtractStatus(), 10);
        QCOMPARE(Watch.Progress, QList<int>({1, 5}));
    }
    QVERIFY(!QFileInfo::exists(BUNDLE + "big.qvc"));
}

void TestImportExtract::freeSpace_data()
{
    // extraSpace is added to the largest free space that is still refused. Both folders are tested
    // apart, because the extraction folder and the decryption folder can lie on different file
    // systems.
    QTest::addColumn<int>("extraSpace");
    QTest::addColumn<bool>("decryptFolder");
    QTest::addColumn<int>("status");
    QTest::newRow("1.1 times the size on the extraction folder") << 0 << false << 8;
    QTest::newRow("1.1 times the size on the decryption folder") << 0 << true << 8;
    QTest::newRow("one byte more passes") << 1 << false << 2;
    QTest::newRow("one byte more on the decryption folder passes") << 1 << true << 2;
}

void TestImportExtract::freeSpace()
{
    QFETCH(int, extraSpace);
    QFETCH(bool, decryptFolder);
    QFETCH(int, status);
    SessionFolder S;
    EnvironmentGuard Guard;
    T_WATCH Watch;
    // A real export, because the rows that pass the space check must go on to status 2, not just
    // fail later for another reason.
    QString const Archive = ExportArchive(BUNDLE);
    QVERIFY(!Archive.isEmpty());
    // The largest free space that does not exceed 1.1 times the size.
    qint64 const Limit = 11 * QFileInfo(Archive).size() / 10;
    SERIALIZER_Environment().FreeSpace = [=](QString const &Path) {
        // One folder is short of room and the other has plenty, so a status 8 can come from the
        // tested folder alone.
        bool const Tested =
            decryptFolder ? Path.startsWith("tmp/") : Path.startsWith("QV_TEMP/SERIALIZER/IMPORT/EXTRACT");
        return Tested ? Limit + extraSpace : qint64(1) << 40;
    };
    SelectOutside(QFileInfo(Archive).fileName());
    CLASS_DEVICE_CONFIG Config;
    DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    if (status == 8)
    {
        // The refusal falls after 10 and before 15, that is before the outer member is touched.
        // The checks below expect even the parent folders of the staging to be absent.
        QCOMPARE(Watch.Progress, QList<int>({1, 5, 10}));
        QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/IMPORT"));
        QVERIFY(!QFileInfo::exists("tmp/IMPORT"));
        QVERIFY(!QFileInfo::exists(Archive));
    }
}

void TestImportExtract::roundTripAndCancel()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    // A subfolder of BUNDLE, to show that the path variable may hold a relative path with folders
    // in it and not just a file name.
    QString const Archive = ExportArchive(BUNDLE + "exports");
    QVERIFY(!Archive.isEmpty());
    // An archive outside the web application's folder is only read.
    QString const Kept = S.FilePath("kept.qvc");
    // Copied before the first extraction, which deletes the original.
    QVERIFY(QFile::copy(Archive, Kept));
    SelectOutside("exports/" + QFileInfo(Archive).fileName());

    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Watch.Progress, QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
    QBitArray const Found = xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {});
    QCOMPARE(Found, Mask({0, 5}));
    // The archive was written by this same process, so the versions published from it have to
    // equal the running ones.
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERSION_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}),
             xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}));
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERVAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}),
             xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}));
    QVERIFY(!QFileInfo::exists(Archive));
    QVERIFY(QFileInfo(DATA + "package.json").isFile());
    QVERIFY(QFileInfo(DATA + "VARS/GENERAL.json").isFile());

    // A second extraction drops the first; this one is only read.
    SelectOutside(Kept);
    // The lists go on growing for as long as the watch lives, so they are cleared before a run
    // whose sequence is to be looked at by itself.
    Watch.Progress.clear();
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Watch.Progress.first(), 1);
    QVERIFY(QFileInfo::exists(Kept));

    // A cancel puts every published value back and drops the extracted data.
    xCFG_IMPORT_EXTRACTED_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL, "9.9.9", {});
    Cancel(Config);
    QCOMPARE(ExtractStatus(), 0);
    QCOMPARE(Progress(), 0);
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERSION_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), QString());
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERVAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
    QVERIFY(CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(
        xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {})));
    QVERIFY(!QFileInfo::exists(DATA));
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);

    // Two requests before the timer fires start one extraction.
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    // The value written does not matter, false is a request too. Extract adds a third one, and
    // still a single sequence from 1 to 100 is reported.
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, false);
    Watch.Progress.clear();
    Extract(Config);
    QCOMPARE(Watch.Progress, QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
    // A step with nothing pending must be harmless, as a timer may fire once more after the work
    // is done.
    Config.ExtractProcess();
    QVERIFY(!Config.ExtractPending());
}

// An extraction asked while one runs: said in progress the moment it is
// written; the running one, superseded, reports nothing more, and the new
// one runs once it has ended and reports its own end.
void TestImportExtract::requestWrittenDuringAnExtraction()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    // Kept outside BUNDLE: an archive from there would be consumed, and the second run has to find
    // the file again.
    QString const Archive = ExportArchive(S.FilePath("exports"));
    QVERIFY(!Archive.isEmpty());
    SelectOutside(Archive);
    T_WATCH Watch;
    QList<int> Statuses;
    // Statuses is a local list captured by reference, so this connection is cut by hand before the
    // test ends.
    QMetaObject::Connection const Seen =
        QObject::connect(xCFG_IMPORT_EXTRACT_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                         [&](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) { Statuses << Value.toInt(); });
    CLASS_DEVICE_CONFIG Config;
    // Here the variable itself is written, instead of the slot being called, and the steps run
    // from the event loop. The status must read 1 right after the write, before any event has been
    // handled.
    xCFG_IMPORT_EXTRACT_Desc->SetBool(VAR_EVT_SRC_EXTERN, true, {});
    QCOMPARE(ExtractStatus(), 1);
    // Its steps, up to the unpacking; then a second request.
    QTRY_VERIFY(Progress() >= 15);
    // The first run is still under way. Two writes follow, but progress 1 is later counted twice
    // in total, one for each run, so together they led to a single further extraction.
    xCFG_IMPORT_EXTRACT_Desc->SetBool(VAR_EVT_SRC_EXTERN, false, {});
    xCFG_IMPORT_EXTRACT_Desc->SetBool(VAR_EVT_SRC_EXTERN, true, {});
    QCOMPARE(ExtractStatus(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ExtractStatus(), 2, 30000);
    QObject::disconnect(Seen);
    // A status 2 from the superseded run would make this 2. A client would then take the old
    // result for the end of the extraction it had just asked for.
    QCOMPARE(Statuses.count(2), 1);
    QCOMPARE(Statuses.last(), 2);
    // The second run started from its first step.
    QCOMPARE(Watch.Progress.count(1), 2);
    QCOMPARE(Watch.Progress.last(), 100);
    QVERIFY(!Config.ExtractPending());
    Cancel(Config);
}

void TestImportExtract::bankSlots()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    // Bank variables are indexed by slot, the braces holding the index. Scalar variables take an
    // empty pair.
    auto const SetSlotStatus = [](int Slot, int Status) {
        xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, {Slot});
    };
    auto const SlotStatus = [](int Slot) { return xCFG_BANK_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}); };

    // An empty slot lists no file.
    SetSlotStatus(0, SERIALIZER_BANK_EMPTY);
    SelectSlot(0);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 4);

    // An INVALID slot is refused without touching its folder.
    QString const Slot0 = SERIALIZER_BankFct_SlotFolder(0);
    // The slot folder path ends with a slash, so file names are appended to it directly further
    // down. The slot is marked by hand afterwards; the export helper does not go through the bank.
    QString const Good = ExportArchive(Slot0);
    QVERIFY(!Good.isEmpty());
    SetSlotStatus(0, SERIALIZER_BANK_INVALID);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 10);
    QVERIFY(QFileInfo::exists(Good));

    // A valid slot extracts and keeps its archive.
    SetSlotStatus(0, SERIALIZER_BANK_VALID);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    QVERIFY(QFileInfo::exists(Good));

    // An archive that does not unpack marks its slot INVALID, the other slot keeps its status.
    QString const Slot1 = SERIALIZER_BankFct_SlotFolder(1);
    WriteArchive(Slot1 + "bad.qvc", MinimalDataSet(PackageText(Package())), PackageText(Package()), "../x");
    SetSlotStatus(1, SERIALIZER_BANK_VALID);
    SelectSlot(1);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 10);
    // The slot status is changed by the extraction itself: it was VALID two steps earlier. Slot 0
    // is checked too, so that a write to the wrong index would show.
    QCOMPARE(SlotStatus(1), int(SERIALIZER_BANK_INVALID));
    QCOMPARE(SlotStatus(0), int(SERIALIZER_BANK_VALID));
    // Unlike an archive in BUNDLE, one in the bank is never consumed, not even when it is refused.
    QVERIFY(QFileInfo::exists(Slot1 + "bad.qvc"));

    // Two files in a slot: traced, and the first listed is used.
    QVERIFY(QFile::copy(Good, Slot0 + "second.qvc"));
    SelectSlot(0);
    // Both files are copies of one archive, so status 2 does not depend on which of them the
    // directory lists first.
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Errors.filter("Directory of slot 0 contains 2files, expected only one.").size(), 1);
}

void TestImportExtract::loadRequest()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QList<unsigned long> Sleeps;
    T_SERIALIZER_IMPORT_ENVIRONMENT const Saved = SERIALIZER_ImportEnvironment();
    // The load pauses between variables and before the reboot. Recording the pauses instead of
    // waiting keeps the test short and lets their lengths be checked. The recorder writes to a
    // local list, so the saved environment is put back at the end.
    SERIALIZER_ImportEnvironment().Sleep = [&Sleeps](unsigned long Ms) { Sleeps << Ms; };
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;

    // Nothing extracted: the status reads 0 even when it held another value.
    xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 3, {});
    // The status was set to 3 just before, so reading 0 shows that the request wrote it and did
    // not merely return early.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
    // An empty mask does nothing.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, QBitArray(19));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);

    int const Archived = 7;
    // 7 is what goes into the archive. The variable is then set to 3 before the import, so that
    // finding 7 again at the end can come from the load alone.
    xINT_PROC_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Archived, {});
    // Outside the web application's folder, the archive is kept for the second extraction.
    QString const Archive = ExportArchive("exports");
    QVERIFY(!Archive.isEmpty());
    xINT_PROC_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 3, {});
    SelectOutside(Archive);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);

    // Modules the archive does not hold.
    Watch.Load.clear();
    // The archive holds modules 0 and 5, the mask asks for 3 and 7, and nothing is left to load:
    // the progress stays at 1.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({3, 7}));
    QCOMPARE(Watch.Load, QList<int>({1, 3}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 1);
    // A failed load drops the extracted data, which is why the archive has to be extracted a
    // second time before the next request.
    QVERIFY(!QFileInfo::exists(DATA));

    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    Watch.Load.clear();
    QStringList const Errors = DrxTest::ErrorTraces([&] {
        // Module 3 is still absent, but one requested module that is present is enough for the
        // load to succeed.
        Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0, 3}));
    });
    QCOMPARE(Watch.Load, QList<int>({1, 2}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 100);
    QCOMPARE(xINT_PROC_HDR_NIT_LEVEL_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), Archived);
    // One pause per imported variable, then the pause before the reboot.
    QVERIFY(Sleeps.size() > 1);
    // The long pause comes last, after every variable has been written, and leaves clients time to
    // read status 2 before the reboot.
    QCOMPARE(Sleeps.last(), 5000ul);
    QCOMPARE(Sleeps.count(10ul), Sleeps.size() - 1);
    // No handler for the reboot is installed in this process. The trace is therefore the evidence
    // that the load did ask for one.
    QCOMPARE(Errors.filter("Misc Request handler is nullptr, cannot request reboot").size(), 1);
    SERIALIZER_ImportEnvironment() = Saved;
}

void TestImportExtract::craftedModesChangeNoLaterImport_data()
{
    QTest::addColumn<QList<T_ENTRY>>("crafted");
    QTest::addColumn<int>("status");
    // This version is refused at the package file, after unpacking, so the entries with their
    // unusual modes do reach the disk before the staging is cleared.
    QByteArray const Newer = PackageText(Package("Platform", "VersionExport", "03.00.00"));
    QByteArray const Good = PackageText(Package());
    QList<T_ENTRY> const Frames = {{"FRAMES/", QByteArray()},
                                   {"FRAMES/FrameLibrary/", QByteArray()},
                                   {"FRAMES/FrameLibrary/evil", "crafted still"},
                                   {"FRAMES/frameslist.json", "{\"StillInLibrary\": {\"1\": \"evil\"}}"}};
    auto const With = [&Frames](QByteArray const &PackageJson, int Entry, int Mode) {
        QList<T_ENTRY> Entries = MinimalDataSet(PackageJson) + Frames;
        // The offset of 3 is the number of entries MinimalDataSet puts in front of Frames, so
        // Entry 0 is FRAMES/, 1 is FRAMES/FrameLibrary/ and 2 is the file evil. If the minimal set
        // grows, this number has to follow, or the mode lands on another entry.
        Entries[3 + Entry].Mode = Mode;
        return Entries;
    };
    QTest::newRow("0555 inner folder, newer data set") << With(Newer, 0, 0555) << 5;
    QTest::newRow("0555 library folder, newer data set") << With(Newer, 1, 0555) << 5;
    QTest::newRow("0444 file, newer data set") << With(Newer, 2, 0444) << 5;
    QTest::newRow("set-user-id file, newer data set") << With(Newer, 2, 04755) << 5;
    QTest::newRow("0000 folder, no module")
        << QList<T_ENTRY>{{"package.json", Good}, {"X/", QByteArray(), false, 0}, {"X/f", "x"}} << 11;
    // A folder without any permission could hide its content from a search for links. The expected
    // status 10 shows that the link is still found.
    QList<T_ENTRY> Hidden = {{"package.json", Good}, {"X/", QByteArray(), false, 0}, {"X/lnk", "/", true}};
    QTest::newRow("link inside a 0000 folder") << Hidden << 10;
}

void TestImportExtract::craftedModesChangeNoLaterImport()
{
    QFETCH(QList<T_ENTRY>, crafted);
    QFETCH(int, status);
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QString Stills;
    QStringList ExportedFrames;
    {
        // The library lives for this one export. The GENERAL archive below and the imports run
        // without it, so stills seen later can come from an archive only.
        T_STILL_LIBRARY Library;
        Stills = ExportArchive("exports/stills", Mask({0, 7, 8}));
        QVERIFY(!Stills.isEmpty());
    }
    QString const General = ExportArchive("exports/general", Mask({0}));
    QVERIFY(!General.isEmpty());
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;

    // Placed in BUNDLE and so consumed by the extraction, which is why the same archive is written
    // again further down.
    WriteArchive(BUNDLE + "crafted.qvc", crafted, PackageText(Package()));
    SelectOutside("crafted.qvc");
    QStringList Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    QCOMPARE(StandingStaging(), QStringList());
    // Staging that could not be removed is traced with "Cannot". Joining the matches makes a
    // failure print the messages themselves.
    QCOMPARE(Errors.filter("Cannot").join('\n'), QString());

    // A cancel after the refusal changes nothing either.
    Cancel(Config);
    QCOMPARE(StandingStaging(), QStringList());

    // Then a clean archive with stills: status 2, its own modules, its own stills only.
    SelectOutside(Stills);
    Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {}), Mask({0, 7, 8}));
    // The tree is compared as a whole: the file evil, or the list of stills that names it, would
    // show up if anything of the refused archive had remained.
    QCOMPARE(Tree(DATA + "FRAMES"),
             QStringList({"FrameLibrary/INFO_s1", "FrameLibrary/INFO_s2", "FrameLibrary/s1", "FrameLibrary/s2",
                          "IconFrameLibrary/s1", "IconFrameLibrary/s2", "frameslist.json"}));

    // The crafted archive again, then a GENERAL-only archive: GENERAL alone.
    WriteArchive(BUNDLE + "crafted.qvc", crafted, PackageText(Package()));
    SelectOutside("crafted.qvc");
    DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    SelectOutside(General);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {}), Mask({0}));
    // The refused archive carried a FRAMES folder in most rows and this one has none. A leftover
    // would add modules that the new archive does not contain.
    QVERIFY(!QFileInfo::exists(DATA + "FRAMES"));
    Cancel(Config);
    QCOMPARE(StandingStaging(), QStringList());
}

void TestImportExtract::unpackedTreeMadeOwnerWritable()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QList<T_ENTRY> Entries = MinimalDataSet(PackageText(Package()));
    // The folders that forbid writing come before the files inside them. If an archived mode were
    // applied as soon as a folder is created, an ordinary user could not write the next entry into
    // it.
    Entries << T_ENTRY{"R/", QByteArray(), false, 0555} << T_ENTRY{"R/ro", "r", false, 0444}
            << T_ENTRY{"R/suid", "s", false, 06755} << T_ENTRY{"R/none/", QByteArray(), false, 0}
            << T_ENTRY{"R/none/f", "f", false, 0400} << T_ENTRY{"R/sticky/", QByteArray(), false, 01777};
    WriteArchive("in.qvc", Entries, PackageText(Package()));
    // The worker is called directly, without the checks and variables of CLASS_DEVICE_CONFIG, and
    // leaves the unpacked tree in place to be examined.
    QVERIFY(SERIALIZER_ImportFct_ExtractArchive(QDir::current().absoluteFilePath("in.qvc"), "1a2b3c",
                                                "QV_TEMP/SERIALIZER/IMPORT/EXTRACT/", "tmp/IMPORT/DECRYPT/", DATA,
                                                [](unsigned char) {}));
    // The archive's modes are not taken: the owner may change and remove
    // everything, and no set-id or sticky bit is set.
    for (char const *Path : {"R", "R/ro", "R/suid", "R/none", "R/none/f", "R/sticky"})
    {
        mode_t const Mode = ModeOf(DATA + Path);
        // A folder needs the execute bit as well, or its owner could not enter it to remove what
        // it holds.
        mode_t const Owner = QFileInfo(DATA + Path).isDir() ? 0700 : 0600;
        QVERIFY2((Mode & Owner) == Owner && (Mode & 07000) == 0,
                 qPrintable(QString("%1: %2").arg(Path).arg(Mode, 0, 8)));
    }
    QCOMPARE(DrxTest::ReadFile(DATA + "R/suid"), QByteArray("s"));
    // The worker has cleared its own two intermediate folders; the data folder is its result and
    // belongs to the caller.
    QCOMPARE(StandingStaging(), QStringList({STAGING.first()}));
    QVERIFY(SERIALIZER_Helpers_RemoveFolder(DATA));
    QVERIFY(!QFileInfo::exists(DATA));
}

void TestImportExtract::startupEmptiesStaging()
{
    SessionFolder S;
    // Staging folders of both directions: start-up has to clear what an interrupted export left as
    // well as what an import left.
    QStringList const Folders = {
        "QV_TEMP/SERIALIZER/EXPORT/DATA",    "tmp/EXPORT/FLIP",    "QV_TEMP/SERIALIZER/EXPORT/FLOP",
        "QV_TEMP/SERIALIZER/IMPORT/EXTRACT", "tmp/IMPORT/DECRYPT", "QV_TEMP/SERIALIZER/IMPORT/DATA",
        "QV_TEMP/SERIALIZER/EXPORT/BANK"};
    // What a crafted archive and an older build could leave: read-only folders and files.
    DrxTest::WriteFile("outside/kept", "kept");
    for (QString const &Folder : Folders)
    {
        // The file and the link are created while the folders are still writable. The modes are
        // taken away from the innermost path outwards.
        DrxTest::WriteFile(Folder + "/FRAMES/sub/file", "left");
        QFile::link(QDir::current().absoluteFilePath("outside"), Folder + "/FRAMES/link");
        QVERIFY(chmod(QFile::encodeName(Folder + "/FRAMES/sub/file").constData(), 0444) == 0);
        QVERIFY(chmod(QFile::encodeName(Folder + "/FRAMES/sub").constData(), 0555) == 0);
        QVERIFY(chmod(QFile::encodeName(Folder + "/FRAMES").constData(), 0555) == 0);
    }
    // The link target gets a mode of its own. A clean-up that followed the link and made folders
    // writable on its way would change 0555, and one that deleted through it would lose the file
    // kept.
    QVERIFY(chmod("outside", 0555) == 0);
    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Config.StartupInit(); });
    QCOMPARE(Errors.filter("Cannot").join('\n'), QString());
    for (QString const &Folder : Folders)
        QVERIFY2(!QFileInfo::exists(Folder), qPrintable(Folder));
    // A link is removed, never followed.
    QCOMPARE(ModeOf("outside"), mode_t(0555));
    QCOMPARE(DrxTest::ReadFile("outside/kept"), QByteArray("kept"));
    // Made writable again so that the session folder can be removed with everything in it.
    chmod("outside", 0755);
}

void TestImportExtract::wildcardPathsReadLiterally_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("[ab]") << "x[ab].qvc";
    QTest::newRow("*") << "x*.qvc";
    QTest::newRow("?") << "x?.qvc";
    QTest::newRow("[ in a folder name too") << "d[1]/x[a].qvc";
}

void TestImportExtract::wildcardPathsReadLiterally()
{
    QFETCH(QString, name);
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    // Exported under its ordinary name first, then renamed, because the export chooses the name
    // itself.
    QString const Real = ExportArchive(BUNDLE + "exports");
    QVERIFY(!Real.isEmpty());
    QDir().mkpath(QFileInfo(BUNDLE + name).path());
    QVERIFY(QFile::rename(Real, BUNDLE + name));
    // Decoys a pattern would match: another archive of another member beside it.
    QString const Decoy = QFileInfo(BUNDLE + name).path() + "/xa.qvc";
    // As patterns, x[ab].qvc, x*.qvc, x?.qvc and x[a].qvc all match xa.qvc. The decoy holds
    // another member and the minimal data set, so reading it by mistake would end in an error or
    // in another module list.
    WriteArchive(Decoy, MinimalDataSet(PackageText(Package())), PackageText(Package()), "dec0y");
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    SelectOutside(name);
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {}), Mask({0, 5}));
    // The consumption at the end must be literal too: the archive that was read disappears and its
    // neighbour stays.
    QVERIFY(QFileInfo::exists(Decoy));
    QVERIFY(!QFileInfo::exists(BUNDLE + name));
}

void TestImportExtract::sourceMustBeRegularFile()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    // A tool that is started at all shows up: every child leaves a mark.
    for (char const *Tool : {"zipnote", "unzip"})
        S.Tools().AddScript(Tool, "echo started >> \"" + S.FilePath("started").toUtf8() + "\"\nexit 1\n");
    // Opening a pipe for reading blocks until somebody writes to it. The type of the file has to
    // be checked before it is opened, or the device would hang here.
    QVERIFY(mkfifo(QFile::encodeName(BUNDLE + "pipe.qvc").constData(), 0600) == 0);
    QDir().mkpath(BUNDLE + "folder.qvc");
    QString const Slot = SERIALIZER_BankFct_SlotFolder(1);
    QDir().mkpath(Slot);
    QVERIFY(mkfifo(QFile::encodeName(Slot + "pipe.qvc").constData(), 0600) == 0);
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, SERIALIZER_BANK_VALID, {1});
    CLASS_DEVICE_CONFIG Config;
    // The empty string stands for the bank slot, which holds a pipe as well. The device /dev/null
    // is reached by its absolute path.
    for (QString const &Source : {QString("pipe.qvc"), QString("folder.qvc"), QString("/dev/null"), QString()})
    {
        // A new watch for each source resets the status, so a 4 from the previous round cannot
        // satisfy the next one.
        T_WATCH Watch;
        if (Source.isEmpty())
            SelectSlot(1);
        else
            SelectOutside(Source);
        DrxTest::ErrorTraces([&] { Extract(Config); });
        QVERIFY2(ExtractStatus() == 4, qPrintable(Source));
        QCOMPARE(Watch.Progress, QList<int>({1}));
    }
    QVERIFY(!QFileInfo::exists(S.FilePath("started")));
    // A slot without a regular file counts as having no file, not as holding a bad archive, so its
    // status is left alone.
    QCOMPARE(xCFG_BANK_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {1}), int(SERIALIZER_BANK_VALID));
}

void TestImportExtract::listingBoundsBeforeUnpacking_data()
{
    QTest::addColumn<qint64>("memberClaim");
    QTest::addColumn<qint64>("dataClaim");
    // Free space of the data folder beyond 1.1 times the data set; none: plenty.
    QTest::addColumn<qint64>("freeBeyond");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("progress");
    // A marker, not an amount: no row uses it as a real offset, and the test replaces it with 1
    // TiB. A claim of -1 likewise means that the entry states its true size.
    qint64 const Plenty = std::numeric_limits<qint64>::min();
    QList<int> const Outer = {1, 5, 10, 15, 30};
    QList<int> const Inner = {1, 5, 10, 15, 30, 60, 85};
    QTest::newRow("outer member over 2152726528 bytes") << qint64(2152726529) << qint64(-1) << Plenty << 7 << Outer;
    QTest::newRow("data set over 2147483648 bytes") << qint64(-1) << qint64(2147483649) << Plenty << 7 << Inner;
    QTest::newRow("data set of 1.1 times the free space")
        << qint64(-1) << qint64(1000000000) << qint64(0) << 8 << Inner;
    // 1.1 times 2000000000 is 2200000000, and taking away 1200000000 leaves about 1 GB free for a
    // claim of 2 GB.
    QTest::newRow("data set of 2 GB on 1 GB free")
        << qint64(-1) << qint64(2000000000) << qint64(-1200000000) << 8 << Inner;
    // Past the check the data set unpacks (its entry lied) and holds no module.
    QTest::newRow("one byte more free passes the check")
        << qint64(-1) << qint64(1000000000) << qint64(1) << 11 << QList<int>({1, 5, 10, 15, 30, 60, 85, 90});
}

void TestImportExtract::listingBoundsBeforeUnpacking()
{
    QFETCH(qint64, memberClaim);
    QFETCH(qint64, dataClaim);
    QFETCH(qint64, freeBeyond);
    QFETCH(int, status);
    QFETCH(QList<int>, progress);
    SessionFolder S;
    EnvironmentGuard Guard;
    QList<T_ENTRY> Entries = MinimalDataSet(PackageText(Package()));
    qint64 Total = 0;
    for (T_ENTRY const &Entry : Entries)
        Total += Entry.Data.size();
    // Four real bytes under a listing that claims far more. The refusals must rest on the listing,
    // since unpacking this entry would never fill anything.
    T_ENTRY Big{"VARS/big.bin", "tiny"};
    // A claim that makes 1.1 times the total a whole number of bytes.
    Big.ClaimedSize = dataClaim + (10 - (dataClaim + Total) % 10) % 10;
    // With a claim of 1000000000 and 237 other bytes, the sum ends in 7, so 3 is added and the
    // total becomes 1000000240. Eleven tenths of that is exactly 1100000264, and one byte more or
    // less of free space decides the row.
    Total += Big.ClaimedSize;
    if (dataClaim >= 0)
        Entries << Big;
    qint64 const DataFree =
        freeBeyond == std::numeric_limits<qint64>::min() ? qint64(1) << 40 : 11 * Total / 10 + freeBeyond;
    // The room of the data folder alone is limited, so the earlier space checks on the other
    // folders pass and the inner stage is reached.
    SERIALIZER_Environment().FreeSpace = [=](QString const &Path) {
        return Path.startsWith(DATA) ? DataFree : qint64(1) << 40;
    };
    WriteArchive(BUNDLE + "in.qvc", Entries, PackageText(Package()), "1a2b3c", memberClaim);
    T_UNPACKINGS Unpackings(S);
    // Created after Unpackings, whose lambda sees the resets made here. They count for nothing, as
    // it reacts to 30 and 85 alone.
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    SelectOutside("in.qvc");
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    QCOMPARE(Watch.Progress, progress);
    QCOMPARE(StandingStaging(), QStringList());
    // A stored outer member is read in place; the data set is unpacked only within its bounds.
    QCOMPARE(Unpackings.Count, status == 11 ? 1 : 0);
    // One trace for a refusal, and none where the check passed.
    QCOMPARE(Errors.filter("would unpack").size(), status == 11 ? 0 : 1);
}

void TestImportExtract::outerMemberReadInPlaceOrUnpacked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("unpackings");
    QTest::newRow("stored member of this build: read in place") << "stored" << 2 << 1;
    QTest::newRow("deflated Zip64 member: unpacked") << "deflated" << 2 << 2;
    QTest::newRow("stored member with a flipped byte") << "flipped" << 10 << 0;
    QTest::newRow("stored member cut short") << "cut" << 10 << 0;
}

void TestImportExtract::outerMemberReadInPlaceOrUnpacked()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(int, unpackings);
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QString const Archive = ExportArchive(BUNDLE + "exports");
    QVERIFY(!Archive.isEmpty());
    QByteArray Bytes = DrxTest::ReadFile(Archive);
    QByteArray const Listing = SERIALIZER_CommonFct_GetArchiveComment(Archive);
    QString const Member = QString::fromLatin1(SERIALIZER_ImportFct_GetFileNameFromMetadata(Listing));
    T_SERIALIZER_STORED_MEMBER Stored;
    QVERIFY(SERIALIZER_ImportFct_FindStoredMember(Archive, Member, Stored));
    // A local zip header has 30 fixed bytes followed by the name, so the data cannot begin earlier
    // than that. The central directory follows the data, which puts its end before the end of the
    // file.
    QVERIFY(Stored.Offset > 30 + Member.size() && Stored.Offset + Stored.Size < Bytes.size());
    if (kind == "deflated")
    {
        QDir().mkpath(S.FilePath("work"));
        QVERIFY(Run("unzip", {"-q", Archive}, S.FilePath("work")).ExitCode == 0);
        // Removed first, because zip would otherwise update the existing archive instead of
        // writing a new one.
        QFile::remove(Archive);
        // The listing carries the comment after a line ending in "below this line)". That text has
        // 16 characters, and the 17th skipped is the line break, so what remains is the comment
        // alone. It is passed to zip, which reads it from its input because of -z.
        QByteArray const Comment = Listing.mid(Listing.indexOf("below this line)") + 17);
        // Zip64 records keep zip from storing the incompressible member.
        QVERIFY(Run("zip", {"-q", "-fz", "-6", Archive, Member, "-z"}, S.FilePath("work"), Comment).ExitCode == 0);
        QVERIFY(!SERIALIZER_ImportFct_FindStoredMember(Archive, Member, Stored));
    }
    else if (kind == "flipped")
    {
        // One bit in the middle of the member changes while every size and offset stays right. The
        // structure still looks sound, and the damage shows in the content alone.
        Bytes[int(Stored.Offset + Stored.Size / 2)] = char(Bytes.at(int(Stored.Offset + Stored.Size / 2)) ^ 0x20);
        DrxTest::WriteFile(Archive, Bytes);
    }
    else if (kind == "cut")
    {
        // The central directory claims more data than stands before it.
        Bytes.remove(int(Stored.Offset + Stored.Size - 16), 16);
        DrxTest::WriteFile(Archive, Bytes);
    }
    // Comes after the calls to zip and unzip above, which need the real tools.
    T_UNPACKINGS Unpackings(S);
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    SelectOutside("exports/" + QFileInfo(Archive).fileName());
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    // Both damaged archives give 0: the outer member was not copied out, and the data set inside
    // it was never unpacked.
    QCOMPARE(Unpackings.Count, unpackings);
    if (status == 2)
    {
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
        QCOMPARE(xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {}), Mask({0, 5}));
        QCOMPARE(Watch.Progress, QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
    }
    else
    {
        QCOMPARE(StandingStaging(), QStringList());
        QVERIFY(!Errors.isEmpty());
    }
}

void TestImportExtract::stagingThatCannotBeEmptied()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QString const Slot = SERIALIZER_BankFct_SlotFolder(0);
    QVERIFY(!ExportArchive(Slot).isEmpty());
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, SERIALIZER_BANK_VALID, {0});
    SelectSlot(0);
    // A leftover data folder in a parent that an ordinary user cannot change (root can).
    DrxTest::WriteFile(DATA + "FRAMES/left", "left");
    // Removing the data folder takes write permission on its parent, while its content can still
    // be deleted. That is why FRAMES is expected to be gone in either case, even when the folder
    // itself cannot go.
    QVERIFY(chmod("QV_TEMP/SERIALIZER/IMPORT", 0555) == 0);
    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    // Restored before the first check, so that a failing check does not leave a session folder
    // that cannot be removed.
    chmod("QV_TEMP/SERIALIZER/IMPORT", 0755);
    // Root is not held back by permission bits, so the removal works and the extraction goes
    // through.
    if (geteuid() == 0)
    {
        QCOMPARE(ExtractStatus(), 2);
        QVERIFY(!QFileInfo::exists(DATA + "FRAMES"));
    }
    else
    {
        // Refused for lack of room, traced with the path, and the slot is not blamed.
        QCOMPARE(ExtractStatus(), 8);
        QVERIFY2(!Errors.filter("Cannot remove " + QDir::current().absoluteFilePath(DATA)).isEmpty(),
                 qPrintable(Errors.join('\n')));
        QVERIFY(!QFileInfo::exists(DATA + "FRAMES"));
    }
    // The archive is good and the fault lies with the staging, so the slot must stay VALID.
    QCOMPARE(xCFG_BANK_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0}), int(SERIALIZER_BANK_VALID));
}

// An entry whose listing claims a few bytes and that inflates to many: the
// unpacking counts what it writes and stops at the bound (the limit or the
// free space of its folder) with its status, the staging folders removed.
void TestImportExtract::unpackingStopsAtItsBound_data()
{
    QTest::addColumn<bool>("outer");
    QTest::addColumn<bool>("byFreeSpace");
    QTest::addColumn<int>("status");
    QTest::newRow("data set entry past the data limit") << false << false << 7;
    QTest::newRow("data set entry past the free space") << false << true << 8;
    QTest::newRow("outer member past the archive limit") << true << false << 7;
    QTest::newRow("outer member past the free space") << true << true << 8;
}

void TestImportExtract::unpackingStopsAtItsBound()
{
    QFETCH(bool, outer);
    QFETCH(bool, byFreeSpace);
    QFETCH(int, status);
    SessionFolder S;
    EnvironmentGuard Guard;
    // 1 MiB. When the free space is the bound, 11 * 1048576 / 10 + 1 gives 1153434: ten times that
    // is 11534340, above 11534336 for the bound itself but below 11534347 for one byte more.
    qint64 const Bound = 1 << 20;
    QString const Tested = outer ? QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/EXTRACT") : DATA;
    // Room for Bound bytes exactly: 11 * Bound < 10 * free space.
    qint64 const Free = byFreeSpace ? (11 * Bound) / 10 + 1 : qint64(1) << 40;
    // The other folders have plenty of room, so the tested stage is the one that stops.
    SERIALIZER_Environment().FreeSpace = [=](QString const &Path) {
        return Path.startsWith(Tested) ? Free : qint64(1) << 40;
    };
    // One of the two limits is lowered, the one of the tested stage. The choice yields the
    // variable itself, so the assignment changes the environment, and the guard is there to put it
    // back.
    if (!byFreeSpace)
        (outer ? SERIALIZER_Environment().ArchiveUnpackLimit : SERIALIZER_Environment().DataUnpackLimit) = Bound;
    QByteArray const Good = PackageText(Package());
    // 16 MiB of zeros in about 16 KiB, claiming 1000 bytes.
    T_ENTRY const Filler = Bomb(outer ? QStringLiteral("1a2b3c") : QStringLiteral("VARS/filler.bin"), 16 << 20, 1000);
    // For the outer case the filler is the member itself, which never reaches decryption.
    // Otherwise it is one more entry of a valid data set, behind a valid outer member.
    if (outer)
        DrxTest::WriteFile(BUNDLE + "in.qvc", ZipBytes({Filler}, Good));
    else
        WriteArchive(BUNDLE + "in.qvc", MinimalDataSet(Good) << Filler, Good);
    // The archive itself is small, so neither the size check nor the space check on the file can
    // be what refuses it.
    QVERIFY(QFileInfo(BUNDLE + "in.qvc").size() < 64 * 1024);
    // What the stage left, seen when its progress is reported.
    int const Stage = outer ? 30 : 85;
    // -1 remains if the stage is never reported, which the check for more than 0 then catches. A
    // value above 0 shows that unpacking had begun, and one up to Bound that it stopped in time.
    qint64 Left = -1;
    QMetaObject::Connection const Seen =
        QObject::connect(xCFG_IMPORT_EXTRACT_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                         [&](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                             if (Value.toInt() == Stage)
                                 Left = BytesBelow(Tested);
                         });
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    SelectOutside("in.qvc");
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QObject::disconnect(Seen);
    QCOMPARE(ExtractStatus(), status);
    QCOMPARE(Watch.Progress, outer ? QList<int>({1, 5, 10, 15, 30}) : QList<int>({1, 5, 10, 15, 30, 60, 85}));
    QVERIFY2(Left > 0 && Left <= Bound, qPrintable(QString::number(Left)));
    QCOMPARE(Errors.filter("unpacks more than " + QString::number(Bound) + " bytes").size(), 1);
    QCOMPARE(StandingStaging(), QStringList());
    QVERIFY(!QFileInfo::exists(BUNDLE + "in.qvc"));

    // The same entry within the bound unpacks whole, whatever its listing claims.
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    // Both limits rise to 32 MiB, twice what the filler inflates to. The entry still claims 1000
    // bytes, so a reader that trusted the claim would cut it short.
    SERIALIZER_Environment().ArchiveUnpackLimit = SERIALIZER_Environment().DataUnpackLimit = 32 << 20;
    WriteArchive(BUNDLE + "in.qvc", MinimalDataSet(Good) << Bomb("VARS/filler.bin", 16 << 20, 1000), Good);
    qint64 Whole = -1;
    QMetaObject::Connection const Whole85 =
        QObject::connect(xCFG_IMPORT_EXTRACT_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                         [&](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                             if (Value.toInt() == 85)
                                 Whole = QFileInfo(DATA + "VARS/filler.bin").size();
                         });
    Extract(Config);
    QObject::disconnect(Whole85);
    QCOMPARE(Whole, qint64(16 << 20));
    // The exact status is left open; what counts here is that neither size nor space stopped the
    // extraction.
    QVERIFY(ExtractStatus() != 7 && ExtractStatus() != 8);
    Cancel(Config);
}

// Entry names are read literally: wildcard characters and a leading "-" reach
// their own entry only.
void TestImportExtract::entryNamesReadLiterally()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QList<T_ENTRY> Entries = MinimalDataSet(PackageText(Package()));
    // Read as a pattern, a[b]*?.bin also matches abxy.bin, with * taking the x and ? the y, so the
    // two contents would be mixed up. The names -x and -p would be options to a command line tool.
    Entries << T_ENTRY{"VARS/a[b]*?.bin", "one"} << T_ENTRY{"VARS/abxy.bin", "two"} << T_ENTRY{"-x", "three"}
            << T_ENTRY{"-p", "four"} << T_ENTRY{"sp ace", "five"};
    WriteArchive("in.qvc", Entries, PackageText(Package()));
    QVERIFY(SERIALIZER_ImportFct_ExtractArchive(QDir::current().absoluteFilePath("in.qvc"), "1a2b3c",
                                                "QV_TEMP/SERIALIZER/IMPORT/EXTRACT/", "tmp/IMPORT/DECRYPT/", DATA,
                                                [](unsigned char) {}));
    for (T_ENTRY const &Entry : Entries)
        if (!Entry.Name.endsWith('/'))
            QCOMPARE(DrxTest::ReadFile(DATA + Entry.Name), Entry.Data);
    // The minimal set has one folder among its entries, and Tree counts files alone. An entry that
    // overwrote another would make the number too small.
    QCOMPARE(Tree(DATA).size(), Entries.size() - 1);
    QVERIFY(SERIALIZER_Helpers_RemoveFolder(DATA));
}

// An archive of many small entries is unpacked in the process, in one pass:
// no tool runs, every entry lands whole; one whose bytes do not match its
// checksum, or that does not inflate, refuses the archive.
void TestImportExtract::manySmallEntriesInOnePass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("3000 small entries, stored and deflated") << "many" << 2;
    QTest::newRow("an entry whose checksum does not match") << "crc" << 10;
    QTest::newRow("a deflated entry cut short") << "cut" << 10;
}

void TestImportExtract::manySmallEntriesInOnePass()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QList<T_ENTRY> Entries = MinimalDataSet(PackageText(Package()));
    Entries << T_ENTRY{"FRAMES/", QByteArray()};
    // The texts differ in length and number, so swapped or shortened entries are noticed: entry
    // 2999 is "entry " four times (2999 % 7 is 3) followed by its number, 28 bytes in all. Odd
    // entries are deflated and even ones stored.
    for (int N = 0; N < 3000; ++N)
    {
        T_ENTRY Entry{"FRAMES/f" + QString::number(N),
                      QByteArray("entry ").repeated(N % 7 + 1) + QByteArray::number(N)};
        // The last one stored where a byte of it is flipped.
        Entry.Deflated = N % 2 == 1 && !(kind == "crc" && N == 2999);
        Entries << Entry;
    }
    QByteArray Inner = ZipBytes(Entries);
    // The last entry's data ends where the directory begins: its last byte
    // flipped, or the end of its deflate stream made a block that goes on.
    int const Last = Inner.indexOf(QByteArray::fromHex("504b0102")) - 1;
    // In this row the last entry is stored, so the flipped bit alters its content and nothing
    // else, and the checksum alone can reveal it.
    if (kind == "crc")
        Inner[Last] = char(Inner.at(Last) ^ 0x01);
    else if (kind == "cut")
        Inner[Last - 1] = Inner[Last] = char(0);
    QTemporaryDir Work;
    DrxTest::WriteFile(Work.filePath("inner.zip"), Inner);
    // The damage has to be done to the finished inner zip, and therefore encryption and outer
    // archive are put together here by hand.
    SERIALIZER_CommonFct_EncryptArchive(Work.filePath("inner.zip"), Work.filePath("member"), true);
    T_ENTRY const Member{"1a2b3c", DrxTest::ReadFile(Work.filePath("member"))};
    DrxTest::WriteFile(BUNDLE + "in.qvc", ZipBytes({Member}, PackageText(Package())));
    T_UNPACKINGS Unpackings(S);
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    SelectOutside("in.qvc");
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    if (status == 2)
    {
        // Just the traces of listing and unpacking are held against the run. The 3000 extra files
        // belong to no real still library, and other messages about them are not the subject.
        QVERIFY2(Errors.filter(QRegularExpression("ListArchive|DecompressArchive")).isEmpty(),
                 qPrintable(Errors.join('\n')));
        for (T_ENTRY const &Entry : Entries)
            if (!Entry.Name.endsWith('/'))
                QCOMPARE(DrxTest::ReadFile(DATA + Entry.Name), Entry.Data);
        Cancel(Config);
    }
    else
    {
        QCOMPARE(StandingStaging(), QStringList());
        // One matching trace, although thousands of entries came before the damaged one: the
        // archive is refused once, not reported entry by entry.
        QCOMPARE(Errors
                     .filter(QRegularExpression(kind == "crc" ? "does not match its checksum"
                                                              : "does not inflate|cut$|does not match"))
                     .size(),
                 1);
    }
}

DRX_TEST(TestImportExtract)
#include "tst_import_extract.moc"
