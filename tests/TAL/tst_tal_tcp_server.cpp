/*
 * Drives the TCP server binding with real loopback clients and checks who receives what, in which
 * order, and which clients the binding knows. Most tests connect a fresh binding on a port chosen
 * by the system, open clients on it and compare the lines they read. The variables belong to the
 * test object and keep their values from one test to the next, so tests that count changes first
 * set a known value. Handlers connected to a variable refer to locals of the test function and are
 * disconnected before it ends.
 */
#include "../VARS_IF/servers_fixture.h"
#include "drxtest.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

// Read and written by INTERNAL and clients; an equal value is no change.
constexpr unsigned int Setting = ServersFixture::Setting;

namespace
{
// Binding whose clock can be moved forward.
class CLOCKED_BINDING : public CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER
{
public:
    using CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER::CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER;
    // Seconds added to the real time. Raising it makes known clients look older without the test
    // having to wait.
    qint64 OffsetS = 0;

protected:
    QDateTime Now() const override { return QDateTime::currentDateTime().addSecs(OffsetS); }
};

QString KeyOf(Client const &C)
{
    return "127.0.0.1_" + QString::number(C.Socket.localPort());
}
} // namespace

// The TCP server binding over a QVP transcoder, driven directly.
class TestTalTcpServer : public QObject
{
    Q_OBJECT
    CLASS_VARS_DIM Dim{"DIM_FOUR", 0, 3, nullptr, 0};
    // Refers to Dim, which is therefore declared first. The bounds 0 and 3 give Four the linear
    // indexes 0 to 3.
    CLASS_VARS_INDEX Index{"IDX_FOUR", {&Dim}, 0};
    CLASS_VARS_SIGNED<int> Plain{1,       1,       "VAR_TYPE_EXTERNAL",
                                 "G",     "S",     "xPLAIN",
                                 Setting, -100,    100,
                                 0,       true,    nullptr,
                                 nullptr, "PLval", "PLval",
                                 0,       0,       "",
                                 nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr,
                                 nullptr, "SDWORD"};
    CLASS_VARS_SIGNED<int> Four{2,       2,       "VAR_TYPE_EXTERNAL",
                                "G",     "S",     "xFOUR",
                                Setting, -100,    100,
                                0,       true,    &Index,
                                nullptr, "FRval", "FRval",
                                0,       0,       "",
                                nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr,
                                nullptr, "SDWORD"};
    QList<CLASS_VARS *> Vars{&Plain, &Four};
    // The filter reads Refused at each call, so a test can block a variable and release it again
    // while the binding is running.
    CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS Settings{
        "TCP_SERVER_TEST",
        {"EXTERN"},
        [this](CLASS_VARS *Var, QStringList const &, CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS const &) {
            return Var != Refused;
        }};
    // Null refuses nothing, as no variable has a null address.
    CLASS_VARS *Refused = nullptr;

    // Port 0 asks the system for a free port. The settings text goes on showing 0, so clients take
    // the real number from PortOf.
    static _TAL_UP_TCP_SERVER_SETTINGS Local(bool KeepAlive = false, bool LowDelay = true)
    {
        _TAL_UP_TCP_SERVER_SETTINGS S;
        S.MaxConnectedClient = 5;
        S.ServerAddress = QHostAddress(QHostAddress::LocalHost);
        S.ServerPort = 0;
        S.KeepAlive = KeepAlive;
        S.LowDelay = LowDelay;
        return S;
    }
    // Valid only for a TCP server binding, because the cast is not checked, and useful only after
    // Connect, when the port is listening.
    static quint16 PortOf(CLASS_TAL_UNIVERSAL_PORT *Binding)
    {
        return static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Binding->GetUniversalPort())->GetListeningPort();
    }
    // Opens clients and makes each known to the binding by one read.
    static bool Known(CLASS_TAL_UNIVERSAL_PORT *Binding, QList<Client *> const &Clients)
    {
        for (Client *C : Clients)
        {
            if (!C->Open(PortOf(Binding)))
                return false;
            // An unreadable request changes no variable but is still answered, so E10 proves that
            // the binding has received something from this client and should list it. Opening the
            // socket alone would not prove that.
            C->Send("ZZzzz");
            if (C->Next() != "E10")
                return false;
        }
        // The list may be longer than Clients, since clients from an earlier call can still be in
        // it: emitterAging makes B known while A is listed.
        return Binding->GetDataEmitterKeys().size() >= Clients.size();
    }

