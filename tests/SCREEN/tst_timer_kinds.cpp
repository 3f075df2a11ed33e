/*
 * Runs countdown, stopwatch and clock timers through short text scripts, so that no test has to
 * wait for real time. A data row names the kind, one argument and the script; script() builds the
 * matching timer behind the common base class and performs the steps in order. Time enters through
 * two call parameters, "now" in milliseconds and the time of day, so the outcome of a step depends
 * on the steps before it. A separate test checks that colour strings come back as they were given.
 */
#include "drxtest.h"

#include "SCREEN/TIMER/TIMER_ClassCountdownTimer.h"
#include "SCREEN/TIMER/TIMER_ClassCurrentTimeTimer.h"
#include "SCREEN/TIMER/TIMER_ClassStopwatchTimer.h"

#include <memory>

// The three timer kinds driven with a given "now" and time of day. A script is
// a list of steps separated by ";":
//   start@T, stop@T, reset@T, restart@T   the operation at now = T (ms)
//   tod=hh:mm:ss.zzz                      time of day passed from now on
//   show@T=hh:mm:ss.zzz                   refresh at now = T, then the value shown
//   value=hh:mm:ss.zzz                    the value shown, without a refresh
//   ended=N                               end signals emitted so far
//   running=0|1                           IsTimerRunning
//   duration=S                            SetCountdownDuration(S)
class TestTimerKinds : public QObject
{
    Q_OBJECT

