// Session export and import as zip archives, and the archive comment.
#include "drxtest.h"
#include "launcher_fixture.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>

#include <QThread>

#include <QTimer>

using namespace LauncherTest;

namespace
{
// Several tests derive their settings from this text by replacing "NAME=S1" or "3_1_78". A change
// to either spelling here would leave those replacements without effect.
QByteArray const S1Settings = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=S1\n";

// Gives back standard output alone. The exit status and standard error are not looked at, so a
// program that could not start shows as empty output, and the caller's comparison fails on that.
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
    // With -Z1 unzip lists the bare names, one per line, folders with a slash at the end. A name
    // holding a line break would be split in two.
    return QString::fromUtf8(Run("unzip", {"-Z1", Archive})).split('\n', Qt::SkipEmptyParts);
}

// Writes a zip archive whose entries are given as "name" (a file), "name/"
// (a folder) or "name->target" (a link), names used as they stand.
void MakeArchive(QString const &Path, QStringList const &Names)
{
    // The names are pasted into single-quoted Python strings, so they may hold no quote and no
    // backslash. Python's zipfile is used because it lets a test store links and odd names without
    // having such files on disk.
    QString Script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    for (QString const &Name : Names)
    {
        // The upper 16 bits of external_attr hold the Unix mode, which readers honour when
        // create_system is 3 (Unix). Mode 0120777 marks a symbolic link, and its content is the
        // target: "S2/passwd->/etc/passwd" becomes the entry S2/passwd holding "/etc/passwd".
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
    // A failure here leaves this helper only; the test that called it goes on, already marked as
    // failed.
    QVERIFY(Python.waitForFinished(30000));
    QCOMPARE(Python.exitCode(), 0);
}

using ModeEntries = QList<QPair<QString, int>>;

// Writes a zip archive of (name, Unix mode) entries: a name ending in "/" is
// a folder; files hold "x".
void MakeArchiveWithModes(QString const &Path, ModeEntries const &Entries)
{
    QString Script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    // The mode is printed in base 8 behind "0o": 040555 reaches Python as 0o40555 and, shifted by
    // 16 bits, becomes the Unix mode of the entry. It includes the type bits, 040000 for a folder
    // and 0100000 for a file.
    for (auto const &Entry : Entries)
        Script += QString("i = zipfile.ZipInfo('%1'); i.create_system = 3; i.external_attr = 0o%2 << 16\n"
                          "z.writestr(i, '%3')\n")
                      .arg(Entry.first)
                      .arg(Entry.second, 0, 8)
                      .arg(Entry.first.endsWith('/') ? "" : "x");
    Script += "z.close()\n";
    QProcess Python;
    Python.start("python3", {"-c", Script, Path});
    QVERIFY(Python.waitForFinished(30000));
    QCOMPARE(Python.exitCode(), 0);
}

// Entries under Folder (itself included) that are not owner-writable
// (folders u+rwx, files u+rw) or keep a set-id or sticky bit.
QStringList NotOwnerWritable(QString const &Folder)
{
    QStringList Result;
    QStringList Paths{Folder};
    // Subdirectories are walked without following links, so a link is listed but what it leads to
    // is not. Hidden entries count too.
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
        Paths << It.next();
    for (QString const &Path : Paths)
    {
        struct stat Info;
        // lstat looks at the link itself, not at its target. Links are passed over, as their own
        // mode bits grant or deny nothing.
        if (::lstat(QFile::encodeName(Path).constData(), &Info) != 0 || S_ISLNK(Info.st_mode))
            continue;
        // A folder needs its owner's x bit too, to be entered. For a folder of mode 0555, 0555 &
        // 0700 gives 0500, not 0700, and it is listed as "/media 555".
        mode_t const Wanted = S_ISDIR(Info.st_mode) ? mode_t(S_IRWXU) : mode_t(S_IRUSR | S_IWUSR);
        if ((Info.st_mode & Wanted) != Wanted || (Info.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0)
            Result << Path.mid(Folder.size()) + QString(" %1").arg(Info.st_mode & 07777, 0, 8);
    }
    return Result;
}

// The text of the link Path; empty when it is none.
QByteArray ReadLink(QString const &Path)
{
    // readlink adds no terminating zero, so the length it returns decides where the text ends. It
    // returns -1 for a path that is no link, which gives the empty result.
    QByteArray Text(4096, '\0');
    ssize_t const Length = ::readlink(QFile::encodeName(Path).constData(), Text.data(), size_t(Text.size()));
    return Length > 0 ? Text.left(int(Length)) : QByteArray();
}

// A listing of everything under a folder, for before/after comparisons.
QStringList Tree(QString const &Folder)
{
    QStringList Result;
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    // Paths are kept relative to Folder. Only names are listed, so a changed file content does not
    // show in a comparison.
    while (It.hasNext())
        Result << It.next().mid(Folder.size());
    // QDirIterator promises no order; sorted, two listings can be compared directly.
    Result.sort();
    return Result;
}
}

// The tests run the launcher's own export and import with the choosers answered in advance through
// Environment, then look at the archives with the unzip tool and at the folders on disk.
class TestLauncherArchives : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The name and the version set here are the comment expected inside an exported archive,
        // see exportReplacesAnOlderArchive.
        qApp->setApplicationDisplayName("Meridane Simulator");
        qApp->setApplicationVersion("2.1.2");
        TraceFolder();
    }

    void exportReplacesAnOlderArchive()
    {
        Environment Env;
        MakeSession("S1", S1Settings);
        WriteFile(Env.Root() + "S1/QV_APPS/app.js", "//");
        // The space in the folder's name shows that the path reaches the tools as one argument.
        QString const Out = Env.Path("out dir");
        QDir().mkpath(Out);
        // The older archive holds an entry that the session lacks. The zip tool adds to an archive
        // that exists, so extra.txt would survive if the export wrote into the old file.
        MakeArchive(Out + "/S1.zip", {"S1/", "S1/extra.txt"});
        // Names in the archive are relative to the folder above the session; the launcher's own
        // current folder must not move for that.
        QString const Before = QDir::currentPath();
        Launcher L;
        QCOMPARE(L.Count(), 1);
        // A cancelled chooser does nothing.
        L.BackEnd->ExportRequest();
        // No directory has been chosen yet, so the first request ends as a cancelled chooser, and
        // the older archive still has its own entry.
        QVERIFY(Entries(Out + "/S1.zip").contains("S1/extra.txt"));
        Env.ChosenDirectory = Out;
        L.BackEnd->ExportRequest();
        QStringList const Names = Entries(Out + "/S1.zip");
        QVERIFY(Names.contains("S1/settings.ini"));
        QVERIFY(Names.contains("S1/QV_APPS/app.js"));
        QVERIFY(!Names.contains("S1/extra.txt"));
        for (QString const &Name : Names)
            QVERIFY2(Name.startsWith("S1/"), qPrintable(Name));
        // unzip -z prints a line naming the archive before the comment; mid(1) drops it.
        QCOMPARE(Run("unzip", {"-z", Out + "/S1.zip"}).split('\n').mid(1).join('\n').trimmed(),
                 QByteArray("Meridane Simulator\n2.1.2"));
        QCOMPARE(QDir::currentPath(), Before);
        // It says when done, and where.
        QCOMPARE(Env.BoxTexts(), QStringList({"The session \"S1\" was exported to " + Out + "/S1.zip"}));
        // The notes listing ends with the comment.
        QByteArray const Notes = DEVICE_Helprs_GetArchiveComment(Out + "/S1.zip");
        // The comment was stored on two lines and is given here on one, after a marker line of the
        // listing.
        QVERIFY(Notes.endsWith("@ (zip file comment below this line) Meridane Simulator 2.1.2"));
        QVERIFY(DEVICE_Helprs_GetArchiveComment(Out + "/missing.zip").isEmpty());
    }

    // Export and import say how many files they have done as they go, and
    // their Cancel (pressed at the first file) leaves nothing: the older
    // archive as it was, no partial file, no session, no private folder.
    void countsAndCancel()
    {
        Environment Env;
        MakeSession("S1", S1Settings);
        // With settings.ini this makes 201 files, the total that the status lines must give.
        // Folders are not counted.
        int const Files = 200;
        for (int i = 0; i < Files; ++i)
            WriteFile(Env.Root() + QString("S1/QV_USER_INTERNAL/f%1.json").arg(i), "x");
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        MakeArchive(Out + "/S1.zip", {"S1/", "S1/older.txt"});
        // Kept as bytes, so that the check after the Cancel shows the file untouched and not
        // merely present.
        QByteArray const Older = ReadFile(Out + "/S1.zip");
        QStringList Names = {"S2/", "S2/settings.ini"};
        for (int i = 0; i < Files; ++i)
            Names << QString("S2/QV_USER_INTERNAL/f%1.json").arg(i);
        MakeArchive(Env.Path("S2.zip"), Names);
        Launcher L;
        QStringList Lines;
        connect(L.Window.get(), &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this,
                [&](QString const &Text) { Lines << Text; });
        // At the first file the work waits for the user's Cancel, which is
        // pressed once the window says that file.
        bool Cancelling = false;
        QString Phase;
        // The direct connection runs the slot in the thread that does the work, and so holds that
        // work at its first file. Queued, the slot would run in the window's thread while the work
        // went on, and the Cancel might come too late.
        connect(
            L.BackEnd->FileWork(), &CLASS_FILE_WORK::SIGNAL_Progress, this,
            [&](int, int, QString const &Told) {
                // Progress of another phase, and of the last import, which is not cancelled,
                // passes through without a wait.
                if (!Cancelling || Told != Phase)
                    return;
                // Bounds the hold to 60 s, so that a Cancel that never arrives fails the test and
                // does not hang it.
                QDeadlineTimer const Bound(60000);
                while (!L.BackEnd->FileWork()->Cancelled() && !Bound.hasExpired())
                    QThread::msleep(5);
            },
            Qt::DirectConnection);
        QTimer Poll;
        // Polled from the event loop, since the request does not return before its work is over.
        // The button is pressed only when it is visible, enabled and the status line already tells
        // a count, as a user would see it.
        connect(&Poll, &QTimer::timeout, this, [&]() {
            if (Cancelling && L.Window->CancelButton()->isVisible() && L.Window->CancelButton()->isEnabled() &&
                L.Window->StatusLine()->text().contains(" files " + QString(Phase == "pack" ? "packed" : "unpacked")))
            {
                QVERIFY(SaveShot(L.Window.get(), "launcher-" + Phase + "-cancel.png"));
                QTest::mouseClick(L.Window->CancelButton(), Qt::LeftButton);
            }
        });
        Poll.start(10);
        // Looks through all the lines told so far, as the window may have gone on to another text
        // by the time of the check.
        auto const Said = [&](QString const &Start) {
            for (QString const &Line : Lines)
                if (Line.startsWith(Start))
                    return true;
            return false;
        };

        Env.ChosenDirectory = Out;
        Cancelling = true;
        Phase = "pack";
        L.BackEnd->ExportRequest();
        // Files + 1 is 201: "1 of 201 files packed".
        QVERIFY2(Said(QString("Exporting the session \"S1\"... 1 of %1 files packed").arg(Files + 1)),
                 qPrintable(Lines.join("\n")));
        QCOMPARE(Env.BoxTexts(), QStringList());
        QCOMPARE(ReadFile(Out + "/S1.zip"), Older);
        // Hidden names are listed too, so a partial file with a leading dot would show.
        QCOMPARE(QDir(Out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"S1.zip"}));
        QCOMPARE(Env.SessionFolders(), QStringList({"S1"}));
        QVERIFY(!L.Window->CancelButton()->isVisible());
        // The line says what the Cancel undid.
        QCOMPARE(L.Window->StatusLine()->text(),
                 "Export of the session \"S1\" cancelled: no archive was written in " + Out + ".");

        Env.ChosenFile = Env.Path("S2.zip");
        Phase = "unpack";
        // Emptied, so that the lines checked next come from this import alone.
        Lines.clear();
        L.BackEnd->ImportRequest();
        QVERIFY2(Said(QString("Importing S2.zip... 1 of %1 files unpacked").arg(Files + 1)),
                 qPrintable(Lines.join("\n")));
        QCOMPARE(Env.BoxTexts(), QStringList());
        QCOMPARE(L.Count(), 1);
        QCOMPARE(Env.SessionFolders(), QStringList({"S1"}));
        QVERIFY(!L.Window->CancelButton()->isVisible());
        QCOMPARE(L.Window->StatusLine()->text(), QString("Import of S2.zip cancelled: nothing of it was kept."));

        // Not cancelled: imported, its count said to the end.
        Cancelling = false;
        Lines.clear();
        L.BackEnd->ImportRequest();
        QCOMPARE(L.Count(), 2);
        // One argument fills both places of %1: "201 of 201 files unpacked".
        QVERIFY2(Said(QString("Importing S2.zip... %1 of %1 files unpacked").arg(Files + 1)),
                 qPrintable(Lines.join("\n")));
        QCOMPARE(Env.SessionFolders(), QStringList({"S1", "S2"}));
    }

    // The archive is named after the session (its label made a file name),
    // and an import of it loads it again.
    void exportNamedAfterTheSession_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("archive");
        QTest::newRow("plain") << "Show A"
                               << "Show A.zip";
        // The dots and the slash of the label become underscores, "v1.2/Show" to "v1_2_Show"; the
        // extension is added afterwards and keeps its dot.
        QTest::newRow("dots and slashes") << "v1.2/Show"
                                          << "v1_2_Show.zip";
        // A label of blanks gives no usable file name, so the session's folder names the archive.
        QTest::newRow("blank label") << "  "
                                     << "Meridane2026_12_29_22_56_30.zip";
    }

    void exportNamedAfterTheSession()
    {
        QFETCH(QString, label);
        QFETCH(QString, archive);
        Environment Env;
        QString const Folder = MakeSession("Meridane2026_12_29_22_56_30",
                                           QByteArray(S1Settings).replace("NAME=S1", "NAME=" + label.toUtf8()));
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        Env.ChosenDirectory = Out;
        {
            // This launcher lives in a block of its own, so it is gone before its session's folder
            // is removed below.
            Launcher L;
            L.BackEnd->ExportRequest();
            QCOMPARE(QDir(Out).entryList(QDir::Files), QStringList({archive}));
            QCOMPARE(Env.BoxTexts(), QStringList({QString("The session \"%1\" was exported to %2/%3")
                                                      .arg(L.Form()->GetSessionName(), Out, archive)}));
            // The label names the archive only; inside, the entries keep the folder's name, and
            // that is what lets the import put the session back in the same place.
            QVERIFY(Entries(Out + "/" + archive).contains("Meridane2026_12_29_22_56_30/settings.ini"));
        }
        // The folder has to go first: an import whose folder name is already taken is refused.
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        Env.Boxes.clear();
        Launcher L;
        QCOMPARE(L.Count(), 0);
        Env.ChosenFile = Out + "/" + archive;
        L.BackEnd->ImportRequest();
        QVERIFY(Env.Boxes.isEmpty());
        QCOMPARE(L.Count(), 1);
        QCOMPARE(L.Session(0)->Folder, Folder);
    }

    // An export keeps to its session as a copy does: its links stored as
    // links (and unpacked as links again), the device's traces and lock
    // left out, a link leading out refused with its name and target.
    void exportKeepsToItsSession()
    {
        Environment Env;
        QString const Folder = MakeSession("S1", S1Settings);
        WriteFile(Folder + "/media/a.png", "png");
        WriteFile(Folder + "/QV_TRACES/run.log", "trace");
        WriteFile(Folder + "/draxim.lock", "");
        // These two links are made here, relative as they stand; the loop over Links finds them in
        // place and makes only the other three.
        QVERIFY(QFile::link("a.png", Folder + "/media/same.png"));
        QVERIFY(QFile::link("../settings.ini", Folder + "/media/settings.ini"));
        // Each link's text, and the text the archive stores: the device's
        // absolute links into its session (or through the session's own
        // name) as relative ones, which lead there wherever it is unpacked.
        QList<QPair<QString, QString>> const Links = {
            {"media/same.png", "a.png"},
            {"media/settings.ini", "../settings.ini"},
            {"media/absolute.png", Folder + "/media/a.png"},
            {"media/thumbs/1.png", Folder + "/media/a.png"},
            {"media/named.png", "../../S1/media/a.png"},
        };
        // What a target becomes depends on the link's own folder: media/thumbs/1.png has to go up
        // one level, "../a.png", while media/absolute.png lies beside the file, "a.png".
        // "../../S1/media/a.png" leaves the session and comes back through its name, so it is
        // shortened to "a.png" and holds under another folder name too.
        QMap<QString, QString> const Stored = {
            {"media/same.png", "a.png"},     {"media/settings.ini", "../settings.ini"},
            {"media/absolute.png", "a.png"}, {"media/thumbs/1.png", "../a.png"},
            {"media/named.png", "a.png"},
        };
        // The folder must exist before a link can be made in it.
        QDir().mkpath(Folder + "/media/thumbs");
        for (auto const &Link : Links)
            if (!QFileInfo(Folder + "/" + Link.first).isSymLink())
                QVERIFY(QFile::link(Link.second, Folder + "/" + Link.first));
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        Env.ChosenDirectory = Out;
        {
            Launcher L;
            L.BackEnd->ExportRequest();
            QCOMPARE(Env.BoxTexts(), QStringList({"The session \"S1\" was exported to " + Out + "/S1.zip"}));
        }
        QStringList const Names = Entries(Out + "/S1.zip");
        QVERIFY2(!Names.join(' ').contains("QV_TRACES") && !Names.contains("S1/draxim.lock"),
                 qPrintable(Names.join(' ')));
        // The long listing starts each line with the kind of entry, "l" for a link. A link packed
        // as a copy of its target would show "-" here.
        QString const Long = QString::fromUtf8(Run("unzip", {"-Z", Out + "/S1.zip"}));
        for (auto const &Link : Links)
        {
            QString const Name = "S1/" + Link.first;
            QVERIFY2(Long.contains(QRegularExpression("\\nl[^\\n]*" + QRegularExpression::escape(Name) + "\\n")),
                     qPrintable(Long));
            // For a link entry, unzip -p prints the stored target.
            QCOMPARE(QString::fromUtf8(Run("unzip", {"-p", Out + "/S1.zip", Name})), Stored.value(Link.first));
            // The session itself is left as it was.
            QCOMPARE(QFile::encodeName(Link.second), ReadLink(Folder + "/" + Link.first));
        }

        // Imported again: the links are links, to the same places.
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        Env.Boxes.clear();
        {
            Launcher L;
            Env.ChosenFile = Out + "/S1.zip";
            L.BackEnd->ImportRequest();
            QCOMPARE(Env.BoxTexts(), QStringList());
            QCOMPARE(L.Count(), 1);
        }
        // The imported links carry the stored text, not the one the session had before its export.
        for (auto const &Link : Links)
            QCOMPARE(ReadLink(Folder + "/" + Link.first), QFile::encodeName(Stored.value(Link.first)));
        // The relative link still leads to the file that the absolute one named.
        QCOMPARE(QFileInfo(Folder + "/media/absolute.png").canonicalFilePath(), Folder + "/media/a.png");
        QCOMPARE(QFile::symLinkTarget(Folder + "/media/settings.ini"), Folder + "/settings.ini");
        QVERIFY(!QFileInfo::exists(Folder + "/QV_TRACES"));

        // A link leading out: refused, named, and nothing written.
        WriteFile(Env.Path("elsewhere/secret.txt"), "secret");
        QVERIFY(QFile::link(Env.Path("elsewhere/secret.txt"), Folder + "/media/b11out"));
        // Removed, so that the folder can be checked for being empty after the refusal.
        QVERIFY(QFile::remove(Out + "/S1.zip"));
        Env.Boxes.clear();
        Launcher L;
        L.BackEnd->ExportRequest();
        QCOMPARE(Env.BoxTexts(), QStringList({"The session \"S1\" could not be exported: S1/media/b11out: a link to " +
                                              Env.Path("elsewhere/secret.txt") +
                                              ", outside the session. Nothing was written in " + Out + "."}));
        QCOMPARE(QDir(Out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The hidden work folder of the export, made among the sessions, must be gone after a
        // refusal too.
        QCOMPARE(QDir(Env.Root()).entryList({".export-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // zip takes the names it leaves out as patterns: a folder named with
    // wildcards (an imported one can be) still leaves out its own traces
    // and lock, and only its own.
    void exportLeavesOutWhateverItsFolderName_data()
    {
        // Taken as a pattern, "S[1]" matches "S1" but not itself, so an exclusion built from the
        // plain name would miss the traces of that folder.
        QTest::addColumn<QString>("folder");
        QTest::newRow("brackets") << "S[1]";
        QTest::newRow("star") << "S*";
        QTest::newRow("question mark") << "S?";
        QTest::newRow("backslash") << "S\\1";
    }

    void exportLeavesOutWhateverItsFolderName()
    {
        QFETCH(QString, folder);
        Environment Env;
        QString const Folder = MakeSession(folder, S1Settings);
        WriteFile(Folder + "/QV_TRACES/run.log", "trace");
        WriteFile(Folder + "/draxim.lock", "");
        // Of the same name but deeper in the session: only the QV_TRACES folder at the session's
        // top is left out.
        WriteFile(Folder + "/media/QV_TRACES/kept.txt", "kept");
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        Env.ChosenDirectory = Out;
        Launcher L;
        L.BackEnd->ExportRequest();
        QStringList const Archives = QDir(Out).entryList(QDir::Files);
        QCOMPARE(Archives.size(), 1);
        // The archive is named after the label, S1, and so holds no wildcard that unzip could
        // expand.
        QStringList const Names = Entries(Out + "/" + Archives.front());
        QVERIFY2(Names.contains(folder + "/settings.ini") && Names.contains(folder + "/media/QV_TRACES/kept.txt"),
                 qPrintable(Names.join(' ')));
        QVERIFY2(!Names.contains(folder + "/QV_TRACES/run.log") && !Names.contains(folder + "/draxim.lock"),
                 qPrintable(Names.join(' ')));
    }

    void exportOfANeverSavedSessionDoesNothing()
    {
        Environment Env;
        Env.ChosenDirectory = Env.Path("out");
        QDir().mkpath(Env.ChosenDirectory);
        Launcher L;
        // Asked twice: here with no session at all, then with a new one that has no folder on disk
        // yet.
        L.BackEnd->ExportRequest();
        L.New();
        L.BackEnd->ExportRequest();
        QVERIFY(QDir(Env.ChosenDirectory).isEmpty());
    }

    void compressWithoutComment()
    {
        Environment Env;
        WriteFile(Env.Path("data/S1/a.txt"), "a");
        // The target is given without its extension: "plain" becomes plain.zip.
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("data"), "S1", Env.Path("plain"), QString()));
        QCOMPARE(Entries(Env.Path("plain.zip")), QStringList({"S1/", "S1/a.txt"}));
        // A folder that does not exist is reported as a failure.
        QVERIFY(!DEVICE_Helprs_CompressArchive(Env.Path("data"), "Missing", Env.Path("none"), QString()));
    }

    // Whatever the archive's file is named, the session inside is loaded
    // under its own folder and name, chosen and said.
    void importLoadsWhateverItsFileName_data()
    {
        // label is the NAME in the settings, which the tile has to show; fileName must influence
        // neither the folder nor the name.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("label");
        QTest::newRow("S1.zip") << "S1.zip"
                                << "S1";
        QTest::newRow("S1.copy.zip") << "S1.copy.zip"
                                     << "S1";
        QTest::newRow("named after neither") << "Received from the venue.zip"
                                             << "Show";
    }

    void importLoadsWhateverItsFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, label);
        Environment Env;
        // A root that does not exist yet is created.
        WriteFile(Env.Path("src/S1/settings.ini"), QByteArray(S1Settings).replace("NAME=S1", "NAME=" + label.toUtf8()));
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        // Compressed as S1.zip, then renamed, so that the content is the same whatever the file is
        // called.
        QFile::rename(Env.Path("S1.zip"), Env.Path(fileName));
        MakeSession("Other", S1Settings);
        Launcher L;
        Env.ChosenFile = Env.Path(fileName);
        L.BackEnd->ImportRequest();
        QVERIFY(Env.Boxes.isEmpty());
        QCOMPARE(Env.SessionFolders(), QStringList({"Other", "S1"}));
        QCOMPARE(L.Count(), 2);
        // Index 1, behind the session recalled at the start: an import is added at the end and
        // becomes the current one.
        QCOMPARE(L.Session(1)->Folder, Env.Root() + "S1");
        QCOMPARE(L.Tile(1)->GetSessionName(), label);
        QCOMPARE(L.Window->GetCurrentSessionIndex(), 1);
        QCOMPARE(L.Window->StatusLine()->text(),
                 QString("The session \"%1\" was imported from %2 (its folder: S1).").arg(label, fileName));
        // The imported session is not shown modified by its own filling.
        QTest::qWait(2000);
        // Looked at after 2 s of event loop, so that change signals which the filling of the form
        // left queued have been delivered.
        QVERIFY(!L.Session(1)->Modified);
        QVERIFY(L.StartEnabled());
        // The next start loads it the same.
        Launcher Next;
        // A second launcher reads the same root and finds both sessions, so the import is complete
        // on disk.
        QCOMPARE(Next.Count(), 2);
    }

    // An export cut short or damaged inside (4 KiB overwritten: a bad CRC)
    // gets a box naming the file and what is wrong; nothing is imported,
    // and no private folder is left.
    void damagedArchivesAreSaid_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        // Cutting the file in half takes away the index, which a zip archive keeps at its end.
        QTest::newRow("cut short") << "cut short"
                                   << "it is not a zip archive, or it is cut short (its index at the end is missing)";
        // The overwriting keeps the file's length, so the index stays readable and each entry is
        // found at its place; only the checksum of the data no longer agrees.
        QTest::newRow("bad CRC") << "overwritten"
                                 << "it is damaged: S1/QV_APPS/noise.bin bad CRC ";
    }

    void damagedArchivesAreSaid()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        Environment Env;
        QString const Folder = MakeSession("S1", S1Settings);
        // Content that deflates poorly, so that 4 KiB inside it hit a file's data.
        QByteArray Noise(256 * 1024, Qt::Uninitialized);
        // Random bytes hardly shrink, so the archive stays about as large as this content.
        for (char &Byte : Noise)
            Byte = char(QRandomGenerator::global()->bounded(256));
        WriteFile(Folder + "/QV_APPS/noise.bin", Noise);
        QString const Out = Env.Path("out");
        QDir().mkpath(Out);
        Env.ChosenDirectory = Out;
        {
            Launcher L;
            L.BackEnd->ExportRequest();
        }
        QString const Archive = Out + "/S1.zip";
        QByteArray Bytes = ReadFile(Archive);
        // Makes sure that the 4 KiB written from offset 16384 on, bytes 16384 to 20479, lie inside
        // the data of noise.bin and not in the index.
        QVERIFY(Bytes.size() > 64 * 1024);
        if (damage == "cut short")
            Bytes.truncate(Bytes.size() / 2);
        else
            Bytes.replace(16 * 1024, 4096, QByteArray(4096, 'Z'));
        WriteFile(Archive, Bytes);
        // With the folder still there the import would meet a name clash as well as the damage.
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        Env.Boxes.clear();
        // Taken before the import and compared afterwards: a leftover private folder or a
        // half-unpacked session would show as a difference.
        QStringList const Before = Tree(Env.Root());
        Launcher L;
        Env.ChosenFile = Archive;
        {
            RealBoxes const Shown(Env, QString("launcher-import-%1.png").arg(QString(damage).replace(' ', '-')));
            L.BackEnd->ImportRequest();
            QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        }
        QCOMPARE(Env.Boxes.size(), 1);
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QString const Text = Env.Boxes.first().Text;
        // Only the start and the end are compared, as the text after "bad CRC" holds checksums
        // that change with the random content.
        QVERIFY2(Text.startsWith("The file " + Archive + " cannot be imported: " + said), qPrintable(Text));
        QVERIFY2(Text.endsWith(". Nothing was imported."), qPrintable(Text));
        QCOMPARE(L.Count(), 0);
        QCOMPARE(Tree(Env.Root()), Before);
        Launcher Next;
        QCOMPARE(Next.Count(), 0);
    }

    void refusedArchivesChangeNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        // Shared by the archives whose names alone rule them out. Those that fail for a link or
        // for lacking settings get a text naming the entry or the folder.
        QString const Refused = "it is not a session archive (it must hold one session folder alone, with no "
                                "absolute name, no \"..\" and nothing inside a link). Nothing was imported.";
        QTest::newRow("absolute") << QStringList{"/tmp/S2/settings.ini"} << Refused;
        // ".." is refused wherever it stands in a name: from S2, "../../escape.txt" would land
        // above the folder of the sessions.
        QTest::newRow("parent") << QStringList{"S2/", "S2/../../escape.txt"} << Refused;
        QTest::newRow("link out") << QStringList{"S2/", "S2/settings.ini", "S2/passwd->/etc/passwd"}
                                  << "it holds S2/passwd, a link to /etc/passwd, outside the session. Nothing was "
                                     "imported.";
        // Seen from S2/media, "../../Existing" goes up to the folder of the sessions and into
        // another session. A relative target is no proof that a link stays inside.
        QTest::newRow("link up") << QStringList{"S2/", "S2/settings.ini", "S2/media/", "S2/media/up->../../Existing"}
                                 << "it holds S2/media/up, a link to ../../Existing, outside the session. Nothing was "
                                    "imported.";
        // Read as text, "../here/.." seems to end in S2. But "here" is a link to S2 itself, so the
        // last ".." goes from S2 to the folder above it: the links have to be followed to see
        // where it leads.
        QTest::newRow("link out through a link")
            << QStringList{"S2/", "S2/settings.ini", "S2/here->.", "S2/media/", "S2/media/up->../here/.."}
            << "it holds S2/media/up, a link to ../here/.., outside the session. Nothing was imported.";
        // Absolute: where it leads is judged as unpacked (no archive this
        // launcher writes holds one): into another session, or where the
        // session is to be placed, it is refused all the same.
        QTest::newRow("absolute link into another session")
            << QStringList{"S2/", "S2/settings.ini", "S2/other->@ROOT@Existing/settings.ini"}
            << "it holds S2/other, a link to @ROOT@Existing/settings.ini, outside the session. Nothing was imported.";
        // The place does not exist yet, and the link would lead into the session once it is moved
        // there; it is refused because it is judged while unpacked elsewhere.
        QTest::newRow("absolute link to its own place")
            << QStringList{"S2/", "S2/settings.ini", "S2/own->@ROOT@S2/settings.ini"}
            << "it holds S2/own, a link to @ROOT@S2/settings.ini, outside the session. Nothing was imported.";
        // The entry S2/l/settings.ini would be written through the link l, into the session
        // Existing.
        QTest::newRow("written through a link")
            << QStringList{"S2/", "S2/settings.ini", "S2/l->../Existing", "S2/l/settings.ini"} << Refused;
        QTest::newRow("no settings")
            << QStringList{"S2/", "S2/notes.txt"}
            << "it is not a session archive (its folder S2 holds no settings.ini). Nothing was imported.";
        QTest::newRow("two folders") << QStringList{"S2/settings.ini", "S3/settings.ini"} << Refused;
        QTest::newRow("hidden folder") << QStringList{".S2/settings.ini"} << Refused;
        QTest::newRow("file at top") << QStringList{"settings.ini"} << Refused;
        // Python still writes a file for no entries, one that consists of the end record alone. It
        // gets the same text as an archive that is cut short.
        QTest::newRow("empty") << QStringList{}
                               << "it is not a zip archive, or it is cut short (its index at the "
                                  "end is missing). Nothing was imported.";
        // The archive itself is in order, so this is a plain notice: its text does not call the
        // file unusable, and the icon is Information.
        QTest::newRow("clash") << QStringList{"Existing/", "Existing/settings.ini"}
                               << "A session folder named \"Existing\" already exists: the archive was not imported.";
    }

    void refusedArchivesChangeNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        Environment Env;
        // The folder of the sessions is known only when the test runs, so the rows hold a marker
        // for it, in the link targets and in the expected texts.
        names.replaceInStrings("@ROOT@", Env.Root());
        text.replace("@ROOT@", Env.Root());
        MakeSession("Existing", S1Settings);
        MakeArchive(Env.Path("archive.zip"), names);
        // Covers the whole test folder, not just the sessions, so that a file written beside or
        // above them would be seen.
        QStringList const Before = Tree(Env.Folder());
        Launcher L;
        Env.ChosenFile = Env.Path("archive.zip");
        L.BackEnd->ImportRequest();
        bool const Clash = text.startsWith("A session folder");
        // A refusal names the file and what is wrong with it.
        QCOMPARE(Env.BoxTexts(),
                 QStringList({Clash ? text : "The file " + Env.Path("archive.zip") + " cannot be imported: " + text}));
        QCOMPARE(Env.Boxes.first().Icon, Clash ? QMessageBox::Information : QMessageBox::Warning);
        QStringList After = Tree(Env.Folder());
        // The launcher may write this file at its start, whatever the import does, so it is taken
        // out of both listings.
        After.removeAll("/work/versionsconfig");
        QStringList Expected = Before;
        Expected.removeAll("/work/versionsconfig");
        QCOMPARE(After, Expected);
        QCOMPARE(L.Count(), 1);
    }

    // An archive of a version the launcher does not offer is refused, both
    // versions named, and nothing of it stays; an offered one is kept as it is.
    void importOfAnotherVersion_data()
    {
        // An empty refusal marks a version that must be accepted.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("newer") << "9_9_9"
                               << "This archive holds a session of version v9.9.9, which this launcher does not offer "
                                  "(it offers v2.4.27, v2.5.14, v3.0.255, v3.1.78): it was not imported.";
        QTest::newRow("older") << "1_0_0"
                               << "This archive holds a session of version v1.0.0, which this launcher does not offer "
                                  "(it offers v2.4.27, v2.5.14, v3.0.255, v3.1.78): it was not imported.";
        QTest::newRow("offered") << "2_5_14" << QString();
    }

    void importOfAnotherVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, refusal);
        Environment Env;
        QByteArray const Settings = QByteArray(S1Settings).replace("3_1_78", version.toLatin1());
        WriteFile(Env.Path("src/S1/settings.ini"), Settings);
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        Launcher L;
        Env.ChosenFile = Env.Path("S1.zip");
        L.BackEnd->ImportRequest();
        if (refusal.isEmpty())
        {
            QVERIFY(Env.Boxes.isEmpty());
            QCOMPARE(L.Count(), 1);
            QCOMPARE(L.Tile(0)->GetSessionVersion(), QString("v2.5.14"));
            // The settings still say 2_5_14: the import does not move the session to a newer
            // version.
            QCOMPARE(ReadSettings(Env.Root() + "S1/settings.ini").value("VERSION"), version);
            return;
        }
        QCOMPARE(Env.BoxTexts(), QStringList({refusal}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(L.Count(), 0);
        QCOMPARE(Env.SessionFolders(), QStringList());
        // The next start has nothing to load either.
        Launcher Next;
        QCOMPARE(Next.Count(), 0);
    }

    void importedTreesAreOwnerWritable_data()
    {
        // unzip gives folders their stored modes after writing into them.
        QTest::addColumn<ModeEntries>("entries");
        using E = ModeEntries;
        // The numbers are octal, file type included: 040555 is a folder its owner may read and
        // enter but not write in, 0100644 an ordinary file.
        QTest::newRow("0555 folder") << E{
            {"S2/", 040755}, {"S2/settings.ini", 0100644}, {"S2/media/", 040555}, {"S2/media/a.png", 0100644}};
        QTest::newRow("0444 file") << E{
            {"S2/", 040755}, {"S2/settings.ini", 0100444}, {"S2/media/", 040755}, {"S2/media/a.png", 0100444}};
        // Mode 0000: until its rights are restored, the owner can neither enter the folder nor
        // read the file.
        QTest::newRow("0000 folder, 0000 file")
            << E{{"S2/", 040755}, {"S2/settings.ini", 0100644}, {"S2/media/", 040000}, {"S2/media/a.png", 0100000}};
        // The top folder itself is read-only, so nothing could be added to the session or removed
        // from it.
        QTest::newRow("read-only top") << E{{"S2/", 040555}, {"S2/settings.ini", 0100644}};
        // 043755 is a folder with the set-group-id and sticky bits, 0104755 a file with
        // set-user-id, 0102755 one with set-group-id. The owner's rights are already complete
        // here, so these bits alone are at stake.
        QTest::newRow("set-id bits") << E{{"S2/", 043755}, {"S2/settings.ini", 0104755}, {"S2/run", 0102755}};
    }

    void importedTreesAreOwnerWritable()
    {
        QFETCH(ModeEntries, entries);
        Environment Env;
        MakeArchiveWithModes(Env.Path("S2.zip"), entries);
        QString Top;
        QVERIFY(DEVICE_Helprs_CheckSessionArchive(Env.Path("S2.zip"), Top));
        Launcher L;
        Env.ChosenFile = Env.Path("S2.zip");
        L.BackEnd->ImportRequest();
        QCOMPARE(L.Count(), 1);
        QString const Folder = Env.Root() + "S2";
        QCOMPARE(NotOwnerWritable(Folder), QStringList());
        // Checks that the entries are all there, so that an unreadable file or folder is made
        // accessible and not dropped.
        for (auto const &Entry : entries)
            QVERIFY2(QFileInfo::exists(Env.Root() + Entry.first), qPrintable(Entry.first));
        // No private import folder is left, and Delete Session removes it all.
        QCOMPARE(QDir(Env.Root()).entryList({".import-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        Env.Answers = {QMessageBox::Yes};
        L.BackEnd->DeleteSession();
        Settle();
        QVERIFY(!QFileInfo::exists(Folder));
        QCOMPARE(L.Count(), 0);
    }

    void removalOfReadOnlyTrees()
    {
        // A session imported by an older build can hold read-only folders.
        Environment Env;
        QString const Folder = Env.Root() + "Old";
        WriteFile(Folder + "/media/deep/a.png", "x");
        WriteFile(Folder + "/settings.ini", S1Settings);
        // The rights are taken away after the files are written, as nothing can be created in a
        // folder without its write bit. Removing an entry needs that bit on the folder holding it,
        // so the removal has to give it back first.
        QFile::setPermissions(Folder + "/media/deep", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(Folder + "/media", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        QVERIFY(!QFileInfo::exists(Folder));
        // Removing what is already gone counts as success.
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));

        // What an interrupted import left goes at the next start, read-only folders included.
        WriteFile(Env.Root() + ".import-Ab12Cd/S3/media/b.png", "x");
        WriteFile(Env.Root() + ".import-Ab12Cd/S3/settings.ini", S1Settings);
        QFile::setPermissions(Env.Root() + ".import-Ab12Cd/S3/media", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        MakeSession("Kept", S1Settings);
        Launcher L;
        // Of the two folders on disk only Kept is a session: the hidden one is not loaded,
        // although S3 inside it holds a settings.ini.
        QCOMPARE(L.Count(), 1);
        QCOMPARE(QDir(Env.Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Kept"}));
    }

    void killedExportsPartIsRemoved()
    {
        // An export killed while its archive was copied to the chosen
        // folder's disk left a hidden part file there: the next start
        // removes it (and nothing else of that folder).
        Environment Env;
        QString const Out = Env.Path("out");
        WriteFile(Out + "/S1.zip", "older archive");
        WriteFile(Out + "/.S1.zip.part-Ab12Cd", "part");
        // Has the right form but belongs to S2.zip, while the leftover export below names S1.zip,
        // so it must stay.
        WriteFile(Out + "/.S2.zip.part-Ab12Cd", "another export's");
        // Starts like a part of S1.zip, but its ending is not of the same form ("notmine" has
        // seven characters, "Ab12Cd" six), so it is not taken for one.
        WriteFile(Out + "/.S1.zip.part-notmine", "not a part name");
        // This file in the private folder tells the next start which archive the killed export was
        // writing, and so where its part lies.
        WriteFile(Env.Root() + ".export-Xy34Zw/archive-path", (Out + "/S1.zip").toUtf8());
        WriteFile(Env.Root() + ".export-Xy34Zw/archive.zip", "packed");
        Launcher L;
        QCOMPARE(QDir(Out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({".S1.zip.part-notmine", ".S2.zip.part-Ab12Cd", "S1.zip"}));
        // The private folder goes as well, with the packed archive in it.
        QCOMPARE(QDir(Env.Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(WaitTrace("INFO", "Removed the part of a killed export : " + Out + "/.S1.zip.part-Ab12Cd"));
    }

    void exportStoresCompressedContent()
    {
        // Already compressed files are stored, the rest deflated at the fast
        // level; the archive is a plain zip that unzip reads back.
        Environment Env;
        QByteArray Noise(256 * 1024, Qt::Uninitialized);
        // A set seed gives the same bytes on each run. The count is in 32-bit words: 262144 bytes
        // are 65536 words.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(Noise.data()), Noise.size() / 4);
        WriteFile(Env.Path("src/S1/settings.ini"), S1Settings);
        // "b.JPG" shows that the extension is compared without regard to case.
        for (char const *Name : {"a.png", "b.JPG", "c.jpeg", "d.zip", "e.qvc", "f.gz"})
            WriteFile(Env.Path("src/S1/media/") + Name, Noise);
        // 21000 bytes of repeated text, which deflate well.
        WriteFile(Env.Path("src/S1/bank.json"), QByteArray("{\"Values\": [0, 1, 2]}").repeated(1000));
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        QMap<QString, QString> Methods;
        for (QByteArray const &Line : Run("unzip", {"-v", Env.Path("S1.zip")}).split('\n'))
        {
            // A row of unzip -v has eight words: length, method, size, ratio, date, time, checksum
            // and name. The heading has eight too, but its first is no number and reads as 0,
            // which drops it together with the folders. Names with spaces would not fit this
            // count.
            QList<QByteArray> const Words = Line.simplified().split(' ');
            if (Words.size() == 8 && Words.at(0).toLongLong() > 0)
                Methods.insert(QString::fromUtf8(Words.last()), QString::fromLatin1(Words.at(1)));
        }
        for (char const *Name : {"a.png", "b.JPG", "c.jpeg", "d.zip", "e.qvc", "f.gz"})
            QCOMPARE(Methods.value(QString("S1/media/") + Name), QString("Stored"));
        // "Defl:F" is how unzip shows data deflated at a fast level.
        QCOMPARE(Methods.value("S1/bank.json"), QString("Defl:F"));
        QCOMPARE(Methods.value("S1/settings.ini"), QString("Defl:F"));
        QProcess Test;
        // -t unpacks in memory and checks the checksums; the exit code is 0 only when they agree.
        Test.start("unzip", {"-tqq", Env.Path("S1.zip")});
        QVERIFY(Test.waitForFinished(30000));
        QCOMPARE(Test.exitCode(), 0);
    }

    void archivePathsAreLiteral()
    {
        // unzip would read "S[ab].zip" as a pattern matching "Sa.zip": the
        // listing check and the unpacking read the named file, nothing else.
        Environment Env;
        QDir().mkpath(Env.Path("x1"));
        QDir().mkpath(Env.Path("x2"));
        // A decoy that the pattern "S[ab]" would match. The pairs lie in two folders because "S?"
        // would match Sa.zip as well as Sb.zip.
        MakeArchive(Env.Path("x1/Sa.zip"), {"S9/", "S9/settings.ini"});
        MakeArchive(Env.Path("x1/S[ab].zip"), {"S1/", "S1/settings.ini"});
        MakeArchive(Env.Path("x2/Sb.zip"), {"S8/", "S8/settings.ini"});
        MakeArchive(Env.Path("x2/S?.zip"), {"S2/", "S2/settings.ini"});
        QString Top;
        QVERIFY(DEVICE_Helprs_CheckSessionArchive(Env.Path("x1/S[ab].zip"), Top));
        // S1 comes from the archive named; S9 would mean that the decoy had been read.
        QCOMPARE(Top, QString("S1"));
        QVERIFY(DEVICE_Helprs_CheckSessionArchive(Env.Path("x2/S?.zip"), Top));
        QCOMPARE(Top, QString("S2"));
        // The folder of the sessions is made here, before the extraction is called directly and
        // not through the launcher.
        QDir().mkpath(Env.Root());
        QVERIFY(DEVICE_Helprs_ExtractSessionArchive(Env.Path("x1/S[ab].zip"), Env.Root(), "S1"));
        QVERIFY(QFileInfo::exists(Env.Root() + "S1/settings.ini"));
        QVERIFY(!QFileInfo::exists(Env.Root() + "S9"));

        // A FIFO (or a device, a folder) is refused before any tool starts.
        QString const Fifo = Env.Path("pipe.zip");
        // Opening a FIFO to read waits until someone writes to it, so a tool given this path could
        // hang.
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        QVERIFY(!DEVICE_Helprs_CheckSessionArchive(Fifo, Top));
        // Top still held "S2" from the check above: a refusal empties it, so that no caller goes
        // on with an old name.
        QVERIFY(Top.isEmpty());
        QVERIFY(WaitTrace("ERROR", "Not a regular file : " + Fifo));
        QVERIFY(!DEVICE_Helprs_CheckSessionArchive(Env.Path("x1"), Top));
        QVERIFY(WaitTrace("ERROR", "Not a regular file : " + Env.Path("x1")));
    }

    void stepTimeOutsFollowTheBytes_data()
    {
        // floor is the least time for the step and expected the resulting limit, both in
        // milliseconds.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<uint>("floor");
        QTest::addColumn<uint>("expected");
        qint64 const MiB = 1 << 20;
        QTest::newRow("empty") << qint64(0) << 30000u << 30000u;
        QTest::newRow("100 MiB: the floor") << 100 * MiB << 30000u << 30000u;
        // 256000 ms for 1024 MiB is 250 ms for each MiB. At that rate 100 MiB would get 25000 ms,
        // which is why the row above ends at its floor of 30000.
        QTest::newRow("1 GiB") << 1024 * MiB << 30000u << 256000u;
        QTest::newRow("2 GiB") << 2048 * MiB << 30000u << 512000u;
        // The same 512000 ms as in the row above, but below the larger floor of 600000, so the
        // floor wins.
        QTest::newRow("2 GiB, extract floor") << 2048 * MiB << 600000u << 600000u;
        QTest::newRow("10 GiB, extract floor") << 10240 * MiB << 600000u << 2560000u;
        // 2^50 bytes are 2^30 MiB; at 250 ms each that is about 268 thousand million ms, more than
        // an int holds, so the result is capped at INT_MAX.
        QTest::newRow("beyond int") << (qint64(1) << 50) << 30000u << uint(INT_MAX);
    }

    void stepTimeOutsFollowTheBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(uint, floor);
        QFETCH(uint, expected);
        QCOMPARE(DEVICE_Helprs_StepTimeoutMs(bytes, floor), expected);
    }

    void importHasNoSessionLimit()
    {
        Environment Env;
        WriteFile(Env.Path("src/S1/settings.ini"), S1Settings);
        QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "S1", Env.Path("S1"), QString()));
        Launcher L;
        // Ten sessions that exist in the window only, none of them saved.
        for (int i = 0; i < 10; ++i)
            L.New();
        QCOMPARE(L.Count(), 10);
        Env.ChosenFile = Env.Path("S1.zip");
        L.BackEnd->ImportRequest();
        // The eleventh is added like the ones before it, with no box to refuse it.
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
