#include "drxtest.h"

#include <QScopedPointer>
#include <QTcpSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "comdriver_test_util.h"
#include "drxdevice.h"
#include "drxtraces.h"

#include <sys/socket.h>

namespace
{
QString KeyOf(const QTcpSocket &client)
{
    return client.localAddress().toString() + "_" + QString::number(client.localPort());
}

QTcpSocket *Connect(quint16 port, QObject *parent)
{
    QTcpSocket *client = new QTcpSocket(parent);
    client->connectToHost(QHostAddress::LocalHost, port);
    client->waitForConnected(2000);
    return client;
}

// True once the port has read everything the client sent.
bool ReadByPort(QObject *port, QTcpSocket const &client)
{
    for (QTcpSocket *served : port->findChildren<QTcpSocket *>())
    {
        if (served->peerPort() != client.localPort())
            continue;
        char byte;
        return served->bytesAvailable() == 0 &&
               ::recv(int(served->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0;
    }
    return false;
}

QByteArray ReadUntil(QTcpSocket *client, int size)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < size && timer.elapsed() < 3000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (client->bytesAvailable() > 0 || client->waitForReadyRead(5))
            got += client->readAll();
    }
    return got;
}
}

class TestTcpServerPort : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<CLASS_UNIVERSALPORT_TCP_SERVER> Port;
    QScopedPointer<PortRecorder> Recorder;

    quint16 OpenPort(bool signalMode, unsigned char limit = 0, unsigned char reserved = 0,
                     QByteArray const &pass = QByteArray())
    {
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER(signalMode, "TCP_SERVER_TOOLS", nullptr));
        Recorder.reset(new PortRecorder(Port.data()));
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER settings(limit, QHostAddress::LocalHost, 0, false, true, false);
        settings.SetReservedPlaces(reserved, pass);
        Port->SetConfiguration(settings);
        if (!Port->Open())
            return 0;
        return Port->GetListeningPort();
    }

