#include "drxtest.h"
#include "drxtool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// The real draxim on a temporary session with the project's web application:
// a headless browser loads the page from the HTTP port and must see the
// device's label, model and ready state read over the bridge port.
namespace
{
QString const Browser = QStringLiteral("/usr/bin/chromium");

quint16 FreePort()
{
    QTcpServer Server;
    Server.listen(QHostAddress::LocalHost, 0);
    return Server.serverPort();
}

bool WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

// The web application of the source tree.
QString WebAppScript()
{
    return QStringLiteral(DRX_SOURCE_DIR "/webapp/dist/server/server.app.js");
}

// Sends one line and returns the first answer line that starts with Code.
QByteArray Ask(QTcpSocket &Socket, QByteArray const &Line, QByteArray const &Code, int TimeoutMs = 5000)
{
    Socket.write(Line + "\n");
    Socket.flush();
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        while (Socket.canReadLine())
        {
            QByteArray const Answer = Socket.readLine().trimmed();
            if (Answer.startsWith(Code))
                return Answer;
        }
        Socket.waitForReadyRead(100);
    }
    return QByteArray();
}

bool Connect(QTcpSocket &Socket, quint16 Port, int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (Socket.waitForConnected(500))
            return true;
        Socket.abort();
        QTest::qWait(100);
    }
    return false;
}

// Text of the table cell with the given id in the dumped DOM.
QString Cell(QString const &Dom, QString const &Id)
{
    QRegularExpressionMatch const Match =
        QRegularExpression(QString("<td id=\"%1\">([^<]*)</td>").arg(Id)).match(Dom);
    return Match.hasMatch() ? Match.captured(1) : QString();
}

// Loads Url in the headless browser and returns the DOM after scripts ran.
QString DumpDom(QString const &Url, QString const &Profile)
{
    QProcess Chromium;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("HOME", Profile);
    Chromium.setProcessEnvironment(Env);
    Chromium.start(Browser, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--user-data-dir=" + Profile + "/profile", "--dump-dom", Url});
    if (!Chromium.waitForStarted(10000))
        return QString();
    if (!Chromium.waitForFinished(60000))
    {
        Chromium.kill();
        Chromium.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(Chromium.readAllStandardOutput());
}
}

class TestWebUiBrowser : public QObject
{
    Q_OBJECT
private slots:
    void pageShowsDeviceState()
    {
        if (!QFileInfo::exists(Browser))
            DRX_MISSING_TOOL("chromium", "no headless browser at /usr/bin/chromium");
        if (!QFileInfo::exists(QFileInfo(DRX_DRAXIM_EXE).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        QFile Script(WebAppScript());
        QVERIFY2(Script.open(QIODevice::ReadOnly), qPrintable(WebAppScript()));

        QTemporaryDir Session;
        QTemporaryDir Profile;
        quint16 const Http = FreePort();
        quint16 const Qvp = FreePort();
        QByteArray const Ports = QString("PORT=%1\nQVJ_EXT_PORT=%2\nQVJ_INT_PORT=%3\nQVP_INT_PORT=%4\n"
                                         "QV_TK880_1_PORT=%5\nQV_TK880_2_PORT=%6\nQV_TK880_3_PORT=%7\n")
                                     .arg(Http).arg(FreePort()).arg(FreePort()).arg(Qvp)
                                     .arg(FreePort()).arg(FreePort()).arg(FreePort())
                                     .toLatin1();
        QVERIFY(WriteFile(Session.filePath("settings.ini"), Ports));
        QVERIFY(WriteFile(Session.filePath("QV_APPS/webapp-bundle/dist/server/server.app.js"), Script.readAll()));

        QProcess Draxim;
        Draxim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Draxim.start(DRX_DRAXIM_EXE, {Session.path() + "/"});
        QVERIFY(Draxim.waitForStarted(10000));
        QTcpSocket Device;
        QVERIFY(Connect(Device, Qvp, 30000));

        // The page shows the ready state at the time it is served: wait for
        // the end of the start-up synchronisation first.
        QElapsedTimer Timer;
        Timer.start();
        bool Ready = false;
        while (!Ready && Timer.elapsed() < 30000)
        {
            Ready = Ask(Device, "SYrdy", "SYrdy") == "SYrdy1";
            if (!Ready)
                QTest::qWait(200);
        }
        QVERIFY(Ready);
        QTcpSocket Web;
        QVERIFY(Connect(Web, Http, 30000));
        Web.abort();

        QString const Dom = DumpDom(QString("http://127.0.0.1:%1/").arg(Http), Profile.path());
        QVERIFY2(Dom.contains("<h1>CASTREL</h1>"), qPrintable(Dom));
        QCOMPARE(Cell(Dom, "label"), QString("CASTREL"));
        QCOMPARE(Cell(Dom, "ready"), QString("true"));
        QCOMPARE(Cell(Dom, "model"), QString("TRV_DBG"));

        Device.write("2SHsre\n");
        Device.flush();
        if (!Draxim.waitForFinished(60000))
        {
            Draxim.kill();
            Draxim.waitForFinished(5000);
            QFAIL("draxim did not shut down");
        }
        QCOMPARE(Draxim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Draxim.exitCode(), 0);
        // The web server ends with the device.
        QVERIFY(!Connect(Web, Http, 1000));
    }
};

DRX_TEST(TestWebUiBrowser)
#include "tst_webui_browser.moc"
