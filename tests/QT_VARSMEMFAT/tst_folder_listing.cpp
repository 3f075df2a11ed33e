// Listings of an open bank folder against QDir's.

#include "drxtest.h"

#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_FolderListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Owns the descriptor for one scope: O_DIRECTORY makes the open fail on anything but a folder, and
// Fd is then negative, which the destructor skips.
struct T_OPEN
{
    int Fd;
    explicit T_OPEN(QString const &Path) : Fd(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_DIRECTORY)) {}
    ~T_OPEN()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Leaves an empty file; the listings are compared by name, so content is not needed.
void Touch(QString const &Path)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
}
}

class TestFolderListing : public QObject
{
    Q_OBJECT
private slots:
    // Folders and links to folders in QDir's order, files and links to
    // files as QDir lists them, nothing hidden or broken; the same again on
    // the same descriptor, however it was read before.
    void listsWhatQDirLists_data()
    {
        QTest::addColumn<QStringList>("Folders");
        // vb/vB and vA/va tie when case is ignored, and x10 against x9 tells a text sort from a
        // numeric one.
        QTest::newRow("ascii, case apart") << QStringList{"vb", "vA", "vB", "va", "v_", "vZ", "v1", "x10", "x9"};
        QTest::newRow("not ascii") << QStringList{
            "vb", "vA", QString::fromUtf8("v\u00c9"), "vB", QString::fromUtf8("v\u00e9"), "va"};
    }
    void listsWhatQDirLists()
    {
        QFETCH(QStringList, Folders);
        QTemporaryDir Dir;
        // Needs a file system that keeps case apart, since mkdir of vB fails where vb already
        // counts as the same name.
        for (QString const &Name : Folders)
            QVERIFY(QDir(Dir.path()).mkdir(Name));
        QVERIFY(QDir(Dir.path()).mkdir(".hidden"));
        Touch(Dir.filePath("file.json"));
        Touch(Dir.filePath(".hidden.json"));
        QVERIFY(QFile::link(Dir.filePath(Folders.first()), Dir.filePath("linkToFolder")));
        QVERIFY(QFile::link(Dir.filePath("file.json"), Dir.filePath("linkToFile")));
        QVERIFY(QFile::link(Dir.filePath("missing"), Dir.filePath("broken")));

        QStringList const Expected = QDir(Dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The extra entry is linkToFolder: nine folders give ten names, which also proves that
        // .hidden and broken are left out.
        QCOMPARE(Expected.size(), Folders.size() + 1);
        QStringList ExpectedFiles = QDir(Dir.path()).entryList(QDir::Files);
        T_OPEN const Open(Dir.path());
        QVERIFY(Open.Fd >= 0);
        // A folder descriptor keeps its read position, so a listing that did not start over would
        // come back short on the second pass.
        for (int Pass = 0; Pass < 2; ++Pass)
        {
            QCOMPARE(BankFolder_ListEntries(Open.Fd, true), Expected);
            QStringList Files = BankFolder_ListEntries(Open.Fd, false);
            // Both sides are sorted, so the order of files is not checked here, unlike that of
            // folders.
            Files.sort();
            ExpectedFiles.sort();
            QCOMPARE(Files, ExpectedFiles);
        }
    }
};
DRX_TEST(TestFolderListing)

#include "tst_folder_listing.moc"