    static QTime Parse(QString const &Text) { return QTime::fromString(Text, "hh:mm:ss.zzz"); }

private slots:
    void script_data()
    {
        QTest::addColumn<QString>("kind");
        // Seconds in both uses: the duration of a countdown, or the offset of a clock, negative
        // for behind. A stopwatch takes no argument, so its rows pass 0.
        QTest::addColumn<int>("argument");
        QTest::addColumn<QString>("script");

        // The value drops by whole seconds counted from the start: at 999 ms none has passed and
        // 10 s is shown, at 9999 ms nine have passed and 1 s is shown. The refresh at 10000 emits
        // the end signal, and later refreshes must not repeat it.
        QTest::newRow("countdown of 10 s")
            << "countdown" << 10
            << "start@0; show@0=00:00:10.000; show@999=00:00:10.000; show@1000=00:00:09.000;"
               "show@9999=00:00:01.000; ended=0; running=1; show@10000=00:00:00.000; ended=1; running=0;"
               "show@12000=00:00:00.000; show@20000=00:00:00.000; ended=1";
        QTest::newRow("countdown of 0 s") << "countdown" << 0 << "start@0; show@0=00:00:00.000; ended=1";
        // The suspension holds 10000 - 3400 = 6600 ms and shows the fraction. The resumed run
        // counts down from the whole 6 s, so it ends at 5000 + 6000 = 11000.
        QTest::newRow("countdown suspended and resumed")
            << "countdown" << 10
            << "start@0; stop@3400; show@3500=00:00:06.600; start@5000; show@5000=00:00:06.000;"
               "show@5999=00:00:06.000; show@10999=00:00:01.000; ended=0; show@11000=00:00:00.000; ended=1";
        // The second stop must not take off the 1000 ms that passed since the first.
        QTest::newRow("countdown suspended twice")
            << "countdown" << 10 << "start@0; stop@3400; stop@4400; show@5000=00:00:06.600; running=0";
        // A new duration stops the run and is shown at once, without a refresh. The negative one
        // is refused, and 90 s stays.
        QTest::newRow("countdown new duration while running")
            << "countdown" << 10
            << "start@0; show@1000=00:00:09.000; duration=90; running=0; value=00:01:30.000;"
               "show@5000=00:01:30.000; duration=-1; value=00:01:30.000; start@6000; show@7000=00:01:29.000";
        // A suspension after the time ran out, before a refresh ended it,
        // leaves nothing (not a time below midnight); the next start ends it.
        QTest::newRow("countdown suspended after running out")
            << "countdown" << 10
            << "start@0; stop@10500; show@10600=00:00:00.000; ended=0; start@11000; show@11000=00:00:00.000;"
               "ended=1";
        // The start at 4000 drops the 4 s already run, so the end moves from 10000 to 14000.
        QTest::newRow("countdown started while running")
            << "countdown" << 10
            << "start@0; start@4000; show@4500=00:00:10.000; show@13999=00:00:01.000; show@14000=00:00:00.000";
        QTest::newRow("countdown reset and restart")
            << "countdown" << 10
            << "value=00:00:00.000; start@0; show@3000=00:00:07.000; reset@3500; running=0;"
               "value=00:00:10.000; restart@4000; running=1; show@5000=00:00:09.000";
        // Unlike the countdown, a resumed stopwatch keeps its fraction: whole seconds are added to
        // the held 2300 ms, so 999 ms after the resume add nothing and 1000 ms give 3300.
        QTest::newRow("stopwatch runs, pauses, runs")
            << "stopwatch" << 0
            << "value=00:00:00.000; start@0; show@1500=00:00:01.000; stop@2300; show@2400=00:00:02.300;"
               "start@5000; show@5999=00:00:02.300; show@6000=00:00:03.300";
        QTest::newRow("stopwatch started twice") << "stopwatch" << 0 << "start@0; start@4000; show@4500=00:00:00.000";
        // 86405000 ms is 24 h and 5 s. A QTime holds less than a day, so the value wraps.
        QTest::newRow("stopwatch past 24 hours") << "stopwatch" << 0 << "start@0; show@86405000=00:00:05.000";
        QTest::newRow("stopwatch reset")
            << "stopwatch" << 0
            << "start@0; stop@2500; reset@3000; value=00:00:00.000; running=0; show@9000=00:00:00.000";
        // Zero is held until the first refresh. Then 00:30:00.250 less 3600 s crosses midnight
        // backwards, with the milliseconds kept.
        QTest::newRow("clock behind midnight")
            << "clock" << -3600 << "value=00:00:00.000; tod=00:30:00.250; show@0=23:30:00.250; running=1";
        QTest::newRow("clock half a day ahead") << "clock" << 43200 << "tod=13:00:00.000; show@0=01:00:00.000";
        QTest::newRow("clock ignores commands")
            << "clock" << 0
            << "tod=08:00:00.000; stop@0; running=1; show@5=08:00:00.000; reset@9; start@9; show@9=08:00:00.000";
    }
    void script()
    {
        QFETCH(QString, kind);
        QFETCH(int, argument);
        QFETCH(QString, script);
        std::unique_ptr<CLASS_ABSTRACT_TIMER> Timer;
        int Ended = 0;
        // A second, non-owning pointer to the object that Timer owns, needed for the calls of the
        // concrete type. It is null for the other kinds, so a "duration" step belongs in countdown
        // rows only.
        auto *Countdown = kind == "countdown" ? new CLASS_COUNTDOWN_TIMER(argument, 2, "a", "b", nullptr) : nullptr;
        if (Countdown != nullptr)
        {
            connect(Countdown, &CLASS_COUNTDOWN_TIMER::SIGNAL_TimerEnded, this, [&Ended](int Id) {
                // A failed comparison returns from the lambda, not from script(); the test is
                // still marked as failed and this end is not counted.
                QCOMPARE(Id, 2);
                ++Ended;
            });
            Timer.reset(Countdown);
        }
        else if (kind == "stopwatch")
            Timer.reset(new CLASS_STOPWATCH_TIMER(2, "a", "b", nullptr));
        else
            Timer.reset(new CLASS_CURRENTTIME_TIMER(argument, 2, "a", "b", nullptr));
        QCOMPARE(Timer->GetId(), 2);

        QTime TimeOfDay(12, 0);
        for (QString Step : script.split(';', Qt::SkipEmptyParts))
        {
            Step = Step.trimmed();
            // "show@999=00:00:10.000" splits into Name "show", At 999 and Expected "00:00:10.000".
            QString const Name = Step.section(QRegularExpression("[@=]"), 0, 0);
            qint64 const At = Step.contains('@') ? Step.section('@', 1).section('=', 0, 0).toLongLong() : 0;
            QString const Expected = Step.section('=', 1);
            if (Name == "start")
                Timer->StartTimer(At, TimeOfDay);
            else if (Name == "stop")
                Timer->SuspendTimer(At, TimeOfDay);
            else if (Name == "reset")
                Timer->ResetTimer(At, TimeOfDay);
            else if (Name == "restart")
                Timer->RestartTimer(At, TimeOfDay);
            else if (Name == "tod")
                TimeOfDay = Parse(Expected);
            else if (Name == "duration")
                Countdown->SetCountdownDuration(Expected.toInt());
            else if (Name == "ended")
                QVERIFY2(Ended == Expected.toInt(), qPrintable(Step + " got " + QString::number(Ended)));
            else if (Name == "running")
                QVERIFY2(Timer->IsTimerRunning() == (Expected == "1"), qPrintable(Step));
            else
            {
                // Whatever is not "show" here has to be "value", so a misspelt step fails instead
                // of being passed over.
                if (Name == "show")
                    Timer->RefreshTimerValue(At, TimeOfDay);
                else
                    QCOMPARE(Name, QString("value"));
                QString const Shown = Timer->GetTimeValueToDisplay().toString("hh:mm:ss.zzz");
                QVERIFY2(Shown == Expected, qPrintable(Step + " shows " + Shown));
            }
        }
    }

    void coloursAreKept()
    {
        CLASS_STOPWATCH_TIMER Timer(1, "ff595959", "ffffffff", nullptr);
        QCOMPARE(Timer.GetBackgroundColor(), QString("ff595959"));
        QCOMPARE(Timer.GetTextColor(), QString("ffffffff"));
        Timer.SetTimerBackgroundColor("ff590059");
        Timer.SetTimerTextColor("ff0a0a0a");
        QCOMPARE(Timer.GetBackgroundColor(), QString("ff590059"));
        QCOMPARE(Timer.GetTextColor(), QString("ff0a0a0a"));
    }
};

DRX_TEST(TestTimerKinds)
#include "tst_timer_kinds.moc"
