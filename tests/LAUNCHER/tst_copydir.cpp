// The recursive folder copy shared by both programs.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions.h"

using namespace LauncherTest;

class TestCopyDir : public QObject
{
    Q_OBJECT
private slots:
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
