// Usage counters: files at start-up, counting by the minute of the hour on a
// fake clock, publication and reset.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_DeviceCounter.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSettings>
#include <QThread>

#include <memory>

namespace
{
// Drives the usage counter through its starts, its minute counting, its publication and its reset,
// and checks the INI files, the getters and the published variables against each other. The paths
// are relative, so each test first makes a CURRENT_DIR and the files land in that temporary
// folder. Time comes from the fixture's Clock, which the counter reads through a lambda: a test
// assigns Clock, then calls Refresh() to have the change counted. A start reads the current and
// backup files, takes one, adds a start-up and writes both back; later counts go to the two files
// in turn.
QString const Folder = QStringLiteral("QV_INTERNAL/DeviceCounter/");

QString Current()
{
    return Folder + "DeviceCounterCurrent.ini";
}
QString Backup()
{
    return Folder + "DeviceCounterCurrentBackup.ini";
}
QString Reset()
{
    return Folder + "DeviceCounterReset.ini";
}

// The three counter keys of a file, as text ("" for a missing key).
QStringList Keys(QString const &Path)
{
    QSettings S(Path, QSettings::IniFormat);
    return {S.value("DEVICE_COUNTER_TIME_TOTAL").toString(), S.value("DEVICE_COUNTER_SCREEN_TIME").toString(),
            S.value("DEVICE_COUNTER_CYCLES_TOTAL").toString()};
}

// Time first, then cycles: the expected lists in publishAndReset follow this order.
QStringList ResetKeys()
{
    QSettings S(Reset(), QSettings::IniFormat);
    return {S.value("DEVICE_COUNTER_TIME_BEFORE_LAST_RESET").toString(),
            S.value("DEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET").toString()};
}

// Delivers the events pending now without waiting for later ones, so that a variable set by a test
// has had its effect before the test looks at it.
void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
}

class TestDeviceCounter : public QObject
{
    Q_OBJECT
    QTime Clock{10, 0, 30};
    // The lambda captures this and reads Clock at each call, so a later assignment to Clock is
    // seen by a counter already made. The counter must therefore not outlive the fixture.
    std::unique_ptr<CLASS_DEVICE_COUNTER> Make()
    {
        return std::unique_ptr<CLASS_DEVICE_COUNTER>(new CLASS_DEVICE_COUNTER(nullptr, [this] { return Clock; }));
    }

    // The counter files a start finds (no backup file for a null one).
    static void WriteSeed(QByteArray const &current, QByteArray const &backup)
    {
        MiscTest::WriteFile(Current(), current);
        // Null and empty differ here: QByteArray() leaves the file out, while QByteArray("") would
        // still create an empty backup.
        if (!backup.isNull())
            MiscTest::WriteFile(Backup(), backup);
    }

private slots:
    void initTestCase() { MiscTest::BuildCatalogue(); }
    // Qt Test calls this before each test function and each data row, so a Clock moved by one test
    // does not reach the next.
    void init() { Clock = QTime(10, 0, 30); }

    void firstStarts()
    {
        MiscTest::CURRENT_DIR Dir;
        // The returned pointer is dropped at once, so this one statement is a whole start and stop
        // of the counter.
        Make();
        QCOMPARE(Keys(Current()), (QStringList{"0", "0", "1"}));
        QCOMPARE(Keys(Backup()), (QStringList{"0", "0", "1"}));
        QCOMPARE(ResetKeys(), (QStringList{"0", "0"}));
        // The second start finds the files of the first: the start-ups go from 1 to 2 and the
        // minutes stay 0, as no Refresh() ran.
        Make();
        QCOMPARE(Keys(Current()), (QStringList{"0", "0", "2"}));
        QCOMPARE(Keys(Backup()), (QStringList{"0", "0", "2"}));
    }

