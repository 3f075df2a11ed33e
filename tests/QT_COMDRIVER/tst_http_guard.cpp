// Control ports and web pages: what a browser's request looks like, in any
// cutting into pieces, and a port that refuses HTTP requests closing such a
// connection before anything it sent is handed on.

#include "drxtest.h"

#include <QScopedPointer>
#include <QTcpSocket>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_COMDRIVER/PortTCP/COMDRIVER_HttpRequestGuard.h"
#include "comdriver_test_util.h"
#include "drxdevice.h"
#include "drxtraces.h"

// Lets the verdict enumeration be stored in a QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(CLASS_HTTP_REQUEST_GUARD::T_VERDICT)

class TestHttpGuard : public QObject
{
    Q_OBJECT
private slots:
    // Each row lists the pieces in the order they arrive and the verdict after the last one, or at
    // the piece that brings a refusal.
    void verdicts_data()
    {
        QTest::addColumn<QList<QByteArray>>("Pieces");
        QTest::addColumn<CLASS_HTTP_REQUEST_GUARD::T_VERDICT>("Verdict");
        auto const Refuse = CLASS_HTTP_REQUEST_GUARD::REFUSE;
        auto const Pass = CLASS_HTTP_REQUEST_GUARD::PASS;
        auto const Hold = CLASS_HTTP_REQUEST_GUARD::HOLD;
        // The body holds a valid control command after the headers; the request must be refused
        // before that command can be run.
        QTest::newRow("post") << QList<QByteArray>{"POST / HTTP/1.1\r\nHost: x\r\n\r\n\n1SHsre\n"} << Refuse;
        QTest::newRow("get") << QList<QByteArray>{"GET /api HTTP/1.1\r\n"} << Refuse;
        QTest::newRow("options *") << QList<QByteArray>{"OPTIONS * HTTP/1.1\r\n"} << Refuse;
        QTest::newRow("absolute url") << QList<QByteArray>{"PUT http://127.0.0.1:10500/ HTTP/1.1\r\n"} << Refuse;
        // No piece here is a request by itself, so the guard has to remember what earlier pushes
        // brought.
        QTest::newRow("one byte at a time") << QList<QByteArray>{"P", "O", "S", "T", " ", "/"} << Refuse;
        // "SYrdy\n" alone passes, as a later row shows, yet a Host header at the start of a later
        // line still refuses the connection. Upper and lower case don't matter for the header
        // name.
        QTest::newRow("host later") << QList<QByteArray>{"SYrdy\n", "\r\nhOsT: x\r\n"} << Refuse;
        // The header name is cut in two, so the match has to carry over from one push to the next.
        QTest::newRow("host cut") << QList<QByteArray>{"{\"op\":\"get\"}\n", "Ho", "st", ": x"} << Refuse;
        QTest::newRow("host first") << QList<QByteArray>{"Host: 127.0.0.1\r\n"} << Refuse;
        QTest::newRow("qvp read") << QList<QByteArray>{"SYrdy\n"} << Pass;
        QTest::newRow("qvp write") << QList<QByteArray>{"1SHsre\n"} << Pass;
        // A method name inside a quoted text isn't at the start of the connection, so it doesn't
        // count.
        QTest::newRow("qvp text") << QList<QByteArray>{"\"GET / x\"DVlab\n"} << Pass;
        QTest::newRow("qvj") << QList<QByteArray>{"{\"op\":\"get\",\"path\":\"DeviceObject\"}\x04"} << Pass;
        // Likewise "Host:" inside a string: only a line that begins with it counts.
        QTest::newRow("host in a string") << QList<QByteArray>{"[{\"op\":\"get\",\"path\":\"Host: x\"}]\x04"} << Pass;
        // Could still become "GET /", so the guard gives no decision yet.
        QTest::newRow("method so far") << QList<QByteArray>{"GET"} << Hold;
        // HTTP methods are case-sensitive and written in capitals, so "Get" is no request.
        QTest::newRow("mixed case") << QList<QByteArray>{"Get / HTTP/1.1\r\n"} << Pass;
        // The method is judged on the first bytes of the connection only. Compare "host later",
        // where the header is found after passed data.
        QTest::newRow("request line later") << QList<QByteArray>{"DVlab\n", "POST / HTTP/1.1\r\n"} << Pass;
        // A long run of capitals could otherwise be held as a method in the making; at 70 letters
        // it must have been let through.
        QTest::newRow("long upper case") << QList<QByteArray>{QByteArray(70, 'A')} << Pass;
    }

