/*
 * Runs the tools server on the loopback with the public catalogue behind it and talks to it
 * through a plain TCP client. An external variable with the code SYpub switches public access on
 * and off over the same connection. On the wire a value in front of a code is a write, a bare code
 * is a query, and the answer is the code followed by the value. PumpUntil keeps the event loop
 * going while the test waits for an answer or a change of the switch.
 */
#include "drxtest.h"
#include "public_fixture.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Public.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

namespace
{
// Waits by running the event loop, since a blocking wait would hold up the sockets that live in
// this thread. The condition is tested before the time, so a result that arrives in the last round
// still counts. Returns false after about Ms milliseconds.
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

// A QVP client on the loopback: LF-terminated messages.
struct Client
{
    QTcpSocket Socket;
    // Bytes received but not yet handed out; one read can bring several messages or part of one.
    QByteArray Buffer;

    bool Open(quint16 Port)
    {
        Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
        return PumpUntil([this] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    void Send(QByteArray const &Message)
    {
        Socket.write(Message + '\n');
        Socket.flush();
    }
    QByteArray Next()
    {
        if (!PumpUntil([this] {
                Buffer.append(Socket.readAll());
                return Buffer.contains('\n');
            }))
            return QByteArray();
        int const End = Buffer.indexOf('\n');
        QByteArray const Message = Buffer.left(End);
        // Removes the LF as well. With "SYpub0", LF and "uSYdp" in the buffer, "SYpub0" is
        // returned and "uSYdp" waits for its own LF.
        Buffer.remove(0, End + 1);
        return Message;
    }
    // Messages before the wanted one; a null entry ends the list when it never came.
    QList<QByteArray> Until(QByteArray const &Wanted)
    {
        QList<QByteArray> Seen;
        for (;;)
        {
            QByteArray const Message = Next();
            if (Message.isNull() || Message == Wanted)
            {
                if (Message.isNull())
                    Seen << QByteArray();
                return Seen;
            }
            Seen << Message;
        }
    }
};

// A null entry marks a timeout in Until and fails the check, so silence is not taken for a pass.
bool NoneStartsWith(QList<QByteArray> const &Messages, QByteArray const &Code)
{
    for (QByteArray const &Message : Messages)
        if (Message.isNull() || Message.startsWith(Code))
            return false;
    return true;
}
} // namespace

// The public variables as a local tool sees them through the QVP tools server.
class TestPublicServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<CLASS_VARS_BOOL> DbgPublic;
    // The catalogue keeps pointers to these lists, so they have to live as long as the server.
    QList<CLASS_VARS *> External;
    QList<CLASS_VARS *> Internal;
    std::unique_ptr<CLASS_VARS_IF_SERVER_TOOLS> Server;
    quint16 Port = 0;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        PublicFixture::Build();
        DbgPublic.reset(new CLASS_VARS_BOOL(105, 105, "VAR_TYPE_EXTERNAL", "SYSTEM", "", "xDBG_EN_PUBLIC",
                                            VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN |
                                                VAR_FLAG_WRITE_EXTERN,
                                            false, true, nullptr, nullptr, "SYpub", "SYpub", 0, 0, "", nullptr, nullptr,
                                            nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL"));
        External << DbgPublic.get();
        VARS_IF_Catalogue.ExternalList = &External;
        VARS_IF_Catalogue.PublicList = &VAR_PUBLIC_Desc_List;
        VARS_IF_Catalogue.InternalList = &Internal;
        VARS_IF_Catalogue.DebugEnablePublic = DbgPublic.get();
        Server.reset(new CLASS_VARS_IF_SERVER_TOOLS(nullptr));
        // Port 0 lets the system pick a free port; the real number is read back after Connect().
        Server->Configure(QHostAddress(QHostAddress::LocalHost), 0);
        QVERIFY(Server->Connect());
        Port = static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Server->GetTalUniversalPort()->GetUniversalPort())
                   ->GetListeningPort();
        QVERIFY(Port != 0);
    }
    void cleanupTestCase()
    {
        // The server goes first, before the catalogue entries it was given are taken away.
        Server.reset();
        VARS_IF_Catalogue = T_VARS_IF_CATALOGUE();
        VarsHelpers_EnablePublicComm(false);
    }

    // A client reaches the public variables only while xDBG_EN_PUBLIC is on.
    // A client write from the tools server is stored but not echoed: the
    // public hooks report it to the public internal set registry, which no
    // server registers in.
    void reachableOnlyWhileSwitchedOn()
    {
        Client C;
        QVERIFY(C.Open(Port));
        // Off: the public code is not served and a write is refused.
        QVERIFY(!VarsHelpers_PublicCommIsEnable());
        C.Send("1300uSYdp");
        C.Send("uSYdp");
        // SYpub is answered even with public access off, so its reply marks the point by which an
        // answer to uSYdp would have come.
        C.Send("SYpub");
        QVERIFY(NoneStartsWith(C.Until("SYpub0"), "uSYdp"));
        // LinearGetVarSignedValue gives the stored value although the switch is off; 1280 shows
        // that the write of 1300 was refused.
        QCOMPARE(static_cast<CLASS_VARS_SIGNED<int> *>(VAR_PUBLIC_Desc_List.first())
                     ->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0),
                 1280);
        // On through the external switch variable.
        C.Send("1SYpub");
        QVERIFY(PumpUntil([] { return VarsHelpers_PublicCommIsEnable(); }));
        // Also uses up this reply, so the next wait for SYpub1 cannot match an old one.
        QVERIFY(!C.Until("SYpub1").contains(QByteArray()));
        // A client write reaches the variable.
        C.Send("1300uSYdp");
        C.Send("SYpub");
        QVERIFY(NoneStartsWith(C.Until("SYpub1"), "SYpub"));
        QCOMPARE(static_cast<CLASS_VARS_SIGNED<int> *>(VAR_PUBLIC_Desc_List.first())
                     ->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0),
                 1300);
        // Off again: no more answers, the value stays.
        C.Send("0SYpub");
        QVERIFY(PumpUntil([] { return !VarsHelpers_PublicCommIsEnable(); }));
        QVERIFY(!C.Until("SYpub0").contains(QByteArray()));
        C.Send("1380uSYdp");
        C.Send("uSYdp");
        C.Send("SYpub");
        QVERIFY(NoneStartsWith(C.Until("SYpub0"), "uSYdp"));
        // Still 1300: switching off did not reset the value, and the write of 1380 was refused.
        QCOMPARE(static_cast<CLASS_VARS_SIGNED<int> *>(VAR_PUBLIC_Desc_List.first())
                     ->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0),
                 1300);
        // The reset is accepted only while the switch is on; it puts the default back into the
        // shared catalogue.
        VarsHelpers_EnablePublicComm(true);
        VAR_PUBLIC_Desc_List.first()->ResetVar(VAR_EVT_SRC_EXTERN);
        VarsHelpers_EnablePublicComm(false);
        PublicFixture::TakeErrors();
    }
};

DRX_TEST(TestPublicServer)
#include "tst_public_server.moc"
