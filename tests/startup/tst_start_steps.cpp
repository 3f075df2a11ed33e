/*
 * Runs small start-up tables and checks which orders are refused, how far a run gets and when the
 * ready callback fires. The steps write their names or the open waits into local lists;
 * APP_StartStepsFault gives a table's fault as text, and APP_RunStartSteps runs it against a
 * CLASS_STARTUP_STEPS object shared with the steps. The runner holds a wait of its own, "start-up
 * table", for the length of the run, so a callback armed by a step cannot fire before the table is
 * through.
 */
#include "drxtest.h"

#include "app/APP_StartSteps.h"
#include "app/APP_Startup.h"
#include "app/VARSMANAGER_StartUp.h"

namespace
{
// The work keeps a reference to Log, so the list must outlive the table. Name and Code are copied,
// as these parameters are gone by the time the step runs.
T_START_STEP Step(QString const &Name, QStringList const &Needs, QStringList const &Starts, QStringList &Log,
                  int Code = APP_STEP_GO_ON, QStringList const &Waits = {})
{
    return {Name, Needs, Starts,
            [&Log, Name, Code] {
                // Logged before the code is returned, so a step that ends the start is in the log
                // too.
                Log.append(Name);
                return Code;
            },
            Waits};
}
} // namespace

// The start-up table: its steps run in its order, each step's waits opened
// before its work, a step that ends the start ends it there, and a table
// whose order does not hold runs nothing. Each test has a wait list of its
// own, never the device's.
class TestStartSteps : public QObject
{
    Q_OBJECT

private slots:
    void runsInOrderUntilAStepEndsTheStart()
    {
        CLASS_STARTUP_STEPS Waits;
        QStringList Log;
        QStringList Ran;
        std::vector<T_START_STEP> const Steps = {Step("folder", {}, {"folder"}, Log),
                                                 Step("banks", {"folder"}, {"banks"}, Log),
                                                 Step("servers", {"banks"}, {"ports"}, Log)};
        QCOMPARE(APP_StartStepsFault(Steps), QString());
        QCOMPARE(APP_RunStartSteps(Steps, &Ran, Waits), APP_STEP_GO_ON);
        QCOMPARE(Log, QStringList({"folder", "banks", "servers"}));
        // Log is filled by the steps and Ran by the runner; the two must agree.
        QCOMPARE(Ran, Log);

        Log.clear();
        Ran.clear();
        // The order is valid, so the refusal comes from the lock step's own return code. That step
        // counts as run, and banks after it is never reached.
        std::vector<T_START_STEP> const Refused = {Step("folder", {}, {"folder"}, Log),
                                                   Step("lock", {"folder"}, {"lock"}, Log, APP_EXIT_REFUSED),
                                                   Step("banks", {"lock"}, {"banks"}, Log)};
        QCOMPARE(APP_RunStartSteps(Refused, &Ran, Waits), APP_EXIT_REFUSED);
        QCOMPARE(Log, QStringList({"folder", "lock"}));
        QCOMPARE(Ran, Log);
    }

    void tableOutOfOrderRunsNothing_data()
    {
        // Case is the index into the Tables list of the test, so rows and tables must be kept in
        // the same order.
        QTest::addColumn<int>("Case");
        QTest::addColumn<QString>("Fault");
        QTest::newRow("a need started later")
            << 0 << "start-up step \"banks\" needs \"folder\", which no step before it starts";
        QTest::newRow("a need nobody starts")
            << 1 << "start-up step \"banks\" needs \"clock\", which no step before it starts";
        QTest::newRow("started twice") << 2 << "start-up step \"again\" starts \"folder\" again";
        QTest::newRow("a step listed twice") << 3 << "start-up step \"folder\" is listed twice";
        QTest::newRow("a wait opened by two steps") << 4 << "start-up step \"web\" opens the wait \"sync\" again";
        QTest::newRow("a wait listed twice") << 5 << "start-up step \"sync\" opens the wait \"sync\" again";
        QTest::newRow("the table's own wait") << 6 << "start-up step \"sync\" opens the wait \"start-up table\" again";
    }

