/*
 * Runs draxim and the crash probe as child processes and judges them by exit code, by what they
 * print and by the files they leave behind. Each command-line row builds its own
 * T_COMMAND_LINE_RUN, whose Run must succeed before Out, Err and the exit code mean anything;
 * NothingMade then inspects the two folders. The crash test instead keeps one session folder for
 * two runs, because it checks that the second run adds to the first one's file. The type-name test
 * starts no process and asks Qt's type registry directly.
 */
#include "drxtest.h"

#include "app/APP_ClassMyCoreApp.h"

#include <QMetaType>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
// Hidden and system entries count too, so a stray dot file is noticed; "." and ".." are left out,
// so an empty folder gives an empty list.
QStringList Entries(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// draxim started from an empty folder, next to a session folder holding an
// empty settings.ini; "@" in an argument stands for the session folder.
struct T_COMMAND_LINE_RUN
{
    // Both folders are declared before the process, so the QProcess is destroyed first, which ends
    // a draxim still running, and only then are the folders removed.
    QTemporaryDir Session;
    QTemporaryDir Start;
    QProcess Draxim;
    QString Out;
    QString Err;

    // True once draxim has exited normally (its code in Draxim.exitCode()).
    bool Run(QStringList Arguments)
    {
        // Opening for writing is what creates the file, and it stays empty; it is the one entry
        // NothingMade accepts in the session folder.
        QFile Settings(Session.path() + "/settings.ini");
        if (!Settings.open(QIODevice::WriteOnly))
            return false;
        Settings.close();
        // Arguments is a copy, so the caller's row keeps its "@". With a session in /tmp/s,
        // "@/missing/" is passed as "/tmp/s/missing/".
        for (QString &Argument : Arguments)
            Argument.replace("@", Session.path());
        Draxim.setWorkingDirectory(Start.path());
        Draxim.start(DRX_DRAXIM_EXE, Arguments);
        // False covers a program that did not start, one still running after 30 seconds and one
        // that crashed; in none of these would the exit code be usable.
        if (!Draxim.waitForFinished(30000) || Draxim.exitStatus() != QProcess::NormalExit)
            return false;
        Out = QString::fromUtf8(Draxim.readAllStandardOutput());
        Err = QString::fromUtf8(Draxim.readAllStandardError());
        return true;
    }
    // Nothing was made, neither where it started nor in the session.
    bool NothingMade() const
    {
        return Entries(Start.path()).isEmpty() && Entries(Session.path()) == QStringList{"settings.ini"};
    }
};
}

class TestDraximCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // A command-line error: exit code 255, its reason and the usage line
    // on the standard error, nothing made anywhere.
    void commandLineErrorsExitWithMinusOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no argument") << QStringList() << "one argument expected, the session folder; 0 given";
        QTest::newRow("two arguments") << QStringList{"@", "@"} << "one argument expected, the session folder; 2 given";
        QTest::newRow("missing path") << QStringList{"@/missing/"} << "@/missing/: no such file or folder";
        QTest::newRow("regular file") << QStringList{"@/settings.ini"} << "@/settings.ini: not a folder";
        QTest::newRow("unknown long option") << QStringList{"--x"} << "Unknown option 'x'.";
        QTest::newRow("unknown option with folder") << QStringList{"-x", "@"} << "Unknown option 'x'.";
        QTest::newRow("help after the end of options")
            << QStringList{"--", "--help"} << "--help: no such file or folder";
        // One dash introduces a run of one-letter options, so this is read as four names and must
        // end as an error, unlike --help.
        QTest::newRow("single-dash help") << QStringList{"-help"} << "Unknown options: h, e, l, p.";
    }
    void commandLineErrorsExitWithMinusOne()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        T_COMMAND_LINE_RUN Run;
        QVERIFY(Run.Run(arguments));
        // Unix keeps the low eight bits of an exit code, so -1 is seen here as 255.
        QCOMPARE(Run.Draxim.exitCode(), 255);
        // The expected reason gets the same "@" replacement as the arguments did in Run, and the
        // whole text is compared, so one extra line on the standard error fails the row.
        QCOMPARE(Run.Err, "draxim: " + reason.replace("@", Run.Session.path()) +
                              "\nUsage: draxim SESSION-FOLDER/  (draxim --help for more)\n");
        QCOMPARE(Run.Out, QString());
        QVERIFY(Run.NothingMade());
    }

    // --help and --version for people: printed on the standard output, exit
    // code 0, whatever else the command line holds, and nothing made.
    void helpAndVersionExitWithZero_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: draxim SESSION-FOLDER/";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: draxim SESSION-FOLDER/";
        QTest::newRow("help with a folder") << QStringList{"@", "--help"} << "Usage: draxim SESSION-FOLDER/";
        QTest::newRow("help before an unknown option") << QStringList{"-h", "-x"} << "Usage: draxim SESSION-FOLDER/";
        QTest::newRow("--version") << QStringList{"--version"} << "draxim " DRX_VERSION;
        QTest::newRow("version with a folder") << QStringList{"@", "--version"} << "draxim " DRX_VERSION;
    }
    void helpAndVersionExitWithZero()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        T_COMMAND_LINE_RUN Run;
        QVERIFY(Run.Run(arguments));
        QCOMPARE(Run.Draxim.exitCode(), 0);
        QCOMPARE(Run.Err, QString());
        QStringList const Lines = Run.Out.split('\n');
        QCOMPARE(Lines.first(), firstLine);
        // An empty last piece means the output ended with a line break. For the version, the two
        // pieces checked below are the one line and this empty rest.
        QCOMPARE(Lines.last(), QString());
        if (firstLine.startsWith("Usage"))
        {
            // The one argument, what it must be, the options and the manual page.
            for (char const *Part :
                 {"SESSION-FOLDER  an existing folder holding the session's settings.ini", "-h, --help", "--version",
                  "255 when it cannot start", "The manual page: man draxim"})
                QVERIFY2(Run.Out.contains(Part), Part);
        }
        else
        {
            QCOMPARE(Lines.size(), 2);
        }
        QVERIFY(Run.NothingMade());
    }

    void valueTypeNamesAreAliases()
    {
        // QMetaType::type gives the id a name is registered under. Equal ids show that the name
        // stands for the built-in type and is no separate type of its own.
        APP_RegisterValueTypes();
        QCOMPARE(QMetaType::type("Bool"), int(QMetaType::Bool));
        QCOMPARE(QMetaType::type("Byte"), int(QMetaType::UChar));
        QCOMPARE(QMetaType::type("Word"), int(QMetaType::UShort));
        QCOMPARE(QMetaType::type("DWord"), int(QMetaType::UInt));
        QCOMPARE(QMetaType::type("QWord"), int(QMetaType::ULongLong));
        QCOMPARE(QMetaType::type("SByte"), int(QMetaType::SChar));
        QCOMPARE(QMetaType::type("SWord"), int(QMetaType::Short));
        QCOMPARE(QMetaType::type("SDWord"), int(QMetaType::Int));
    }

    void throwingHandlersAreRecordedAndProgramGoesOn()
    {
        QTemporaryDir Session;
        QString const Crash = Session.path() + "/" + APP_CRASH_FILE_PATH;
        QString const Stamp = "\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d";
        // Anchored at both ends, so nothing else may be in the text. The worker's record comes
        // first because the probe waits for that thread before it posts to the main one; the
        // thrown int leaves the text after "Crash" empty.
        QRegularExpression const Records("^" + Stamp + " Exception: worker failure ,Thread: THREAD_BLOCKING" + Stamp +
                                         QString::fromUtf8(" Exception: bad th\u00efng ,Thread: THREAD_MAIN") + Stamp +
                                         " Crash  ,Thread: THREAD_MAIN$");
        for (int Run = 1; Run <= 2; ++Run)
        {
            QProcess Probe;
            Probe.start(DRX_CRASH_PROBE_EXE, {Session.path()});
            QVERIFY(Probe.waitForFinished(30000));
            QCOMPARE(Probe.exitStatus(), QProcess::NormalExit);
            QCOMPARE(Probe.exitCode(), 0);
            QCOMPARE(Probe.readAllStandardOutput(), QByteArray("alive\n"));
            QFile File(Crash);
            QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(Crash));
            QString const Text = QString::fromUtf8(File.readAll());
            if (Run == 1)
            {
                QVERIFY2(Records.match(Text).hasMatch(), qPrintable(Text));
            }
            else
            {
                // Appended with no line break in between.
                int const Half = Text.size() / 2;
                // The stamps have a fixed width and the other text is the same in both runs, so
                // the two runs fill equal halves and the middle is exactly where the second
                // begins.
                QVERIFY2(Records.match(Text.left(Half)).hasMatch(), qPrintable(Text));
                QVERIFY2(Records.match(Text.mid(Half)).hasMatch(), qPrintable(Text));
            }
        }
    }
};
DRX_TEST(TestDraximCommandLine)

#include "tst_draxim_cli.moc"
