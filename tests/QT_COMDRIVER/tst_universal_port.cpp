#include "drxtest.h"

#include <QMetaType>
#include <QSignalSpy>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "comdriver_test_util.h"

namespace
{
// Concrete port exposing the shared queue helpers.
class QueuePort : public CLASS_UNIVERSALPORT
{
public:
    QueuePort() : CLASS_UNIVERSALPORT(false, "QUEUE", nullptr) {}
    void GetData(QByteArray *out, int size, const QString &) override { QueueGetData(Queue, out, size); }
    Bool Open() override { return true; }
    void Close() override {}
    Bool SendData(const QByteArray &, const QString &) override { return false; }
    Bool HasDataAvailable(const QString &) override { return !Queue.isEmpty(); }
    void ConsumeData(SDWord size, const QString &) override { QueueConsumeData(Queue, size); }
    QList<QByteArray> Queue;
};
}

class TestUniversalPort : public QObject
{
    Q_OBJECT
private slots:
    void newPortIsClosed()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "TCP_SERVER_TOOLS", nullptr);
        QCOMPARE(int(port.GetMessageStatus()), 1);
        QCOMPARE(port.GetConnectionCount(), DWord(0));
        QCOMPARE(port.GetInterfaceName(), QString("TCP_SERVER_TOOLS"));
        port.SetInterfaceName("OTHER");
        QCOMPARE(port.GetInterfaceName(), QString("OTHER"));
    }

    void stateTypeHasTwoNames()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        const int shortId = QMetaType::type("T_CONNECTION_STATE");
        const int longId = QMetaType::type("CLASS_UNIVERSALPORT::T_CONNECTION_STATE");
        QVERIFY(shortId != QMetaType::UnknownType);
        QCOMPARE(shortId, longId);
        QCOMPARE(shortId, qMetaTypeId<CLASS_UNIVERSALPORT::T_CONNECTION_STATE>());
        QCOMPARE(QMetaType::sizeOf(shortId), 4);
        QVERIFY(QMetaType::typeFlags(shortId) & QMetaType::IsEnumeration);
        QVERIFY(QMetaType::typeFlags(shortId) & QMetaType::MovableType);
    }

    void txSpyReport_data()
    {
        QTest::addColumn<bool>("allSent");
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("events");
        const QStringList whole{"spy:0123456789"};
        QTest::newRow("all sent flag") << true << 3 << whole;
        QTest::newRow("written equals length") << false << 10 << whole;
        QTest::newRow("nothing written") << false << 0 << QStringList{"refused:0123456789"};
        QTest::newRow("failed write") << false << -1 << QStringList{"refused:0123456789"};
        QTest::newRow("partial") << false << 3 << QStringList{"spy:012", "refused:3456789"};
    }
    void txSpyReport()
    {
        QFETCH(bool, allSent);
        QFETCH(int, written);
        QFETCH(QStringList, events);
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        PortRecorder recorder(&port);
        port.NotifyTxSpyData("0123456789", allSent, written, "key");
        QCOMPARE(recorder.Events, events);
    }

    void queueAccess_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("got");
        QTest::addColumn<QList<QByteArray>>("left");
        QTest::newRow("get 5, consume 5") << 5 << QByteArray("abcde") << QList<QByteArray>{"fg"};
        QTest::newRow("exactly the first element") << 3 << QByteArray("abc") << QList<QByteArray>{"defg"};
        QTest::newRow("all by -1") << -1 << QByteArray("abcdefg") << QList<QByteArray>{};
        QTest::newRow("more than queued") << 100 << QByteArray("abcdefg") << QList<QByteArray>{};
        QTest::newRow("zero") << 0 << QByteArray() << QList<QByteArray>{"abc", "defg"};
        QTest::newRow("inside the first") << 2 << QByteArray("ab") << QList<QByteArray>{"c", "defg"};
    }
    void queueAccess()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, got);
        QFETCH(QList<QByteArray>, left);
        QueuePort port;
        port.Queue = {"abc", "defg"};
        QByteArray out("x");
        port.GetData(&out, size, QString());
        QCOMPARE(out, "x" + got);
        QCOMPARE(port.Queue, (QList<QByteArray>{"abc", "defg"}));
        port.ConsumeData(size, QString());
        QCOMPARE(port.Queue, left);
    }

    void operationsInvokableByName()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER settings;
        port.SetConfiguration(settings);
        Bool opened = false;
        QVERIFY(QMetaObject::invokeMethod(&port, "Open", Qt::AutoConnection, Q_RETURN_ARG(Bool, opened)));
        QVERIFY(opened);
        Bool sent = false;
        QVERIFY(QMetaObject::invokeMethod(&port, "SendData", Qt::AutoConnection, Q_RETURN_ARG(Bool, sent),
                                          Q_ARG(QByteArray, "x")));
        QVERIFY(sent); // no client: nothing failed
        QVERIFY(QMetaObject::invokeMethod(&port, "SendData", Qt::AutoConnection, Q_RETURN_ARG(Bool, sent),
                                          Q_ARG(QByteArray, "x"), Q_ARG(QString, "nobody_1")));
        QVERIFY(!sent);
        Bool available = true;
        QVERIFY(
            QMetaObject::invokeMethod(&port, "HasDataAvailable", Qt::AutoConnection, Q_RETURN_ARG(Bool, available)));
        QVERIFY(!available);
        QVERIFY(QMetaObject::invokeMethod(&port, "ConsumeData", Qt::AutoConnection, Q_ARG(SDWord, 3)));
        QVERIFY(QMetaObject::invokeMethod(&port, "Close", Qt::AutoConnection));
        QCOMPARE(int(port.GetMessageStatus()), 1);
        QCOMPARE(port.metaObject()->indexOfMethod("GetData(QByteArray*,int,QString)"), -1);
    }

    void stateCrossesQueuedConnection()
    {
        CLASS_UNIVERSALPORT_TCP_SERVER port(true, "P", nullptr);
        QList<int> states;
        QObject context;
        connect(
            &port, &CLASS_UNIVERSALPORT::SIGNAL_StatusChanged, &context,
            [&states](CLASS_UNIVERSALPORT::T_CONNECTION_STATE state) { states.append(int(state)); },
            Qt::QueuedConnection);
        port.Close();
        QTRY_COMPARE(states, QList<int>{1});
    }
};
DRX_TEST(TestUniversalPort)

#include "tst_universal_port.moc"
