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

    // A link that stays inside the tree is copied as a link to the same place
    // of the copy (relative: the copy may be renamed); a link leading out
    // of it (by its text, or through another link) refuses the copy; a
    // name left out is not copied.
    void linksInsideAreCopiedAsLinks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copied");
        QTest::newRow("relative, inside") << "../data/a.txt" << true;
        QTest::newRow("absolute, inside") << "SOURCE/data/a.txt" << true;
        QTest::newRow("absolute, through a link of the path") << "REAL/data/a.txt" << true;
        QTest::newRow("dangling, inside") << "../data/gone.txt" << true;
        QTest::newRow("up and back in by the tree's name") << "../../source/data/a.txt" << true;
        QTest::newRow("relative, outside") << "../../outside.txt" << false;
        QTest::newRow("absolute, outside") << "OUTSIDE" << false;
        QTest::newRow("dangling, outside") << "../../../gone.txt" << false;
        QTest::newRow("through a link inside to outside") << "../up/outside.txt" << false;
    }

    void linksInsideAreCopiedAsLinks()
    {
        QFETCH(QString, target);
        QFETCH(bool, copied);
        QTemporaryDir Dir;
        QString const Real = Dir.filePath("real");
        QString const Source = Real + "/source";
        WriteFile(Source + "/data/a.txt", "a");
        WriteFile(Source + "/QV_TRACES/run.log", "log");
        WriteFile(Dir.filePath("real/outside.txt"), "secret");
        // The source as another path spells it (a home reached through a link).
        QVERIFY(QFile::link(Real, Dir.filePath("spelt")));
        QString const Spelt = Dir.filePath("spelt/source");
        QVERIFY(QFile::link("..", Source + "/up"));
        QVERIFY(QFile::link(Source + "/data/a.txt", Source + "/QV_TRACES/CURRENT.lnk"));
        QString const Text = QString(target)
                                 .replace("SOURCE", Spelt)
                                 .replace("REAL", Source)
                                 .replace("OUTSIDE", Dir.filePath("real/outside.txt"));
        // (the up link itself leads out: only its row keeps it)
        if (!target.contains("up/"))
            QVERIFY(QFile::remove(Source + "/up"));
        QVERIFY(QDir().mkpath(Source + "/links"));
        QVERIFY(QFile::link(Text, Source + "/links/it.lnk"));
        QString const Target = Dir.filePath("copy");
        CLASS_FILE_WORK Work;
        DEVICE_T_COPY Options;
        Options.LeftOut = QStringList{"QV_TRACES"};
        bool const Done =
            Work.Run([&](CLASS_FILE_WORK &Job) { return DEVICE_CopyTree(Spelt, Target, Job, 0, -1, Options); });
        QCOMPARE(Done, copied);
        QVERIFY(!QFileInfo::exists(Target + "/QV_TRACES"));
        if (!copied)
        {
            QVERIFY2(Work.Failure().contains("it.lnk: a link to " + Text + ", outside the folder copied") ||
                         Work.Failure().contains("up: a link to .., outside the folder copied"),
                     qPrintable(Work.Failure()));
            return;
        }
        QVERIFY(QFileInfo(Target + "/links/it.lnk").isSymLink());
        // Renamed, the copy's link leads into the copy.
        QVERIFY(QDir().rename(Target, Dir.filePath("renamed")));
        QString const Moved = Dir.filePath("renamed/links/it.lnk");
        if (target.contains("gone"))
            QVERIFY(!QFileInfo::exists(Moved));
        else
            QCOMPARE(ReadFile(Moved), QByteArray("a"));
        QVERIFY(
            QFileInfo(Moved).canonicalFilePath().isEmpty() ||
            QFileInfo(Moved).canonicalFilePath().startsWith(QFileInfo(Dir.filePath("renamed")).canonicalFilePath()));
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
