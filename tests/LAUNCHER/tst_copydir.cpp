// The recursive folder copy shared by both programs.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "LAUNCHER/DEVICE/DEVICE_FileWork.h"

using namespace LauncherTest;

class TestCopyDir : public QObject
{
    Q_OBJECT
private slots:
    // The launcher's copy beside the window: the whole tree (hidden files
    // too), a file already in the target kept, nothing through a link; a
    // cancel stops it.
    void copyTreeBesideTheWindow()
    {
        QTemporaryDir Dir;
        QString const Source = Dir.filePath("source");
        WriteFile(Source + "/a.txt", "new a");
        WriteFile(Source + "/sub/deep/c.txt", "c");
        WriteFile(Source + "/.hidden", "h");
        QString const Target = Dir.filePath("target");
        WriteFile(Target + "/a.txt", "stored a");
        CLASS_FILE_WORK Work;
        QList<int> Told;
        connect(&Work, &CLASS_FILE_WORK::SIGNAL_Progress, this, [&Told](int Done, int Total, QString const &Phase) {
            if (Phase == "copy")
                Told << Done * 10 + Total;
        });
        QVERIFY(Work.Run([&](CLASS_FILE_WORK &Job) { return DEVICE_CopyTree(Source, Target, Job); }));
        QCOMPARE(ReadFile(Target + "/a.txt"), QByteArray("stored a"));
        QCOMPARE(ReadFile(Target + "/sub/deep/c.txt"), QByteArray("c"));
        QCOMPARE(ReadFile(Target + "/.hidden"), QByteArray("h"));
        // The first and the last file told (the others at most every 40 ms).
        QVERIFY2(Told.size() >= 2 && Told.first() == 13 && Told.last() == 33, qPrintable(QString::number(Told.size())));

        // A link in the source, or a target folder that is a link: refused.
        QString const Outside = Dir.filePath("outside");
        QDir().mkpath(Outside);
        QVERIFY(QFile::link(Outside, Source + "/linked"));
        QVERIFY(!Work.Run([&](CLASS_FILE_WORK &Job) { return DEVICE_CopyTree(Source, Dir.filePath("t2"), Job); }));
        QVERIFY2(Work.Failure().endsWith("linked: a link to " + Outside + ", outside the folder copied"),
                 qPrintable(Work.Failure()));
        QVERIFY(QFile::remove(Source + "/linked"));
        QDir().mkpath(Dir.filePath("t3"));
        QVERIFY(QFile::link(Outside, Dir.filePath("t3/sub")));
        QVERIFY(!Work.Run([&](CLASS_FILE_WORK &Job) { return DEVICE_CopyTree(Source, Dir.filePath("t3"), Job); }));
        QVERIFY(QDir(Outside).isEmpty());

        // Cancelled at its first file: false, and the job knows.
        bool Seen = false;
        QVERIFY(!Work.Run([&](CLASS_FILE_WORK &Job) {
            Job.Cancel();
            bool const Done = DEVICE_CopyTree(Source, Dir.filePath("t4"), Job);
            Seen = Job.Cancelled();
            return Done;
        }));
        QVERIFY(Seen);
        QVERIFY(!QFileInfo::exists(Dir.filePath("t4/sub/deep/c.txt")));
    }

    void copiesWithoutReplacing()
    {
        QTemporaryDir Dir;
        QString const Source = Dir.filePath("source");
        WriteFile(Source + "/a.txt", "new a");
        WriteFile(Source + "/b.txt", "new b");
        WriteFile(Source + "/sub/deep/c.txt", "c");
        WriteFile(Source + "/.hidden", "h");
        QString const Target = Dir.filePath("target/nested");
        WriteFile(Target + "/a.txt", "old a");
        // An existing file fails the copy, stays as it was, and the rest is copied.
        QVERIFY(!SERIALIZER_CommonFct_CopyDir(Source, Target));
        QCOMPARE(ReadFile(Target + "/a.txt"), QByteArray("old a"));
        QCOMPARE(ReadFile(Target + "/b.txt"), QByteArray("new b"));
        QCOMPARE(ReadFile(Target + "/sub/deep/c.txt"), QByteArray("c"));
        QVERIFY(!QFileInfo::exists(Target + "/.hidden"));
    }

    void missingSourceCreatesTheDestination()
    {
        QTemporaryDir Dir;
        QVERIFY(SERIALIZER_CommonFct_CopyDir(Dir.filePath("none"), Dir.filePath("made/here")));
        QVERIFY(QFileInfo(Dir.filePath("made/here")).isDir());
        QDir().mkpath(Dir.filePath("empty"));
        QVERIFY(SERIALIZER_CommonFct_CopyDir(Dir.filePath("empty"), Dir.filePath("made/again")));
    }

    void linkToAFolderIsNotFollowed()
    {
        QTemporaryDir Dir;
        QString const Source = Dir.filePath("source");
        WriteFile(Source + "/file.txt", "x");
        WriteFile(Dir.filePath("elsewhere/secret.txt"), "s");
        // A link back to its own tree would recurse without end.
        QFile::link(Source, Source + "/loop");
        QFile::link(Dir.filePath("elsewhere"), Source + "/outside");
        QFile::link(Dir.filePath("elsewhere/secret.txt"), Source + "/file-link.txt");
        QVERIFY(!SERIALIZER_CommonFct_CopyDir(Source, Dir.filePath("target")));
        QCOMPARE(ReadFile(Dir.filePath("target/file.txt")), QByteArray("x"));
        QVERIFY(!QFileInfo::exists(Dir.filePath("target/loop")));
        QVERIFY(!QFileInfo::exists(Dir.filePath("target/outside")));
        // A link to a file is copied as a file.
        QCOMPARE(ReadFile(Dir.filePath("target/file-link.txt")), QByteArray("s"));
        QVERIFY(!QFileInfo(Dir.filePath("target/file-link.txt")).isSymLink());
    }
};

DRX_TEST(TestCopyDir)
#include "tst_copydir.moc"
