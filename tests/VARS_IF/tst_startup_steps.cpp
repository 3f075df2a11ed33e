#include "drxtest.h"
#include "drxtraces.h"

#include "VARS_IF/SYNCHRO/SYNCHRO_StartupSteps.h"

// The ready flag waits for the start-up waits opened before it ends.
class TestStartupSteps : public QObject
{
    Q_OBJECT
private slots:
    void readyOnceEveryStepHasEnded()
    {
        CLASS_STARTUP_STEPS Steps;
        QVERIFY(Steps.Open("synchronisation"));
        QVERIFY(Steps.Open("configuration bridge"));
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        QCOMPARE(Ready, 0);
        // The bridge may end first; a wait ended twice counts once.
        Steps.Done("configuration bridge");
        Steps.Done("configuration bridge");
        QCOMPARE(Ready, 0);
        QCOMPARE(Steps.OpenSteps(), QStringList{"synchronisation"});
        // What the waits queued runs first.
        bool Queued = false;
        QMetaObject::invokeMethod(
            &Steps, [&] { Queued = true; }, Qt::QueuedConnection);
        Steps.Done("synchronisation");
        QCOMPARE(Ready, 0);
        QTRY_COMPARE(Ready, 1);
        QVERIFY(Queued);
        QVERIFY(Steps.IsReady());
        // Nothing after it makes the device ready again, nor waits.
        Steps.Done("synchronisation");
        QStringList const Errors = DrxTest::ErrorTraces([&] { QVERIFY(!Steps.Open("late")); });
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().endsWith("Start-up wait \"late\" opened once the device was ready: it holds nothing."),
                 qPrintable(Errors.first()));
        QCOMPARE(Steps.OpenSteps(), QStringList());
        QCOMPARE(Ready, 1);
        int Again = 0;
        Steps.WhenReady([&] { ++Again; });
        QCOMPARE(Again, 1);
    }

    // A wait opened twice holds once; a wait ended that nobody opened is
    // named in the error trace and holds nothing. A list nothing was opened
    // in (a manager run alone) takes any end silently.
    void waitsOpenedTwiceOrNever()
    {
        CLASS_STARTUP_STEPS Steps;
        QCOMPARE(DrxTest::ErrorTraces([&] { Steps.Done("synchronisation"); }), QStringList());
        QVERIFY(Steps.Open("web server"));
        QStringList Errors = DrxTest::ErrorTraces([&] { QVERIFY(!Steps.Open("web server")); });
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().endsWith("Start-up wait \"web server\" opened twice: it holds nothing."),
                 qPrintable(Errors.first()));
        Errors = DrxTest::ErrorTraces([&] { Steps.Done("web sever"); });
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().endsWith("Start-up wait \"web sever\" ended, but no start-up step opened it."),
                 qPrintable(Errors.first()));
        QCOMPARE(Steps.OpenSteps(), QStringList{"web server"});
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        Steps.Done("web server");
        QTRY_COMPARE(Ready, 1);
    }

    void readyAtOnceWithoutSteps()
    {
        CLASS_STARTUP_STEPS Steps;
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        QCOMPARE(Ready, 1);
    }

    // Steps that end before the flag is armed do not hold it.
    void stepsEndedBeforeArming()
    {
        CLASS_STARTUP_STEPS Steps;
        Steps.Open("quick");
        Steps.Done("quick");
        Steps.Open("slow");
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        QCOMPARE(Ready, 0);
        Steps.Done("slow");
        QTRY_COMPARE(Ready, 1);
    }

    // A step that never ends: past the bound the device is ready all the
    // same, with the open steps named in the error trace.
    void boundNamesTheOpenSteps()
    {
        CLASS_STARTUP_STEPS Steps;
        Steps.Open("synchronisation");
        Steps.Open("configuration bridge");
        int Ready = 0;
        // Not armed: nothing to expire.
        Steps.Expire();
        QCOMPARE(Ready, 0);
        Steps.WhenReady([&] { ++Ready; });
        QStringList const Errors = DrxTest::ErrorTraces([&] { Steps.Expire(); });
        QCOMPARE(Ready, 1);
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().endsWith(
                     "Start-up steps still running after 60000 ms: synchronisation, configuration bridge; the "
                     "device is ready all the same."),
                 qPrintable(Errors.first()));
        Steps.Done("configuration bridge");
        QCOMPARE(DrxTest::ErrorTraces([&] { Steps.Expire(); }), QStringList());
        QCOMPARE(Ready, 1);
    }
};

DRX_TEST(TestStartupSteps)
#include "tst_startup_steps.moc"
