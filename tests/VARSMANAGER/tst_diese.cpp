/*
 * Checks how a CLASS_DIESE_MANAGER re-sends variable values to a client after that client writes a
 * mode to xDIESE. The write passes through SetDiese into the manager's cache, the event loop then
 * produces the dump, and the callbacks registered in initTestCase append what goes out to Log,
 * which the tests read back. GetDiese and SetDiese reach the manager through the global
 * VarsExtDieseManager, so a test that writes xDIESE sets this pointer first and clears it before
 * its local manager is destroyed. batchBudget and cache call the manager's methods directly
 * instead.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_ClassDieseManager.h"
#include "catalogue/CATALOGUE_Flags.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

namespace
{
// The flag word of xDIESE's catalogue row.
constexpr unsigned int DieseFlags = VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN |
                                    VAR_FLAG_WRITE_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN |
                                    VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_UPDATE_LCD | VAR_FLAG_MOC |
                                    VAR_FLAG_UPDATE_MTVW | VAR_FLAG_READ_MTVW | VAR_FLAG_WRITE_MTVW |
                                    VAR_FLAG_UPDATE_CUEDECK;
// Read and written by INTERNAL and external clients; an equal value is no change.
constexpr unsigned int Setting =
    VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;

// Setter handed to xDIESE, so that a write reaches the manager's cache, which keeps one value per
// requesting key. Sources goes on as a pointer because SetCacheValue can extend the list: in
// cache(), {EXTERN, K} becomes {EXTERN, K, K}.
void SetDiese(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int New, int, int Index)
{
    // The mask keeps the low byte, so the modes 1 to 3 pass unchanged while 256 would arrive as 0.
    VarsExtDieseManager->SetCacheValue(static_cast<unsigned int>(Index), static_cast<unsigned char>(New & 0xFF),
                                       Sources);
}
// The answer depends on who asks: the cache looks the value up by the key in Sources, and a key
// that has written nothing reads 0.
int GetDiese(CLASS_VARS_SIGNED<int> *, QStringList *Sources, int Index)
{
    return VarsExtDieseManager->GetCacheValue(static_cast<unsigned int>(Index), Sources);
}

// One outgoing call as seen by the registered callbacks. The three registries share this record,
// so the meaning of Index and Count depends on Registry.
struct Sent
{
    // "get" for a single value, "all" for a whole array, "set" for a written value.
    QString Registry;
    QStringList Sources;
    // Compared as an address and used as a hash key; the tests do not follow it.
    CLASS_VARS *Var;
    // Holds -1 for "all", where no single index applies.
    int Index;
    // Number of values carried: 1 for "get", the array size for "all". For "set" it is the value
    // itself, which is how modes() recognises the closing 0.
    int Count;
};
} // namespace

class TestDiese : public QObject
{
    Q_OBJECT
    QList<Sent> Log;
    // Registration keys in the order get, get-all, set. cleanupTestCase depends on that order,
    // because a key has to go back to the registry that issued it.
    QList<unsigned int> Keys[3];

    // Builds a plain variable without getter or setter callbacks. The caller owns the result and
    // wraps it in a unique_ptr. A null Index makes a scalar, and VAR_EXT_VarsFctDesc makes the
    // variable report to the Extern registries that fill Log.
    CLASS_VARS_SIGNED<int> *MakeVar(QString const &Name, CLASS_VARS_INDEX const *Index, unsigned int Flags)
    {
        return new CLASS_VARS_SIGNED<int>(100, 100, "VAR_TYPE_EXTERNAL", "G", "S", Name, Flags, 0, 100, 0, true, Index,
                                          nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                          &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
    }

    // Runs the event loop until the manager has no request left, and returns false if some are
    // still pending after 20 seconds. The manager works from the event loop, so a plain sleep here
    // would make no progress.
    bool WaitIdle()
    {
        QElapsedTimer Timer;
        Timer.start();
        // The request arrives through a queued connection.
        QCoreApplication::processEvents();
        // The 50 ms bound on each pass lets the time limit be checked even while events keep
        // coming.
        while (VarsExtDieseManager->PendingRequests() > 0 && Timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // One more pass delivers what the last step of the dump may have posted.
        QCoreApplication::processEvents();
        return VarsExtDieseManager->PendingRequests() == 0;
    }

private slots:
    void initTestCase()
    {
        // Qt needs the type registered to copy an SDWord argument through a queued connection.
        qRegisterMetaType<SDWord>("SDWord");
        Keys[0] << VARSMANAGER_CallBackExtern_ExtSendGet_Register(
            [this](CLASS_VARS *Var, QStringList const &Src, int Index, QVariant const &) {
                Log.append({"get", Src, Var, Index, 1});
            });
        Keys[1] << VARSMANAGER_CallBackExtern_ExtSendGetAll_Register(
            [this](CLASS_VARS *Var, QStringList const &Src, QList<QVariant> const &Values) {
                Log.append({"all", Src, Var, -1, Values.size()});
            });
        Keys[2] << VARSMANAGER_CallBackExtern_ExtSendSet_Register(
            [this](CLASS_VARS *Var, QStringList const &Src, int Index, QVariant const &V) {
                Log.append({"set", Src, Var, Index, V.toInt()});
            });
    }
    // The callbacks capture this, so they must leave the registries before the test object goes.
    void cleanupTestCase()
    {
        VARSMANAGER_CallBackExtern_ExtSendGet_Unregister(Keys[0].first());
        VARSMANAGER_CallBackExtern_ExtSendGetAll_Unregister(Keys[1].first());
        VARSMANAGER_CallBackExtern_ExtSendSet_Unregister(Keys[2].first());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("all") << 1;
        QTest::newRow("different") << 2;
        QTest::newRow("compatible") << 3;
    }
    // Runs one complete dump per mode and counts the values K1 receives for each variable. Mode 1
    // must send every index of the ordinary arrays, modes 2 and 3 just the indexes that were
    // written.
    void modes()
    {
        QFETCH(int, mode);
        CLASS_VARS_DIM Small("DIM_S", 0, 9, nullptr, 0);
        CLASS_VARS_DIM Big("DIM_B", 0, 5999, nullptr, 0);
        // Bounds are inclusive, so this dimension has 402653208 entries, far too many to visit one
        // by one during a dump.
        CLASS_VARS_DIM Huge("DIM_H", 0, 402653207, nullptr, 0);
        CLASS_VARS_INDEX SmallIdx("IDX_S", {&Small}, 0);
        CLASS_VARS_INDEX BigIdx("IDX_B", {&Big}, 0);
        CLASS_VARS_INDEX HugeIdx("IDX_H", {&Huge}, 0);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese(new CLASS_VARS_SIGNED<int>(
            10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
            "#", 0, 0, "", GetDiese, SetDiese, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE"));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Scalar(MakeVar("xA", nullptr, Setting));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Indexed(MakeVar("xB", &SmallIdx, Setting));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Large(MakeVar("xC", &BigIdx, Setting));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Enormous(MakeVar("xD", &HugeIdx, Setting));
        // These writes decide the expected counts: one stored entry each in Scalar, Indexed and
        // Large, two in Enormous. The highest valid indexes 5999 and 402653207 are used on
        // purpose, to cover the upper bound.
        Scalar->LinearSetVarSigned({"INIT"}, 5, 0);
        Indexed->LinearSetVarSigned({"INIT"}, 6, 3);
        Large->LinearSetVarSigned({"INIT"}, 7, 5999);
        Enormous->LinearSetVarSigned({"INIT"}, 8, 402653207);
        Enormous->LinearSetVarSigned({"INIT"}, 9, 12);
        // Declared after the variables it points to, so it is destroyed before them.
        CLASS_DIESE_MANAGER Manager(
            Diese.get(), {Diese.get(), Scalar.get(), Indexed.get(), Large.get(), Enormous.get()}, {"DIESE EXTERN"});
        VarsExtDieseManager = &Manager;
        Log.clear();
        // Writing 0 asks for no dump, hence no pending request once the queued call has had its
        // chance to arrive.
        Diese->LinearSetVarSigned({"EXTERN", "K1"}, 0, 0);
        QCoreApplication::processEvents();
        QCOMPARE(Manager.PendingRequests(), 0);
        Log.clear();
        Diese->LinearSetVarSigned({"EXTERN", "K1"}, mode, 0);
        QCOMPARE(Diese->LinearGetVarSignedValue({"EXTERN", "K1"}, 0), mode);
        // Drops what the write and the read-back logged, so that the checks below see the dump
        // alone.
        Log.clear();
        QVERIFY(WaitIdle());

        QStringList const Reader{"DIESE EXTERN", "", "K1"};
        int Reads = 0;
        QHash<CLASS_VARS *, int> PerVar;
        for (Sent const &S : Log)
        {
            // Written values, such as the closing "#", are checked separately below.
            if (S.Registry == "set")
                continue;
            // Each value is addressed to K1 under the DIESE EXTERN source, and xDIESE itself is
            // not part of the dump.
            QCOMPARE(S.Sources, Reader);
            QVERIFY(S.Var != Diese.get());
            PerVar[S.Var] += S.Count;
            ++Reads;
        }
        // The huge variable is re-sent from its two stored entries only.
        QCOMPARE(PerVar.value(Enormous.get()), 2);
        if (mode == 1)
        {
            // Full arrays: indexes 0 to 9 give 10 values, 0 to 5999 give 6000, whether they arrive
            // singly or in array sends.
            QCOMPARE(PerVar.value(Indexed.get()), 10);
            QCOMPARE(PerVar.value(Large.get()), 6000);
        }
        else
        {
            QCOMPARE(PerVar.value(Scalar.get()), 1);
            QCOMPARE(PerVar.value(Indexed.get()), 1);
            QCOMPARE(PerVar.value(Large.get()), 1);
        }
        // The dump ends with "#" = 0 to the requester alone.
        QCOMPARE(Log.last().Registry, QString("set"));
        QCOMPARE(Log.last().Var, Diese.get());
        QCOMPARE(Log.last().Count, 0);
        QCOMPARE(Log.last().Sources, (QStringList{"INTERNAL", "", "K1"}));
        // The cached mode has returned to 0 as well, not just the value sent out.
        QCOMPARE(Diese->LinearGetVarSignedValue({"EXTERN", "K1"}, 0), 0);
        VarsExtDieseManager = nullptr;
    }

    // A requester whose connection has a backlog of unsent output waits; the
    // requests behind it are served meanwhile.
    void backloggedRequesterWaits()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "TCP_SERVER_TEST", nullptr);
        QVERIFY(Port.Open());
        QTcpSocket Sleeper;
        // Small buffers on the receiving side make the unread data pile up in the server after
        // fewer sends.
        Sleeper.setReadBufferSize(4096);
        Sleeper.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        Sleeper.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
        QVERIFY(Sleeper.waitForConnected(2000));
        QTRY_COMPARE(Port.GetConnectionCount(), DWord(1));
        // Rebuilds the key under which the server knows this client: address, underscore, port.
        QString const Key = Sleeper.localAddress().toString() + "_" + QString::number(Sleeper.localPort());
        // The system's socket buffers swallow the first blocks, so the number of sends needed is
        // not known in advance.
        while (!CLASS_UNIVERSALPORT::IsClientBacklogged(Key))
        {
            QVERIFY(Port.SendData(QByteArray(256 * 1024, 'x'), Key));
            QCoreApplication::processEvents();
        }

        std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese(new CLASS_VARS_SIGNED<int>(
            10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
            "#", 0, 0, "", GetDiese, SetDiese, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE"));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Scalar(MakeVar("xA", nullptr, Setting));
        CLASS_DIESE_MANAGER Manager(Diese.get(), {Diese.get(), Scalar.get()}, {"DIESE EXTERN"});
        VarsExtDieseManager = &Manager;
        // The blocked client asks first. If the manager served strictly in order, K2 would never
        // finish.
        Diese->LinearSetVarSigned({"EXTERN", Key}, 1, 0);
        Diese->LinearSetVarSigned({"EXTERN", "K2"}, 1, 0);
        Log.clear();
        // A dump counts as finished when its closing set, addressed to the requester, is in Log.
        auto Done = [this](QString const &Requester) {
            for (Sent const &S : Log)
                if (S.Registry == "set" && S.Sources == QStringList{"INTERNAL", "", Requester})
                    return true;
            return false;
        };
        QTRY_VERIFY(Done("K2"));
        // Gives the manager time to serve the blocked client wrongly before checking that it has
        // not.
        QTest::qWait(100);
        QCOMPARE(Manager.PendingRequests(), 1);
        QVERIFY(!Done(Key));
        // Once the client reads, its request is served.
        Sleeper.setReadBufferSize(0);
        QTRY_VERIFY_WITH_TIMEOUT(Done(Key), 20000);
        QCOMPARE(Manager.PendingRequests(), 0);
        VarsExtDieseManager = nullptr;
    }

    // A requester let go for not reading gets nothing more produced for it.
    void letGoRequesterIsDropped()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "TCP_SERVER_TEST", nullptr);
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings;
        // A 64 KiB limit on unsent output, so that the server soon gives up on a client that does
        // not read.
        Settings.SetMaxClientOutput(64 * 1024);
        Port.SetConfiguration(Settings);
        QVERIFY(Port.Open());
        QTcpSocket Sleeper;
        Sleeper.setReadBufferSize(4096);
        Sleeper.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        Sleeper.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
        QVERIFY(Sleeper.waitForConnected(2000));
        QTRY_COMPARE(Port.GetConnectionCount(), DWord(1));
        QString const Key = Sleeper.localAddress().toString() + "_" + QString::number(Sleeper.localPort());
        QVERIFY(!CLASS_UNIVERSALPORT::IsClientLetGo(Key));
        // Stops as soon as the server drops the connection; 1000 rounds of 16 KiB bound the
        // attempt. The result of SendData is left unchecked because a send may fail once the
        // client is gone.
        for (int Round = 0; Round < 1000 && Port.GetConnectionCount() == 1; ++Round)
        {
            Port.SendData(QByteArray(16 * 1024, 'x'), Key);
            QCoreApplication::processEvents();
        }
        QCOMPARE(Port.GetConnectionCount(), DWord(0));
        // The key is still remembered as let go after its connection has disappeared, which is
        // what the manager can go by.
        QVERIFY(CLASS_UNIVERSALPORT::IsClientLetGo(Key));

        std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese(new CLASS_VARS_SIGNED<int>(
            10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
            "#", 0, 0, "", GetDiese, SetDiese, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE"));
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Scalar(MakeVar("xA", nullptr, Setting));
        Scalar->LinearSetVarSigned({"INIT"}, 5, 0);
        CLASS_DIESE_MANAGER Manager(Diese.get(), {Diese.get(), Scalar.get()}, {"DIESE EXTERN"});
        VarsExtDieseManager = &Manager;
        Diese->LinearSetVarSigned({"EXTERN", Key}, 1, 0);
        Log.clear();
        QVERIFY(WaitIdle());
        // Scalar holds a stored 5 that a served mode 1 would send as a read, so any "get" or "all"
        // entry fails here. An empty Log passes.
        for (Sent const &S : Log)
            QVERIFY(S.Registry == "set" && S.Var == Diese.get());
        VarsExtDieseManager = nullptr;
    }

    // Calls the two dump steps directly to pin how much one batch may produce. False means the
    // variable is not finished, and Count carries what the batch has used so far across calls.
    void batchBudget()
    {
        CLASS_VARS_DIM Big("DIM_B", 0, 7999, nullptr, 0);
        CLASS_VARS_INDEX BigIdx("IDX_B", {&Big}, 0);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese(new CLASS_VARS_SIGNED<int>(
            10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
            "#", 0, 0, "", GetDiese, SetDiese, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "BYTE"));
        // VAR_FLAG_EVERY_INDEX makes the filtered mode cover all 8000 indexes although nothing was
        // written to them.
        std::unique_ptr<CLASS_VARS_SIGNED<int>> EveryIndex(MakeVar("xE", &BigIdx, Setting | VAR_FLAG_EVERY_INDEX));
        CLASS_DIESE_MANAGER Manager(Diese.get(), {EveryIndex.get()}, {"DIESE EXTERN"});
        VarsExtDieseManager = &Manager;
        unsigned int Count = 0;
        int Next = 0;
        // The first batch stops after 5000 of the 8000 indexes and leaves the place to resume in
        // Next.
        QVERIFY(!Manager.DieseFilterDefaultMode(EveryIndex.get(), {"DIESE EXTERN", "", "K"}, &Next, &Count));
        QCOMPARE(Next, 5000);
        // A new batch: Count restarts while Next stays at 5000, and the remaining 3000 indexes
        // fit.
        Count = 0;
        QVERIFY(Manager.DieseFilterDefaultMode(EveryIndex.get(), {"DIESE EXTERN", "", "K"}, &Next, &Count));
        QCOMPARE(Next, 8000);
        // With 4950 already used, 8000 more values do not fit, so the array is put off to a later
        // batch.
        Count = 4950;
        QVERIFY(!Manager.DieseAllMode(EveryIndex.get(), {"DIESE EXTERN", "", "K"}, &Count));
        // In an empty batch the same array goes out whole, although 8000 is more than the 5000
        // where the filtered mode paused. Without this, a large array would be put off forever.
        Count = 0;
        QVERIFY(Manager.DieseAllMode(EveryIndex.get(), {"DIESE EXTERN", "", "K"}, &Count));
        QCOMPARE(Count, 8000u);
        // xDIESE is reported as done without adding to Count, which still holds 8000.
        QVERIFY(Manager.DieseAllMode(Diese.get(), {"DIESE EXTERN", "", "K"}, &Count));
        QCOMPARE(Count, 8000u);
        VarsExtDieseManager = nullptr;
    }

    // Shows which entries of a source list name the cache keys. After EXTERN the key is the second
    // entry; after INTERNAL the keys start at the third, behind an empty one.
    void cache()
    {
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Diese(new CLASS_VARS_SIGNED<int>(
            10003, 10003, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDIESE", DieseFlags, 0, 3, 0, true, nullptr, nullptr, "#",
            "#", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BYTE"));
        CLASS_DIESE_MANAGER Manager(Diese.get(), {}, {"DIESE EXTERN"});
        QStringList A{"EXTERN", "K"};
        Manager.SetCacheValue(0, 2, &A);
        QCOMPARE(A, (QStringList{"EXTERN", "K", "K"}));
        // One write can serve several keys: 3 is read back below for K2, the second key in this
        // list.
        QStringList B{"INTERNAL", "", "K1", "K2"};
        Manager.SetCacheValue(0, 3, &B);
        QCOMPARE(B, (QStringList{"INTERNAL", "", "K1", "K2"}));
        QStringList Q{"EXTERN", "K2"};
        QCOMPARE(int(Manager.GetCacheValue(0, &Q)), 3);
        QStringList Unknown{"EXTERN", "Z"};
        QCOMPARE(int(Manager.GetCacheValue(0, &Unknown)), 0);
        // K holds 2 from the first write, but with INTERNAL the second entry is not taken as a
        // key, so the answer is 0.
        QStringList Internal{"INTERNAL", "K"};
        QCOMPARE(int(Manager.GetCacheValue(0, &Internal)), 0);
        // A list without a key reads 0, and a write with it leaves the list as it was.
        QStringList Alone{"EXTERN"};
        QCOMPARE(int(Manager.GetCacheValue(0, &Alone)), 0);
        Manager.SetCacheValue(0, 1, &Alone);
        QCOMPARE(Alone, QStringList{"EXTERN"});
    }
};
// Q_OBJECT is used inside a .cpp here, so the generated .moc has to be included after the class.
DRX_TEST(TestDiese)

#include "tst_diese.moc"
