// PCIe transfer-slot ownership.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QAtomicInt>
#include <QThread>

#include <vector>

namespace
{
QString const Source = QStringLiteral("MISC/MISC_ClassPcieSlotManager");
QString const BadUser = QStringLiteral("Bad user asking for release slot.");

// Member pointers let one test body run against either kind of slot. The four pointer types all
// differ, so a wrong order in the initialisers does not compile, but mixing a slow member into the
// fast set would.
struct KIND
{
    bool (CLASS_PCIE_SLOT_MANAGER::*Ask)(int, int);
    void (CLASS_PCIE_SLOT_MANAGER::*Free)(int, int);
    int (CLASS_PCIE_SLOT_MANAGER::*User)(int);
    bool (CLASS_PCIE_SLOT_MANAGER::*Used)(int);
    // Read directly by the test to see the stored owner without going through the manager.
    CLASS_VARS_SIGNED<int> *Var;
    char const *FreeName;
};

KIND Kind(bool Fast)
{
    if (Fast)
        return {&CLASS_PCIE_SLOT_MANAGER::AskLockFastSlot,
                &CLASS_PCIE_SLOT_MANAGER::FreeLockFastSlot,
                &CLASS_PCIE_SLOT_MANAGER::GetUserForFastSlot,
                &CLASS_PCIE_SLOT_MANAGER::IsFastSlotUsed,
                nTRANSFER_FAST_PCIE_USED_BY_Desc,
                "FreeLockFastSlot"};
    return {&CLASS_PCIE_SLOT_MANAGER::AskLockSlowSlot,
            &CLASS_PCIE_SLOT_MANAGER::FreeLockSlowSlot,
            &CLASS_PCIE_SLOT_MANAGER::GetUserForSlowSlot,
            &CLASS_PCIE_SLOT_MANAGER::IsSlowSlotUsed,
            nTRANSFER_SLOW_PCIE_USED_BY_Desc,
            "FreeLockSlowSlot"};
}
}

// The owner of a slot is kept in the catalogue variables, not in M, so one manager can serve the
// whole class as long as init() resets both variables. An owner of 0 means the slot is free.
class TestPcieSlots : public QObject
{
    Q_OBJECT
    CLASS_PCIE_SLOT_MANAGER M;

private slots:
    void initTestCase() { MiscTest::BuildCatalogue(); }
    // Qt runs this before each test function and data row. The thread tests also call it
    // themselves, because their rounds share one function call.
    void init()
    {
        for (CLASS_VARS_SIGNED<int> *Var : {nTRANSFER_SLOW_PCIE_USED_BY_Desc, nTRANSFER_FAST_PCIE_USED_BY_Desc})
            Var->ResetVar({"INTERNAL"});
    }

