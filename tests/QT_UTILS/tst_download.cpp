#include "drxtest.h"

#include "QT_UTILS/UTILS_ClassUtilsDownload.h"

#include <QDir>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace
{
// Minimal HTTP/1.1 server on 127.0.0.1 serving a fixed set of paths.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    QTcpServer Server;
    QStringList Requests;
    QList<QPointer<QTcpSocket>> Held; // clients of "/slow" waiting for the rest
    QByteArray SlowBody = QByteArray(200000, 's');

    LocalHttpServer()
    {
        connect(&Server, &QTcpServer::newConnection, this, &LocalHttpServer::Accept);
        Server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl Url(QString const &Path) const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(Path));
    }
    static QByteArray Body(QString const &Path) { return "body of " + Path.toUtf8(); }

    // Sends what remains of every held "/slow" reply.
    void ReleaseSlow()
    {
        for (QPointer<QTcpSocket> const &Socket : Held)
            if (Socket)
            {
                Socket->write(SlowBody.mid(1000));
                Socket->disconnectFromHost();
            }
        Held.clear();
    }

private:
    void Accept()
    {
        while (QTcpSocket *Socket = Server.nextPendingConnection())
        {
            connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { Read(Socket); });
            connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
        }
    }
    void Read(QTcpSocket *Socket)
    {
        QByteArray Buffer = Socket->property("buffer").toByteArray() + Socket->readAll();
        Socket->setProperty("buffer", Buffer);
        if (!Buffer.contains("\r\n\r\n") || Socket->property("answered").toBool())
            return;
        Socket->setProperty("answered", true);
        QList<QByteArray> const RequestLine = Buffer.left(Buffer.indexOf("\r\n")).split(' ');
        QString const Path = RequestLine.value(1);
        Requests << Path;
        if (Path == "/slow")
        {
            Socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(SlowBody.size()) + "\r\nConnection: close\r\n\r\n" + SlowBody.left(1000));
            Socket->flush();
            Held << Socket;
            return;
        }
        if (Path == "/drop")
        {
            Socket->abort();
            return;
        }
        if (Path == "/redirect")
            Send(Socket, "302 Found", "Location: /files/report.txt\r\n", "moved");
        else if (Path == "/missing")
            Send(Socket, "404 Not Found", "", "not here");
        else if (Path == "/big")
            Send(Socket, "200 OK", "", QByteArray(300000, 'b'));
        else
            Send(Socket, "200 OK", "", Body(Path));
    }
    static void Send(QTcpSocket *Socket, QByteArray const &Status, QByteArray const &Headers, QByteArray const &Content)
    {
        Socket->write("HTTP/1.1 " + Status + "\r\n" + Headers + "Content-Type: application/octet-stream\r\n" +
                      "Content-Length: " + QByteArray::number(Content.size()) + "\r\nConnection: close\r\n\r\n" +
                      Content);
        Socket->disconnectFromHost();
    }
};

// Throwaway self-signed identity of the loopback TLS server below; a client
// that checks certificates refuses it.
char const TestKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg/CEZ4wo1d2BfnSBL
8UCKv4g3NYO60q8fnxWH5J80Ro2hRANCAARuWrxU4ZA7gzSE/otMA8nGbwy2g1Vb
UHQ81sZnp4ave4e0PxXoH+lbF9Y1uO5N2dKtU6TaQzRNyun1I7OWEV4X
-----END PRIVATE KEY-----
)";
char const TestCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBgDCCASWgAwIBAgIUfXr0OUApfeB4N/hTKDJqfNuN+CcwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNzAwMDA0OFoYDzIxMjYxMTIz
MDAwMDQ4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARuWrxU4ZA7gzSE/otMA8nGbwy2g1VbUHQ81sZnp4ave4e0PxXoH+lb
F9Y1uO5N2dKtU6TaQzRNyun1I7OWEV4Xo1MwUTAdBgNVHQ4EFgQU0HDtI1l+mcE1
ZjA15p71hSj70NIwHwYDVR0jBBgwFoAU0HDtI1l+mcE1ZjA15p71hSj70NIwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEA103e9Z3Fqo3tPlVfA58/
LGjo6JRnmRTnGuxMo+ze07oCIQCfW//KgX3kBeXFeeAe36Q6hG2F1RQtxSgVAp/w
JBnvMA==
-----END CERTIFICATE-----
)";

// HTTPS on 127.0.0.1 with the self-signed identity; answers any request.
class LocalTlsServer : public QTcpServer
{
public:
    int Handshakes = 0;
    int Requests = 0;