    void tableOutOfOrderRunsNothing()
    {
        QFETCH(int, Case);
        QFETCH(QString, Fault);
        QStringList Log;
        // In table 1 the need "folder" is met and "clock" is not, so the fault names "clock".
        // Table 3 starts two different things and fails on the repeated step name alone. Table 6
        // claims the name the runner keeps for its own wait.
        std::vector<std::vector<T_START_STEP>> const Tables = {
            {Step("banks", {"folder"}, {"banks"}, Log), Step("folder", {}, {"folder"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("banks", {"folder", "clock"}, {"banks"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("again", {}, {"folder"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("folder", {}, {"other"}, Log)},
            {Step("sync", {}, {"sync"}, Log, APP_STEP_GO_ON, {"sync"}),
             Step("web", {}, {"web"}, Log, APP_STEP_GO_ON, {"web", "sync"})},
            {Step("sync", {}, {"sync"}, Log, APP_STEP_GO_ON, {"sync", "sync"})},
            {Step("sync", {}, {"sync"}, Log, APP_STEP_GO_ON, {"start-up table"})},
        };
        QCOMPARE(APP_StartStepsFault(Tables.at(Case)), Fault);
        CLASS_STARTUP_STEPS Waits;
        QStringList Ran;
        QCOMPARE(APP_RunStartSteps(Tables.at(Case), &Ran, Waits), APP_EXIT_REFUSED);
        // Most of these tables begin with a step that could run by itself, so an empty log shows
        // that the whole table is checked before any work starts.
        QVERIFY(Log.isEmpty());
        QVERIFY(Ran.isEmpty());
        // Nothing opened: a manager's end is no fault, the ready flag fires.
        QCOMPARE(Waits.OpenSteps(), QStringList());
        bool Ready = false;
        // With no wait open, the callback fires within the call, without the event loop.
        Waits.WhenReady([&] { Ready = true; });
        QVERIFY(Ready);
    }

    // The road to the ready flag: a step's waits are open when its work runs,
    // the ready flag armed by a step in the middle (as the machine
    // configuration does) waits for the rest of the table, then for every
    // wait, in whatever order they end.
    void waitsOpenBeforeTheirStepAndHoldTheReadyFlag()
    {
        CLASS_STARTUP_STEPS Waits;
        QStringList Seen;
        int Ready = 0;
        auto const Note = [&](QString const &Name) {
            // Name is copied because the returned work outlives this call; Seen and Waits are
            // locals of the test and stay valid by reference.
            return [&, Name] {
                Seen << Name + ": " + Waits.OpenSteps().join(", ");
                return APP_STEP_GO_ON;
            };
        };
        std::vector<T_START_STEP> const Steps = {
            {"housekeeping", {}, {"housekeeping"}, Note("housekeeping"), {"synchronisation", "configuration bridge"}},
            {"machine configuration",
             {"housekeeping"},
             {"ready flag"},
             [&] {
                 // Armed while "web server" is not yet open. A wait opened later in the table
                 // holds the callback back all the same.
                 Waits.WhenReady([&] { ++Ready; });
                 return APP_STEP_GO_ON;
             }},
            {"web server", {"ready flag"}, {"web server"}, Note("web server"), {"web server"}},
        };
        QStringList Ran;
        QCOMPARE(APP_RunStartSteps(Steps, &Ran, Waits), APP_STEP_GO_ON);
        QCOMPARE(Ran, QStringList({"housekeeping", "machine configuration", "web server"}));
        // The second entry already lists "web server", the step's own wait, so it was opened
        // before the work ran.
        QCOMPARE(Seen, QStringList({"housekeeping: start-up table, synchronisation, configuration bridge",
                                    "web server: start-up table, synchronisation, configuration bridge, web server"}));
        // The run is over, so "start-up table" is gone and the steps' own waits remain.
        QCOMPARE(Waits.OpenSteps(), QStringList({"synchronisation", "configuration bridge", "web server"}));
        Waits.Done("web server");
        Waits.Done("synchronisation");
        // Gives a callback fired too soon the chance to arrive before Ready is compared with 0.
        QCoreApplication::processEvents();
        QCOMPARE(Ready, 0);
        QCOMPARE(Waits.OpenSteps(), QStringList{"configuration bridge"});
        Waits.Done("configuration bridge");
        // The callback may come through the event loop, so the value is polled instead of read
        // once.
        QTRY_COMPARE(Ready, 1);
    }

    // Without any wait, the ready flag armed by a step still waits for the
    // table's end; a table a step ended never makes the device ready.
    void readyFlagWaitsForTheTable()
    {
        for (int const EndCode : {APP_STEP_GO_ON, APP_EXIT_REFUSED})
        {
            CLASS_STARTUP_STEPS Waits;
            int Ready = 0;
            // Starts at -1, so that the 0 expected later also proves that the last step ran.
            int ReadyAtLastStep = -1;
            std::vector<T_START_STEP> const Steps = {
                {"arm",
                 {},
                 {"ready flag"},
                 [&] {
                     Waits.WhenReady([&] { ++Ready; });
                     return APP_STEP_GO_ON;
                 }},
                {"last",
                 {"ready flag"},
                 {"last"},
                 [&] {
                     // Runs events inside the last step: a callback that did not wait for the
                     // table would show here.
                     QCoreApplication::processEvents();
                     ReadyAtLastStep = Ready;
                     return EndCode;
                 }},
            };
            QCOMPARE(APP_RunStartSteps(Steps, nullptr, Waits), EndCode);
            QCOMPARE(ReadyAtLastStep, 0);
            if (EndCode == APP_STEP_GO_ON)
            {
                QTRY_COMPARE(Ready, 1);
                continue;
            }
            QCoreApplication::processEvents();
            QCOMPARE(Ready, 0);
            // A start ended by a step leaves the table's wait open, and that is what keeps the
            // callback from ever firing.
            QCOMPARE(Waits.OpenSteps(), QStringList{"start-up table"});
        }
    }

    // The catalogue's rows fit after the rows the device runs before them.
    void catalogueRowsHoldTheirOrder()
    {
        QStringList Log;
        // One step takes the place of the device's earlier rows by starting the three things the
        // catalogue's rows need from them.
        std::vector<T_START_STEP> Steps = {Step("before", {}, {"value types", "session lock", "settings"}, Log)};
        for (T_START_STEP &Row : VARSMANAGER_StartUpSteps())
            Steps.push_back(std::move(Row));
        QCOMPARE(APP_StartStepsFault(Steps), QString());
        // The same rows by themselves must be refused at the first need not met, which shows that
        // the dependency is declared and not just satisfied by luck of order.
        QCOMPARE(APP_StartStepsFault(VARSMANAGER_StartUpSteps()),
                 QString("start-up step \"enumerations\" needs \"value types\", which no step before it starts"));
    }
};
DRX_TEST(TestStartSteps)

#include "tst_start_steps.moc"