    void askAndFree_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::newRow("slow") << false;
        QTest::newRow("fast") << true;
    }
    void askAndFree()
    {
        QFETCH(bool, fast);
        KIND const K = Kind(fast);
        KIND const Other = Kind(!fast);
        QVERIFY((M.*K.Ask)(1, 2));
        QCOMPARE((M.*K.User)(1), 2);
        QCOMPARE(MiscTest::Get(K.Var, 1).toInt(), 2);
        QVERIFY((M.*K.Used)(1));
        QVERIFY(!(M.*K.Used)(0));
        // The other kind's slot of the same number is independent.
        QVERIFY(!(M.*Other.Used)(1));
        // User 1 takes the other kind here so that the last check can show that freeing K's slot
        // left it alone.
        QVERIFY((M.*Other.Ask)(1, 1));
        // Held: refused for the owner and for anybody else.
        QVERIFY(!(M.*K.Ask)(1, 2));
        // The lock is not re-entrant: a user that already holds the slot also gets false, so false
        // does not mean that somebody else has it.
        QVERIFY(!(M.*K.Ask)(1, 1));
        QCOMPARE((M.*K.User)(1), 2);

        // A non-owner's free and the free of a free slot are traced and change nothing.
        QStringList Lines = MiscTest::Errors([&] {
            (M.*K.Free)(1, 3);
            (M.*K.Free)(0, 1);
        });
        // One line for user 3 freeing user 2's slot 1, one for freeing slot 0, which nobody holds.
        QCOMPARE(Lines.size(), 2);
        for (QString const &Line : Lines)
            QVERIFY2(MiscTest::IsLine(Line, Source, K.FreeName, BadUser), qPrintable(Line));
        QCOMPARE((M.*K.User)(1), 2);

        Lines = MiscTest::Errors([&] { (M.*K.Free)(1, 2); });
        QVERIFY(Lines.isEmpty());
        QCOMPARE((M.*K.User)(1), 0);
        QVERIFY((M.*K.Ask)(1, 3));
        QCOMPARE((M.*Other.User)(1), 1);
    }

    void badArguments()
    {
        // A slot outside 0..1 is never granted; a user the variable refuses never wins.
        QVERIFY(!M.AskLockSlowSlot(2, 1));
        QVERIFY(!M.AskLockSlowSlot(-1, 1));
        // Users 1 to 3 are granted slots in these tests; 4 lies above that range and 0 is the
        // value of a free slot.
        QVERIFY(!M.AskLockSlowSlot(0, 4));
        QVERIFY(!M.AskLockSlowSlot(0, 0));
        QCOMPARE(M.GetUserForSlowSlot(0), 0);
        QStringList const Lines = MiscTest::Errors([&] { M.FreeLockSlowSlot(5, 1); });
        QVERIFY(!Lines.isEmpty());
        // Only the last line is compared, which leaves room for other lines traced before it.
        QVERIFY(MiscTest::IsLine(Lines.last(), Source, "FreeLockSlowSlot", BadUser));
    }

    // The owner is written straight to the variable, value 1 at index 0, without an ask. The
    // manager must honour it, and must let user 1 free a slot it never asked for through M.
    void otherWriterSeen()
    {
        MiscTest::Set(nTRANSFER_FAST_PCIE_USED_BY_Desc, 1, 0);
        QVERIFY(!M.AskLockFastSlot(0, 2));
        QCOMPARE(M.GetUserForFastSlot(0), 1);
        M.FreeLockFastSlot(0, 1);
        QVERIFY(M.AskLockFastSlot(0, 2));
    }

    void oneWinnerAmongThreads()
    {
        for (int Round = 0; Round < 20; ++Round)
        {
            init();
            QAtomicInt Winners;
            QAtomicInt Go;
            std::vector<QThread *> Threads;
            // Nine threads, three for each user, so copies of the same user compete too. User is
            // captured by value because the loop changes it before the threads read it.
            for (int User = 1; User <= 3; ++User)
                for (int Copy = 0; Copy < 3; ++Copy)
                    Threads.push_back(QThread::create([&, User] {
                        // Threads spin until Go is set, so that they ask at nearly the same moment
                        // instead of in the order they were started.
                        while (Go.loadAcquire() == 0)
                            QThread::yieldCurrentThread();
                        if (M.AskLockSlowSlot(0, User))
                            Winners.fetchAndAddOrdered(1);
                    }));
            for (QThread *T : Threads)
                T->start();
            Go.storeRelease(1);
            for (QThread *T : Threads)
            {
                // A QThread must have finished before it is deleted, and Winners is final only
                // once every thread has been waited for.
                T->wait();
                delete T;
            }
            QCOMPARE(Winners.loadAcquire(), 1);
            QVERIFY(M.GetUserForSlowSlot(0) != 0);
        }
    }

    // If checking the owner and clearing it were separate steps, this could happen: free A and
    // free B both see owner 2, A clears it, the asker takes the slot as 3, then B clears it again.
    // The slot would end with owner 0 instead of 3.
    void doubleFreeRace()
    {
        // Two frees by the owner race an asker: a slot the asker just won is never released.
        for (int Round = 0; Round < 50; ++Round)
        {
            init();
            QVERIFY(M.AskLockSlowSlot(1, 2));
            QAtomicInt Go;
            QAtomicInt FreesDone;
            bool Won = false;
            std::vector<QThread *> Threads;
            for (int i = 0; i < 2; ++i)
                Threads.push_back(QThread::create([&] {
                    while (Go.loadAcquire() == 0)
                        QThread::yieldCurrentThread();
                    M.FreeLockSlowSlot(1, 2);
                    FreesDone.fetchAndAddOrdered(1);
                }));
            Threads.push_back(QThread::create([&] {
                while (Go.loadAcquire() == 0)
                    QThread::yieldCurrentThread();
                while (!Won)
                {
                    // Read before asking, so that the final attempt starts after both frees have
                    // returned. Read afterwards, the loop could stop on an attempt made while the
                    // slot was still held. It also ends the loop if the slot is never granted.
                    bool const Last = FreesDone.loadAcquire() == 2;
                    Won = M.AskLockSlowSlot(1, 3);
                    if (Last)
                        break;
                }
            }));
            // One of the two frees comes from a user that no longer owns the slot and is traced,
            // so the lines are collected here and dropped.
            MiscTest::Errors([&] {
                for (QThread *T : Threads)
                    T->start();
                Go.storeRelease(1);
                for (QThread *T : Threads)
                {
                    T->wait();
                    delete T;
                }
            });
            QVERIFY(Won);
            QCOMPARE(M.GetUserForSlowSlot(1), 3);
        }
    }
};
DRX_TEST(TestPcieSlots)

#include "tst_pcie.moc"
