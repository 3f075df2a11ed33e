/*
 * Runs the folder copy on small trees in temporary folders and compares what arrives on disk. Each
 * test builds source and destination with WriteFile, makes one copy, and inspects the result
 * through Tree and ReadFile. The temporary folder is removed when its test ends, so no test sees
 * another's files.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_CopyPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Creates missing parent folders, so tests can name deep paths directly. A failed QVERIFY leaves
// only this helper, not the calling test, though the test is still marked as failed. The file is
// closed on return, so its content is on disk before the copy starts.
void WriteFile(QString const &Path, QByteArray const &Content)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

QByteArray ReadFile(QString const &Path)
{
    QFile File(Path);
    // The marker keeps a missing file apart from an empty one, which would otherwise compare
    // equal.
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return File.readAll();
}

// Every entry below Root, hidden ones included, as sorted relative paths.
QStringList Tree(QString const &Root)
{
    QStringList Paths;
    QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        Paths << QDir(Root).relativeFilePath(It.next());
    // Directory iteration promises no order, so sorting is what makes the lists comparable.
    Paths.sort();
    return Paths;
}
}

class TestCopyPath : public QObject
{
    Q_OBJECT
private slots:
    // Hidden files and folders stay behind at the top level and below it, while an empty visible
    // folder is carried over.
    void copiesVisibleTree()
    {
        QTemporaryDir Temp;
        QString const Src = Temp.path() + "/src";
        QString const Dst = Temp.path() + "/dst";
        WriteFile(Src + "/a.txt", "A");
        // The explicit length is needed because the content starts with a zero byte, which would
        // otherwise end the string.
        WriteFile(Src + "/sub/b.bin", QByteArray("\0\1\2", 3));
        WriteFile(Src + "/sub/deeper/c", "C");
        WriteFile(Src + "/.hidden.txt", "H");
        WriteFile(Src + "/.hiddendir/d.txt", "D");
        WriteFile(Src + "/sub/.e", "E");
        QVERIFY(QDir().mkpath(Src + "/empty"));
        QVERIFY(QDir().mkpath(Dst));

        UtilsFiles_CopyPath(Src, Dst);

        QCOMPARE(Tree(Dst), (QStringList{"a.txt", "empty", "sub", "sub/b.bin", "sub/deeper", "sub/deeper/c"}));
        QCOMPARE(ReadFile(Dst + "/a.txt"), QByteArray("A"));
        QCOMPARE(ReadFile(Dst + "/sub/b.bin"), QByteArray("\0\1\2", 3));
        QCOMPARE(ReadFile(Dst + "/sub/deeper/c"), QByteArray("C"));
    }

    void missingSourceLeavesDestinationUntouched()
    {
        QTemporaryDir Temp;
        QString const Dst = Temp.path() + "/dst";
        WriteFile(Dst + "/keep.txt", "K");
        UtilsFiles_CopyPath(Temp.path() + "/nothing", Dst);
        QCOMPARE(Tree(Dst), QStringList{"keep.txt"});
    }

    // Copying merges into the destination: a file already there keeps its content, and its missing
    // neighbours are still added.
    void existingFilesAreKept()
    {
        QTemporaryDir Temp;
        QString const Src = Temp.path() + "/src";
        QString const Dst = Temp.path() + "/dst";
        WriteFile(Src + "/sub/f.txt", "new");
        WriteFile(Src + "/g.txt", "new");
        WriteFile(Dst + "/sub/f.txt", "old");
        UtilsFiles_CopyPath(Src, Dst);
        QCOMPARE(ReadFile(Dst + "/sub/f.txt"), QByteArray("old"));
        QCOMPARE(ReadFile(Dst + "/g.txt"), QByteArray("new"));
    }

    // One subfolder that cannot be created costs only its own content. The blocking file survives,
    // and the sibling folder and file are still copied.
    void blockedSubfolderIsSkipped()
    {
        QTemporaryDir Temp;
        QString const Src = Temp.path() + "/src";
        QString const Dst = Temp.path() + "/dst";
        WriteFile(Src + "/sub/f.txt", "F");
        WriteFile(Src + "/other/g.txt", "G");
        WriteFile(Src + "/h.txt", "H");
        // A plain file where the subfolder should go.
        WriteFile(Dst + "/sub", "plain");
        UtilsFiles_CopyPath(Src, Dst);
        QCOMPARE(ReadFile(Dst + "/sub"), QByteArray("plain"));
        QCOMPARE(ReadFile(Dst + "/other/g.txt"), QByteArray("G"));
        QCOMPARE(ReadFile(Dst + "/h.txt"), QByteArray("H"));
    }
};
DRX_TEST(TestCopyPath)

#include "tst_copy_path.moc"
