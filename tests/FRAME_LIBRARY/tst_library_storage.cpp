/*
 * Calls the library object's slots directly in the test process and reads the results from the
 * global variables, the session folder and the collected traces. Each test gets a new temporary
 * folder, which becomes the current directory, and a new library object, since the library works
 * with relative paths. The variables live on from test to test, so the set-up resets the ones that
 * matter and the tests compare counters with an earlier reading. Most requests run synchronously
 * through the helper methods. A few tests write the request variable instead and let the event
 * loop or a worker thread deliver it.
 */
#include "drxtest.h"

#include "drxdevice.h"
#include "frame_fixture.h"

#include "FRAME_LIBRARY/FRAME_ClassFrameFormat.h"
#include "FRAME_LIBRARY/FRAME_ClassFramePreconfig.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "FRAME_LIBRARY/FRAME_Helpers.h"
#include "FRAME_LIBRARY/FRAME_LIBRARY_Init.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>


// Each recorded call holds four arguments: 0 the variable, 1 the source, 2 the linear index and 3
// the new value. The macro yields a temporary that initialises the spy in place, as a QSignalSpy
// cannot be copied.
#define SPY(V) QSignalSpy(V, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)))

namespace
{
// These paths are relative and work only while the current directory is the session folder that
// init() has set.
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";
QString const LINKS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillLibraryThumbnails/";
QString const UP = "QV_APPS/webapp-bundle/up/";

bool Valid(int N)
{
    return xSTILL_IS_VALID_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {N});
}
QString Hash(int N)
{
    return xSTILL_HASHNAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {N});
}
// Goes up by one with each new link of the number and wraps at 255, so 254 is followed by 0. The
// variable outlives the library object, which is why tests compare it with (earlier value + 1) %
// 255 and not with a fixed number.
int Counter(int N)
{
    return xSTILL_SNAPSHOT_NEW_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {N});
}
int Signed(CLASS_VARS_SIGNED<int> *Var, int N)
{
    return Var->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {N});
}
QString LinkTarget(int N)
{
    return QFile::symLinkTarget(LINKS + QString::number(N) + ".png");
}
// Link targets and traces hold absolute paths. The current directory is read at each call, so this
// has to run while the session folder is still current.
QString Absolute(QString const &Relative)
{
    return QDir::currentPath() + "/" + Relative;
}
// Sorted by name, so the result can be compared with a list directly.
QStringList Entries(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}
// Picks the changes of one still out of a spy on the whole variable. Linear counts from 0 while
// the variables' own index counts from 1, so still 9 is 8 here.
QList<bool> BoolChanges(QSignalSpy const &Spy, int Linear)
{
    QList<bool> Values;
    for (QList<QVariant> const &Call : Spy)
        if (Call.at(2).toInt() == Linear)
            Values << Call.at(3).toBool();
    return Values;
}
}

// The still library object in process, on the real external catalogue and a
// temporary session folder: import, replacement, export, removal, the
// start-up scan and the frame-rate follow-up.
class TestLibraryStorage : public QObject
{
    Q_OBJECT
    QTemporaryDir *Session = nullptr;
    // The directory the test program was started in, to which cleanup() returns.
    QString Previous;
    // A test that deletes this itself must set it again, or to null, before any check that can
    // return. Otherwise cleanup() would delete the same object a second time.
    CLASS_LIBRARY_STORAGE_MANAGER *Library = nullptr;

    // Calls the slot directly instead of writing the request variable. The import has therefore
    // ended when the call returns, and the status can be read at once. Name and number are set
    // first because the slot takes them from the variables; the number matters for request 2 only.
    int Import(QString const &FileName, int Request, int Slot = 1)
    {
        xSTILL_IMPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_EXTERN, FileName, {});
        xSTILL_IMPORT_SLOT_NUMBER_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Slot, {});
        Library->SLOT_NewImportRequest(xSTILL_IMPORT_REQUEST_Desc, VAR_EVT_SRC_EXTERN, 0, Request);
        return xSTILL_IMPORT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {});
    }
    // Gives -1 when the picture cannot be written, a value no test expects, so a failed
    // preparation is not mistaken for a status of the library.
    int Upload(QString const &Name, QSize const &Size, int Request, int Slot = 1)
    {
        if (!FrameTest::WritePicture(UP + Name, Size))
            return -1;
        return Import("up/" + Name, Request, Slot);
    }
    // Sources is passed as the origin of the request. Its second element names the client, and the
    // library puts that name into its answers.
    int Export(int Number, QString const &Path, int Request, QStringList const &Sources = {"EXTERN", "client-7"})
    {
        xSTILL_EXPORT_STILL_NUMBER_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Number, {});
        xSTILL_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_EXTERN, Path, {});
        Library->SLOT_NewExportRequest(xSTILL_EXPORT_REQUEST_Desc, Sources, 0, Request);
        return xSTILL_EXPORT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {});
    }
    QString Exported() { return xSTILL_EXPORT_EXPORTED_NAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {}); }

