// The real draxim across restarts: usage counters, component versions and
// factory resets over QVP and QVJ, with the files they leave checked.
#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTime>

namespace
{
QString const Counters = QStringLiteral("QV_INTERNAL/DeviceCounter/");
QByteArray const Ip140 = "{\"path\":\"DeviceObject/system/userPref/status/@props/ip\",\"value\":[192,168,2,140]}";

// The keys of a counter file and their values, read from the file itself:
// QSettings keeps what it read of a file while the file's size and time stay
// the same, and the device writes a counter file twice within one tick of the
// file system's clock, with the same size ("...CYCLES_TOTAL=0", then "=1").
QMap<QString, QString> Ini(DrxTest::Session const &S, QString const &File)
{
    QMap<QString, QString> Values;
    for (QByteArray const &Line : DrxTest::ReadFile(S.FilePath(Counters + File)).split('\n'))
    {
        int const Equals = Line.indexOf('=');
        if (Equals > 0 && !Line.startsWith('['))
            Values.insert(QString::fromUtf8(Line.left(Equals).trimmed()),
                          QString::fromUtf8(Line.mid(Equals + 1).trimmed()));
    }
    return Values;
}

QStringList Keys(DrxTest::Session const &S, QString const &File)
{
    QMap<QString, QString> const Values = Ini(S, File);
    QStringList Lines;
    for (auto It = Values.constBegin(); It != Values.constEnd(); ++It)
        Lines << It.key() + "=" + It.value();
    return Lines;
}

// The counters of a file; a minute may have been counted since (the device
// runs on the real clock). Empty when they match.
QString Counted(DrxTest::Session const &S, QString const &File, int Time, int Screen, int Cycles)
{
    QMap<QString, QString> const Values = Ini(S, File);
    int const T = Values.value("DEVICE_COUNTER_TIME_TOTAL").toInt();
    int const Sc = Values.value("DEVICE_COUNTER_SCREEN_TIME").toInt();
    int const C = Values.value("DEVICE_COUNTER_CYCLES_TOTAL").toInt();
    bool const Ok = Values.size() == 3 && C == Cycles && (T == Time || T == Time + 1) && Sc - Screen == T - Time;
    return Ok ? QString() : File + ": " + Keys(S, File).join(", ");
}

void Seed(DrxTest::Session const &S, QByteArray const &Current, QByteArray const &Backup)
{
    DrxTest::WriteFile(S.FilePath(Counters + "DeviceCounterCurrent.ini"), Current);
    DrxTest::WriteFile(S.FilePath(Counters + "DeviceCounterCurrentBackup.ini"), Backup);
}

QByteArray CounterFile(int Time, int Screen, int Cycles)
{
    return QString("[General]\nDEVICE_COUNTER_TIME_TOTAL=%1\nDEVICE_COUNTER_SCREEN_TIME=%2\n"
                   "DEVICE_COUNTER_CYCLES_TOTAL=%3\n")
        .arg(Time)
        .arg(Screen)
        .arg(Cycles)
        .toUtf8();
}

// Asks for a factory reset and collects what the device pushes until it ends.
struct RESET_RUN
{
    QList<int> Progress;
    QList<int> Status;
    int ExitCode = -1;
};
RESET_RUN FactoryReset(DrxTest::Device &D, int Mode)
{
    RESET_RUN Run;
    D.Send(QByteArray::number(Mode) + "CTfmd");
    D.Send("1CTfar");
    QElapsedTimer Timer;
    Timer.start();
    bool Ended = false;
    while (!Ended && Timer.elapsed() < 60000)
    {
        Ended = D.Process.waitForFinished(20);
        for (QByteArray const &Line : D.Collect(Ended ? 200 : 50))
        {
            if (Line.startsWith("CTfrp"))
                Run.Progress << Line.mid(5).toInt();
            else if (Line.startsWith("CTfrs"))
                Run.Status << Line.mid(5).toInt();
        }
    }
    Run.ExitCode = D.WaitExit(10000);
    return Run;
}

void MakeFolders(DrxTest::Session const &S, QStringList const &Folders)
{
    for (QString const &Folder : Folders)
        DrxTest::WriteFile(S.FilePath(Folder + "/file.txt"), "data");
}

// What a failed wait reports: the device process, the counters' folder
// (lock files included, with what they hold) and the last lines of its traces.
QString Report(DrxTest::Session const &S, DrxTest::Device const &D)
{
    QString Text = "\ndevice: ";
    if (D.IsRunning())
        Text += QString("running, pid %1").arg(D.Process.processId());
    else if (D.Process.exitStatus() == QProcess::CrashExit)
        Text += "crashed: " + D.Process.errorString();
    else
        Text += QString("ended with %1").arg(D.Process.exitCode());
    Text += "\n" + Counters + ":";
    for (QFileInfo const &File : QDir(S.FilePath(Counters)).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        Text += "\n  " + File.fileName() + " " + File.lastModified().toString("hh:mm:ss.zzz") + " [" +
                QString::fromUtf8(DrxTest::ReadFile(File.filePath())).trimmed().replace('\n', "; ") + "]";
    Text += "\nnow " + QTime::currentTime().toString("hh:mm:ss.zzz");
    for (QString const &Trace : {S.ErrorTrace(), S.InfoTrace()})
        Text += "\n--- trace\n" + Trace.split('\n').mid(qMax(0, Trace.count('\n') - 40)).join('\n');
    return Text;
}

// The counters are written at start by a thread of their own, which may end
// after the device answers: the file is awaited, not read once.
#define COUNTED(S, D, File, Time, Screen, Cycles)                                                               \
    do                                                                                                          \
    {                                                                                                           \
        QString Mismatch;                                                                                       \
        DrxTest::WaitFor([&] { return (Mismatch = Counted(S, File, Time, Screen, Cycles)).isEmpty(); }, 30000); \
        QVERIFY2(Mismatch.isEmpty(), qPrintable(Mismatch + Report(S, D)));                                      \
    } while (false)

QStringList const ModuleFolders{"QV_USER_LIB/Frame", "QV_USER_LIB/LutLibrary", "QV_USER_INTERNAL/WebApp",
                                "QV_USER_LIB/CONFIG_BANK"};
}

class TestResetDevice : public QObject
{
    Q_OBJECT
private slots:
    void countersVersionsAndResets()
    {
        DrxTest::Session S;
        S.SetSetting("MOC/CARD_TYPE", "1");
        DrxTest::WriteFile(S.FilePath("system.ini"), "[MOC]\nCRC=5\n[DESIGNTWENTYONE]\nCRC=7\n");
        QRegularExpression const NoModule(
            "MISC/MISC_RequestsHandler RequestsTimerEvent\\(\\) Line \\d+ No module selected to reset");

        // First start: fresh counters, version check, filtered resets.
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            COUNTED(S, D, "DeviceCounterCurrent.ini", 0, 0, 1);
            COUNTED(S, D, "DeviceCounterCurrentBackup.ini", 0, 0, 1);
            // (written before the counters)
            QCOMPARE(Keys(S, "DeviceCounterReset.ini"), (QStringList{"DEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET=0",
                                                                     "DEVICE_COUNTER_TIME_BEFORE_LAST_RESET=0"}));
            QVERIFY(DrxTest::WaitFor([&] { return D.Ask("0,0,VEmup", "VEmup") == "VEmup0,0,1"; }));
            QCOMPARE(D.Ask("VEdup", "VEdup"), QByteArray("VEdup1"));

            D.Send("1DCcrs");
            D.Send("1DCrfh");
            QVERIFY(DrxTest::WaitFor([&] { return D.Read("1,DCcus") == "DCcus1,0"; }));
            QCOMPARE(D.Read("0,DCcus"), QByteArray("DCcus0,1"));
            QCOMPARE(D.Read("1,DCtus"), QByteArray("DCtus1,0"));
            QCOMPARE(D.Read("2,DCcus"), QByteArray("DCcus2,1"));

            // No mode, then no module: nothing happens.
            D.Send("0CTfmd");
            D.Send("1CTfar");
            D.Send("1CTfmd");
            D.Send("1CTfar");
            QVERIFY(DrxTest::WaitFor([&] { return NoModule.match(S.ErrorTrace()).hasMatch(); }));
            QCOMPARE(S.ErrorTrace().count(NoModule), 1);
            QCOMPARE(D.Ask("CTfrp", "CTfrp"), QByteArray("CTfrp0"));
            QCOMPARE(D.Ask("CTfrs", "CTfrs"), QByteArray("CTfrs0"));
            QCOMPARE(D.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));