    LocalTlsServer() { listen(QHostAddress::LocalHost, 0); }
    QUrl Url(QString const &Path) const { return QUrl(QString("https://127.0.0.1:%1%2").arg(serverPort()).arg(Path)); }

protected:
    void incomingConnection(qintptr Descriptor) override
    {
        auto *Socket = new QSslSocket(this);
        if (!Socket->setSocketDescriptor(Descriptor))
        {
            delete Socket;
            return;
        }
        ++Handshakes;
        Socket->setPrivateKey(QSslKey(QByteArray(TestKey), QSsl::Ec));
        Socket->setLocalCertificate(QSslCertificate(QByteArray(TestCertificate)));
        connect(Socket, &QSslSocket::readyRead, Socket, [this, Socket] {
            if (!Socket->readAll().contains("\r\n\r\n"))
                return;
            ++Requests;
            Socket->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret");
            Socket->disconnectFromHost();
        });
        connect(Socket, &QSslSocket::disconnected, Socket, &QObject::deleteLater);
        Socket->startServerEncryption();
    }
};

QByteArray ReadFile(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

QStringList Entries(QString const &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int const Timeout = 10000;
}

class TestDownload : public QObject
{
    Q_OBJECT
private:
    // Downloads Url into Folder and returns the reported path ("" on failure).
    static QString DownloadToFile(QUrl const &Url, QString const &Folder)
    {
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QSignalSpy Failed(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        if (!Download.LaunchDownloadToFile(Url, Folder))
            return QString();
        for (int i = 0; i < 100 && Finished.isEmpty() && Failed.isEmpty(); ++i)
            Finished.wait(100);
        return Finished.isEmpty() ? QString() : Finished.at(0).at(0).toString();
    }

private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void downloadsToFile()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QCOMPARE(Download.GetState(), 0);
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QSignalSpy Progress(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_UpdateDownloadProgress);
        QVERIFY(Download.LaunchDownloadToFile(Http.Url("/big"), Folder.path()));
        QCOMPARE(Download.GetState(), 1);
        QVERIFY(Finished.wait(Timeout));
        QString const Expected = Folder.path() + QDir::separator() + "big";
        QCOMPARE(Finished.at(0).at(0).toString(), Expected);
        QCOMPARE(Download.GetState(), 2);
        QCOMPARE(ReadFile(Expected), QByteArray(300000, 'b'));
        QVERIFY(!Progress.isEmpty());
        QCOMPARE(Progress.last().at(0).toLongLong(), qint64(300000));
        QCOMPARE(Progress.last().at(1).toLongLong(), qint64(300000));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("suffix") << "/files/report.txt" << QStringList{"report.txt", "report(1).txt"};
        QTest::newRow("no dot") << "/files/readme" << QStringList{"readme", "readme(1)."};
        QTest::newRow("double suffix") << "/files/archive.tar.gz"
                                       << QStringList{"archive.tar.gz", "archive(1).tar.gz", "archive(2).tar.gz"};
        QTest::newRow("trailing slash") << "/dir/" << QStringList{"download", "download(1)."};
        QTest::newRow("decoded") << "/files/two%20words.txt" << QStringList{"two words.txt"};
        QTest::newRow("encoded slashes stay inside") << "/files/a%2F..%2Fescape.txt" << QStringList{"escape.txt"};
        QTest::newRow("dot dot stays inside") << "/files/%2E%2E" << QStringList{"(1).."};
        QTest::newRow("dot stays inside") << "/files/." << QStringList{"(1)."};
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        LocalHttpServer Http;
        QTemporaryDir Root;
        QString const Folder = Root.path() + "/in";
        QVERIFY(QDir().mkpath(Folder));
        for (QString const &Name : names)
        {
            QString const Reported = DownloadToFile(Http.Url(path), Folder);
            QCOMPARE(Reported, Folder + QDir::separator() + Name);
            QCOMPARE(ReadFile(Reported), LocalHttpServer::Body(Http.Requests.last()));
        }
        QStringList Sorted = names;
        Sorted.sort();
        QCOMPARE(Entries(Folder), Sorted);
        QCOMPARE(QDir(Root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in"});
    }

    void downloadsToMemory()
    {
        LocalHttpServer Http;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Bytes(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadToByteArrayFinished);
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(Download.LaunchDownloadToByteArray(Http.Url("/files/data.bin")));
        QVERIFY(Bytes.wait(Timeout));
        QCOMPARE(Bytes.at(0).at(0).toByteArray(), LocalHttpServer::Body("/files/data.bin"));
        QCOMPARE(Download.GetState(), 2);
        QCOMPARE(Finished.count(), 0);
    }

    void redirectIsFollowed()
    {
        LocalHttpServer Http;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Bytes(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadToByteArrayFinished);
        QVERIFY(Download.LaunchDownloadToByteArray(Http.Url("/redirect")));
        QVERIFY(Bytes.wait(Timeout));
        QCOMPARE(Bytes.at(0).at(0).toByteArray(), LocalHttpServer::Body("/files/report.txt"));
        QCOMPARE(Http.Requests, (QStringList{"/redirect", "/files/report.txt"}));
    }

    void failuresRemoveThePartialFile_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("path");
        QTest::newRow("http error to file") << true << "/missing";
        QTest::newRow("http error to memory") << false << "/missing";
        QTest::newRow("connection dropped") << true << "/drop";
    }
    void failuresRemoveThePartialFile()
    {
        QFETCH(bool, toFile);
        QFETCH(QString, path);
        LocalHttpServer Http;
        QUrl const Url = Http.Url(path);
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Failed(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QSignalSpy Bytes(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadToByteArrayFinished);
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(toFile ? Download.LaunchDownloadToFile(Url, Folder.path()) : Download.LaunchDownloadToByteArray(Url));
        QVERIFY(Failed.wait(Timeout));
        QCOMPARE(Download.GetState(), 3);
        QCOMPARE(Entries(Folder.path()), QStringList());
        QCOMPARE(Bytes.count() + Finished.count(), 0);
        // A failed object accepts the next launch.
        QVERIFY(Download.LaunchDownloadToByteArray(Http.Url("/again")));
        QCOMPARE(Download.GetState(), 1);
    }

    void untrustedCertificateFails()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support");
        LocalTlsServer Https;
        QVERIFY(Https.isListening());
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Failed(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(Download.LaunchDownloadToFile(Https.Url("/files/secret.txt"), Folder.path()));
        QVERIFY(Failed.wait(Timeout));
        QCOMPARE(Finished.count(), 0);
        QCOMPARE(Download.GetState(), 3);
        QCOMPARE(Https.Handshakes, 1);
        QCOMPARE(Https.Requests, 0);
        QCOMPARE(Entries(Folder.path()), QStringList());
    }

    void secondLaunchIsRefusedWhileRunning()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        QVERIFY(Download.LaunchDownloadToFile(Http.Url("/slow"), Folder.path()));
        QTRY_COMPARE_WITH_TIMEOUT(Http.Held.size(), 1, Timeout);
        QVERIFY(!Download.LaunchDownloadToFile(Http.Url("/files/other.txt"), Folder.path()));
        QVERIFY(!Download.LaunchDownloadToByteArray(Http.Url("/files/other.txt")));
        QCOMPARE(Download.GetState(), 1);
        Http.ReleaseSlow();
        QVERIFY(Finished.wait(Timeout));
        QCOMPARE(ReadFile(Folder.path() + "/slow"), Http.SlowBody);
        QCOMPARE(Entries(Folder.path()), QStringList{"slow"});
        QCOMPARE(Http.Requests, QStringList{"/slow"});
    }

    void cancelDuringDownloadFails()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        Download.CancelDownload();
        QCOMPARE(Download.GetState(), 0);
        QSignalSpy Failed(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QVERIFY(Download.LaunchDownloadToFile(Http.Url("/slow"), Folder.path()));
        // Cancel once the first part of the body has been sent.
        QTRY_COMPARE_WITH_TIMEOUT(Http.Held.size(), 1, Timeout);
        QTest::qWait(100);
        Download.CancelDownload();
        QVERIFY(Failed.wait(Timeout));
        QCOMPARE(Download.GetState(), 3);
        QCOMPARE(Entries(Folder.path()), QStringList());
        Download.CancelDownload();
        QCOMPARE(Failed.count(), 1);
    }

    void uncreatableFileSendsNothing()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Failed(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFailed);
        QVERIFY(!Download.LaunchDownloadToFile(Http.Url("/files/x.txt"), Folder.path() + "/absent"));
        QCOMPARE(Download.GetState(), 0);
        QTest::qWait(100);
        QCOMPARE(Http.Requests, QStringList());
        QCOMPARE(Failed.count(), 0);
    }

    void nextDownloadCanStartFromTheFinishedSignal()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        CLASS_UTILS_DOWNLOAD Download;
        QSignalSpy Finished(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished);
        bool Relaunched = false;
        connect(&Download, &CLASS_UTILS_DOWNLOAD::SIGNAL_DownloadFinished, this, [&] {
            if (!Relaunched)
                Relaunched = Download.LaunchDownloadToFile(Http.Url("/files/second.txt"), Folder.path());
        });
        QVERIFY(Download.LaunchDownloadToFile(Http.Url("/files/first.txt"), Folder.path()));
        QTRY_COMPARE_WITH_TIMEOUT(Finished.count(), 2, Timeout);
        QVERIFY(Relaunched);
        QCOMPARE(ReadFile(Folder.path() + "/first.txt"), LocalHttpServer::Body("/files/first.txt"));
        QCOMPARE(ReadFile(Folder.path() + "/second.txt"), LocalHttpServer::Body("/files/second.txt"));
        QCOMPARE(Download.GetState(), 2);
    }

    void destroyedWhileRunning()
    {
        LocalHttpServer Http;
        QTemporaryDir Folder;
        auto *Download = new CLASS_UTILS_DOWNLOAD;
        QVERIFY(Download->LaunchDownloadToFile(Http.Url("/slow"), Folder.path()));
        QTRY_COMPARE_WITH_TIMEOUT(Http.Held.size(), 1, Timeout);
        delete Download;
        Http.ReleaseSlow();
        QTest::qWait(50);
    }
};
DRX_TEST(TestDownload)

#include "tst_download.moc"
