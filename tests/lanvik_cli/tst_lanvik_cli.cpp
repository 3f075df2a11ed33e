#include "drxenv.h"
#include "drxtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <unistd.h>

// lanvik run from a script, with no display: --help and --version, a
// command line it refuses, Qt's own options, and a second launcher of the
// same user. Each lanvik runs in a private HOME, XDG folders and TMPDIR.
namespace
{
// The environment of the test (its private folders) without a display.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (char const *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Env.remove(Name);
    return Env;
}

// Runs lanvik to its end (bounded for a loaded machine: it never waits).
struct T_RUN
{
    bool Ended = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int Code = -1;
    QString Out;
    QString Err;
};

T_RUN Run(DrxTest::PrivateEnvironment const &Folders, QStringList const &Arguments,
          QProcessEnvironment const &Env = WithoutDisplay())
{
    QProcess Lanvik;
    Lanvik.setProcessEnvironment(Env);
    Lanvik.setWorkingDirectory(Folders.Path("home"));
    Lanvik.start(DRX_LANVIK_EXE, Arguments);
    T_RUN Result;
    Result.Ended = Lanvik.waitForFinished(60000);
    if (!Result.Ended)
    {
        Lanvik.kill();
        Lanvik.waitForFinished(10000);
    }
    Result.Status = Lanvik.exitStatus();
    Result.Code = Lanvik.exitCode();
    Result.Out = QString::fromUtf8(Lanvik.readAllStandardOutput());
    Result.Err = QString::fromUtf8(Lanvik.readAllStandardError());
    return Result;
}