private slots:
    void cleanup()
    {
        Recorder.reset();
        Port.reset();
        SpinEvents(20);
    }

    void defaultConfiguration()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER settings(9, QHostAddress("127.0.0.2"), 7, true, true, true);
        port.GetConfiguration(&settings);
        QCOMPARE(int(settings.GetMaxConnectedClient()), 0);
        QCOMPARE(settings.GetServerAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(int(settings.GetServerPort()), 0);
        QVERIFY(!settings.GetKeepAlive());
        QVERIFY(!settings.GetLowDelay());
        QVERIFY(!settings.GetForceFlushAfterSendingData());
    }

    void acceptReadWriteDisconnect()
    {
        const quint16 port = OpenPort(true);
        QVERIFY(port != 0);
        QCOMPARE(Recorder->Events, QStringList{"status:0"});
        QCOMPARE(int(Port->GetMessageStatus()), 0);

        QScopedPointer<QTcpSocket> client(Connect(port, nullptr));
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        const QString key = KeyOf(*client);
        QVERIFY(key.startsWith("127.0.0.1_"));

        client->write("hello");
        client->flush();
        QTRY_COMPARE(Recorder->AllData(), QByteArray("hello"));
        QCOMPARE(Recorder->Keys.first(), key);

        QVERIFY(Port->SendData("answer", key));
        QCOMPARE(ReadUntil(client.data(), 6), QByteArray("answer"));

        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        client->disconnectFromHost();
        QTRY_COMPARE(gone.count(), 1);
        QCOMPARE(gone.first().first().toString(), key);
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
        QCOMPARE(Recorder->Events.mid(Recorder->Events.size() - 1), QStringList{"count:0"});
        QVERIFY(!Port->SendData("late", key));
    }

    void clientLimit()
    {
        const quint16 port = OpenPort(true, 2);
        QObject owner;
        QTcpSocket *first = Connect(port, &owner);
        QTcpSocket *second = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        // Clients that have spoken keep their places.
        first->write("a");
        second->write("b");
        QTRY_COMPARE(Recorder->Data.size(), 2);
        Recorder->Clear();
        QTcpSocket *third = Connect(port, &owner);
        third->write("c");
        QTRY_COMPARE(third->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(Port->GetConnectionCount(), DWord(2));
        QCOMPARE(Recorder->Events, QStringList());
        first->disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QTcpSocket *fourth = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        fourth->write("ok");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("ok"));
        QCOMPARE(Recorder->Keys.first(), KeyOf(*fourth));
        Q_UNUSED(second);
    }

    void Configure(std::function<void(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &)> const &change)
    {
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER settings;
        Port->GetConfiguration(&settings);
        change(settings);
        Port->SetConfiguration(settings);
    }

    // A connection that has sent nothing takes only a free place: with every
    // place taken it waits unplaced, and takes the next place freed. One that
    // speaks takes the place of a client that has never sent a byte (the one
    // there longest), or is reset when every client has spoken.
    void silentClientsYieldTheirPlaces()
    {
        const quint16 port = OpenPort(true, 3);
        QObject owner;
        // One after the other, so that their order is known.
        QList<QTcpSocket *> clients;
        for (int n = 0; n < 3; ++n)
        {
            clients << Connect(port, &owner);
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(n + 1));
        }
        clients[1]->write("spoke");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("spoke"));
        // Silent newcomers wait: nobody gives them a place.
        QList<QTcpSocket *> waiting{Connect(port, &owner), Connect(port, &owner)};
        QList<QTcpSocket *> speakers;
        QStringList const errors = DrxTest::ErrorTraces([&] {
            for (QByteArray const &Said : {QByteArray("s1"), QByteArray("s2")})
            {
                speakers << Connect(port, &owner);
                speakers.last()->write(Said);
                QTRY_VERIFY(Recorder->AllData().endsWith(Said));
            }
            QTRY_COMPARE(clients[0]->state(), QAbstractSocket::UnconnectedState);
            QTRY_COMPARE(clients[2]->state(), QAbstractSocket::UnconnectedState);
        });
        // One line for the two (at most one every few seconds).
        QCOMPARE(errors.filter("it had sent nothing, and its place went to a new client that spoke").size(), 1);
        QCOMPARE(Port->GetConnectionCount(), DWord(3));
        QCOMPARE(Recorder->Keys, (QStringList{KeyOf(*clients[1]), KeyOf(*speakers[0]), KeyOf(*speakers[1])}));
        // Every client has spoken: a speaking newcomer is reset, nothing it sent run.
        QStringList const refusals = DrxTest::ErrorTraces([&] {
            QTcpSocket *refused = Connect(port, &owner);
            refused->write("no");
            QTRY_COMPARE(refused->state(), QAbstractSocket::UnconnectedState);
        });
        QCOMPARE(refusals.filter("all 3 places are taken by clients that spoke; nothing it sent was run").size(), 1);
        // A place freed goes to the one waiting longest, then the next.
        speakers[0]->disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        waiting[0]->write("w0");
        QTRY_VERIFY(Recorder->AllData().endsWith("w0"));
        QCOMPARE(Recorder->Keys.last(), KeyOf(*waiting[0]));
        speakers[1]->disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        waiting[1]->write("w1");
        QTRY_VERIFY(Recorder->AllData().endsWith("w1"));
        QCOMPARE(Recorder->Keys.last(), KeyOf(*waiting[1]));
        QCOMPARE(Recorder->AllData(), QByteArray("spokes1s2w0w1"));
        QCOMPARE(clients[1]->state(), QAbstractSocket::ConnectedState);

        // One that has only listened for longer than the yield age (a tally
        // display, a logger) keeps its place while a younger silent one is
        // there; once both are past it, the one there longest goes first.
        Port.reset();
        const quint16 aged = OpenPort(true, 2);
        Configure([](CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings) { settings.SetSilentYieldMs(2000); });
        QTcpSocket *listener = Connect(aged, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QTest::qWait(2100);
        QTcpSocket *young = Connect(aged, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QTcpSocket *next = Connect(aged, &owner);
        next->write("n");
        QTRY_COMPARE(young->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(listener->state(), QAbstractSocket::ConnectedState);
        QTcpSocket *other = Connect(aged, &owner);
        other->write("o");
        QTRY_COMPARE(listener->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(Recorder->AllData(), QByteArray("no"));
        QCOMPARE(next->state(), QAbstractSocket::ConnectedState);

        // Bytes the system holds for a client that the event loop has not
        // read yet count as sent: the speaking newcomer is reset, the client kept.
        Port.reset();
        const quint16 single = OpenPort(true, 1);
        QTcpSocket *sender = Connect(single, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        sender->write("early");
        sender->flush();
        QTcpSocket *late = Connect(single, &owner);
        late->write("late");
        QTRY_COMPARE(late->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(Recorder->AllData(), QByteArray("early"));
        QCOMPARE(sender->state(), QAbstractSocket::ConnectedState);
    }

    // Connections waiting unplaced are bounded in time and in count: one
    // that sends nothing within the wait is closed, and a newcomer takes the
    // seat held longest; a waiting one that closes frees its seat at once.
    void unplacedConnectionsAreBounded()
    {
        const quint16 port = OpenPort(true, 1);
        Configure([](CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings) {
            settings.SetUnplacedWaitMs(300);
            settings.SetUnplacedSeats(2);
        });
        QObject owner;
        QTcpSocket *listener = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QStringList const errors = DrxTest::ErrorTraces([&] {
            QTcpSocket *waiter = Connect(port, &owner);
            QTRY_COMPARE(waiter->state(), QAbstractSocket::UnconnectedState);
        });
        QCOMPARE(errors.filter("a connection waiting for a place closed: it sent nothing in 300 ms").size(), 1);
        Configure([](CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings) { settings.SetUnplacedWaitMs(60000); });
        QList<QTcpSocket *> seated{Connect(port, &owner), Connect(port, &owner)};
        QTcpSocket *third = Connect(port, &owner);
        QTRY_COMPARE(seated[0]->state(), QAbstractSocket::UnconnectedState);
        // The two left wait; one closes, the other takes the freed place.
        seated[1]->disconnectFromHost();
        QTRY_COMPARE(seated[1]->state(), QAbstractSocket::UnconnectedState);
        listener->disconnectFromHost();
        third->write("t");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("t"));
        QCOMPARE(Recorder->Keys.last(), KeyOf(*third));
    }

    // Places kept for clients that open with the pass: the pass is not
    // handed on; the others share the rest, and one that speaks while those
    // are all taken is let go with nothing it sent handed on. First bytes
    // are judged whole (the pass's length, or up to its last byte): a start
    // of the pass is held as any other first bytes are, and is not silent.
    void reservedPlaces()
    {
        quint16 const port = OpenPort(true, 4, 2, "PASS!");
        QObject owner;
        QTcpSocket *plain1 = Connect(port, &owner);
        QTcpSocket *plain2 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        plain1->write("p1!");
        plain2->write("PAp2!");
        QTRY_COMPARE(Recorder->Data.size(), 2);
        QTcpSocket *plain3 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        QStringList const errors = DrxTest::ErrorTraces([&] {
            plain3->write("p3!");
            QTRY_COMPARE(plain3->state(), QAbstractSocket::UnconnectedState);
        });
        QCOMPARE(
            errors.filter("the 2 places open to every client are all taken (2 more are kept for clients with the pass)")
                .size(),
            1);
        // The pass in pieces, then what follows it.
        QTcpSocket *kept1 = Connect(port, &owner);
        QTcpSocket *kept2 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(4));
        kept1->write("PA");
        kept1->flush();
        QTRY_VERIFY(ReadByPort(Port.data(), *kept1));
        kept1->write("SS!k1");
        kept2->write("PASS!");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("p1!PAp2!k1"));
        kept2->write("k2");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("p1!PAp2!k1k2"));
        // Full, and every client has spoken: a newcomer is reset, pass or not.
        for (QByteArray const &Said : {QByteArray("PASS!"), QByteArray("p5!")})
        {
            QTcpSocket *late = Connect(port, &owner);
            late->write(Said);
            QTRY_COMPARE(late->state(), QAbstractSocket::UnconnectedState);
        }
        // A kept place freed goes to the next with the pass, not to another client.
        kept2->disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        QTcpSocket *plain4 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(4));
        plain4->write("p4!");
        QTRY_COMPARE(plain4->state(), QAbstractSocket::UnconnectedState);
        // A start of the pass and a wrong one are alike: held, nothing run,
        // neither silent (a newcomer takes neither's place) whatever their length.
        for (QByteArray const &Start : {QByteArray("PAS"), QByteArray("PAX"), QByteArray("P"), QByteArray("X")})
        {
            QTcpSocket *halfway = Connect(port, &owner);
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(4));
            kept1->disconnectFromHost();
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
            kept1 = Connect(port, &owner);
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(4));
            halfway->write(Start);
            halfway->flush();
            QTRY_VERIFY(ReadByPort(Port.data(), *halfway));
            QTcpSocket *newcomer = Connect(port, &owner);
            newcomer->write("PASS!");
            // kept1, silent, yields its place; the halfway one keeps its own.
            QTRY_COMPARE(kept1->state(), QAbstractSocket::UnconnectedState);
            QTRY_COMPARE(newcomer->state(), QAbstractSocket::ConnectedState);
            QCOMPARE(halfway->state(), QAbstractSocket::ConnectedState);
            QCOMPARE(Recorder->AllData(), QByteArray("p1!PAp2!k1k2"));
            halfway->abort();
            kept1 = newcomer;
            QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        }
        kept1->write("k3");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("p1!PAp2!k1k2k3"));
        for (QTcpSocket *client : {plain1, plain2, kept1})
            QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }

    // No more clients hold the pass than places are kept, and only those the
    // port's check accepts: one more, or one from another process, is let go.
    void reservedPlacesOwners()
    {
        bool Accept = true;
        Port.reset(new CLASS_UNIVERSALPORT_TCP_SERVER(true, "TCP_SERVER_TOOLS", nullptr));
        Recorder.reset(new PortRecorder(Port.data()));
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER settings(6, QHostAddress::LocalHost, 0, false, true, false);
        QList<quint16> Checked;
        // The check is given both ends of the connection, address and port.
        settings.SetReservedPlaces(
            2, "PASS!", [&](QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local, quint16 LocalPort) {
                Checked << PeerPort;
                return Accept && Peer == QHostAddress(QHostAddress::LocalHost) &&
                       Local == QHostAddress(QHostAddress::LocalHost) && LocalPort == Port->GetListeningPort();
            });
        Port->SetConfiguration(settings);
        QVERIFY(Port->Open());
        quint16 const port = Port->GetListeningPort();
        QObject owner;
        QList<QTcpSocket *> kept;
        for (int n = 0; n < 2; ++n)
        {
            kept << Connect(port, &owner);
            kept.last()->write("PASS!k");
            QTRY_COMPARE(Recorder->AllData(), QByteArray("k").repeated(n + 1));
            QCOMPARE(Checked.last(), kept.last()->localPort());
        }
        QStringList const errors = DrxTest::ErrorTraces([&] {
            QTcpSocket *third = Connect(port, &owner);
            third->write("PASS!x");
            QTRY_COMPARE(third->state(), QAbstractSocket::UnconnectedState);
            // A holder gone gives its place, the next owner takes it; one the check refuses is let go.
            kept.takeFirst()->abort();
            Accept = false;
            QTcpSocket *stranger = Connect(port, &owner);
            stranger->write("PASS!x");
            QTRY_COMPARE(stranger->state(), QAbstractSocket::UnconnectedState);
            Accept = true;
            kept << Connect(port, &owner);
            kept.last()->write("PASS!k");
            QTRY_COMPARE(Recorder->AllData(), QByteArray("kkk"));
        });
        QCOMPARE(errors.filter("it opened with the pass, and the 2 places kept for it are all taken").size(), 1);
        QCOMPARE(errors.filter("it opened with the pass, but it is not the process the places are kept for").size(), 1);
        for (QString const &Line : errors)
            QVERIFY(!Line.contains("PASS!"));
        for (QTcpSocket *client : kept)
            QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    }

    // A client that has spoken and then closed, its end not handled yet (the
    // binding still works off its batch, say), keeps no newcomer out of the
    // shared places; it is served as before and leaves once its end is read.
    void goneClientsLeaveTheirPlaces()
    {
        quint16 const port = OpenPort(true, 4, 2, "PASS!");
        QObject owner;
        QTcpSocket *plain1 = Connect(port, &owner);
        QTcpSocket *plain2 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        plain1->write("p1!");
        plain2->write("p2!");
        QTRY_COMPARE(Recorder->Data.size(), 2);
        QString const Gone = KeyOf(*plain1);
        Port->PauseReading(Gone);
        plain1->disconnectFromHost();
        QTRY_COMPARE(plain1->state(), QAbstractSocket::UnconnectedState);
        QTcpSocket *plain3 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        plain3->write("p3!");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("p1!p2!p3!"));
        QCOMPARE(plain3->state(), QAbstractSocket::ConnectedState);
        Port->ResumeReading(Gone);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        // The shared places are both live now: the next one is let go.
        QTcpSocket *plain4 = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        plain4->write("p4!");
        QTRY_COMPARE(plain4->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(Recorder->AllData(), QByteArray("p1!p2!p3!"));
    }

    void sendToOneOrAll()
    {
        const quint16 port = OpenPort(true);
        QObject owner;
        QList<QTcpSocket *> clients;
        for (int i = 0; i < 3; ++i)
            clients.append(Connect(port, &owner));
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(3));
        QVERIFY(KeyOf(*clients[0]) != KeyOf(*clients[1]));

        QVERIFY(Port->SendData("one", KeyOf(*clients[1])));
        QCOMPARE(ReadUntil(clients[1], 3), QByteArray("one"));
        SpinEvents(50);
        QCOMPARE(clients[0]->bytesAvailable(), qint64(0));
        QCOMPARE(clients[2]->bytesAvailable(), qint64(0));

        Port->EnableTxSpy();
        Recorder->Clear();
        QVERIFY(Port->SendData("all", QString()));
        QCOMPARE(Recorder->Events, QStringList{"spy:all"});
        for (QTcpSocket *client : clients)
            QCOMPARE(ReadUntil(client, 3), QByteArray("all"));

        Recorder->Clear();
        QVERIFY(!Port->SendData("x", "127.0.0.1_1"));
        QCOMPARE(Recorder->Events, QStringList{"refused:x"});
    }

    void broadcastWithoutClients()
    {
        OpenPort(true);
        Port->EnableTxSpy();
        Recorder->Clear();
        QVERIFY(Port->SendData("nobody", QString()));
        QCOMPARE(Recorder->Events, QStringList{"refused:nobody"});
        Port->DisableTxSpy();
        Recorder->Clear();
        QVERIFY(Port->SendData("nobody", QString()));
        QCOMPARE(Recorder->Events, QStringList());
    }

    void closeWithClients()
    {
        const quint16 port = OpenPort(true);
        QObject owner;
        QTcpSocket *a = Connect(port, &owner);
        QTcpSocket *b = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        QSignalSpy gone(Port.data(), &CLASS_UNIVERSALPORT_TCP_SERVER::SIGNAL_DisconnectClient);
        Recorder->Clear();
        Port->Close();
        QCOMPARE(Recorder->Events, (QStringList{"count:0", "status:1"}));
        QTRY_COMPARE(a->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(b->state(), QAbstractSocket::UnconnectedState);
        SpinEvents(50);
        QCOMPARE(gone.count(), 0);
        QCOMPARE(Recorder->Events, (QStringList{"count:0", "status:1"}));
        // Not listening any more, and it can be opened again.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!probe.waitForConnected(500));
        QVERIFY(Port->Open());
    }

    void queuedModeOldestClient()
    {
        const quint16 port = OpenPort(false);
        QObject owner;
        QTcpSocket *older = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QTcpSocket *newer = Connect(port, &owner);
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(2));
        newer->write("new");
        QTRY_VERIFY(Port->HasDataAvailable(KeyOf(*newer)));
        QVERIFY(!Port->HasDataAvailable(QString()));
        older->write("old");
        QTRY_VERIFY(Port->HasDataAvailable(QString()));
        QVERIFY(Recorder->Data.isEmpty());

        QByteArray out;
        Port->GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("old"));
        Port->ConsumeData(2, KeyOf(*newer));
        out.clear();
        Port->GetData(&out, -1, KeyOf(*newer));
        QCOMPARE(out, QByteArray("w"));
        Port->ConsumeData(-1, QString());
        QVERIFY(!Port->HasDataAvailable(QString()));

        // The oldest leaves: the empty key now names the next one.
        older->disconnectFromHost();
        QTRY_COMPARE(Port->GetConnectionCount(), DWord(1));
        QVERIFY(Port->HasDataAvailable(QString()));
        out.clear();
        Port->GetData(&out, 10, QString());
        QCOMPARE(out, QByteArray("w"));
        QVERIFY(!Port->HasDataAvailable("127.0.0.1_1"));
    }

    void signalModeQueuesNothing()
    {
        const quint16 port = OpenPort(true);
        QObject owner;
        QTcpSocket *client = Connect(port, &owner);
        client->write("abc");
        QTRY_COMPARE(Recorder->AllData(), QByteArray("abc"));
        QVERIFY(!Port->HasDataAvailable(QString()));
        QVERIFY(!Port->HasDataAvailable(KeyOf(*client)));
        QByteArray out("keep");
        Port->GetData(&out, -1, QString());
        QCOMPARE(out, QByteArray("keep"));
    }

    void unknownSenderIgnored()
    {
        OpenPort(true);
        Recorder->Clear();
        Port->ReceiveDataFromPort();
        Port->DisconnectClient();
        QCOMPARE(Recorder->Events, QStringList());
        QCOMPARE(Port->GetConnectionCount(), DWord(0));
    }

    void openFailures()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        PortRecorder recorder(&port);
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::LocalHost, other.serverPort()));
        QVERIFY(!port.Open());
        QCOMPARE(int(port.GetMessageStatus()), 1);
        // Only loopback addresses are served.
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::Any, 0));
        QVERIFY(!port.Open());
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::AnyIPv4, 0));
        QVERIFY(!port.Open());
        QCOMPARE(recorder.Events, QStringList());
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::LocalHostIPv6, 0));
        if (port.Open())
            QCOMPARE(port.GetListeningAddress(), QHostAddress(QHostAddress::LocalHostIPv6));
    }

    void openTriedAgainOnAHeldPort()
    {
        // A port another program holds: each Open fails, the failure is
        // traced once, and the port listens once the holder lets it go; a
        // later failure is traced again.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        quint16 const held = holder.serverPort();
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        port.SetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(0, QHostAddress::LocalHost, held));
        QString const failure =
            "Failed to configure TCP Server with Address: 127.0.0.1 Port: " + QString::number(held) +
            ". Error: The bound address is already in use";
        bool opened = true;
        QStringList errors = DrxTest::ErrorTraces([&] {
            for (int attempt = 0; attempt < 3; ++attempt)
                opened = opened && port.Open();
        });
        QVERIFY(!opened);
        QCOMPARE(errors.filter("Failed to configure").size(), 1);
        QVERIFY2(errors.filter("Failed to configure").first().endsWith(failure), qPrintable(errors.join('\n')));
        holder.close();
        errors = DrxTest::ErrorTraces([&] { opened = port.Open(); });
        QVERIFY(opened);
        QCOMPARE(errors, QStringList());
        QCOMPARE(port.GetListeningPort(), held);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, held);
        QVERIFY(client.waitForConnected(5000));
        QVERIFY(DrxTest::WaitFor([&] { return port.GetConnectionCount() == 1; }));
        client.abort();
        port.Close();
        QVERIFY(holder.listen(QHostAddress::LocalHost, held));
        errors = DrxTest::ErrorTraces([&] { opened = port.Open(); });
        QVERIFY(!opened);
        QCOMPARE(errors.filter(failure).size(), 1);
    }

    void deletedWithClientsAndParent()
    {
        // The port dies with its parent while clients are connected.
        QObject *parent = new QObject;
        CLASS_UNIVERSALPORT_TCP_SERVER *port = new CLASS_UNIVERSALPORT_TCP_SERVER(true, "P", parent);
        QVERIFY(port->Open());
        QScopedPointer<QTcpSocket> client(Connect(port->GetListeningPort(), nullptr));
        QTRY_COMPARE(port->GetConnectionCount(), DWord(1));
        delete parent;
        QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
    }
};
DRX_TEST(TestTcpServerPort)

#include "tst_tcp_server.moc"
