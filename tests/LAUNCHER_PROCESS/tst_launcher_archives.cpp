// Session export and import as zip archives, and the archive comment.
#include "drxtest.h"
#include "launcher_fixture.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>

using namespace LauncherTest;

namespace
{
QByteArray const S1Settings = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=S1\n";

QByteArray Run(QString const &Program, QStringList const &Arguments, QString const &Folder = QString())
{
    QProcess Process;
    if (!Folder.isEmpty())
        Process.setWorkingDirectory(Folder);
    Process.start(Program, Arguments);
    Process.waitForFinished(30000);
    return Process.readAllStandardOutput();
}

QStringList Entries(QString const &Archive)
{
    return QString::fromUtf8(Run("unzip", {"-Z1", Archive})).split('\n', Qt::SkipEmptyParts);
}

// Writes a zip archive whose entries are given as "name" (a file), "name/"
// (a folder) or "name->target" (a link), names used as they stand.
void MakeArchive(QString const &Path, QStringList const &Names)
{
    QString Script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    for (QString const &Name : Names)
    {
        if (Name.contains("->"))
            Script += QString("i = zipfile.ZipInfo('%1'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                              "z.writestr(i, '%2')\n")
                          .arg(Name.section("->", 0, 0), Name.section("->", 1));
        else
            Script += QString("z.writestr('%1', '%2')\n").arg(Name, Name.endsWith('/') ? "" : "x");
    }
    Script += "z.close()\n";
    QProcess Python;
    Python.start("python3", {"-c", Script, Path});
    QVERIFY(Python.waitForFinished(30000));
    QCOMPARE(Python.exitCode(), 0);
}

// A listing of everything under a folder, for before/after comparisons.
QStringList Tree(QString const &Folder)
{
    QStringList Result;
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Result << It.next().mid(Folder.size());
    Result.sort();
    return Result;
}
}

class TestLauncherArchives : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qApp->setApplicationDisplayName("Meridane Simulator");
        qApp->setApplicationVersion("2.1.2");
    }

    void exportReplacesAnOlderArchive()
    {
        Environment Env;
        MakeSession("S1", S1Settings);
        WriteFile(Env.Root() + "S1/QV_APPS/app.js", "//");
        QString const Out = Env.Path("out dir");
        QDir().mkpath(Out);
        MakeArchive(Out + "/S1.zip", {"S1/", "S1/extra.txt"});
        QString const Before = QDir::currentPath();
        Launcher L;
        QCOMPARE(L.Count(), 1);
        // A cancelled chooser does nothing.
        L.BackEnd->ExportRequest();
        QVERIFY(Entries(Out + "/S1.zip").contains("S1/extra.txt"));
        Env.ChosenDirectory = Out;
        L.BackEnd->ExportRequest();
        QStringList const Names = Entries(Out + "/S1.zip");
        QVERIFY(Names.contains("S1/settings.ini"));
        QVERIFY(Names.contains("S1/QV_APPS/app.js"));
        QVERIFY(!Names.contains("S1/extra.txt"));
        for (QString const &Name : Names)
            QVERIFY2(Name.startsWith("S1/"), qPrintable(Name));
        QCOMPARE(Run("unzip", {"-z", Out + "/S1.zip"}).split('\n').mid(1).join('\n').trimmed(),
                 QByteArray("Meridane Simulator\n2.1.2"));
        QCOMPARE(QDir::currentPath(), Before);
        QVERIFY(Env.Boxes.isEmpty());
        // The notes listing ends with the comment.
        QByteArray const Notes = DEVICE_Helprs_GetArchiveComment(Out + "/S1.zip");
        QVERIFY(Notes.endsWith("@ (zip file comment below this line) Meridane Simulator 2.1.2"));
        QVERIFY(DEVICE_Helprs_GetArchiveComment(Out + "/missing.zip").isEmpty());
    }

    void exportOfANeverSavedSessionDoesNothing()
    {
        Environment Env;
        Env.ChosenDirectory = Env.Path("out");
        QDir().mkpath(Env.ChosenDirectory);
        Launcher L;
        L.BackEnd->ExportRequest();
        L.New();
        L.BackEnd->ExportRequest();
        QVERIFY(QDir(Env.ChosenDirectory).isEmpty());
    }

    void compressWithoutComment()
    {
        Environment Env;
        WriteFile(Env.Path("data/S1/a.txt"), "a");
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("data"), "S1", Env.Path("plain"), QString()));
        QCOMPARE(Entries(Env.Path("plain.zip")), QStringList({"S1/", "S1/a.txt"}));
        QVERIFY(!DEVICE_Helprs_CompressArchive(Env.Path("data"), "Missing", Env.Path("none"), QString()));
    }

    void importLoadsByFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("S1.zip") << "S1.zip" << true;
        QTest::newRow("S1.copy.zip") << "S1.copy.zip" << true;
        QTest::newRow("Other.zip") << "Other.zip" << false;
    }

    void importLoadsByFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, loaded);
        Environment Env;
        // A root that does not exist yet is created.
        WriteFile(Env.Path("src/S1/settings.ini"), S1Settings);
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        QFile::rename(Env.Path("S1.zip"), Env.Path(fileName));
        Launcher L;
        Env.ChosenFile = Env.Path(fileName);
        L.BackEnd->ImportRequest();
        QVERIFY(Env.Boxes.isEmpty());
        QCOMPARE(Env.SessionFolders(), QStringList({"S1"}));
        QCOMPARE(L.Count(), loaded ? 1 : 0);
        if (loaded)
        {
            QCOMPARE(L.Session(0)->Folder, Env.Root() + "S1");
            QCOMPARE(L.Tile(0)->GetSessionName(), QString("S1"));
            // The imported session is not shown modified by its own filling.
            QTest::qWait(2000);
            QVERIFY(!L.Session(0)->Modified);
            QVERIFY(L.StartEnabled());
        }
        // The next start loads what the import left in the root.
        Launcher Next;
        QCOMPARE(Next.Count(), 1);
    }

    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QString const Refused = "This file is not a session archive.";
        QTest::newRow("absolute") << QStringList{"/tmp/S2/settings.ini"} << Refused;
        QTest::newRow("parent") << QStringList{"S2/", "S2/../../escape.txt"} << Refused;
        QTest::newRow("link") << QStringList{"S2/", "S2/settings.ini", "S2/passwd->/etc/passwd"} << Refused;
        QTest::newRow("two folders") << QStringList{"S2/settings.ini", "S3/settings.ini"} << Refused;
        QTest::newRow("hidden folder") << QStringList{".S2/settings.ini"} << Refused;
        QTest::newRow("file at top") << QStringList{"settings.ini"} << Refused;
        QTest::newRow("empty") << QStringList{} << Refused;
        QTest::newRow("clash") << QStringList{"Existing/", "Existing/settings.ini"}
                               << "A session with this name already exists!";
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        Environment Env;
        MakeSession("Existing", S1Settings);
        MakeArchive(Env.Path("archive.zip"), names);
        QStringList const Before = Tree(Env.Folder());
        Launcher L;
        Env.ChosenFile = Env.Path("archive.zip");
        L.BackEnd->ImportRequest();
        QCOMPARE(Env.BoxTexts(), QStringList({text}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Information);
        QStringList After = Tree(Env.Folder());
        After.removeAll("/work/versionsconfig");
        QStringList Expected = Before;
        Expected.removeAll("/work/versionsconfig");
        QCOMPARE(After, Expected);
        QCOMPARE(L.Count(), 1);
    }

    void importHasNoSessionLimit()
    {
        Environment Env;
        WriteFile(Env.Path("src/S1/settings.ini"), S1Settings);
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        Launcher L;
        for (int i = 0; i < 10; ++i)
            L.New();
        QCOMPARE(L.Count(), 10);
        Env.ChosenFile = Env.Path("S1.zip");
        L.BackEnd->ImportRequest();
        QCOMPARE(L.Count(), 11);
        // A cancelled chooser does nothing.
        Env.ChosenFile.clear();
        L.BackEnd->ImportRequest();
        QCOMPARE(L.Count(), 11);
        QVERIFY(Env.Boxes.isEmpty());
    }
};

DRX_TEST(TestLauncherArchives)
#include "tst_launcher_archives.moc"
