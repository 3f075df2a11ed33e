#include "drxtest.h"

#include "app/APP_StartSteps.h"
#include "app/APP_Startup.h"
#include "app/VARSMANAGER_StartUp.h"

namespace
{
T_START_STEP Step(QString const &Name, QStringList const &Needs, QStringList const &Starts, QStringList &Log,
                  int Code = APP_STEP_GO_ON)
{
    return {Name, Needs, Starts, [&Log, Name, Code] {
                Log.append(Name);
                return Code;
            }};
}
} // namespace

// The start-up table: its steps run in its order, a step that ends the
// start ends it there, and a table whose order does not hold runs nothing.
class TestStartSteps : public QObject
{
    Q_OBJECT

private slots:
    void runsInOrderUntilAStepEndsTheStart()
    {
        QStringList Log;
        QStringList Ran;
        std::vector<T_START_STEP> const Steps = {Step("folder", {}, {"folder"}, Log),
                                                 Step("banks", {"folder"}, {"banks"}, Log),
                                                 Step("servers", {"banks"}, {"ports"}, Log)};
        QCOMPARE(APP_StartStepsFault(Steps), QString());
        QCOMPARE(APP_RunStartSteps(Steps, &Ran), APP_STEP_GO_ON);
        QCOMPARE(Log, QStringList({"folder", "banks", "servers"}));
        QCOMPARE(Ran, Log);

        Log.clear();
        Ran.clear();
        std::vector<T_START_STEP> const Refused = {Step("folder", {}, {"folder"}, Log),
                                                   Step("lock", {"folder"}, {"lock"}, Log, APP_EXIT_REFUSED),
                                                   Step("banks", {"lock"}, {"banks"}, Log)};
        QCOMPARE(APP_RunStartSteps(Refused, &Ran), APP_EXIT_REFUSED);
        QCOMPARE(Log, QStringList({"folder", "lock"}));
        QCOMPARE(Ran, Log);
    }

    void tableOutOfOrderRunsNothing_data()
    {
        QTest::addColumn<int>("Case");
        QTest::addColumn<QString>("Fault");
        QTest::newRow("a need started later")
            << 0 << "start-up step \"banks\" needs \"folder\", which no step before it starts";
        QTest::newRow("a need nobody starts")
            << 1 << "start-up step \"banks\" needs \"clock\", which no step before it starts";
        QTest::newRow("started twice") << 2 << "start-up step \"again\" starts \"folder\" again";
        QTest::newRow("a step listed twice") << 3 << "start-up step \"folder\" is listed twice";
    }

    void tableOutOfOrderRunsNothing()
    {
        QFETCH(int, Case);
        QFETCH(QString, Fault);
        QStringList Log;
        std::vector<std::vector<T_START_STEP>> const Tables = {
            {Step("banks", {"folder"}, {"banks"}, Log), Step("folder", {}, {"folder"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("banks", {"folder", "clock"}, {"banks"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("again", {}, {"folder"}, Log)},
            {Step("folder", {}, {"folder"}, Log), Step("folder", {}, {"other"}, Log)},
        };
        QCOMPARE(APP_StartStepsFault(Tables.at(Case)), Fault);
        QStringList Ran;
        QCOMPARE(APP_RunStartSteps(Tables.at(Case), &Ran), APP_EXIT_REFUSED);
        QVERIFY(Log.isEmpty());
        QVERIFY(Ran.isEmpty());
    }

    // The catalogue's rows fit after the rows the device runs before them.
    void catalogueRowsHoldTheirOrder()
    {
        QStringList Log;
        std::vector<T_START_STEP> Steps = {Step("before", {}, {"value types", "session lock", "settings"}, Log)};
        for (T_START_STEP &Row : VARSMANAGER_StartUpSteps())
            Steps.push_back(std::move(Row));
        QCOMPARE(APP_StartStepsFault(Steps), QString());
        QCOMPARE(APP_StartStepsFault(VARSMANAGER_StartUpSteps()),
                 QString("start-up step \"enumerations\" needs \"value types\", which no step before it starts"));
    }
};
DRX_TEST(TestStartSteps)

#include "tst_start_steps.moc"
