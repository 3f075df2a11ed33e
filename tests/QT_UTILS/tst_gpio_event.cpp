/*
 * Drives a GPIO edge watcher against a temporary folder of plain files standing in for a sysfs
 * line, so no hardware is needed. A test writes a level into the "value" file, notifies the
 * watcher by hand, by a forced reading or through its socket notifier, and reads the outcome from
 * a signal spy, from the "edge" file or from the watcher's child objects. With a debounce time of
 * 0 the reading comes within the call itself; with a longer one the test has to run the event loop
 * until the timer fires. The fake line is declared before its watcher, so the folder outlives it.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_GpioEvent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

namespace
{
// A fake sysfs line folder with its "value" and "edge" files.
struct FakeLine
{
    // Owns the directory and removes it with its content when the FakeLine goes out of scope.
    QTemporaryDir Temp;
    QString Folder;

    explicit FakeLine(bool WithValue = true, bool WithEdge = true)
    {
        Folder = Temp.path() + "/gpio7";
        QDir().mkpath(Folder);
        if (WithValue)
            SetValue("0\n");
        if (WithEdge)
            Write("edge", "none\n");
    }
    void Write(QString const &Name, QByteArray const &Content) const
    {
        QFile File(Folder + "/" + Name);
        // QVERIFY returns from this helper only: on a failed open the test is marked as failed,
        // yet its caller runs on.
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Content);
    }
    void SetValue(QByteArray const &Content) const { Write("value", Content); }
    QByteArray Edge() const
    {
        QFile File(Folder + "/edge");
        // The marker keeps an edge file that cannot be opened apart from an empty one.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }
};

int Notifiers(QObject const &Watcher)
{
    // Objects released with deleteLater() stay children until their deferred delete is delivered,
    // which does not happen by itself while no event loop runs. Delivering those events first
    // makes the count show only notifiers that are still in use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Watcher.findChildren<QSocketNotifier *>().size();
}

QList<bool> States(QSignalSpy const &Spy)
{
    // Holds the level carried by each emission, oldest first, so one comparison checks number,
    // order and values together.
    QList<bool> Result;
    for (QList<QVariant> const &Args : Spy)
        Result << Args.at(0).toBool();
    return Result;
}
}

class TestGpioEvent : public QObject
{
    Q_OBJECT
private slots:
    void edgeSettingIsWritten_data()
    {
        QTest::addColumn<bool>("rising");
        QTest::addColumn<bool>("falling");
        QTest::addColumn<QByteArray>("edge");
        QTest::newRow("both") << true << true << QByteArray("both");
        QTest::newRow("rising") << true << false << QByteArray("rising");
        QTest::newRow("falling") << false << true << QByteArray("falling");
        QTest::newRow("none") << false << false << QByteArray("none");
    }
    void edgeSettingIsWritten()
    {
        QFETCH(bool, rising);
        QFETCH(bool, falling);
        QFETCH(QByteArray, edge);
        FakeLine Line;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, rising, falling, 0);
        QCOMPARE(Line.Edge(), edge);
        // Replaces what the constructor wrote, so the next comparison can only pass if the setter
        // writes the file again. The text is longer than "both" and "none", so a leftover tail
        // would show as well.
        Line.Write("edge", "other");
        Watcher.SetEdgeSensitivity(!rising, !falling);
        // Names the setting with both flags inverted. For rising only, the call above passes
        // (false, true), so "falling" is expected; for both it passes (false, false), which gives
        // "none".
        QByteArray const Opposite = rising ? (falling ? "none" : "falling") : (falling ? "rising" : "both");
        QCOMPARE(Line.Edge(), Opposite);
    }

    void failedChecksLeaveWatcherIdle_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("missing folder") << 0;
        QTest::newRow("missing value") << 1;
        QTest::newRow("missing edge") << 2;
        QTest::newRow("value not openable") << 3;
        QTest::newRow("edge not writable") << 4;
    }
    void failedChecksLeaveWatcherIdle()
    {
        QFETCH(int, fault);
        // Faults 1 and 3 leave out the value file, 2 and 4 the edge file. For 3 and 4 a directory
        // of the same name is created below, so the path exists but cannot be opened as a file.
        FakeLine Line(fault != 1 && fault != 3, fault != 2 && fault != 4);
        QString Folder = Line.Folder;
        if (fault == 0)
            Folder += "-absent";
        if (fault == 3)
            QVERIFY(QDir().mkpath(Line.Folder + "/value"));
        if (fault == 4)
            QVERIFY(QDir().mkpath(Line.Folder + "/edge"));
        // Must come before the watcher is built: the text then also reveals a write made by the
        // constructor, not just one by SetEdgeSensitivity().
        if (fault == 1)
            Line.Write("edge", "keep");

        CLASS_UTILS_GPIO_EVENT Watcher(Folder, true, true, 0);
        Watcher.Scan();
        QCOMPARE(Notifiers(Watcher), 0);
        Watcher.SetEdgeSensitivity(false, true);
        if (fault == 1)
            QCOMPARE(Line.Edge(), QByteArray("keep"));

        // A failed watcher still reads the level, which counts as low.
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        // Falling is on both before and after the change above, so a low level passes the edge
        // rule whichever setting is in force.
        Watcher.ForceUpdateCurrentValue();
        QCOMPARE(States(Spy), QList<bool>{false});
    }

    void edgeRule_data()
    {
        QTest::addColumn<bool>("rising");
        QTest::addColumn<bool>("falling");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QList<bool>>("emitted");
        QTest::newRow("both high") << true << true << QByteArray("1") << QList<bool>{true};
        QTest::newRow("both low") << true << true << QByteArray("0") << QList<bool>{false};
        QTest::newRow("rising high") << true << false << QByteArray("1") << QList<bool>{true};
        QTest::newRow("rising low") << true << false << QByteArray("0") << QList<bool>{};
        QTest::newRow("falling high") << false << true << QByteArray("1") << QList<bool>{};
        QTest::newRow("falling low") << false << true << QByteArray("0") << QList<bool>{false};
        QTest::newRow("none high") << false << false << QByteArray("1") << QList<bool>{};
        QTest::newRow("none low") << false << false << QByteArray("0") << QList<bool>{};
        // Surrounding white space is dropped before the comparison; otherwise " 1\n" would count
        // as low like the rows below.
        QTest::newRow("line end trimmed") << true << true << QByteArray(" 1\n") << QList<bool>{true};
        QTest::newRow("two is low") << true << true << QByteArray("2") << QList<bool>{false};
        QTest::newRow("letter is low") << true << true << QByteArray("a") << QList<bool>{false};
        QTest::newRow("empty is low") << true << true << QByteArray("") << QList<bool>{false};
        // Anything but "1" is low, and low is not reported when only rising is set, so nothing is
        // emitted.
        QTest::newRow("letter rising") << true << false << QByteArray("a") << QList<bool>{};
    }
    void edgeRule()
    {
        QFETCH(bool, rising);
        QFETCH(bool, falling);
        QFETCH(QByteArray, value);
        QFETCH(QList<bool>, emitted);
        FakeLine Line;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, rising, falling, 0);
        // Attached before Scan(), so an emission made by the scan itself would show up as one
        // entry too many.
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        Line.SetValue(value);
        Watcher.Scan();
        Watcher.SLOT_NewNotifierEvent(0);
        QCOMPARE(States(Spy), emitted);
        Spy.clear();
        // The level has not changed since the last reading, yet it is reported again. A forced
        // reading skips the wait for an edge but not the edge rule: "rising low" stays silent here
        // too.
        Watcher.ForceUpdateCurrentValue();
        QCOMPARE(States(Spy), emitted);
    }

    void scanAndStop()
    {
        FakeLine Line;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, true, true, 0);
        QCOMPARE(Notifiers(Watcher), 0);
        Watcher.Scan();
        QCOMPARE(Notifiers(Watcher), 1);
        // Valid only until the next Scan() or Stop(), which drop the notifier; the test fetches a
        // new pointer further down.
        QSocketNotifier *First = Watcher.findChild<QSocketNotifier *>();
        QVERIFY(First->isEnabled());
        // Sysfs reports a GPIO edge as an exceptional condition on the value file, not as readable
        // data, so a Read notifier would not do.
        QCOMPARE(First->type(), QSocketNotifier::Exception);
        // A second scan replaces the notifier.
        Watcher.Scan();
        QCOMPARE(Notifiers(Watcher), 1);
        Watcher.Stop();
        QCOMPARE(Notifiers(Watcher), 0);
        // Stopping twice must do no harm and must not prevent a later scan.
        Watcher.Stop();
        Watcher.Scan();
        QCOMPARE(Notifiers(Watcher), 1);
        // The notifier feeds the notification handler.
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        Line.SetValue("1\n");
        QSocketNotifier *Notifier = Watcher.findChild<QSocketNotifier *>();
        // A plain file raises no edge, so the signal is fired by name to prove that it is
        // connected to the handler.
        QMetaObject::invokeMethod(Notifier, "activated", Q_ARG(int, int(Notifier->socket())));
        QCOMPARE(States(Spy), QList<bool>{true});
    }

    void debounceGivesOneReadingAfterQuiet()
    {
        FakeLine Line;
        unsigned short const Debounce = 400;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, true, true, Debounce);
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        Watcher.Scan();
        QElapsedTimer SinceLast;
        qint64 LongestGap = 0;
        // Three notifications arrive about 10 ms apart, far inside the 400 ms. The last level is
        // high, so a reading taken after the quiet time has to give true.
        for (QByteArray const Value : {"1", "0", "1"})
        {
            Line.SetValue(Value);
            if (SinceLast.isValid())
                LongestGap = qMax(LongestGap, SinceLast.elapsed());
            // Started before the notification, so that it never reads less
            // than the debounce timer's own time.
            SinceLast.start();
            Watcher.SLOT_NewNotifierEvent(0);
            QTest::qWait(10);
        }
        LongestGap = qMax(LongestGap, SinceLast.elapsed());
        // Each notification restarts the timer (unless a loaded machine
        // stalled longer than the debounce time between two of them).
        if (LongestGap < Debounce * 9 / 10)
            QCOMPARE(Spy.count(), 0);
        // After a stall the reading may already have come, and waiting for another one would then
        // time out.
        if (Spy.isEmpty())
        {
            QVERIFY(Spy.wait(5000));
            // Coarse timers may fire up to 5 % early; elapsed() truncates.
            QVERIFY2(SinceLast.elapsed() + 1 >= Debounce * 95 / 100, qPrintable(QString::number(SinceLast.elapsed())));
        }
        QCOMPARE(States(Spy).last(), true);
        int const Readings = Spy.count();
        // Gives a surplus reading time to appear before the count is compared again.
        QTest::qWait(50);
        QCOMPARE(Spy.count(), Readings);
        if (LongestGap < Debounce * 9 / 10)
            QCOMPARE(Readings, 1);
        // The timer is dropped after its reading.
        QCOMPARE(Watcher.findChildren<QTimer *>().size(), 0);
    }

    void forcedReadingLeavesTimerRunning()
    {
        FakeLine Line;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, true, true, 300);
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        Watcher.Scan();
        Line.SetValue("1");
        Watcher.SLOT_NewNotifierEvent(0);
        // Reads at once although the debounce timer is pending, and must neither stop nor replace
        // it.
        Watcher.ForceUpdateCurrentValue();
        QCOMPARE(States(Spy), QList<bool>{true});
        QTimer *Timer = Watcher.findChild<QTimer *>();
        QVERIFY(Timer != nullptr);
        QVERIFY(Timer->isActive());
        // Changed while the timer runs: the delayed reading has to take the level at expiry, low,
        // not the high one present at the notification.
        Line.SetValue("0");
        QVERIFY(Spy.wait(5000));
        QCOMPARE(States(Spy), (QList<bool>{true, false}));
        QCOMPARE(Watcher.findChildren<QTimer *>().size(), 0);
    }

    void debounceTimeChangesApplyNext()
    {
        FakeLine Line;
        CLASS_UTILS_GPIO_EVENT Watcher(Line.Folder, true, true, 0);
        QSignalSpy Spy(&Watcher, &CLASS_UTILS_GPIO_EVENT::SIGNAL_NewGpioEvent);
        Watcher.Scan();
        Watcher.SLOT_NewNotifierEvent(0);
        QCOMPARE(Spy.count(), 1);
        // Takes effect without a new Scan(). The next notification starts a timer, so the count
        // stays at 1 until the event loop runs and then reaches 2.
        Watcher.SetDebounceTime(20);
        Watcher.SLOT_NewNotifierEvent(0);
        QCOMPARE(Spy.count(), 1);
        QVERIFY(Spy.wait(5000));
        QCOMPARE(Spy.count(), 2);
    }
};
DRX_TEST(TestGpioEvent)

#include "tst_gpio_event.moc"
