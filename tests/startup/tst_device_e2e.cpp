#include "drxtest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// The real draxim on a temporary session, driven over QVP: ready state,
// device label, a persistent write recalled after a restart, and the exit
// codes of the shutdown and reboot requests.
namespace
{
quint16 FreePort()
{
    QTcpServer Server;
    Server.listen(QHostAddress::LocalHost, 0);
    return Server.serverPort();
}

void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    File.open(QIODevice::WriteOnly);
    File.write(Data);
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

struct Device
{
    QProcess Process;
    QTcpSocket Socket;

    bool Start(QString const &Session, quint16 QvpPort)
    {
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(DRX_DRAXIM_EXE, {Session + "/"});
        if (!Process.waitForStarted(10000))
            return false;
        QElapsedTimer Timer;
        Timer.start();
        while (Timer.elapsed() < 30000)
        {
            Socket.connectToHost(QHostAddress::LocalHost, QvpPort);
            if (Socket.waitForConnected(500))
                return true;
            Socket.abort();
            QTest::qWait(100);
        }
        return false;
    }

    // Waits until the start-up synchronisation has ended.
    bool WaitReady()
    {
        QElapsedTimer Timer;
        Timer.start();
        while (Timer.elapsed() < 30000)
        {
            if (Ask(Socket, "SYrdy", "SYrdy") == "SYrdy1")
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    int Request(QByteArray const &Value)
    {
        Socket.write(Value + "SHsre\n");
        Socket.flush();
        if (!Process.waitForFinished(60000))
        {
            Process.kill();
            Process.waitForFinished(5000);
            return -1000;
        }
        return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -2000;
    }
};
}

class TestDeviceEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void answersRecallsAndExits()
    {
        if (!QFileInfo::exists(QFileInfo(DRX_DRAXIM_EXE).path() + "/node/bin/node"))
            QSKIP("no node runtime beside draxim");
        QTemporaryDir Session;
        quint16 const Qvp = FreePort();
        QByteArray const Ports = QString("PORT=%1\nQVJ_EXT_PORT=%2\nQVJ_INT_PORT=%3\nQVP_INT_PORT=%4\n"
                                         "QV_TK880_1_PORT=%5\nQV_TK880_2_PORT=%6\nQV_TK880_3_PORT=%7\n")
                                     .arg(FreePort()).arg(FreePort()).arg(FreePort()).arg(Qvp)
                                     .arg(FreePort()).arg(FreePort()).arg(FreePort())
                                     .toLatin1();
        WriteFile(Session.filePath("settings.ini"), Ports);
        WriteFile(Session.filePath("QV_APPS/webapp-bundle/dist/server/server.app.js"),
                  "setInterval(() => {}, 1000);\n");

        {
            Device First;
            QVERIFY(First.Start(Session.path(), Qvp));
            QVERIFY(First.WaitReady());
            QCOMPARE(Ask(First.Socket, "DVlab", "DVlab"), QByteArray("DVlab\"CASTREL\""));
            QCOMPARE(Ask(First.Socket, "\"STAGE LEFT\"DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // Shutdown: exit code 0, with the change already on disk.
            QCOMPARE(First.Request("2"), 0);
        }
        {
            Device Second;
            QVERIFY(Second.Start(Session.path(), Qvp));
            QVERIFY(Second.WaitReady());
            QCOMPARE(Ask(Second.Socket, "DVlab", "DVlab"), QByteArray("DVlab\"STAGE LEFT\""));
            // Reboot: exit code 1, which the launcher reads as "start again".
            QCOMPARE(Second.Request("1"), 1);
        }
    }
};

DRX_TEST(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
