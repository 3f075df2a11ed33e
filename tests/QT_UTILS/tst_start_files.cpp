#include "drxtest.h"

#include "QT_UTILS/UTILS_StartFiles.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TestStartFiles : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { UTILS_FinishStartFiles(); }

    // Groups run on helper threads; each one's results are taken once, by
    // name; a second take, or a name no helper runs, runs the given work in
    // place.
    void aheadResultsAreTakenOnceByName()
    {
        std::mutex Lock;
        QStringList Helper;
        QStringList Here;
        auto Work = [&](QString const &Name, std::vector<bool> Results) {
            return [&, Name, Results] {
                std::lock_guard<std::mutex> Locker(Lock);
                (QThread::currentThread() == qApp->thread() ? Here : Helper).append(Name);
                return Results;
            };
        };
        UTILS_StartFilesAhead({{"A", Work("A", {true, false})}, {"B", Work("B", {false})}, {"C", Work("C", {})}});
        QCOMPARE(UTILS_TakeStartFiles("B", Work("B here", {true, true, true})), std::vector<bool>({false}));
        QCOMPARE(UTILS_TakeStartFiles("A", Work("A here", {})), std::vector<bool>({true, false}));
        QCOMPARE(UTILS_TakeStartFiles("A", Work("A again", {true})), std::vector<bool>({true}));
        QCOMPARE(UTILS_TakeStartFiles("D", Work("D", {false, true})), std::vector<bool>({false, true}));
        UTILS_FinishStartFiles();
        Helper.sort();
        QCOMPARE(Helper, QStringList({"A", "B", "C"}));
        QCOMPARE(Here, QStringList({"A again", "D"}));
        // Results wait to be taken after the helpers ended.
        QCOMPARE(UTILS_TakeStartFiles("C", Work("C here", {true})), std::vector<bool>());
        QCOMPARE(Here.size(), 2);
    }

    // A take waits until the helper has finished that group's work, however
    // long it runs.
    void takeWaitsForTheWorkToEnd()
    {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Started = false;
        bool Released = false;
        std::atomic<bool> Ended{false};
        UTILS_StartFilesAhead({{"slow", [&] {
                                    std::unique_lock<std::mutex> Locker(Lock);
                                    Started = true;
                                    Changed.notify_all();
                                    Changed.wait(Locker, [&] { return Released; });
                                    Ended = true;
                                    return std::vector<bool>{true};
                                }}});
        // Releases the work only once it runs, from another thread, while
        // this one waits in the take.
        std::thread Releaser([&] {
            std::unique_lock<std::mutex> Locker(Lock);
            Changed.wait(Locker, [&] { return Started; });
            Released = true;
            Changed.notify_all();
        });
        std::vector<bool> const Results = UTILS_TakeStartFiles("slow", [] { return std::vector<bool>{false}; });
        QVERIFY(Ended);
        QCOMPARE(Results, std::vector<bool>({true}));
        Releaser.join();
    }
};
DRX_TEST(TestStartFiles)

#include "tst_start_files.moc"
