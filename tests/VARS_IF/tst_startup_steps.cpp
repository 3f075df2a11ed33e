#include "drxtest.h"
#include "drxtraces.h"

#include "VARS_IF/SYNCHRO/SYNCHRO_StartupSteps.h"

// The ready flag waits for the start-up steps registered before it.
class TestStartupSteps : public QObject
{
    Q_OBJECT
private slots:
    void readyOnceEveryStepHasEnded()
    {
        CLASS_STARTUP_STEPS Steps;
        int const Sync = Steps.Register("synchronisation");
        int const Bridge = Steps.Register("configuration bridge");
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        QCOMPARE(Ready, 0);
        // The bridge may end first; a step ended twice, or unknown, counts once.
        Steps.Done(Bridge);
        Steps.Done(Bridge);
        Steps.Done(7);
        Steps.Done(-1);
        QCOMPARE(Ready, 0);
        QCOMPARE(Steps.OpenSteps(), QStringList{"synchronisation"});
        // What the steps queued runs first.
        bool Queued = false;
        QMetaObject::invokeMethod(
            &Steps, [&] { Queued = true; }, Qt::QueuedConnection);
        Steps.Done(Sync);
        QCOMPARE(Ready, 0);
        QTRY_COMPARE(Ready, 1);
        QVERIFY(Queued);
        QVERIFY(Steps.IsReady());
        // Nothing after it makes the device ready again, nor waits.
        Steps.Done(Sync);
        int const Late = Steps.Register("late");
        QCOMPARE(Steps.OpenSteps(), QStringList());
        Steps.Done(Late);
        QCOMPARE(Ready, 1);
        int Again = 0;
        Steps.WhenReady([&] { ++Again; });
        QCOMPARE(Again, 1);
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
        Steps.Done(Steps.Register("quick"));
        int const Slow = Steps.Register("slow");
        int Ready = 0;
        Steps.WhenReady([&] { ++Ready; });
        QCOMPARE(Ready, 0);
        Steps.Done(Slow);
        QTRY_COMPARE(Ready, 1);
    }

    // A step that never ends: past the bound the device is ready all the
    // same, with the open steps named in the error trace.
    void boundNamesTheOpenSteps()
    {
        CLASS_STARTUP_STEPS Steps;
        Steps.Register("synchronisation");
        int const Bridge = Steps.Register("configuration bridge");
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
        Steps.Done(Bridge);
        QCOMPARE(DrxTest::ErrorTraces([&] { Steps.Expire(); }), QStringList());
        QCOMPARE(Ready, 1);
    }
};

DRX_TEST(TestStartupSteps)
#include "tst_startup_steps.moc"