private slots:
    void connectAndSettings()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_TCP_SERVER"));
        QCOMPARE(Binding.GetConnectionName(), QString("TCP_SERVER_TEST"));
        QCOMPARE(Binding.GetUniversalPort()->GetInterfaceName(), QString("TCP_SERVER_TEST"));
        QCOMPARE(Binding.GetPortSettings(), QString());
        // Connecting needs settings first, and sending needs a connection; both calls fail on a
        // fresh binding.
        QVERIFY(!Binding.Connect());
        QVERIFY(!Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 1));
        QVERIFY(Binding.SetPortSettings(Local(true, false)));
        QVERIFY(Binding.GetPortSettings().endsWith(" - Keep Alive: true - Low Delay: false"));
        // Later settings replace the earlier ones as a whole: both flags are reversed here and the
        // text follows.
        QVERIFY(Binding.SetPortSettings(Local()));
        QCOMPARE(Binding.GetPortSettings(), QString("Max Clients: 5 - Server Address: 127.0.0.1 - Server Port: 0 - "
                                                    "Keep Alive: false - Low Delay: true"));
        QVERIFY(Binding.Connect());
        // A second Connect on an open binding fails and leaves it connected, whereas a second
        // Disconnect below succeeds.
        QVERIFY(!Binding.Connect());
        QVERIFY(Binding.IsConnected());
        // No client: nothing is sent, and that is no failure.
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 1));
        QVERIFY(!Binding.SendGetVarAllRequest(&Plain, {"INTERNAL"}, false));
        // A null transcoder is refused and the one given at construction stays in use.
        QVERIFY(!Binding.ChangeTranscoder(nullptr));
        QCOMPARE(Binding.GetCurrentTranscoder(), static_cast<CLASS_VARS_TRANSCODER *>(&Codec));
        QVERIFY(Binding.Disconnect());
        QVERIFY(Binding.Disconnect());
        QVERIFY(!Binding.IsConnected());
    }

    void routing()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        Client A('\n'), B('\n'), C('\n');
        QVERIFY(Known(&Binding, {&A, &B, &C}));
        QString const KA = KeyOf(A), KB = KeyOf(B), KC = KeyOf(C);
        QVERIFY(Binding.GetDataEmitterKeys().contains(KA));

        // Two elements: every client.
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"EXTERN", KA}, 0, 3));
        QCOMPARE(A.Next(), QByteArray("PLval3"));
        QCOMPARE(B.Next(), QByteArray("PLval3"));
        QCOMPARE(C.Next(), QByteArray("PLval3"));
        // Named clients from the third element on; an unknown one is skipped.
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"EXTERN", KA, "10.0.0.9_1", KC}, 0, 4));
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"EXTERN", KA, KB}, 0, 5));
        QCOMPARE(C.Next(), QByteArray("PLval4"));
        QCOMPARE(B.Next(), QByteArray("PLval5"));
        // A filtered variable is not sent, and that is no failure.
        Refused = &Plain;
        // The call reports success although nothing goes out. That 6 was held back shows further
        // down, where B and C read PLval7 as their next line.
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 6));
        Refused = nullptr;
        // All indexes in one block, linear indexes 0 to 3.
        QVERIFY(Binding.SendSetVarAllRequest(&Four, {"EXTERN", KA, KA}, {1, 2, 3, 4}));
        QList<QByteArray> Block;
        for (int Count = 0; Count < 4; ++Count)
            Block << A.Next();
        // Each line holds the linear index, a comma and the value: the second value, 2, belongs to
        // index 1 and gives "FRval1,2".
        QCOMPARE(Block, (QList<QByteArray>{"FRval0,1", "FRval1,2", "FRval2,3", "FRval3,4"}));
        // None of the named clients is known: nothing at all.
        QVERIFY(Binding.SendSetVarAllRequest(&Four, {"EXTERN", KA, "10.0.0.9_1"}, {1, 2, 3, 4}));
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"EXTERN", KA}, 0, 7));
        QCOMPARE(A.Next(), QByteArray("PLval7"));
        QCOMPARE(B.Next(), QByteArray("PLval7"));
        QCOMPARE(C.Next(), QByteArray("PLval7"));
        QVERIFY(Binding.SendRawData("raw", true));
        QCOMPARE(B.Next(), QByteArray("raw"));
    }

    void postedRequests()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        QList<QStringList> Seen;
        connect(&Plain, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [&](CLASS_VARS *, T_VAR_EVT_SRC Src, SDWord, QVariant V) { Seen << (Src << V.toString()); });
        Client A('\n');
        QVERIFY(A.Open(PortOf(&Binding)));
        // Two requests in one transmission must give two separate events, in the order they were
        // written.
        A.Send("11PLval\n12PLval");
        QVERIFY(PumpUntil([&] { return Seen.size() == 2; }));
        QString const Key = KeyOf(A);
        // The event's source is the type followed by the sender's key, and the handler adds the
        // new value as the third element.
        QCOMPARE(Seen.at(0), (QStringList{"EXTERN", Key, "11"}));
        QCOMPARE(Seen.at(1), (QStringList{"EXTERN", Key, "12"}));
        // The handler writes to the local Seen, while Plain lives as long as the test object, so
        // the connection has to go before Seen does.
        disconnect(&Plain, nullptr, this, nullptr);
        // Errors of a reception are answered to its sender.
        A.Send("1,PLval");
        QCOMPARE(A.Next(), QByteArray("E12"));
    }

    void batchAnswersKeepTheirOrder_data()
    {
        QTest::addColumn<QByteArray>("batch");
        QTest::addColumn<QList<QByteArray>>("answers");
        // Both writes change the value, so each gets its own answer. A repeated value would be no
        // change and would leave the row one answer short.
        QTest::newRow("writes") << QByteArray("11PLval\n12PLval\n") << QList<QByteArray>{"PLval11", "PLval12"};
        // Errors found while the batch is read are answered before the
        // variables' requests run, wherever they stand in it.
        QTest::newRow("error after a write") << QByteArray("11PLval\n1,PLval\n") << QList<QByteArray>{"E12", "PLval11"};
        QTest::newRow("error before a write")
            << QByteArray("1,PLval\n13PLval\n") << QList<QByteArray>{"E12", "PLval13"};
    }

    // Each row sends its batch from one client and collects as many lines as it expects, so the
    // comparison covers both content and order.
    void batchAnswersKeepTheirOrder()
    {
        QFETCH(QByteArray, batch);
        QFETCH(QList<QByteArray>, answers);
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        // The rows share Plain, which keeps the last value written to it. Without the reset a row
        // starting with that same value would cause no change and get no answer. It is done before
        // the handler is connected, so the reset itself is not sent.
        Plain.LinearSetVarSigned({"INIT"}, 0, 0);
        // Each change is answered as the device's write callbacks do.
        connect(&Plain, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [&](CLASS_VARS *Var, T_VAR_EVT_SRC Src, SDWord Index, QVariant V) {
                    // The source passed on has only the type and the sender's key, so the answer
                    // goes to every client, the one that wrote included.
                    Binding.SendSetVarIndexRequest(Var, Src, Index, V);
                });
        Client A('\n');
        QVERIFY(A.Open(PortOf(&Binding)));
        A.Send(batch);
        QList<QByteArray> Got;
        for (int Count = 0; Count < answers.size(); ++Count)
            Got << A.Next(20000);
        disconnect(&Plain, nullptr, this, nullptr);
        QCOMPARE(Got, answers);
    }

    // A long line is worked off in slices with the other clients' requests
    // between them: a request another client sends once the line's first
    // changes have come is answered before the line's last change, and every
    // client hears the line's changes whole and in order.
    void longLineLetsOtherClientsIn()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        // The line starts with a 2, so the variable must hold something else beforehand or the
        // first write would be no change and the count would be one short.
        Plain.LinearSetVarSigned({"INIT"}, 0, 0);
        // Each change goes to every client, as the device's write callbacks send it.
        connect(&Plain, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [&](CLASS_VARS *Var, T_VAR_EVT_SRC Src, SDWord Index, QVariant V) {
                    Binding.SendSetVarIndexRequest(Var, Src, Index, V);
                });
        Client A('\n'), B('\n');
        QVERIFY(Known(&Binding, {&A, &B}));
        // Twenty slices of writes, each a change: 2, 1, 2, 1...
        int const Writes = 20 * CLASS_TAL_UNIVERSAL_PORT::RECEPTION_SLICE;
        QByteArray Line;
        QList<QByteArray> Changes;
        for (int Position = 0; Position < Writes; ++Position)
        {
            QByteArray const Value = Position % 2 == 0 ? "2" : "1";
            // The writes follow each other with no separator, as in "2PLval1PLval2PLval"; only the
            // end of the whole line has a terminator.
            Line += Value + "PLval";
            Changes << "PLval" + Value;
        }
        A.Send(Line);
        // Waiting for the first change makes sure the line is already being worked off when B
        // sends its own request.
        QCOMPARE(B.Next(20000), Changes.first());
        B.Send("ZZzzz");
        QList<QByteArray> Heard{Changes.first()};
        // Adds the changes B hears ahead of its E10 to the one already read.
        Heard << B.Until("E10");
        // An empty entry would mean that a wait ran out. Fewer entries than writes means E10
        // overtook the rest of the line; had the line been run in one go, all changes would have
        // come first.
        DRX_VERIFY2(!Heard.contains(QByteArray()) && Heard.size() < Writes,
                    QString("the other client's answer came after %1 of %2 changes").arg(Heard.size()).arg(Writes));
        // Reads the changes still outstanding after E10. A null entry ends the loop, so a missing
        // line leads to a failed comparison and not to an endless wait.
        while (Heard.size() < Writes && !Heard.last().isNull())
            Heard << B.Next(20000);
        QCOMPARE(Heard, Changes);
        QList<QByteArray> HeardByA;
        // The test for an empty list must come first, because last() may not be called on one.
        while (HeardByA.size() < Writes && (HeardByA.isEmpty() || !HeardByA.last().isNull()))
            HeardByA << A.Next(20000);
        QCOMPARE(HeardByA, Changes);
        disconnect(&Plain, nullptr, this, nullptr);
    }

    // A client that goes while its long line is worked off: what it sent
    // before it went is run, in order, with the other clients served
    // meanwhile; then the binding forgets it.
    void clientLeavingMidBatch()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        Plain.LinearSetVarSigned({"INIT"}, 0, 0);
        QList<int> Written;
        connect(&Plain, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [&](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant V) { Written << V.toInt(); });
        Client A('\n'), B('\n');
        QVERIFY(Known(&Binding, {&A, &B}));
        // Taken before the abort, after which the socket no longer has a local port to build the
        // key from.
        QString const KA = KeyOf(A);
        // Each pair is two writes, so ten slices of pairs make twenty slices of writes, enough for
        // the client to leave while work is still waiting.
        int const Pairs = 10 * CLASS_TAL_UNIVERSAL_PORT::RECEPTION_SLICE;
        A.Send(QByteArray("1PLval2PLval").repeated(Pairs));
        // The first write shows that the line has arrived and its processing has begun; an abort
        // before that could lose the line itself.
        QVERIFY(PumpUntil([&] { return !Written.isEmpty(); }));
        A.Socket.abort();
        B.Send("ZZzzz");
        QCOMPARE(B.Next(), QByteArray("E10"));
        // The key goes only after the client's remaining requests have run, so its absence is the
        // signal that Written is complete and can be compared.
        QVERIFY(PumpUntil([&] { return !Binding.GetDataEmitterKeys().contains(KA); }));
        QList<int> Expected;
        for (int Pair = 0; Pair < Pairs; ++Pair)
            Expected << 1 << 2;
        // Every write must be there although its sender has gone: 1, 2, 1, 2 and so on, with none
        // lost, doubled or moved.
        QCOMPARE(Written, Expected);
        QCOMPARE(Binding.GetDataEmitterKeys(), QStringList{KeyOf(B)});
        disconnect(&Plain, nullptr, this, nullptr);
    }

    void emitterAging()
    {
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLOCKED_BINDING Binding(Settings, &Codec, nullptr);
        Binding.SetPortSettings(Local());
        QVERIFY(Binding.Connect());
        Client A('\n'), B('\n');
        QVERIFY(Known(&Binding, {&A}));
        // A was last heard at 0 and is now 300 seconds old, which still keeps it in the list when
        // B becomes known.
        Binding.OffsetS = 300;
        QVERIFY(Known(&Binding, {&B}));
        QCOMPARE(Binding.GetDataEmitterKeys(), (QStringList{KeyOf(A), KeyOf(B)}));
        // A is now 301 seconds old and B only one. B's request makes the binding look through its
        // list, and A is dropped.
        Binding.OffsetS = 301;
        B.Send("ZZzzz");
        QCOMPARE(B.Next(), QByteArray("E10"));
        QCOMPARE(Binding.GetDataEmitterKeys(), QStringList{KeyOf(B)});
        // A was forgotten but its connection stayed open, so a new request is answered and lists
        // it again. It now stands behind B, because the keys are in the order in which clients
        // became known.
        A.Send("ZZzzz");
        QCOMPARE(A.Next(), QByteArray("E10"));
        QCOMPARE(Binding.GetDataEmitterKeys(), (QStringList{KeyOf(B), KeyOf(A)}));
        // A closed connection removes the key without any ageing; the clock is not moved for this
        // step.
        B.Socket.disconnectFromHost();
        QVERIFY(PumpUntil([&] { return Binding.GetDataEmitterKeys() == QStringList{KeyOf(A)}; }));
    }
};

DRX_TEST(TestTalTcpServer)
#include "tst_tal_tcp_server.moc"
