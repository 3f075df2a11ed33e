#include "drxtest.h"

#include "QT_UTILS/UTILS_AfterStart.h"

#include <memory>
#include <thread>

class TestAfterStart : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { UTILS_RunAfterStart(); }

    // Outside the start, work runs at once; during it, work from any thread
    // is kept, and runs in the order it came when the kept work is run;
    // what it held goes with it.
    void keptDuringTheStartOnly()
    {
        QStringList Ran;
        UTILS_AfterStart([&] { Ran << "before"; });
        QCOMPARE(Ran, QStringList{"before"});

        UTILS_BeginAfterStart();
        auto Held = std::make_shared<int>(1);
        std::weak_ptr<int> const Watch = Held;
        UTILS_AfterStart([&Ran, Held] { Ran << "first"; });
        Held.reset();
        std::thread([&] { UTILS_AfterStart([&] { Ran << "other thread"; }); }).join();
        UTILS_AfterStart([&] { Ran << "last"; });
        QCOMPARE(Ran, QStringList{"before"});
        QVERIFY(!Watch.expired());

        UTILS_RunAfterStart();
        QCOMPARE(Ran, (QStringList{"before", "first", "other thread", "last"}));
        QVERIFY(Watch.expired());
        UTILS_RunAfterStart();
        QCOMPARE(Ran.size(), 4);
        UTILS_EndAfterStart(0);
    }

    // The end of the start hands what was kept to the event loop, not
    // before it runs; work that comes afterwards runs at once.
    void theEndRunsTheKeptWorkFromTheEventLoop()
    {
        QStringList Ran;
        UTILS_BeginAfterStart();
        UTILS_AfterStart([&] { Ran << "kept"; });
        UTILS_EndAfterStart(0);
        QVERIFY(Ran.isEmpty());
        UTILS_AfterStart([&] { Ran << "after"; });
        QCOMPARE(Ran, QStringList{"after"});
        QTRY_COMPARE(Ran, (QStringList{"after", "kept"}));
    }
};
DRX_TEST(TestAfterStart)

#include "tst_after_start.moc"