            // The web-application settings alone.
            MakeFolders(S, ModuleFolders);
            D.Send("[0;0;0;0;0;0;0;0;0;0;0;0;0;1;0;0;0;0;0]CTffl");
            RESET_RUN const Run = FactoryReset(D, 1);
            QCOMPARE(Run.ExitCode, 1);
            QVERIFY(Run.Status.contains(2));
            QCOMPARE(Run.Progress.last(), 100);
            QVERIFY(!QFileInfo::exists(S.FilePath("QV_USER_INTERNAL/WebApp")));
            for (QString const Kept : {"QV_USER_LIB/Frame", "QV_USER_LIB/LutLibrary", "QV_USER_LIB/CONFIG_BANK"})
                QVERIFY2(QFileInfo::exists(S.FilePath(Kept + "/file.txt")), qPrintable(Kept));
            QVERIFY(QFileInfo::exists(S.FilePath("QV_TRACES")));
        }

        // Second start: one more cycle; then everything back to factory values.
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            QVERIFY(DrxTest::WaitFor(
                [&] { return Keys(S, "DeviceCounterCurrent.ini").value(0) == "DEVICE_COUNTER_CYCLES_TOTAL=2"; },
                30000));
            QCOMPARE(D.Ask("\"MY LABEL\"DVlab", "DVlab"), QByteArray("DVlab\"MY LABEL\""));
            MakeFolders(S, ModuleFolders);
            RESET_RUN const Run = FactoryReset(D, 3);
            QCOMPARE(Run.ExitCode, 1);
            QCOMPARE(Run.Progress, (QList<int>{10, 20, 30, 55, 60, 65, 67, 70, 75, 80, 85, 90, 100}));
            QCOMPARE(Run.Status.mid(0, 2), (QList<int>{1, 2}));
            for (QString const &Gone : ModuleFolders + QStringList{"QV_TRACES"})
                QVERIFY2(!QFileInfo::exists(S.FilePath(Gone)), qPrintable(Gone));
            // The counter reset recorded this run's totals.
            QMap<QString, QString> const Current = Ini(S, "DeviceCounterCurrent.ini");
            QMap<QString, QString> const Reset = Ini(S, "DeviceCounterReset.ini");
            QCOMPARE(Reset.value("DEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET").toInt(), 2);
            // (a minute may have been counted after the reset)
            int const Behind = Current.value("DEVICE_COUNTER_TIME_TOTAL").toInt() -
                               Reset.value("DEVICE_COUNTER_TIME_BEFORE_LAST_RESET").toInt();
            QVERIFY2(Behind == 0 || Behind == 1, qPrintable(QString::number(Behind)));
        }

        // Third start on factory values, with seeded counters; then a reset that
        // keeps the commanded preferences, with the user library reached
        // through a link to the outside. (Its syncs are the session's, by the
        // durability rule: one that fails is the MISC tests' case.)
        QTemporaryDir Outside;
        DrxTest::WriteFile(Outside.filePath("Frame/keep.txt"), "outside");
        {
            Seed(S, CounterFile(1000, 10, 10), CounterFile(999, 5, 3));
            QDir(S.FilePath("QV_USER_LIB")).removeRecursively();
            QVERIFY(QFile::link(Outside.path(), S.FilePath("QV_USER_LIB")));
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            COUNTED(S, D, "DeviceCounterCurrent.ini", 1000, 10, 11);
            COUNTED(S, D, "DeviceCounterCurrentBackup.ini", 1000, 10, 11);
            QCOMPARE(D.Ask("DVlab", "DVlab"), QByteArray("DVlab\"CASTREL\""));
            QCOMPARE(D.Qvj("{\"op\":\"get\",\"path\":\"DeviceObject/system/userPref/status/@props/ip\"}"), Ip140);
            QCOMPARE(D.Ask("\"OTHER\"DVlab", "DVlab"), QByteArray("DVlab\"OTHER\""));
            QVERIFY(D.Qvj("{\"op\":\"replace\",\"path\":\"DeviceObject/system/userPref/control/@props/ip\","
                          "\"value\":[10,1,2,3]}")
                        .contains("[10,1,2,3]"));
            RESET_RUN const Run = FactoryReset(D, 2);
            QCOMPARE(Run.ExitCode, 1);
            QCOMPARE(Run.Progress.first(), 5);
            QCOMPARE(Run.Progress.last(), 100);
        }
        QVERIFY(QFileInfo::exists(Outside.filePath("Frame/keep.txt")));

        // Fourth start: the commanded address is the stored one, the label is
        // reset, the failures of the last run are in the error trace.
        {
            Seed(S, "garbage line without equals\n", CounterFile(500, 50, 4));
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            COUNTED(S, D, "DeviceCounterCurrent.ini", 500, 50, 5);
            COUNTED(S, D, "DeviceCounterCurrentBackup.ini", 500, 50, 5);
            QCOMPARE(D.Qvj("{\"op\":\"get\",\"path\":\"DeviceObject/system/userPref/status/@props/ip\"}"),
                     QByteArray("{\"path\":\"DeviceObject/system/userPref/status/@props/ip\",\"value\":[10,1,2,3]}"));
            QCOMPARE(D.Ask("DVlab", "DVlab"), QByteArray("DVlab\"CASTREL\""));
            QString const Errors = S.ErrorTrace();
            QRegularExpression const Sync("MISC/MISC_FactoryResetManager ResetRequestDone\\(\\) Line \\d+ sync did not "
                                          "end normally");
            QCOMPARE(Errors.count(Sync), 0);
            QVERIFY2(
                Errors.contains(QRegularExpression("MISC/MISC_FactoryResetManager ResetRequestDone\\(\\) Line \\d+ "
                                                   "Folder QV_USER_LIB/Frame/ lies outside the session folder")),
                qPrintable(Errors));
            QVERIFY(!QFileInfo::exists(S.FilePath("QV_INTERNAL/FactoryResetErrors.log")));
            QCOMPARE(D.Shutdown(2), 0);
        }

        // Equal totals: the backup's values.
        Seed(S, CounterFile(50, 1, 2), CounterFile(50, 7, 20));
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            COUNTED(S, D, "DeviceCounterCurrent.ini", 50, 7, 21);
            COUNTED(S, D, "DeviceCounterCurrentBackup.ini", 50, 7, 21);
            QCOMPARE(D.Shutdown(2), 0);
        }
    }
};
DRX_TEST(TestResetDevice)

#include "tst_reset_device.moc"
