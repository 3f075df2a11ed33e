#include "drxtest.h"

#include "app/APP_ClassMyCoreApp.h"

#include <QMetaType>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
QStringList Entries(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

class TestDraximCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void commandLineErrorsExitWithMinusOne_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stderrText");
        QTest::newRow("no argument") << QStringList() << "";
        QTest::newRow("two arguments") << QStringList{"@", "@"} << "";
        QTest::newRow("missing path") << QStringList{"@/missing/"} << "";
        QTest::newRow("regular file") << QStringList{"@/settings.ini"} << "";
        QTest::newRow("unknown long option") << QStringList{"--x"} << "draxim: Unknown option 'x'.\n";
        QTest::newRow("unknown option with folder") << QStringList{"-x", "@"} << "draxim: Unknown option 'x'.\n";
        QTest::newRow("help is not an option") << QStringList{"--help"} << "draxim: Unknown option 'help'.\n";
    }
    void commandLineErrorsExitWithMinusOne()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stderrText);
        QTemporaryDir Session;
        QTemporaryDir Start;
        {
            QFile Settings(Session.path() + "/settings.ini");
            QVERIFY(Settings.open(QIODevice::WriteOnly));
        }
        for (QString &Argument : arguments)
            Argument.replace("@", Session.path());

        QProcess Draxim;
        Draxim.setWorkingDirectory(Start.path());
        Draxim.start(DRX_DRAXIM_EXE, arguments);
        QVERIFY(Draxim.waitForFinished(30000));
        QCOMPARE(Draxim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Draxim.exitCode(), 255);
        QCOMPARE(QString::fromUtf8(Draxim.readAllStandardError()), stderrText);
        QCOMPARE(Draxim.readAllStandardOutput(), QByteArray());
        QCOMPARE(Entries(Start.path()), QStringList());
        QCOMPARE(Entries(Session.path()), QStringList{"settings.ini"});
    }

    void valueTypeNamesAreAliases()
    {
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
                QVERIFY2(Records.match(Text.left(Half)).hasMatch(), qPrintable(Text));
                QVERIFY2(Records.match(Text.mid(Half)).hasMatch(), qPrintable(Text));
            }
        }
    }
};
DRX_TEST(TestDraximCommandLine)

#include "tst_draxim_cli.moc"
