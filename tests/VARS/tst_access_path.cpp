#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsLock.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

// The read and write path: index values taken in place, the variable's own
// lock, the copy of the sources made for the callbacks, the inline store read.

namespace
{
QStringList const Src{"INTERNAL"};
QStringList Seen;

// Callbacks that change the list they are given.
void SetAndTag(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int, int Index)
{
    Sources->append("SET");
    Var->CacheWriteVarValue(New, Index, QString());
}
int GetAndTag(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int Index)
{
    Sources->append("GET");
    return Var->CacheReadVarValue(Index, QString());
}

CLASS_VARS::_VARS_INIT_DESC SeeingHooks()
{
    CLASS_VARS::_VARS_INIT_DESC Desc;
    Desc.BeforeSet = [](CLASS_VARS *, QStringList const &S) {
        Seen << "beforeset " + S.join(",");
        return true;
    };
    Desc.AfterChange = [](CLASS_VARS *, QStringList const &S, QVariant const &V, int) {
        Seen << "changed " + S.join(",") + " " + V.toString();
    };
    Desc.AfterNotChange = [](CLASS_VARS *, QStringList const &S, QVariant const &V, int) {
        Seen << "notchanged " + S.join(",") + " " + V.toString();
    };
    Desc.BeforeGet = [](CLASS_VARS *, QStringList const &S) {
        Seen << "beforeget " + S.join(",");
        return true;
    };
    Desc.AfterGet = [](CLASS_VARS *, QStringList const &S, QVariant const &V, int) {
        Seen << "afterget " + S.join(",") + " " + V.toString();
    };
    return Desc;
}

CLASS_VARS_SIGNED<int> *MakeSigned(CLASS_VARS_INDEX const *Index, CLASS_VARS::_VARS_INIT_DESC const *Desc,
                                   CLASS_VARS_SIGNED<int>::T_GET Get = nullptr,
                                   CLASS_VARS_SIGNED<int>::T_SET Set = nullptr)
{
    return new CLASS_VARS_SIGNED<int>(1, 1, "T", "G", "S", "V", VAR_FLAG_COMPARE, 0, 1000, 0, true, Index, nullptr, "",
                                      "", 0, 0, "", Get, Set, nullptr, nullptr, nullptr, Desc, nullptr, "SDWORD");
}

// Increments a counter under the lock, taking it a second time inside.
class LockedCounter : public QThread
{
public:
    LockedCounter(CLASS_VARS_LOCK *LockArg, int *CounterArg) : Lock(LockArg), Counter(CounterArg) {}
    void run() override
    {
        for (int i = 0; i < 20000; ++i)
        {
            CLASS_VARS_LOCKER Outer(Lock);
            int const Before = *Counter;
            {
                CLASS_VARS_LOCKER Inner(Lock);
                *Counter = Before + 1;
            }
        }
    }

private:
    CLASS_VARS_LOCK *Lock;
    int *Counter;
};
} // namespace

class TestAccessPath : public QObject
{
    Q_OBJECT
    CLASS_VARS_DIM D2{"D2", 0, 1, nullptr, 0};
    CLASS_VARS_DIM D3{"D3", 1, 3, nullptr, 0};
    CLASS_VARS_DIM Reversed{"REV", 5, 2, nullptr, 0};

private slots:
    void initTestCase() { qRegisterMetaType<SDWord>("SDWord"); }