    void seeded_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QStringList>("after");
        // Compared as text, "999" would beat "1000" and the backup would be taken. As numbers the
        // current file wins, and its 7 cycles become 8.
        QTest::newRow("current greater (as numbers)")
            << QByteArray(
                   "DEVICE_COUNTER_TIME_TOTAL=1000\nDEVICE_COUNTER_SCREEN_TIME=900\nDEVICE_COUNTER_CYCLES_TOTAL=7\n")
            << QByteArray(
                   "DEVICE_COUNTER_TIME_TOTAL=999\nDEVICE_COUNTER_SCREEN_TIME=5\nDEVICE_COUNTER_CYCLES_TOTAL=3\n")
            << QStringList{"1000", "900", "8"};
        // Both totals are 40, so the other two values show which file was taken: screen time 2 and
        // 9 + 1 = 10 cycles come from the backup.
        QTest::newRow("equal: the backup")
            << QByteArray("DEVICE_COUNTER_TIME_TOTAL=40\nDEVICE_COUNTER_SCREEN_TIME=1\nDEVICE_COUNTER_CYCLES_TOTAL=1\n")
            << QByteArray("DEVICE_COUNTER_TIME_TOTAL=40\nDEVICE_COUNTER_SCREEN_TIME=2\nDEVICE_COUNTER_CYCLES_TOTAL=9\n")
            << QStringList{"40", "2", "10"};
        // The line gives none of the three keys, so the backup with its 500 is taken and its 4
        // cycles become 5.
        QTest::newRow("damaged current")
            << QByteArray("garbage line without equals\n")
            << QByteArray(
                   "DEVICE_COUNTER_TIME_TOTAL=500\nDEVICE_COUNTER_SCREEN_TIME=400\nDEVICE_COUNTER_CYCLES_TOTAL=4\n")
            << QStringList{"500", "400", "5"};
        // 4294967396 is 2^32 + 100 and keeps its low 32 bits, 100, which still beats 99. The text
        // "abc" reads as 0, and the missing cycles count as 0 before the start adds 1.
        QTest::newRow("64-bit and text")
            << QByteArray("DEVICE_COUNTER_TIME_TOTAL=4294967396\nDEVICE_COUNTER_SCREEN_TIME=abc\n")
            << QByteArray("DEVICE_COUNTER_TIME_TOTAL=99\n") << QStringList{"100", "0", "1"};
        QTest::newRow("no backup file")
            << QByteArray("DEVICE_COUNTER_TIME_TOTAL=12\nDEVICE_COUNTER_SCREEN_TIME=3\nDEVICE_COUNTER_CYCLES_TOTAL=2\n")
            << QByteArray() << QStringList{"12", "3", "3"};
    }
    void seeded()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, after);
        MiscTest::CURRENT_DIR Dir;
        WriteSeed(current, backup);
        auto Counter = Make();
        QCOMPARE(Keys(Current()), after);
        // A start brings both files to the same counts, whichever of them it took them from.
        QCOMPARE(Keys(Backup()), after);
        QCOMPARE(Counter->GetTimeUseTotal(), after.at(0).toUInt());
        QCOMPARE(Counter->GetStartupCyclesTotal(), after.at(2).toUInt());
    }

    // The device writes the start-up counts on a thread of their own: the
    // same files and counts, seen by every call made meanwhile.
    void seededInBackground_data() { seeded_data(); }
    void seededInBackground()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, after);
        MiscTest::CURRENT_DIR Dir;
        WriteSeed(current, backup);
        {
            CLASS_DEVICE_COUNTER Counter(
                nullptr, [this] { return Clock; }, true);
            // The getter comes before the file checks on purpose: those read at once, without
            // waiting, and so rely on this call returning after the start-up writes are done.
            QCOMPARE(Counter.GetStartupCyclesTotal(), after.at(2).toUInt());
            QCOMPARE(Keys(Current()), after);
            QCOMPARE(Keys(Backup()), after);
            QCOMPARE(Counter.GetTimeUseTotal(), after.at(0).toUInt());
            // From 10:00:30 to 10:01:30 the minute goes from 0 to 1, which adds exactly one.
            Clock = Clock.addSecs(60);
            Counter.Refresh();
            QCOMPARE(Counter.GetTimeUseTotal(), after.at(0).toUInt() + 1);
        }
        // Destroyed right after its start, before any other call: the writes are complete.
        CLASS_DEVICE_COUNTER(
            nullptr, [this] { return Clock; }, true);
        // This was a second start on the same files, hence one cycle more than in the row. The
        // minutes are left out because the Refresh() above has moved them on.
        QCOMPARE(Keys(Current()).at(2), QString::number(after.at(2).toUInt() + 1));
        QCOMPARE(Keys(Backup()).at(2), QString::number(after.at(2).toUInt() + 1));
    }

    void refreshByMinute()
    {
        MiscTest::CURRENT_DIR Dir;
        auto Counter = Make();
        // One refresh every 250 ms from 10:00:30 to 11:00:30 counts 59 minutes.
        QStringList Writes;
        quint32 Total = 0;
        for (int Ms = 250; Ms <= 3600 * 1000; Ms += 250)
        {
            Clock = QTime(10, 0, 30).addMSecs(Ms);
            Counter->Refresh();
            // The files are sampled just when the total has changed, so Writes gets one
            // "current|backup" entry for each change.
            if (Counter->GetTimeUseTotal() != Total)
            {
                Total = Counter->GetTimeUseTotal();
                Writes << Keys(Current()).join(',') + "|" + Keys(Backup()).join(',');
            }
        }
        QCOMPARE(Counter->GetTimeUseTotal(), 59u);
        QCOMPARE(Counter->GetUptimeUse(), 59u);
        // Written in turn, the current file first, never changing the start-ups.
        QCOMPARE(Writes.value(0), QString("1,1,1|0,0,1"));
        QCOMPARE(Writes.value(1), QString("1,1,1|2,2,1"));
        QCOMPARE(Writes.value(2), QString("3,3,1|2,2,1"));
        QCOMPARE(Writes.size(), 59);
        // The odd counts went to the current file and the even ones to the backup, so after 59
        // changes they hold 59 and 58.
        QCOMPARE(Keys(Current()), (QStringList{"59", "59", "1"}));
        QCOMPARE(Keys(Backup()), (QStringList{"58", "58", "1"}));
        // Minute 59 to 0 adds and writes nothing.
        Clock = QTime(11, 59, 10);
        Counter->Refresh();
        // The last refresh was at 11:00:30, so the minute jumps from 0 to 59 in one step and all
        // 59 are added: 59 + 59 = 118.
        QCOMPARE(Counter->GetTimeUseTotal(), 118u);
        QStringList const Before = Keys(Current()) + Keys(Backup());
        Clock = QTime(12, 0, 5);
        Counter->Refresh();
        QCOMPARE(Counter->GetTimeUseTotal(), 118u);
        QCOMPARE(Keys(Current()) + Keys(Backup()), Before);
        // Back from 10:02 to 09:57: 55 minutes.
        Clock = QTime(10, 2, 0);
        Counter->Refresh();
        // Minute 0 to 2 has just added 2, so At is 120. It is the base for the steps below.
        quint32 const At = Counter->GetTimeUseTotal();
        Clock = QTime(9, 57, 0);
        Counter->Refresh();
        // Only the minute of the hour is compared: 57 - 2 = 55, although the clock really went
        // back by five minutes.
        QCOMPARE(Counter->GetTimeUseTotal(), At + 55);
        // Back within the hour: nothing, and counting resumes from there.
        Clock = QTime(9, 50, 0);
        Counter->Refresh();
        QCOMPARE(Counter->GetTimeUseTotal(), At + 55);
        Clock = QTime(9, 51, 0);
        Counter->Refresh();
        // The step from 57 back to 50 added nothing but made 50 the new reference, so 51 adds 1.
        QCOMPARE(Counter->GetTimeUseTotal(), At + 56);
    }

    void publishAndReset()
    {
        MiscTest::CURRENT_DIR Dir;
        MiscTest::WriteFile(
            Current(), "DEVICE_COUNTER_TIME_TOTAL=300\nDEVICE_COUNTER_SCREEN_TIME=3\nDEVICE_COUNTER_CYCLES_TOTAL=6\n");
        MiscTest::WriteFile(Reset(),
                            "DEVICE_COUNTER_TIME_BEFORE_LAST_RESET=100\nDEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET=2\n");
        auto Counter = Make();
        Clock = QTime(10, 4, 0);
        // The start made the cycles 6 + 1 = 7, and minute 0 to 4 brings the time to 300 + 4 = 304.
        Counter->Refresh();
        QCOMPARE(Counter->GetTimeUseBeforeLastReset(), 100u);
        QCOMPARE(Counter->GetStartupCyclesBeforeLastReset(), 2u);
        QStringList const Client{"EXTERN", "c"};
        auto Published = [] {
            QList<quint32> Values;
            // Each mode gives a time and cycles pair: 0 is this run, 1 since the last reset, 2 the
            // totals.
            for (int Mode = 0; Mode < 3; ++Mode)
                Values << MiscTest::Get(xDEVICE_COUNTER_TIME_Desc, Mode).toUInt()
                       << MiscTest::Get(xDEVICE_COUNTER_STARTUP_CYCLES_Desc, Mode).toUInt();
            return Values;
        };
        MiscTest::Set(xDEVICE_COUNTER_REFRESH_Desc, true, 0, Client);
        Drain();
        // This run has 4 minutes and 1 start, since the reset 304 - 100 = 204 and 7 - 2 = 5, and
        // the totals are 304 and 7.
        QCOMPARE(Published(), (QList<quint32>{4, 1, 204, 5, 304, 7}));
        // A false request does nothing.
        MiscTest::Set(xDEVICE_COUNTER_RESET_Desc, false, 0, Client);
        Drain();
        QCOMPARE(ResetKeys(), (QStringList{"100", "2"}));
        MiscTest::Set(xDEVICE_COUNTER_RESET_Desc, true, 0, Client);
        Drain();
        QCOMPARE(ResetKeys(), (QStringList{"304", "7"}));
        // The reset has stored the totals in its file, but the published values stay as they were
        // until the next refresh request.
        QCOMPARE(Published(), (QList<quint32>{4, 1, 204, 5, 304, 7}));
        MiscTest::Set(xDEVICE_COUNTER_REFRESH_Desc, true, 0, Client);
        Drain();
        QCOMPARE(Published(), (QList<quint32>{4, 1, 0, 0, 304, 7}));
        QCOMPARE(Counter->GetTimeUseSinceLastReset(), 0u);
        // A reset file ahead of the totals wraps around.
        MiscTest::WriteFile(Reset(),
                            "DEVICE_COUNTER_TIME_BEFORE_LAST_RESET=305\nDEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET=7\n");
        auto Other = Make();
        // The new counter takes the 304 minutes from the files, and 304 - 305 in unsigned 32-bit
        // arithmetic is 0xFFFFFFFF.
        QCOMPARE(Other->GetTimeUseSinceLastReset(), 0xFFFFFFFFu);
    }

    // The log export reads from its own thread while the main thread counts.
    void gettersFromAnotherThread()
    {
        MiscTest::CURRENT_DIR Dir;
        auto Counter = Make();
        QAtomicInt Stop;
        quint32 Seen = 0;
        bool Consistent = true;
        QThread *Reader = QThread::create([&] {
            while (!Stop.loadAcquire())
            {
                quint32 const Total = Counter->GetTimeUseTotal();
                quint32 const AtReset = Counter->GetTimeUseBeforeLastReset();
                // These bounds hold at any moment of the run: the clock stops at minute 59, and
                // the cycles at reset are 0 before the first reset and 1 after it.
                Consistent = Consistent && AtReset <= 59 && Counter->GetStartupCyclesBeforeLastReset() <= 1 &&
                             Counter->GetStartupCyclesTotal() == 1;
                Seen = qMax(Seen, Total);
            }
        });
        Reader->start();
        for (int Minute = 1; Minute < 60; ++Minute)
        {
            Clock = QTime(10, Minute, 0);
            Counter->Refresh();
            Counter->SetResetValueIniFile();
        }
        Stop.storeRelease(1);
        // Seen and Consistent are plain variables written by the reader, so they may be read only
        // after this wait. A QThread must also have finished before it is deleted.
        Reader->wait();
        delete Reader;
        // An upper bound, not an equality: the reader may stop before it has seen the last minute.
        QVERIFY(Seen <= 59u);
        QVERIFY(Consistent);
        QCOMPARE(Counter->GetTimeUseBeforeLastReset(), 59u);
    }
};
DRX_TEST(TestDeviceCounter)

#include "tst_counter.moc"
