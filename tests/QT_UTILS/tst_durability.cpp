#include "drxtest.h"

#include "QT_UTILS/UTILS_Durability.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestUtilsDurability : public QObject
{
    Q_OBJECT

    // The syncs the rule asks for while it runs, answered with Error for
    // files (FileError) and folders (FolderError): "file" or "folder" each.
    struct FAKE_SYNC
    {
        QStringList Seen;
        FAKE_SYNC(int FileError, int FolderError)
        {
            UTILS_SetSyncCallForTests([this, FileError, FolderError](int Fd, bool) {
                struct stat Status = {};
                ::fstat(Fd, &Status);
                bool const Folder = S_ISDIR(Status.st_mode);
                Seen.append(Folder ? "folder" : "file");
                return Folder ? FolderError : FileError;
            });
        }
        ~FAKE_SYNC() { UTILS_SetSyncCallForTests(nullptr); }
    };

private slots:
    void whatCannotBeSyncedFails()
    {
        // A regular file of a file system that cannot sync it (procfs
        // answers EINVAL) is not stored: the sync fails.
        QCOMPARE(UTILS_SyncPath("/proc/self/status", false), EINVAL);
        // A pipe holds nothing on a disk: done at once.
        int Pipe[2];
        QCOMPARE(::pipe(Pipe), 0);
        QCOMPARE(UTILS_SyncOne(Pipe[1]), 0);
        QCOMPARE(UTILS_SyncOne(Pipe[1], true), 0);
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        QCOMPARE(UTILS_SyncPath("/nonexistent-folder-of-no-one/x", false), ENOENT);
    }

    void settingsStoredWithTheirName_data()
    {
        QTest::addColumn<int>("FileError");
        QTest::addColumn<int>("FolderError");
        QTest::addColumn<int>("Result");
        QTest::addColumn<QStringList>("Seen");
        QTest::newRow("stored") << 0 << 0 << 0 << QStringList{"file", "folder"};
        QTest::newRow("the file's sync fails") << EIO << 0 << EIO << QStringList{"file"};
        QTest::newRow("its name's sync fails") << 0 << EIO << EIO << QStringList{"file", "folder"};
    }
    void settingsStoredWithTheirName()
    {
        QFETCH(int, FileError);
        QFETCH(int, FolderError);
        QFETCH(int, Result);
        QFETCH(QStringList, Seen);
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        // Through a link to the session's folder, as a launcher may name it.
        QVERIFY(QDir(Dir.path()).mkpath("session"));
        QVERIFY(QFile::link(Dir.filePath("session"), Dir.filePath("linked")));
        QSettings Settings(Dir.filePath("linked/settings.ini"), QSettings::IniFormat);
        Settings.setValue("SESSION/NAME", "rig");
        FAKE_SYNC Sync(FileError, FolderError);
        QCOMPARE(UTILS_StoreSettings(Settings), Result);
        QCOMPARE(Sync.Seen, Seen);
        // Qt's own write placed it whole whatever the syncs said.
        QCOMPARE(QSettings(Dir.filePath("session/settings.ini"), QSettings::IniFormat).value("SESSION/NAME").toString(),
                 QString("rig"));
    }

    // Qt's lock file of a settings file: one that names no holder and that
    // no process holds (its writer killed between making it and writing
    // it) is removed; one that names its holder, or that a live writer
    // holds, is Qt's to judge.
    void unnamedSettingsLock_data()
    {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<bool>("Held");
        QTest::addColumn<bool>("Removed");
        QTest::newRow("empty") << QByteArray() << false << true;
        QTest::newRow("its id cut") << QByteArray("123") << false << true;
        QTest::newRow("named") << QByteArray("123\ndraxim\nhost\n") << false << false;
        QTest::newRow("empty, held by a writer") << QByteArray() << true << false;
    }
    void unnamedSettingsLock()
    {
        QFETCH(QByteArray, Text);
        QFETCH(bool, Held);
        QFETCH(bool, Removed);
        QTemporaryDir Dir;
        QString const Lock = Dir.filePath("counter.ini.lock");
        QFile File(Lock);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Text);
        File.flush();
        if (Held)
            QCOMPARE(::flock(File.handle(), LOCK_EX | LOCK_NB), 0);
        QCOMPARE(UTILS_RemoveUnnamedLock(Dir.filePath("counter.ini")), Removed);
        QCOMPARE(QFileInfo::exists(Lock), !Removed);
        File.close();
        if (Removed)
        {
            // A store right after its writer's kill: Qt alone would wait 30 s
            // for the lock to become stale (the bound is for a loaded machine).
            QFile Left(Lock);
            QVERIFY(Left.open(QIODevice::WriteOnly));
            Left.write(Text);
            Left.close();
            auto Stored = std::async(std::launch::async, [&] {
                QSettings Settings(Dir.filePath("counter.ini"), QSettings::IniFormat);
                Settings.setValue("COUNTER/CYCLES", 7);
                return UTILS_StoreSettings(Settings);
            });
            QVERIFY2(Stored.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
                     "the store waits for the killed writer's lock");
            QCOMPARE(Stored.get(), 0);
            QCOMPARE(QSettings(Dir.filePath("counter.ini"), QSettings::IniFormat).value("COUNTER/CYCLES").toInt(), 7);
            QVERIFY(!QFileInfo::exists(Lock));
        }
    }

    void nameOfAFileIsItsFolder_data()
    {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<int>("Result");
        QTest::newRow("a file in a folder") << "sub/file" << 0;
        QTest::newRow("a folder with a slash") << "sub/inner/" << 0;
        QTest::newRow("in a folder that is not there") << "none/file" << ENOENT;
        // A session or an export reached through a link to its folder.
        QTest::newRow("through a link to its folder") << "link/file" << 0;
        QTest::newRow("a link to a folder") << "link" << 0;
    }
    void nameOfAFileIsItsFolder()
    {
        QFETCH(QString, Path);
        QFETCH(int, Result);
        QTemporaryDir Dir;
        QVERIFY(QDir(Dir.path()).mkpath("sub/inner"));
        QVERIFY(QFile::link(Dir.filePath("sub"), Dir.filePath("link")));
        FAKE_SYNC Sync(0, 0);
        QCOMPARE(UTILS_SyncNameOf(QFile::encodeName(Dir.filePath(Path)).constData()), Result);
        QCOMPARE(Sync.Seen, Result == 0 ? QStringList{"folder"} : QStringList());
    }
};
DRX_TEST(TestUtilsDurability)

#include "tst_durability.moc"
