/*
 * Talks to the QVP tools server through a real local TCP socket and checks that internal variables
 * can be reached just while the external debug variable is on. Messages are lines: a bare code
 * reads, and a value in front of the code writes. Setup points the shared interface catalogue at
 * the lists, starts the server and connects the client; all waiting pumps the event loop. Teardown
 * undoes this, since the catalogue and the switch are global.
 */
#include "drxtest.h"

#include "internal_fixture.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

namespace
{
// Tests the condition before any waiting, so one that already holds returns at once. Events must
// be processed here because the sockets advance in the event loop; a plain sleep would stall them.
// Gives false after Ms milliseconds.
template <typename COND> bool PumpUntil(COND Condition, int Ms = 5000)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Condition())
    {
        if (Timer.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
}

// The internal variables over the QVP tools server follow xDBG_EN_INTERNAL.
class TestInternalQvp : public QObject
{
    Q_OBJECT
    QList<CLASS_VARS *> Public;
    std::unique_ptr<CLASS_VARS_IF_SERVER_TOOLS> Server;
    QTcpSocket Socket;
    QByteArray Buffer;

    void Send(QByteArray const &Message)
    {
        // The newline ends the message; the answers are split at the same character.
        Socket.write(Message + '\n');
        Socket.flush();
    }
    // Returns the oldest complete line and keeps the rest in Buffer for the next call. An
    // unexpected line thus comes back as the next answer, which is how debugSwitch() notices a
    // reply that should not exist. A timeout gives an empty array.
    QByteArray Ask(QByteArray const &Message)
    {
        Send(Message);
        if (!PumpUntil([this] {
                Buffer.append(Socket.readAll());
                return Buffer.contains('\n');
            }))
            return QByteArray();
        int const End = Buffer.indexOf('\n');
        QByteArray const Answer = Buffer.left(End);
        // Removes the newline as well, so that the next answer starts cleanly.
        Buffer.remove(0, End + 1);
        return Answer;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        InternalFixture::Build();
        VARS_IF_Catalogue.ExternalList = &VAR_EXT_Desc_List;
        VARS_IF_Catalogue.PublicList = &Public;
        VARS_IF_Catalogue.InternalList = &VAR_INTERNAL_Desc_List;
        VARS_IF_Catalogue.DebugEnableInternal = xDBG_EN_INTERNAL_Desc;
        Server.reset(new CLASS_VARS_IF_SERVER_TOOLS(nullptr));
        // Port 0 lets the system choose a free port, which is read back below for the client.
        Server->Configure(QHostAddress(QHostAddress::LocalHost), 0);
        QVERIFY(Server->Connect());
        auto *Port = static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Server->GetTalUniversalPort()->GetUniversalPort());
        Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), Port->GetListeningPort());
        QVERIFY(PumpUntil([this] { return Socket.state() == QAbstractSocket::ConnectedState; }));
        // The client can be connected before the server has accepted it, so both ends are awaited.
        QVERIFY(PumpUntil([Port] { return Port->GetConnectionCount() == 1; }));
    }
    void cleanupTestCase()
    {
        Socket.disconnectFromHost();
        // The server goes before the catalogue is reset, as the catalogue points at the Public
        // list of this object.
        Server.reset();
        VARS_IF_Catalogue = T_VARS_IF_CATALOGUE();
        VarsHelpers_EnableInternComm(false);
    }

    void debugSwitch()
    {
        // The steps below assume that the switch starts off.
        QVERIFY(!xDBG_EN_INTERNAL_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0));
        // No answer with the variable's value: the next answer is the one to an
        // external read sent after it.
        Send("nLSnm");
        QCOMPARE(Ask("SYint"), QByteArray("SYint0"));

        QCOMPARE(Ask("1SYint"), QByteArray("SYint1"));
        // Awaited separately, as the answer alone does not say that the switch has taken effect.
        QVERIFY(PumpUntil([] { return VarsHelpers_InternalDebugCommIsEnable(); }));
        // The key is not negative while the switch is on and returns to -1 once it is off.
        QVERIFY(Server->GetInternalSetKey() >= 0);
        QCOMPARE(Ask("nLSnm"), QByteArray("nLSnm24"));
        // 20 lies within the limits 8 to 32, so it is stored and echoed; the direct read below
        // confirms it.
        QCOMPARE(Ask("20nLSnm"), QByteArray("nLSnm20"));
        QCOMPARE(nLAN_SYNC_NETMASK_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0), 20);
        QCOMPARE(Ask("24nLSnm"), QByteArray("nLSnm24"));

        QCOMPARE(Ask("0SYint"), QByteArray("SYint0"));
        QVERIFY(PumpUntil([] { return !VarsHelpers_InternalDebugCommIsEnable(); }));
        QCOMPARE(Server->GetInternalSetKey(), -1);
        Send("nLSnm");
        QCOMPARE(Ask("SYint"), QByteArray("SYint0"));
    }
};

DRX_TEST(TestInternalQvp)
#include "tst_internal_qvp.moc"
