#include "drxtest.h"
#include "servers_fixture.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "VARS_IF/VARS_IF_ClassServerTcpDeviceObject.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"

namespace
{
quint16 PortOf(CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding)
{
    return static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Binding->GetUniversalPort())->GetListeningPort();
}

template <typename SERVER> bool Open(SERVER &Server)
{
    Server.Configure(QHostAddress(QHostAddress::LocalHost), 0);
    return Server.Connect();
}

bool Attach(Client &C, CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding)
{
    DWord const Before = Binding->GetUniversalPort()->GetConnectionCount();
    return C.Open(PortOf(Binding)) &&
           PumpUntil([&] { return Binding->GetUniversalPort()->GetConnectionCount() == Before + 1; });
}
} // namespace

// What the servers index after their construction (the command codes of a
// tools server when it opens, the send filter of the device-object servers
// at its first use) must be what they would have indexed at construction.
class TestDeferredIndexes : public QObject
{
    Q_OBJECT

private slots:
    // The codes are those of the lists as they were at construction, all of them.
    void toolsCodesOfTheListsAtConstruction()
    {
        ServersFixture F;
        CLASS_VARS_IF_SERVER_TOOLS Server(nullptr);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Late{
            ServersFixture::MakeSigned(107, "xLATE", ServersFixture::Setting, "LAval", 0)};
        F.External.append(Late.get());
        F.External.removeOne(F.Orphan.get());
        F.InternalList.clear();
        QVERIFY(Open(Server));
        auto const *Codec =
            static_cast<CLASS_QVP_TRANSCODER_DEVICE const *>(Server.GetTalUniversalPort()->GetCurrentTranscoder());
        CLASS_VARS_KEY_TABLE const &Codes = Codec->GetCodeTable();
        QCOMPARE(Codes.size(), 7);
        for (CLASS_VARS *Var : QList<CLASS_VARS *>{F.Diese.get(), F.Level.get(), F.ReadOnly.get(), F.Orphan.get(),
                                                   F.DbgInternal.get(), F.DbgPublic.get(), F.Internal.get()})
            QCOMPARE(Codes.value(Var->GetCmdStr()), Var);

        Client A('\n');
        QVERIFY(Attach(A, Server.GetTalUniversalPort()));
        A.Send("ORval");
        QCOMPARE(A.Next(), QByteArray("ORval0"));
        A.Send("LAval");
        QCOMPARE(A.Next(), QByteArray("E10"));
        // A second opening keeps the codes.
        QVERIFY(Server.Disconnect());
        QVERIFY(Open(Server));
        QCOMPARE(Codec->GetCodeTable().size(), 7);
    }

    // A tree bound after the filter's first use: its variables are sent.
    void deviceObjectFilterFollowsLaterTrees()
    {
        ServersFixture F;
        // DeviceObjectList keeps its entries for the whole run: the variables
        // bound here live as long, so that no later variable takes their address.
        static CLASS_VARS_SIGNED<int> *const Early =
            ServersFixture::MakeSigned(108, "xEARLY", ServersFixture::Setting, "EAval", 0);
        static CLASS_VARS_SIGNED<int> *const Later =
            ServersFixture::MakeSigned(109, "xLATER", ServersFixture::Setting, "LTval", 0);
        CLASS_VARS_TREE_ITEM_ROOT FirstTree("DeviceObject");
        FirstTree.AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("early", Early, &FirstTree));
        CLASS_VARS_TREE_ITEM_ROOT SecondTree("DeviceObject");
        SecondTree.AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("later", Later, &SecondTree));

        VARS_IF_Catalogue.DeviceObjectRoot = &FirstTree;
        CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT First(nullptr);
        QVERIFY(Open(First));
        Client J('\x04');
        QVERIFY(Attach(J, First.GetTalUniversalPort()));
        Early->LinearSetVarSigned({"INTERNAL"}, 3, 0);
        QCOMPARE(J.Next(), QByteArray("{\"path\":\"DeviceObject/early\",\"value\":3}"));

        VARS_IF_Catalogue.DeviceObjectRoot = &SecondTree;
        CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT Second(nullptr);
        QVERIFY(Open(Second));
        QVERIFY(DeviceObjectList.contains(Later));
        Client K('\x04');
        QVERIFY(Attach(K, Second.GetTalUniversalPort()));
        Later->LinearSetVarSigned({"INTERNAL"}, 5, 0);
        QCOMPARE(K.Next(), QByteArray("{\"path\":\"DeviceObject/later\",\"value\":5}"));
        // The first tree's variables still pass.
        Early->LinearSetVarSigned({"INTERNAL"}, 4, 0);
        QCOMPARE(J.Next(), QByteArray("{\"path\":\"DeviceObject/early\",\"value\":4}"));
    }
};

DRX_TEST(TestDeferredIndexes)
#include "tst_deferred_indexes.moc"
