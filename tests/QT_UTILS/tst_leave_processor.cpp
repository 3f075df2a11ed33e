#include "drxtest.h"

#include "QT_UTILS/UTILS_LeaveProcessor.h"

#include <sched.h>

#include <atomic>
#include <thread>

namespace
{
cpu_set_t Allowed()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    sched_getaffinity(0, sizeof Set, &Set);
    return Set;
}

void Allow(cpu_set_t const &Set)
{
    sched_setaffinity(0, sizeof Set, &Set);
}

cpu_set_t Only(int A, int B = -1)
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    CPU_SET(A, &Set);
    if (B >= 0)
        CPU_SET(B, &Set);
    return Set;
}

// Two processors this process may run on; false with fewer.
bool TwoProcessors(int &A, int &B)
{
    cpu_set_t const Set = Allowed();
    A = B = -1;
    for (int Cpu = 0; Cpu < CPU_SETSIZE && B < 0; ++Cpu)
        if (CPU_ISSET(Cpu, &Set))
            (A < 0 ? A : B) = Cpu;
    return B >= 0;
}

// Notes where its work ran, each time it is started.
class T_PROBE : public QThread
{
public:
    std::atomic<int> RanOn{-1};
    std::atomic<int> Starts{0};

protected:
    void run() override
    {
        RanOn = sched_getcpu();
        ++Starts;
    }
};

// Runs Body on a thread of its own, so that this one keeps its processors.
template <typename F> void OnThread(F Body)
{
    std::thread(Body).join();
}
}

class TestLeaveProcessor : public QObject
{
    Q_OBJECT
private slots:
    // A thread on the processor named moves to another one it may run on, at
    // once, and may run on the same processors as before; one elsewhere, or
    // one with no other processor, stays where it is.
    void movesOffTheNamedProcessorOnly()
    {
        int A, B;
        if (!TwoProcessors(A, B))
            QSKIP("needs two processors");
        int Before = -1, Moved = -1, Again = -1, Unknown = -1, Alone = -1;
        bool SameSet = false, AloneSet = false;
        OnThread([&] {
            // Where it runs is read while it may run on A only: once it may
            // run on B too, the scheduler may move it there by itself.
            Allow(Only(A));
            Before = sched_getcpu();
            Allow(Only(A, B));
            UTILS_LeaveProcessor(A);
            Moved = sched_getcpu();
            cpu_set_t const After = Allowed();
            cpu_set_t const Both = Only(A, B);
            SameSet = CPU_EQUAL(&After, &Both);
            UTILS_LeaveProcessor(A);
            Again = sched_getcpu();
            UTILS_LeaveProcessor(-1);
            UTILS_LeaveProcessor(CPU_SETSIZE);
            Unknown = sched_getcpu();
            Allow(Only(A));
            UTILS_LeaveProcessor(A);
            Alone = sched_getcpu();
            cpu_set_t const Left = Allowed();
            cpu_set_t const JustA = Only(A);
            AloneSet = CPU_EQUAL(&Left, &JustA);
        });
        QCOMPARE(Before, A);
        QCOMPARE(Moved, B);
        QVERIFY(SameSet);
        QCOMPARE(Again, B);
        QCOMPARE(Unknown, B);
        QCOMPARE(Alone, A);
        QVERIFY(AloneSet);
    }

    // A thread started away runs its work off its creator's processor; the
    // same thread started again afterwards runs as before.
    void startedThreadLeavesItsCreator()
    {
        int A, B;
        if (!TwoProcessors(A, B))
            QSKIP("needs two processors");
        T_PROBE Probe;
        T_PROBE *const Thread = &Probe;
        int Creator = -1;
        bool Ended = false;
        OnThread([&] {
            Allow(Only(A));
            Allow(Only(A, B));
            Creator = sched_getcpu();
            UTILS_StartThreadAway(Thread);
            Ended = Thread->wait(10000);
        });
        QCOMPARE(Creator, A);
        QVERIFY(Ended);
        QCOMPARE(Probe.Starts.load(), 1);
        QCOMPARE(Probe.RanOn.load(), B);
        Probe.start();
        QVERIFY(Probe.wait(10000));
        QCOMPARE(Probe.Starts.load(), 2);
    }
};
DRX_TEST(TestLeaveProcessor)

#include "tst_leave_processor.moc"