private slots:
    void initTestCase()
    {
        FrameTest::StartTraces();
        FrameTest::StartCatalogue();
        // Taken before the first init() changes the current directory.
        Previous = QDir::currentPath();
    }
    // The folder has to be current before the library is made, because its constructor already
    // creates folders and links there. The variables are reset while no library exists, so nothing
    // reacts to these writes.
    void init()
    {
        Session = new QTemporaryDir;
        QVERIFY(QDir::setCurrent(Session->path()));
        for (int N = 1; N <= 200; ++N)
        {
            // Without this a number filled by the previous test would count as taken, and
            // automatic imports would land on other numbers than the tests expect.
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {N});
            xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {N});
        }
        // The capability of a still depends on the frame rate, so each test begins at the same
        // one.
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_FACTORY, 60000, 0);
        Library = new CLASS_LIBRARY_STORAGE_MANAGER(LIB, ICONS);
        // Drops what the set-up has traced; tests that check the number of errors see their own
        // alone.
        FrameTest::TakeErrors();
        FrameTest::TakeInfos();
    }
    // Also runs after a failed test. The library goes first, while its relative paths still lead
    // into the session folder, and the directory is left before it is deleted.
    void cleanup()
    {
        delete Library;
        Library = nullptr;
        QDir::setCurrent(Previous);
        delete Session;
        Session = nullptr;
    }

    // The constructor's folders and links, counters and traces.
    void constructionLinksEveryNumberToBlack()
    {
        int const Before = Counter(7);
        delete Library;
        // Removed so that the new object has to create the folder and not just refill it.
        QDir(LINKS).removeRecursively();
        Library = new CLASS_LIBRARY_STORAGE_MANAGER(LIB, ICONS);
        QCOMPARE(Counter(7), (Before + 1) % 255);
        for (int N : {1, 7, 200})
            QCOMPARE(LinkTarget(N), Absolute("QV_USER_LIB/Frame/NO_FRAME.png"));
        // QDir::System lists links whose target is missing as well, so this counts the links
        // themselves and not the pictures they reach.
        QCOMPARE(QDir(LINKS).entryList(QDir::System | QDir::Files).size(), 200);
        QCOMPARE(Library->GetPrependNameInfo(), QString("INFO_"));
        QCOMPARE(Library->GetLibraryPath(), LIB);
        QCOMPARE(Library->GetIconsFolderPath(), ICONS);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
    }

    void linkFolderThatCannotBeMade()
    {
        delete Library;
        // The library made by init() has already created this tree, so it is cleared to make room
        // for the blocking file.
        QDir("QV_APPS").removeRecursively();
        // "storage" is a part of the link folder's path. With a plain file in its place, no folder
        // can be created below it.
        DrxTest::WriteFile("QV_APPS/webapp-bundle/dist/storage", "a file where a folder should be");
        int const Before = Counter(3);
        Library = new CLASS_LIBRARY_STORAGE_MANAGER(LIB, ICONS);
        // No link was made, so the counter must not announce one.
        QCOMPARE(Counter(3), Before);
        QStringList const Errors = FrameTest::TakeErrors();
        // One error for the folder and one for each of the 200 links, the last of them for still
        // 200.
        QCOMPARE(Errors.size(), 201);
        QVERIFY(Errors.first().endsWith(" Failed to create directory for the frame library, path :" + LINKS));
        QVERIFY(Errors.last().endsWith(" Failed to create thumbnail soft link of still 200"));
        // The scan still registers a sound still.
        QVERIFY(FrameTest::WritePicture(LIB + "s1", QSize(64, 32)));
        // The temporary QSettings is destroyed at the end of the statement and writes the file
        // then. The next statement opens the same file and adds its key, so both are on disk
        // before the scan.
        QSettings(LIB + "INFO_s1", QSettings::IniFormat).setValue("Name", "a.png");
        QSettings(LIB + "INFO_s1", QSettings::IniFormat).setValue("Slot", 4);
        Library->StartupInit();
        QVERIFY(Valid(4));
        QCOMPARE(Library->GetStillCount(), 1);
    }

    void autoSlotTakesTheLowestFreeNumber()
    {
        QCOMPARE(Upload("a.png", QSize(320, 180), 1), 2);
        QCOMPARE(Upload("b.png", QSize(320, 180), 1), 2);
        QCOMPARE(Upload("c.png", QSize(320, 180), 1), 2);
        // Frees the middle one of the numbers 1, 2 and 3. The next import has to fill this gap
        // instead of going on with 4.
        Library->RemoveStill(2);
        QCOMPARE(Upload("d.png", QSize(200, 400), 1), 2);
        QCOMPARE(xSTILL_FILENAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {2}), QString("d.png"));
        QCOMPARE(Signed(xSTILL_FILE_IMAGE_WIDTH_Desc, 2), 200);
        QCOMPARE(Library->GetStillCount(), 3);
        // The same file name twice: two stills, one name, two stored names.
        QCOMPARE(Upload("d.png", QSize(200, 400), 1), 2);
        QCOMPARE(xSTILL_FILENAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {4}), QString("d.png"));
        QVERIFY(Hash(4) != Hash(2));
        // For a picture higher than wide the height becomes 256: 200 * 256 / 400 = 128.
        QCOMPARE(QImage(ICONS + Hash(2)).size(), QSize(128, 256));
    }

    // Every number holds a valid entry while fewer than 200 stills are
    // counted: the copy is made, then removed again with everything else.
    void autoSlotWithoutFreeNumber()
    {
        // Sets the flags without any files, so the library's own count stays 0. The import
        // therefore passes the check for a full library and fails later, when it looks for a free
        // number.
        for (int N = 1; N <= 200; ++N)
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {N});
        QCOMPARE(Upload("full.png", QSize(64, 64), 1), 3);
        QVERIFY(!QFileInfo::exists(UP + "full.png"));
        QVERIFY(Entries(LIB).isEmpty());
        QVERIFY(Entries(ICONS).isEmpty());
        QCOMPARE(Library->GetStillCount(), 0);
    }

    void specificSlotReplaces()
    {
        // Request 2 on a number that is still empty works like a plain import into that number.
        QCOMPARE(Upload("old.png", QSize(300, 100), 2, 9), 2);
        QString const Old = Hash(9);
        int const Link = Counter(9);
        QSignalSpy Validity = SPY(xSTILL_IS_VALID_Desc);
        QCOMPARE(Upload("new.png", QSize(100, 300), 2, 9), 2);
        // Linear index 8 is still 9. The old still is declared invalid before the new one becomes
        // valid, so a watcher sees the change even though the flag ends as it began.
        QCOMPARE(BoolChanges(Validity, 8), QList<bool>({false, true}));
        QVERIFY(Hash(9) != Old);
        QCOMPARE(xSTILL_FILENAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {9}), QString("new.png"));
        QStringList Expected{Hash(9), "INFO_" + Hash(9)};
        // Entries() sorts by character code, where digits come before "I" and lower-case letters
        // after it. A stored name beginning with 3 stands before its INFO file and one beginning
        // with c after it, so the expected order cannot be written down in advance.
        Expected.sort();
        QCOMPARE(Entries(LIB), Expected);
        QCOMPARE(Entries(ICONS), QStringList({Hash(9)}));
        QCOMPARE(LinkTarget(9), Absolute(ICONS + Hash(9)));
        // One step, not two: the link goes from the old thumbnail to the new one without stopping
        // at the black picture.
        QCOMPARE(Counter(9), (Link + 1) % 255);
        QCOMPARE(Library->GetStillCount(), 1);
        QSettings Info(LIB + "INFO_" + Hash(9), QSettings::IniFormat);
        QCOMPARE(Info.value("Name").toString(), QString("new.png"));
        QCOMPARE(Info.value("Slot").toInt(), 9);
        // The mask covers all read, write and execute bits, so any further right would fail the
        // check. The result is rw-r--r--; the owner's rights appear twice, since Qt reports them
        // for the owner and for the current user, who is the same here.
        QCOMPARE(QFile::permissions(LIB + Hash(9)) & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Into an empty number the count grows.
        QCOMPARE(Upload("other.png", QSize(100, 300), 2, 10), 2);
        QCOMPARE(Library->GetStillCount(), 2);
    }

    // A replacing import whose copy fails leaves the old still whole.
    void replacingImportWithFailedCopyKeepsTheOldStill()
    {
        QCOMPARE(Upload("keep.png", QSize(320, 240), 2, 5), 2);
        QString const Old = Hash(5);
        QStringList const LibraryBefore = Entries(LIB);
        // Replaces the copy operation by one that always fails. The override belongs to this
        // library object and goes with it in cleanup().
        Library->SetFileOperations({[](QString const &, QString const &) { return false; }, {}});
        QSignalSpy Validity = SPY(xSTILL_IS_VALID_Desc);
        QCOMPARE(Upload("lost.png", QSize(320, 240), 2, 5), 6);
        // The upload is used up even though the import failed, so the client has to send it again.
        QVERIFY(!QFileInfo::exists(UP + "lost.png"));
        // No signal at all: the old still must not be invalid even for a moment, which is why the
        // copy has to succeed before anything of it is touched.
        QVERIFY(Validity.isEmpty());
        QVERIFY(Valid(5));
        QCOMPARE(Hash(5), Old);
        QCOMPARE(Entries(LIB), LibraryBefore);
        QCOMPARE(Entries(ICONS), QStringList({Old}));
        QCOMPARE(LinkTarget(5), Absolute(ICONS + Old));
        QCOMPARE(Library->GetStillCount(), 1);
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY(
            Errors.first().startsWith("FRAME_LIBRARY/FRAME_ClassLibraryStorageManager SLOT_NewImportRequest() Line "));
        QVERIFY(Errors.first().contains(" Failed to copy frame to " + Absolute(LIB)));
    }

    // A replacing import (an upload or a picture the device made) syncs the
    // new picture before the still it replaces goes; a disk that cannot
    // store it refuses the import and keeps the old still.
    void replacingImportSyncsThePictureFirst_data()
    {
        QTest::addColumn<bool>("Upload");
        QTest::addColumn<int>("SyncError");
        QTest::newRow("upload") << true << 0;
        QTest::newRow("upload, disk failing") << true << EIO;
        QTest::newRow("made") << false << 0;
        QTest::newRow("made, disk failing") << false << EIO;
    }
    void replacingImportSyncsThePictureFirst()
    {
        // This local variable hides the method of the same name, hence this->Upload() below.
        QFETCH(bool, Upload);
        QFETCH(int, SyncError);
        QCOMPARE(this->Upload("keep.png", QSize(320, 240), 2, 5), 2);
        QString const Old = Hash(5);
        QStringList const LibraryBefore = Entries(LIB);
        // Canonical, because the links under /proc/self/fd show resolved paths.
        QString const Folder = QFileInfo(LIB).canonicalFilePath();
        // Whether the old still was there at each sync of a new picture.
        QList<bool> OldThere;
        // The hook gets just a file descriptor, so the file's path is read back through /proc.
        // Folders, INFO files, the old still and files elsewhere are let through with 0. What
        // remains is the new picture, for which the hook notes whether the old one still exists
        // and returns the error chosen by the row.
        UTILS_SetSyncCallForTests([&](int Fd, bool) {
            QFileInfo const File(QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(Fd)));
            struct stat Status = {};
            ::fstat(Fd, &Status);
            if (!S_ISREG(Status.st_mode) || File.path() != Folder || File.fileName().startsWith("INFO_") ||
                File.fileName() == Old)
                return 0;
            OldThere << QFileInfo::exists(LIB + Old);
            return SyncError;
        });
        // The result is kept in a variable and checked further down. A check here could return
        // while the hook is still installed, with references to local variables that no longer
        // exist.
        bool Done = false;
        if (Upload)
            Done = this->Upload("new.png", QSize(100, 300), 2, 5) == 2;
        else
            Done = Library->ImportImageFromQImage(FrameTest::Picture(QSize(64, 64)), "made", true, 5) ==
                   CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_OK;
        UTILS_SetSyncCallForTests(nullptr);
        // Exactly one entry: the new picture was synced once, and the old still was there at that
        // moment. An empty list would mean that it was never synced, false that the old still went
        // first.
        QCOMPARE(OldThere, QList<bool>({true}));
        QCOMPARE(Done, SyncError == 0);
        // The stored name changes exactly when the sync worked: with error 0 it must be a new one,
        // with EIO the old one.
        QCOMPARE(Hash(5) == Old, SyncError != 0);
        QVERIFY(Valid(5));
        if (SyncError == 0)
            return;
        QCOMPARE(Entries(LIB), LibraryBefore);
        QCOMPARE(Entries(ICONS), QStringList({Old}));
        QStringList const Errors = FrameTest::TakeErrors();
        // The trace ends with the system's text for the error, so the code returned by the hook
        // has to be carried through to the message.
        QVERIFY2(Errors.size() == 1 && Errors.first().contains(" Failed to store " + Absolute(LIB)) &&
                     Errors.first().endsWith(QString::fromLocal8Bit(std::strerror(EIO))),
                 qPrintable(Errors.join('\n')));
    }

    // "file" is the place of the victim inside the session; when it is left out, the victim goes
    // into a second temporary folder. "OUTSIDE" stands for that victim's path, which does not
    // exist yet when the rows are made.
    void importSourceConfinement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("climbs out of the bundle") << "../../victim.png"
                                                  << "victim.png";
        QTest::newRow("absolute outside the session") << "OUTSIDE"
                                                      << "";
        QTest::newRow("a folder") << "up"
                                  << "";
        QTest::newRow("link out of the bundle") << "up/link.png"
                                                << "victim.png";
    }
    void importSourceConfinement()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir Outside;
        QString Victim = file.isEmpty() ? Outside.filePath("victim.png") : file;
        QVERIFY(FrameTest::WritePicture(Victim, QSize(64, 64)));
        QVERIFY(FrameTest::WritePicture(UP + "real.png", QSize(64, 64)));
        if (name == "OUTSIDE")
            name = Victim;
        // The link itself lies in the upload folder, but its target does not. It must be judged by
        // where it leads, not by its own name.
        if (name == "up/link.png")
            QVERIFY(QFile::link(Absolute(Victim), UP + "link.png"));
        QCOMPARE(Import(name, 1), 4);
        // Files that are refused for their content or size are deleted, so this shows that a
        // refused source is never treated as an upload.
        QVERIFY(QFileInfo::exists(Victim));
        // For the row that names the folder "up", this file shows that nothing inside it was
        // removed.
        QVERIFY(QFileInfo::exists(UP + "real.png"));
        QVERIFY(Entries(LIB).isEmpty());
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().contains(" Refused to import "), qPrintable(Errors.first()));
        // An absolute path inside the session is accepted.
        QCOMPARE(Import(Absolute(UP + "real.png"), 1), 2);
    }

    void exportFreeSpace_data()
    {
        QTest::addColumn<int>("spareKiB");
        QTest::addColumn<int>("status");
        // The size is counted in whole KiB and the free space must exceed it by more than one. For
        // 5000 bytes, 5000 / 1024 is 4: with 5 KiB free the export is refused, although the file
        // would fit, and with 6 KiB it goes on.
        QTest::newRow("exactly one KiB more: refused") << 1 << 5;
        QTest::newRow("two KiB more") << 2 << 2;
    }
    void exportFreeSpace()
    {
        QFETCH(int, spareKiB);
        QFETCH(int, status);
        QCOMPARE(Upload("space.png", QSize(640, 480), 1), 2);
        qint64 const Size = QFileInfo(LIB + Hash(1)).size();
        QString SpaceAskedFor;
        // Only the free-space query is replaced. The empty first entry leaves copying as it is,
        // which the exported file in the second row confirms.
        Library->SetFileOperations({{}, [&](QString const &Path) {
                                        SpaceAskedFor = Path;
                                        return (Size / 1024 + spareKiB) * 1024;
                                    }});
        QDir().mkpath("QV_APPS/webapp-bundle/out");
        QCOMPARE(Export(1, "out", 1), status);
        // The space is asked for at the target folder, which may be on another disk than the
        // library.
        QCOMPARE(SpaceAskedFor, QString("QV_APPS/webapp-bundle/out/"));
        QCOMPARE(QFileInfo::exists("QV_APPS/webapp-bundle/out/space.png"), status == 2);
        // Too little space is reported as an information, not as an error.
        QStringList const Infos = FrameTest::TakeInfos();
        if (status == 5)
            QCOMPARE(Infos, QStringList({"No more free space on system to export frame " + Hash(1) +
                                         " with a size of " + QString::number(Size) + " bytes"}));
    }

    void exportNames()
    {
        QCOMPARE(Upload("photo.png", QSize(64, 64), 1), 2);
        QTemporaryDir Outside;
        // An absolute folder is the job: numbered copies are made there.
        DrxTest::WriteFile(Outside.filePath("photo.png"), "the user's own file");
        QCOMPARE(Export(1, Outside.path(), 1), 2);
        // The number goes before the extension, and the user's photo.png stays as it was.
        QCOMPARE(Exported(), QString("photo(1).png"));
        // Overwriting a file outside the device's folders is refused.
        QCOMPARE(Export(1, Outside.path(), 2), 6);
        QCOMPARE(DrxTest::ReadFile(Outside.filePath("photo.png")), QByteArray("the user's own file"));
        // The name is set although the export was refused, so the client can tell which file stood
        // in the way.
        QCOMPARE(Exported(), QString("photo.png"));
        QVERIFY(FrameTest::TakeErrors().first().contains(" Refused to overwrite " + Outside.path() + "/photo.png"));
        // The name is reduced to its last component; "." and ".." become the stored name.
        QDir().mkpath("QV_APPS/webapp-bundle/out");
        // Written straight into the variable, as the exported name is taken from there and could
        // hold a path.
        xSTILL_FILENAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "../../escape.png", {1});
        QCOMPARE(Export(1, "out", 1), 2);
        QVERIFY(QFileInfo::exists("QV_APPS/webapp-bundle/out/escape.png"));
        xSTILL_FILENAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "..", {1});
        QCOMPARE(Export(1, "out", 1), 2);
        QCOMPARE(Exported(), Hash(1));
        // Without a dot the number is appended; the folder's dots do not count.
        QDir().mkpath("QV_APPS/webapp-bundle/v1.2");
        xSTILL_FILENAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "plain", {1});
        QCOMPARE(Export(1, "v1.2", 1), 2);
        QCOMPARE(Export(1, "v1.2", 1), 2);
        // If the dot were searched in the whole path, the one in "v1.2" would be found and the
        // number would end up in the folder's name.
        QCOMPARE(Exported(), QString("plain(1)"));
        QCOMPARE(Entries("QV_APPS/webapp-bundle/v1.2"), QStringList({"plain", "plain(1)"}));
        // A relative folder that leaves the bundle is an invalid path.
        QDir().mkpath("elsewhere");
        QCOMPARE(Export(1, "../../elsewhere", 1), 4);
        QVERIFY(Entries("elsewhere").isEmpty());
        // Written 0: nothing at all.
        QSignalSpy Status = SPY(xSTILL_EXPORT_STATUS_Desc);
        Library->SLOT_NewExportRequest(xSTILL_EXPORT_REQUEST_Desc, VAR_EVT_SRC_EXTERN, 0, 0);
        QVERIFY(Status.isEmpty());
    }

    // The answers carry the requesting client as third source element.
    void exportAnswersTheRequester()
    {
        QCOMPARE(Upload("photo.png", QSize(64, 64), 1), 2);
        QSignalSpy Status = SPY(xSTILL_EXPORT_STATUS_Desc);
        QCOMPARE(Export(1, "", 1, {"EXTERN", "client-42"}), 2);
        // Two signals, the 1 while the export runs and the final 2, and both have to carry the
        // client.
        QCOMPARE(Status.size(), 2);
        QCOMPARE(Status.at(0).at(1).toStringList(), QStringList({"INTERNAL", "", "client-42"}));
        QVERIFY(QFileInfo::exists("QV_APPS/webapp-bundle/photo.png"));
        // A request without a client names none.
        QCOMPARE(Export(7, "", 1, {"EXTERN"}), 3);
        QCOMPARE(Status.last().at(1).toStringList(), QStringList({"INTERNAL", "", ""}));
        // The picture deleted behind the library's back.
        QFile::remove(LIB + Hash(1));
        Status.clear();
        QCOMPARE(Export(1, "", 1), 3);
        QCOMPARE(Status.size(), 2);
        QCOMPARE(Status.at(0).at(3).toInt(), 1);
        QVERIFY(FrameTest::TakeErrors().last().endsWith(" File " + Hash(1) + " is missing in library"));
    }

    void removeStill()
    {
        QCOMPARE(Upload("gone.png", QSize(64, 64), 1), 2);
        QString const Stored = Hash(1);
        int const Link = Counter(1);
        QSignalSpy Validity = SPY(xSTILL_IS_VALID_Desc);
        // Written false: no removal. The next call names linear index 5, which is still 6 and
        // empty, so it has no effect either.
        Library->SLOT_RemoveStill(xSTILL_ERASE_Desc, VAR_EVT_SRC_EXTERN, 0, false);
        Library->SLOT_RemoveStill(xSTILL_ERASE_Desc, VAR_EVT_SRC_EXTERN, 5, true);
        QVERIFY(Validity.isEmpty());
        Library->SLOT_RemoveStill(xSTILL_ERASE_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        QCOMPARE(BoolChanges(Validity, 0), QList<bool>({false}));
        // The stored name is left in the variable; the valid flag alone marks the number as free.
        QCOMPARE(Hash(1), Stored);
        QCOMPARE(Counter(1), (Link + 1) % 255);
        QCOMPARE(LinkTarget(1), Absolute("QV_USER_LIB/Frame/NO_FRAME.png"));
        QVERIFY(Entries(LIB).isEmpty());
        QVERIFY(Entries(ICONS).isEmpty());
        QCOMPARE(Library->GetStillCount(), 0);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
    }

    void removeAllAndStop()
    {
        QCOMPARE(Upload("one.png", QSize(64, 64), 1), 2);
        QCOMPARE(Upload("two.png", QSize(64, 64), 1), 2);
        // Number 100 is empty, yet its link is made again too, since removing all treats every
        // number alike.
        int const Link = Counter(100);
        Library->SLOT_RemoveAll(xSTILL_ERASE_ALL_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        QVERIFY(!Valid(1) && !Valid(2));
        QCOMPARE(Counter(100), (Link + 1) % 255);
        // The folders have to be there again afterwards, or the next import would have nowhere to
        // store its files.
        QVERIFY(QFileInfo(LIB).isDir() && QFileInfo(ICONS).isDir());
        QVERIFY(Entries(LIB).isEmpty());
        QCOMPARE(Library->GetStillCount(), 0);
        QVERIFY(QFileInfo::exists("QV_USER_LIB/Frame/NO_FRAME.png"));

        // A library folder that cannot be made again stops the library.
        delete Library;
        // A folder of its own, so that its parent can be blocked without touching the rest of the
        // session.
        Library = new CLASS_LIBRARY_STORAGE_MANAGER("Blocked/FrameLibrary/", ICONS);
        QVERIFY(FrameTest::WritePicture(UP + "late.png", QSize(64, 64)));
        xSTILL_IMPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_EXTERN, "up/late.png", {});
        // The folder must go first: the plain file put in its place then keeps RemoveAll() from
        // creating the library folder again.
        QVERIFY(QDir("Blocked").removeRecursively());
        DrxTest::WriteFile("Blocked", "no folder here");
        FrameTest::TakeErrors();
        Library->RemoveAll();
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().endsWith(
            " Cannot create directory Blocked/FrameLibrary/, Frame Library will stop operating"));
        // Written through the variable and not through Import(), because the question is whether
        // the library still answers requests. Delivery is queued, so without processEvents() the
        // check would pass for any library.
        xSTILL_IMPORT_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
        QCoreApplication::processEvents();
        // An import, even a failed one, would have deleted the upload.
        QVERIFY(QFileInfo::exists(UP + "late.png"));
        // The first library object is gone, so nothing else answered either.
        QCOMPARE(xSTILL_IMPORT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {}), 2);
    }

    void requestsArriveQueued()
    {
        QVERIFY(FrameTest::WritePicture(UP + "queued.png", QSize(64, 64)));
        xSTILL_IMPORT_FILENAME_Desc->SetString(VAR_EVT_SRC_EXTERN, "up/queued.png", {});
        xSTILL_IMPORT_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
        // The write has returned and nothing is imported yet: the request waits in the event queue
        // until processEvents() delivers it.
        QVERIFY(!Valid(1));
        QCoreApplication::processEvents();
        QVERIFY(Valid(1));
        // Writing the same request again repeats it.
        QVERIFY(FrameTest::WritePicture(UP + "queued.png", QSize(64, 64)));
        xSTILL_IMPORT_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
        QCoreApplication::processEvents();
        QVERIFY(Valid(2));
        xSTILL_ERASE_Desc->SetBool(VAR_EVT_SRC_EXTERN, true, {2});
        xSTILL_EXPORT_REQUEST_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {});
        QCoreApplication::processEvents();
        QVERIFY(!Valid(2));
    }

    void frameRateChange()
    {
        // Sets variables without files, as the follow-up of a rate change works on the stored
        // sizes alone. The valid flag comes last, when the still is completely described. The
        // capability is computed for 60000, the rate init() has set.
        auto Still = [](int N, QSize const &Size, bool Used) {
            std::vector<int> const I{N};
            xSTILL_FILE_IMAGE_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Size.width(), I);
            xSTILL_FILE_IMAGE_HEIGHT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Size.height(), I);
            xSTILL_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, FrameHlp_CalculateFrameCapability(60000, Size),
                                                 I);
            xSTILL_IS_USED_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Used, I);
            xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, I);
        };
        Still(1, QSize(3840, 2160), true);
        Still(2, QSize(3840, 2160), false);
        Still(3, QSize(640, 480), true);
        // Has a size but no valid flag. It must be passed over, although its size alone would call
        // for an update.
        xSTILL_FILE_IMAGE_WIDTH_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 7680, {4}); // invalid number
        QSignalSpy Validity = SPY(xSTILL_IS_VALID_Desc);
        QSignalSpy Capability = SPY(xSTILL_CAPABILITY_Desc);
        // The capabilities already fit this rate, so neither variable may be written.
        Library->SLOT_VirChangedRequest(xINT_FRM_RATE_STATUS_RATE_Desc, VAR_EVT_SRC_INTERNAL, 0, 60000u);
        QVERIFY(Validity.isEmpty() && Capability.isEmpty());
        Library->SLOT_VirChangedRequest(xINT_FRM_RATE_STATUS_RATE_Desc, VAR_EVT_SRC_INTERNAL, 0, 120000u);
        QCOMPARE(Signed(xSTILL_CAPABILITY_Desc, 1), 4);
        QCOMPARE(Signed(xSTILL_CAPABILITY_Desc, 2), 4);
        // The two large stills change; the small one keeps its value and gives no signal.
        QCOMPARE(Capability.size(), 2);
        // Still 1 is in use, so its valid flag goes off and on to make its users notice the new
        // capability. Still 2 changed in the same way but is not in use, and its flag is left
        // alone.
        QCOMPARE(BoolChanges(Validity, 0), QList<bool>({false, true}));
        QCOMPARE(BoolChanges(Validity, 1), QList<bool>());
        QCOMPARE(Validity.size(), 2);
    }

    void importFromImage()
    {
        // The three limits are the same as for uploads: 8192 rows, 16384 columns and 16384 * 600
        // pixels. Each picture breaks just one of them.
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(400, 9000)), "tall", false, 0),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_HEIGHT_MAX);
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(16385, 1)), "wide", false, 0),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_WIDTH_MAX);
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(16384, 601), QImage::Format_Grayscale8), "big",
                                                false, 0),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_PIXEL_SIZE_MAX);
        // The size is checked before anything is written, so a refused picture leaves no temporary
        // folder behind.
        QVERIFY(!QFileInfo::exists("QV_TEMP"));
        // false with 0 asks for any free number; true uses the number given.
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(640, 360)), "made.png", false, 0),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_OK);
        QVERIFY(Valid(1));
        QCOMPARE(xSTILL_FILENAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {1}), QString("made.png"));
        QImageReader Stored(LIB + Hash(1));
        Stored.setDecideFormatFromContent(true);
        QCOMPARE(Stored.format(), QByteArray("png"));
        QCOMPARE(QImage(ICONS + Hash(1)).size(), QSize(256, 144));
        // The picture passes through a temporary file, which must be gone after the import.
        QVERIFY(QDir("QV_TEMP").isEmpty());
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(64, 64)), "again", true, 1),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_OK);
        // One picture and one INFO file, so the second import has replaced the first and not
        // joined it.
        QCOMPARE(Entries(LIB).size(), 2);
        QCOMPARE(Library->GetStillCount(), 1);
        // 201 is one past the last number.
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(64, 64)), "bad", true, 201),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_NO_SLOT);
    }

    void importFromImageIntoAFullLibrary()
    {
        QDir().mkpath(LIB);
        for (int N = 1; N <= 200; ++N)
        {
            QString const Name = QString("s%1").arg(N, 3, 10, QChar('0'));
            // The scan keeps a thumbnail that exists, whatever it holds, so this spares it from
            // making 200 of them.
            DrxTest::WriteFile(ICONS + Name, "thumbnail");
            QVERIFY(FrameTest::WritePicture(LIB + Name, QSize(8, 8)));
            QSettings Info(LIB + "INFO_" + Name, QSettings::IniFormat);
            Info.setValue("Name", Name + ".png");
            Info.setValue("Slot", N);
        }
        Library->StartupInit();
        QCOMPARE(Library->GetStillCount(), 200);
        QSignalSpy Any = SPY(xSTILL_IS_VALID_Desc);
        QCOMPARE(Library->ImportImageFromQImage(FrameTest::Picture(QSize(64, 64)), "x", false, 0),
                 CLASS_LIBRARY_STORAGE_MANAGER::LIB_IMPORT_IMAGE_NO_SLOT);
        // Refused before any number is touched, unlike the case where the count is below 200 but
        // no number is free.
        QVERIFY(Any.isEmpty());
        QCOMPARE(Entries(LIB).size(), 400);
        QCOMPARE(Upload("more.png", QSize(64, 64), 1), 3);
        QVERIFY(!QFileInfo::exists(UP + "more.png"));
        // A replacement is allowed in a full library, because the count does not grow.
        QCOMPARE(Upload("replace.png", QSize(64, 64), 2, 200), 2);
        QCOMPARE(Library->GetStillCount(), 200);
        QCOMPARE(Entries(LIB).size(), 400);
    }

    void hashnameForArchivedStills()
    {
        // A name that is free in both folders is kept as it is.
        QCOMPARE(Library->CreateNewHashnameToImport("kept-name"), QString("kept-name"));
        DrxTest::WriteFile(ICONS + "in-icons", "x");
        DrxTest::WriteFile(LIB + "in-library", "x");
        QRegularExpression const Uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
        // A name is refused if either folder has it, since picture and thumbnail share it.
        // Anything that is not a plain file name is replaced by a new UUID as well, because it
        // would lead out of the library.
        for (QString const Taken : {"in-icons", "in-library", "../in-library", "", ".."})
            QVERIFY2(Uuid.match(Library->CreateNewHashnameToImport(Taken)).hasMatch(), qPrintable(Taken));
    }

    // Scan rules that the end-to-end run does not show.
    void scanEdgeCases()
    {
        QDir().mkpath(LIB);
        // The QSettings object ends with the lambda and writes the file, so each side file is
        // complete before the scan.
        auto Side = [](QString const &Name, QVariant const &Slot, QString const &Still = "still.png") {
            QSettings Info(LIB + "INFO_" + Name, QSettings::IniFormat);
            Info.setValue("Name", Still);
            if (Slot.isValid())
                Info.setValue("Slot", Slot);
        };
        // Recognised from their content, whatever their format.
        QVERIFY(FrameTest::WritePicture(LIB + "a-jpeg", QSize(320, 240), "JPEG"));
        Side("a-jpeg", 1);
        QVERIFY(FrameTest::WritePicture(LIB + "B-tiff", QSize(240, 320), "TIFF"));
        Side("B-tiff", 200);
        // Two side files naming one number: both counted, the later in
        // case-blind name order describes it.
        QVERIFY(FrameTest::WritePicture(LIB + "c-first", QSize(100, 100)));
        Side("c-first", 7, "first.png");
        QVERIFY(FrameTest::WritePicture(LIB + "D-second", QSize(200, 100)));
        Side("D-second", 7, "second.png");
        // "INFO_" anywhere marks a side file; lower case is a picture.
        QVERIFY(FrameTest::WritePicture(LIB + "xINFO_y", QSize(10, 10)));
        QVERIFY(FrameTest::WritePicture(LIB + "info_lower", QSize(10, 10)));
        // A side file without its picture stays.
        Side("orphan", 9);
        // An unreadable picture whose thumbnail is missing is dropped.
        DrxTest::WriteFile(LIB + "e-broken", "not a picture");
        Side("e-broken", 11);
        // A readable picture keeps the thumbnail it has.
        QVERIFY(FrameTest::WritePicture(LIB + "f-thumb", QSize(640, 480)));
        Side("f-thumb", 12);
        DrxTest::WriteFile(ICONS + "f-thumb", "kept as it is");
        int const Seven = Counter(7);

        Library->StartupInit();

        // a-jpeg, B-tiff, c-first, D-second and f-thumb. The two that share number 7 count as two,
        // so this is one more than the number of valid entries.
        QCOMPARE(Library->GetStillCount(), 5);
        QVERIFY(Valid(1) && Valid(200) && Valid(7) && Valid(12));
        QVERIFY(!Valid(9) && !Valid(11));
        QCOMPARE(Signed(xSTILL_FILE_IMAGE_WIDTH_Desc, 200), 240);
        QCOMPARE(Signed(xSTILL_FILE_IMAGE_HEIGHT_Desc, 200), 320);
        // 240 * 256 / 320 = 192. The TIFF picture stands upright, so there the width becomes 192.
        QCOMPARE(QImage(ICONS + "a-jpeg").size(), QSize(256, 192));
        QCOMPARE(QImage(ICONS + "B-tiff").size(), QSize(192, 256));
        QCOMPARE(Hash(7), QString("D-second"));
        QCOMPARE(xSTILL_FILENAME_Desc->GetStringValue(VAR_EVT_SRC_INTERNAL, {7}), QString("second.png"));
        // Two steps: number 7 was linked first to c-first and then to D-second.
        QCOMPARE(Counter(7), (Seven + 2) % 255);
        QCOMPARE(LinkTarget(7), Absolute(ICONS + "D-second"));
        QCOMPARE(DrxTest::ReadFile(ICONS + "f-thumb"), QByteArray("kept as it is"));
        QCOMPARE(xSTILL_FILESIZE_Desc->GetVarUnsignedValue(VAR_EVT_SRC_INTERNAL, {12}),
                 unsigned(QFileInfo(LIB + "f-thumb").size()));
        QStringList const Left = Entries(LIB);
        QVERIFY(Left.contains("xINFO_y"));
        QVERIFY(Left.contains("INFO_orphan"));
        // It is taken for a picture without a side file and is removed, while xINFO_y is taken for
        // a side file and stays.
        QVERIFY(!Left.contains("info_lower"));
        QVERIFY(!Left.contains("e-broken") && !Left.contains("INFO_e-broken"));
    }

    // The initialiser's object scans once, on the worker thread, when it starts.
    void initialiserScansOnTheWorkerThread()
    {
        // Removed first, so that the initialiser's own library is the one that works on the
        // session and the variables.
        delete Library;
        Library = nullptr;
        QVERIFY(FrameTest::WritePicture(LIB + "s1", QSize(64, 36)));
        QSettings(LIB + "INFO_s1", QSettings::IniFormat).setValue("Name", "a.png");
        QSettings(LIB + "INFO_s1", QSettings::IniFormat).setValue("Slot", 3);
        QList<QThread *> Threads;
        // Connected without a receiver object, so the lambda runs in the thread that sends the
        // signal, and that thread is what it records. Linear index 2 is still 3.
        QMetaObject::Connection const Watch = connect(xSTILL_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                                                      [&Threads](CLASS_VARS *, T_VAR_EVT_SRC, SDWord Linear, QVariant) {
                                                          if (Linear == 2)
                                                              Threads << QThread::currentThread();
                                                      });
        QThread Worker;
        // Named and handed over before it is started: the library has to live in this thread
        // before the start triggers the scan.
        Worker.setObjectName("THREAD_BLOCKING_WRITE");
        FRAME_LIBRARY_Init(*QCoreApplication::instance(), &Worker);
        QVERIFY(FrameLibMonitorObj != nullptr);
        QCOMPARE(FrameLibMonitorObj->GetLibraryPath(), QString("QV_USER_LIB/Frame/FrameLibrary/"));
        QCOMPARE(FrameLibMonitorObj->GetIconsFolderPath(), QString("QV_USER_LIB/Frame/IconFrameLibrary/"));
        QCOMPARE(FrameLibMonitorObj->thread(), &Worker);
        // The still slot objects come after the library and stay on the main thread.
        QVERIFY(FRAME_LIBRARY_FramePreconfig() != nullptr);
        QVERIFY(FRAME_LIBRARY_FrameFormat() != nullptr);
        QCOMPARE(FRAME_LIBRARY_FramePreconfig()->thread(), QThread::currentThread());
        QCOMPARE(FRAME_LIBRARY_FrameFormat()->thread(), QThread::currentThread());
        QCOMPARE(FRAME_LIBRARY_FramePreconfig()->GetTimer().objectName(), QString("TIMER_FRAME_PRECONFIG_MANAGER"));
        // The constructor has linked the numbers, but the still on disk is not registered before
        // the thread runs.
        QCOMPARE(LinkTarget(3), Absolute("QV_USER_LIB/Frame/NO_FRAME.png"));
        QVERIFY(!Valid(3));
        Worker.start();
        QVERIFY(DrxTest::WaitFor([] { return Valid(3); }));
        Worker.quit();
        // The thread has ended after this, so its list and the library's count can be read from
        // here without a lock.
        QVERIFY(Worker.wait(5000));
        disconnect(Watch);
        // One entry: the still became valid once, on the worker thread. A second scan or one on
        // the main thread would show up here.
        QCOMPARE(Threads, QList<QThread *>({&Worker}));
        QCOMPARE(FrameLibMonitorObj->GetStillCount(), 1);
        QCOMPARE(LinkTarget(3), Absolute(ICONS + "s1"));
        // Deleted after its thread has ended, so it cannot be working at that moment, and set to
        // null because the pointer is global.
        delete FrameLibMonitorObj;
        FrameLibMonitorObj = nullptr;
        // Nothing of the initialiser may watch the variables of the tests after this one.
        delete FRAME_LIBRARY_FramePreconfig();
        delete FRAME_LIBRARY_FrameFormat();
    }
};

DRX_TEST(TestLibraryStorage)
#include "tst_library_storage.moc"