    void verdicts()
    {
        QFETCH(QList<QByteArray>, Pieces);
        QFETCH(CLASS_HTTP_REQUEST_GUARD::T_VERDICT, Verdict);
        CLASS_HTTP_REQUEST_GUARD Guard;
        CLASS_HTTP_REQUEST_GUARD::T_VERDICT Got = CLASS_HTTP_REQUEST_GUARD::HOLD;
        QByteArray Passed;
        // Each piece is a copy, so Pieces stays as sent for the comparison below even if Push
        // changes its argument.
        for (QByteArray Piece : Pieces)
        {
            Got = Guard.Push(Piece);
            // Nothing after a refusal is pushed, as the connection would be closed by then.
            if (Got == CLASS_HTTP_REQUEST_GUARD::REFUSE)
                break;
            if (Got == CLASS_HTTP_REQUEST_GUARD::PASS)
                Passed += Piece;
        }
        QCOMPARE(Got, Verdict);
        // What passes is every byte sent, once, in order.
        if (Verdict == CLASS_HTTP_REQUEST_GUARD::PASS)
            QCOMPARE(Passed, Pieces.join());
    }

    // A port that refuses them closes the connection and hands on nothing of
    // it, with one trace line naming the port; control clients are served.
    void portRefuses()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "TCP_SERVER_TOOLS", nullptr);
        PortRecorder Recorder(&Port);
        // Up to 5 clients, on port 0: the system picks a free number, which GetListeningPort
        // reports after Open.
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings(5, QHostAddress::LocalHost, 0, false, true, false);
        Settings.SetRefuseHttpRequests(true);
        Port.SetConfiguration(Settings);
        QVERIFY(Port.Open());
        // Two pages' requests; the second within the same few seconds adds no line.
        QStringList const Errors = DrxTest::ErrorTraces([&] {
            // Three connections in turn: a full request line, one cut after the method, and a bare
            // Host header. Together they may leave just one trace line.
            for (char const *Request : {"POST / HTTP/1.1\r\n", "GET", "Host: x\r\n"})
            {
                QTcpSocket Page;
                Page.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
                QVERIFY(Page.waitForConnected(5000));
                Page.write(Request);
                Page.flush();
                // "GET" alone is undecided, so the rest is sent separately. TCP may still join
                // both writes; the outcome must be the same.
                if (QByteArray(Request) == "GET")
                {
                    Page.write(" / HTTP/1.1\r\n");
                    Page.flush();
                }
                QVERIFY(DrxTest::WaitFor([&] { return Page.state() == QAbstractSocket::UnconnectedState; }));
            }
        });
        QTcpSocket Client;
        Client.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
        QVERIFY(Client.waitForConnected(5000));
        // A command cut in two has to reach the recorder whole and in order. The exact comparison
        // also shows that no byte of the three pages was handed on.
        Client.write("SY");
        Client.flush();
        Client.write("rdy\n");
        Client.flush();
        QVERIFY(DrxTest::WaitFor([&] { return Recorder.AllData() == "SYrdy\n"; }));
        QStringList const Lines = Errors.filter("sent an HTTP request");
        QCOMPARE(Lines.size(), 1);
        QVERIFY2(Lines.first().contains("port " + QString::number(Port.GetListeningPort())), qPrintable(Lines.first()));
        QVERIFY(Client.state() == QAbstractSocket::ConnectedState);
    }

    // With every place taken, a page's request gives no silent client's
    // place up (a page looping on requests would have every listener go):
    // it is closed, the listener kept.
    void pageTakesNoListenersPlace()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "TCP_SERVER_TOOLS", nullptr);
        PortRecorder Recorder(&Port);
        // One place in all, so the silent listener below fills the port.
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings(1, QHostAddress::LocalHost, 0, false, true, false);
        Settings.SetRefuseHttpRequests(true);
        Port.SetConfiguration(Settings);
        QVERIFY(Port.Open());
        QTcpSocket Listener;
        Listener.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
        QVERIFY(Listener.waitForConnected(5000));
        // Connected on the client side doesn't mean accepted by the port. Without this wait a page
        // could come first and find the place free.
        QVERIFY(DrxTest::WaitFor([&] { return Port.GetConnectionCount() == 1; }));
        for (int N = 0; N < 3; ++N)
        {
            QTcpSocket Page;
            Page.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
            QVERIFY(Page.waitForConnected(5000));
            Page.write("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            Page.flush();
            QVERIFY(DrxTest::WaitFor([&] { return Page.state() == QAbstractSocket::UnconnectedState; }));
        }
        // Still the listener's place: the count alone could hide a swap, so its socket state is
        // checked too.
        QCOMPARE(Port.GetConnectionCount(), DWord(1));
        QVERIFY(Listener.state() == QAbstractSocket::ConnectedState);
        // A control client that speaks takes the listener's place.
        QTcpSocket Client;
        Client.connectToHost(QHostAddress::LocalHost, Port.GetListeningPort());
        QVERIFY(Client.waitForConnected(5000));
        Client.write("SYrdy\n");
        Client.flush();
        QVERIFY(DrxTest::WaitFor([&] { return Recorder.AllData() == "SYrdy\n"; }));
        // The same silent listener that outlasted three pages gives way now, which shows that it
        // was the HTTP request, and not a full port, that made the difference.
        QVERIFY(DrxTest::WaitFor([&] { return Listener.state() == QAbstractSocket::UnconnectedState; }));
    }
};

DRX_TEST(TestHttpGuard)
#include "tst_http_guard.moc"