// What lanvik made in the private folders.
QStringList Made(DrxTest::PrivateEnvironment const &Folders)
{
    QStringList Entries;
    for (char const *Folder : {"home", "runtime", "cache", "data", "config", "tmp"})
        for (QString const &Entry :
             QDir(Folders.Path(Folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            Entries << QString(Folder) + "/" + Entry;
    return Entries;
}

QString LockPath(DrxTest::PrivateEnvironment const &Folders)
{
    return Folders.Path(QString("runtime/lanvik-%1.lock").arg(::getuid()));
}

// A first launcher drawing off screen, once it holds the user's lock.
bool StartFirst(DrxTest::PrivateEnvironment const &Folders, QProcess &First, QStringList const &Arguments)
{
    QProcessEnvironment Env = WithoutDisplay();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    First.setProcessEnvironment(Env);
    First.setWorkingDirectory(Folders.Path("home"));
    First.start(DRX_LANVIK_EXE, Arguments);
    if (!First.waitForStarted(30000))
        return false;
    QByteArray const Owner = QByteArray::number(First.processId()) + "\n";
    QElapsedTimer Wait;
    Wait.start();
    // (bounded for a loaded machine)
    while (Wait.elapsed() < 60000 && First.state() == QProcess::Running)
    {
        QFile Lock(LockPath(Folders));
        if (Lock.open(QIODevice::ReadOnly) && Lock.readAll().startsWith(Owner))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// SIGTERM ends a launcher as closing its window does: exit code 0.
bool StopFirst(QProcess &First)
{
    ::kill(pid_t(First.processId()), SIGTERM);
    return First.waitForFinished(60000) && First.exitStatus() == QProcess::NormalExit && First.exitCode() == 0;
}

QString const UsageLine = QStringLiteral("Usage: lanvik [QT-OPTION...]  (lanvik --help for more)");
}

class TestLanvikCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // --help and --version print and exit with 0 before any window: no
    // display, no lock, no trace folder.
    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: lanvik [QT-OPTION...]";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: lanvik [QT-OPTION...]";
        QTest::newRow("--version") << QStringList{"--version"} << "lanvik " DRX_VERSION;
        QTest::newRow("with Qt's own options") << QStringList{"-platform", "xcb", "--version"} << "lanvik " DRX_VERSION;
        QTest::newRow("after an unknown option") << QStringList{"--bogus", "--help"} << "Usage: lanvik [QT-OPTION...]";
    }
    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        DrxTest::PrivateEnvironment Folders;
        T_RUN const Lanvik = Run(Folders, arguments);
        QVERIFY(Lanvik.Ended);
        QCOMPARE(Lanvik.Status, QProcess::NormalExit);
        QCOMPARE(Lanvik.Code, 0);
        QCOMPARE(Lanvik.Err, QString());
        QStringList const Lines = Lanvik.Out.split('\n');
        QCOMPARE(Lines.first(), firstLine);
        QCOMPARE(Lines.last(), QString());
        if (firstLine.startsWith("Usage"))
            for (char const *Part : {"It takes no argument but Qt's own options", "-h, --help", "--version",
                                     "Exit status: 0", "1 when another lanvik of the user runs",
                                     "255 for a command-line error", "The manual page: man lanvik"})
                QVERIFY2(Lanvik.Out.contains(Part), Part);
        else
            QCOMPARE(Lines.size(), 2);
        // Nothing made: no lock, no traces, no settings.
        QCOMPARE(Made(Folders), QStringList());
    }

    // A command line lanvik refuses: the reason and the usage line on the
    // standard error, exit code 255, before any display is opened (none is
    // there: Qt would abort) and before anything is made.
    void refusedWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "lanvik: unknown option '--bogus'";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "lanvik: unknown option '-x'";
        QTest::newRow("after Qt's options") << QStringList{"-platform", "offscreen", "-style", "Fusion", "--sessions"}
                                            << "lanvik: unknown option '--sessions'";
        QTest::newRow("a Qt option without its value")
            << QStringList{"-reverse", "-platform"} << "lanvik: option '-platform' needs a value";
        QTest::newRow("an empty joined value") << QStringList{"-style="} << "lanvik: unknown option '-style='";
        QTest::newRow("an argument") << QStringList{"session.zip"}
                                     << "lanvik: unexpected argument 'session.zip' (lanvik takes no argument)";
        QTest::newRow("an argument after --")
            << QStringList{"--", "-platform"} << "lanvik: unexpected argument '-platform' (lanvik takes no argument)";
    }
    void refusedWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        DrxTest::PrivateEnvironment Folders;
        T_RUN const Lanvik = Run(Folders, arguments);
        QVERIFY(Lanvik.Ended);
        QCOMPARE(Lanvik.Status, QProcess::NormalExit);
        QCOMPARE(Lanvik.Code, 255);
        QCOMPARE(Lanvik.Out, QString());
        QCOMPARE(Lanvik.Err, reason + "\n" + UsageLine + "\n");
        QCOMPARE(Made(Folders), QStringList());
    }

    // Qt's own options, in both spellings, are left to Qt: the launcher
    // starts (its lock taken) and ends with 0 on SIGTERM.
    // No display and no -platform: one line says so, and the status is the
    // one lanvik(1) lists, not an abort.
    void noDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("line");
        QTest::newRow("DISPLAY not set") << QString()
                                         << "lanvik: cannot open the display: DISPLAY is not set (or give -platform "
                                            "offscreen)\n";
        QTest::newRow("no server there") << ":987654"
                                         << "lanvik: cannot open the display \":987654\"\n";
        QTest::newRow("-display, no server there") << "-display :987655"
                                                   << "lanvik: cannot open the display \":987655\"\n";
    }

    void noDisplay()
    {
        QFETCH(QString, display);
        QFETCH(QString, line);
        DrxTest::PrivateEnvironment Folders;
        QProcessEnvironment Env = WithoutDisplay();
        QStringList Arguments;
        if (display.startsWith("-display "))
            Arguments = display.split(' ');
        else if (!display.isEmpty())
            Env.insert("DISPLAY", display);
        T_RUN const Lanvik = Run(Folders, Arguments, Env);
        QVERIFY(Lanvik.Ended);
        QCOMPARE(Lanvik.Status, QProcess::NormalExit);
        QCOMPARE(Lanvik.Code, 2);
        QCOMPARE(Lanvik.Err, line);
        QCOMPARE(Lanvik.Out, QString());
    }

    void takesQtOptions()
    {
        DrxTest::PrivateEnvironment Folders;
        QProcess First;
        QVERIFY2(StartFirst(Folders, First,
                            {"-style", "Fusion", "--reverse", "-stylesheet=" + Folders.Path("tmp/none.qss"),
                             "-qwindowtitle", "-x", "--platformtheme", "none", "-name", "lanvik-test", "--"}),
                 qPrintable(First.readAllStandardError()));
        QVERIFY(StopFirst(First));
    }

    // A second launcher of the same user says so on its standard error and
    // exits with 1 at once when it has no display a user sees; it never
    // waits. (With a display it shows a box, exit 1 once closed: LAUNCHER_REAL.)
    void secondLauncherNeverWaits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("no display") << QStringList() << QString() << QString();
        // X display 65535 has no socket and no TCP port.
        QTest::newRow("a display that cannot be opened") << QStringList() << "DISPLAY"
                                                         << ":65535";
        QTest::newRow("a platform no user sees") << QStringList() << "QT_QPA_PLATFORM"
                                                 << "offscreen";
        QTest::newRow("a platform that cannot be loaded")
            << QStringList{"-platform", "nosuchplatform"} << QString() << QString();
    }
    void secondLauncherNeverWaits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        DrxTest::PrivateEnvironment Folders;
        QProcess First;
        QVERIFY2(StartFirst(Folders, First, {}), qPrintable(First.readAllStandardError()));
        QProcessEnvironment Env = WithoutDisplay();
        if (!variable.isEmpty())
            Env.insert(variable, value);
        T_RUN const Second = Run(Folders, arguments, Env);
        QVERIFY2(Second.Ended, "the second launcher was still running after 60 s");
        QCOMPARE(Second.Status, QProcess::NormalExit);
        QCOMPARE(Second.Code, 1);
        QCOMPARE(Second.Out, QString());
        QCOMPARE(Second.Err.section('\n', 0, 0), QString("lanvik: Application already running."));
        QVERIFY2(!Second.Err.contains("platform plugin"), qPrintable(Second.Err));
        QCOMPARE(First.state(), QProcess::Running);
        QVERIFY(StopFirst(First));
    }
};
DRX_TEST(TestLanvikCommandLine)

#include "tst_lanvik_cli.moc"