    // A braced list longer than the inline room, a vector and a QList agree,
    // on the linear index and on the partial fold left by a refused value.
    void indexValuesOfEveryForm_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("linear");
        QTest::newRow("first") << QList<int>{0, 1, 0, 1, 0} << true << 0;
        QTest::newRow("last") << QList<int>{1, 3, 1, 3, 1} << true << 71;
        QTest::newRow("middle") << QList<int>{1, 2, 0, 3, 1} << true << 36 + 12 + 0 + 4 + 1;
        QTest::newRow("refused fourth") << QList<int>{1, 2, 1, 4, 0} << false << 36 + 12 + 6;
        QTest::newRow("refused first") << QList<int>{2, 1, 0, 1, 0} << false << 0;
        QTest::newRow("short") << QList<int>{0, 1, 0, 1} << false << 0;
    }
    void indexValuesOfEveryForm()
    {
        QFETCH(QList<int>, values);
        QFETCH(bool, ok);
        QFETCH(int, linear);
        CLASS_VARS_INDEX Index("I5", {&D2, &D3, &D2, &D3, &D2}, 0);
        QCOMPARE(Index.GetNumberOfItems(), 72);
        int FromList = -1;
        QCOMPARE(Index.VerifyVarIndex(values, &FromList), ok);
        QCOMPARE(FromList, linear);
        std::vector<int> const Vector(values.begin(), values.end());
        int FromVector = -1;
        QCOMPARE(Index.VerifyVarIndex(Vector, &FromVector), ok);
        QCOMPARE(FromVector, linear);
        if (values.size() == 5)
        {
            int FromBraces = -1;
            QCOMPARE(Index.VerifyVarIndex(T_VARS_INDEX_VALUES{values[0], values[1], values[2], values[3], values[4]},
                                          &FromBraces),
                     ok);
            QCOMPARE(FromBraces, linear);
        }
    }

    // A dimension whose range is reversed, or missing, takes no value.
    void emptyRangesRefuseEveryValue()
    {
        CLASS_VARS_INDEX WithReversed("IR", {&D2, &Reversed}, 0);
        CLASS_VARS_INDEX WithMissing("IM", {&D2, nullptr}, 0);
        int Linear = -1;
        for (int Value : {-1, 0, 2, 3, 5, 6})
        {
            QVERIFY(!WithReversed.VerifyVarIndex(T_VARS_INDEX_VALUES{0, Value}, &Linear));
            QVERIFY(!WithMissing.VerifyVarIndex(T_VARS_INDEX_VALUES{1, Value}, &Linear));
        }
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Scalar(MakeSigned(nullptr, nullptr));
        QVERIFY(Scalar->VerifyVarIndex(T_VARS_INDEX_VALUES{}, &Linear));
        QCOMPARE(Linear, 0);
        QVERIFY(!Scalar->VerifyVarIndex(T_VARS_INDEX_VALUES{0}, &Linear));
    }

    // Every indexed form reads and writes the same position, and a read after
    // a write sees the new value, also in a named cache instance.
    void indexedFormsSeeTheLatestValue()
    {
        CLASS_VARS_INDEX Index("I2", {&D2, &D3}, 0);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(&Index, nullptr));
        std::vector<int> const At{1, 2};
        for (int Value : {5, 9, 0, 9})
        {
            Var->SetVarSigned(Src, Value, {1, 2});
            QCOMPARE(Var->GetVarSignedValue(Src, At), Value);
            QCOMPARE(Var->GetVarSigned(Src, {1, 2}), Value);
            QCOMPARE(Var->LinearGetVarSignedValue(Src, 4), Value);
            QCOMPARE(Var->Get(Src, {1, 2}), QVariant(Value));
        }
        QCOMPARE(Var->GetVarSignedValue(Src, {1, 1}), 0);
        Var->AddCacheInstance("K");
        Var->LinearSetVarSigned(Src, 3, 4, "K");
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 4, "K"), 3);
        Var->LinearSetVarSigned(Src, 4, 4, "K");
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 4, "K"), 4);
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 4), 9);
        // A missing instance answers the store's neutral value (its minimum).
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 4, "NONE"), 0);
    }

    // The callbacks change a copy of the sources: the hooks and the signal that
    // follow see the change, the caller's list does not.
    void callbacksChangeTheirCopyOfTheSources()
    {
        CLASS_VARS::_VARS_INIT_DESC const Hooks = SeeingHooks();
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(nullptr, &Hooks, GetAndTag, SetAndTag));
        QSignalSpy Spy(Var.get(), &CLASS_VARS::SIGNAL_NewValueEvent);
        QStringList const Caller{"INTERNAL", "7"};
        Seen.clear();
        Var->LinearSetVarSigned(Caller, 4, 0);
        QCOMPARE(Seen, QStringList({"beforeset INTERNAL,7", "changed INTERNAL,7,GET,SET,GET 4"}));
        QCOMPARE(Spy.size(), 1);
        QCOMPARE(Spy.at(0).at(1).toStringList(), QStringList({"INTERNAL", "7", "GET", "SET", "GET"}));
        Seen.clear();
        Var->LinearSetVarSigned(Caller, 4, 0);
        QCOMPARE(Seen, QStringList({"beforeset INTERNAL,7", "notchanged INTERNAL,7,GET 4"}));
        Seen.clear();
        QCOMPARE(Var->LinearGetVarSigned(Caller, 0), 4);
        QCOMPARE(Seen, QStringList({"beforeget INTERNAL,7", "afterget INTERNAL,7,GET 4"}));
        QCOMPARE(Caller, QStringList({"INTERNAL", "7"}));

        // Without callbacks the hooks see the caller's list as it is.
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Plain(MakeSigned(nullptr, &Hooks));
        Seen.clear();
        Plain->LinearSetVarSigned(Caller, 2, 0);
        Plain->LinearGetVarSigned(Caller, 0);
        QCOMPARE(Seen, QStringList({"beforeset INTERNAL,7", "changed INTERNAL,7 2", "beforeget INTERNAL,7",
                                    "afterget INTERNAL,7 2"}));
    }

    // A hook may read and write the variable it is called for.
    void hooksReenterTheirVariable()
    {
        static CLASS_VARS_SIGNED<int> *Self = nullptr;
        CLASS_VARS::_VARS_INIT_DESC Hooks;
        Hooks.AfterChange = [](CLASS_VARS *, QStringList const &S, QVariant const &V, int Index) {
            Seen << QString::number(Self->LinearGetVarSignedValue(S, Index));
            if (V.toInt() < 3)
                Self->LinearSetVarSigned(S, V.toInt() + 1, Index);
        };
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(nullptr, &Hooks));
        Self = Var.get();
        Seen.clear();
        Var->LinearSetVarSigned(Src, 1, 0);
        QCOMPARE(Seen, QStringList({"1", "2", "3"}));
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 0), 3);
    }

    // The lock excludes other threads while one holds it, once or twice: the
    // other enters only once the holder has let go as often as it took it.
    // The waits for it to enter only give a lock that fails its chance; one
    // that holds passes however long the other takes to ask.
    void lockExcludesOtherThreads()
    {
        CLASS_VARS_LOCK Lock;
        std::atomic<int> Depth{0};
        int DepthSeen = -1;
        QSemaphore Entered;
        Lock.lock();
        Lock.lock();
        Depth = 2;
        std::unique_ptr<QThread> Other(QThread::create([&] {
            CLASS_VARS_LOCKER Locker(&Lock);
            DepthSeen = Depth.load();
            Entered.release();
        }));
        Other->start();
        QVERIFY(!Entered.tryAcquire(1, 100));
        Depth = 1;
        Lock.unlock();
        QVERIFY(!Entered.tryAcquire(1, 100));
        Depth = 0;
        Lock.unlock();
        Entered.acquire();
        QCOMPARE(DepthSeen, 0);
        QVERIFY(Other->wait(60000));
    }

    // Threads that take it at once, once and again inside, lose no count.
    // None yields inside its loop: beside busy processes each yield would
    // give a whole time slice away.
    void lockKeepsEveryCount()
    {
        CLASS_VARS_LOCK Lock;
        int Counter = 0;
        std::vector<std::unique_ptr<LockedCounter>> Threads;
        for (int i = 0; i < 4; ++i)
            Threads.emplace_back(new LockedCounter(&Lock, &Counter));
        for (auto &Thread : Threads)
            Thread->start();
        for (auto &Thread : Threads)
            QVERIFY(Thread->wait(60000));
        QCOMPARE(Counter, 4 * 20000);
    }

    // A try takes the lock when free or held by this thread (once more),
    // never while another thread holds it.
    void tryLockNeverWaits()
    {
        CLASS_VARS_LOCK Lock;
        QVERIFY(Lock.try_lock());
        QVERIFY(Lock.try_lock());
        Lock.unlock();
        bool ElsewhereWhileHeld = true;
        std::unique_ptr<QThread> Other(QThread::create([&] { ElsewhereWhileHeld = Lock.try_lock(); }));
        Other->start();
        QVERIFY(Other->wait(60000));
        QVERIFY(!ElsewhereWhileHeld);
        Lock.unlock();
        bool ElsewhereWhenFree = false;
        Other.reset(QThread::create([&] {
            ElsewhereWhenFree = Lock.try_lock();
            if (ElsewhereWhenFree)
                Lock.unlock();
        }));
        Other->start();
        QVERIFY(Other->wait(60000));
        QVERIFY(ElsewhereWhenFree);
        QVERIFY(Lock.try_lock());
        Lock.unlock();
    }
};

DRX_TEST(TestAccessPath)
#include "tst_access_path.moc"
