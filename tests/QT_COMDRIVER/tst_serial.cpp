/*
 * Exercises the serial port class against a pseudo-terminal, with the test acting as the device on
 * the master side. Port and test share one thread, so received data shows up only while the event
 * loop runs, which the QTRY macros and PtyPair::Read take care of. In signal mode (first
 * constructor argument true) data arrives through the recorder; in queued mode it is fetched with
 * GetData and removed with ConsumeData. In the event lines status 0 is open, 1 closed and 3 an
 * error.
 */
#include "drxtest.h"

#include <QScopedPointer>
#include <QSignalSpy>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "QT_COMDRIVER/PortCOM/COMDRIVER_ClassUniversalPortCom.h"
#include "comdriver_test_util.h"

namespace
{
// A pseudo-terminal pair: the port opens the slave side, the test plays the
// device on the master side.
struct PtyPair
{
    // -1 marks an end that was never opened, so the destructor closes just what openpty returned.
    int Master = -1;
    // Stays open beside the port's own handle: on Linux, reading the master fails once no slave
    // handle is left.
    int Slave = -1;
    QString SlaveName;

    bool Open()
    {
        char name[256] = {0};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0)
            return false;
        struct termios raw;
        tcgetattr(Master, &raw);
        // Raw mode switches off echo, line buffering and newline translation; otherwise "ping"
        // would wait for a line end and be echoed back to the device.
        cfmakeraw(&raw);
        tcsetattr(Master, TCSANOW, &raw);
        // Read shares its thread with the port. A blocking read would stop the event loop that has
        // to send the awaited bytes.
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
        SlaveName = QString::fromLocal8Bit(name);
        return true;
    }
    ~PtyPair()
    {
        if (Slave >= 0)
            close(Slave);
        if (Master >= 0)
            close(Master);
    }
    QByteArray Read(int size)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        // Gives up after 3 s and returns what came so far, so a failed comparison shows the
        // partial data.
        while (got.size() < size && timer.elapsed() < 3000)
        {
            char buffer[256];
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, int(n));
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return got;
    }
};

typedef CLASS_UNIVERSALPORT_SETTINGS_COM Settings;
}

class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void errorNames()
    {
        // Codes 0 to 13 make 14 entries. The names are compared with Qt's own enumeration, so a
        // renamed or renumbered code is noticed; a code beyond them yields an empty string.
        QCOMPARE(SerialPortErrorConversion.size(), 14);
        const QMetaEnum names = QMetaEnum::fromType<QSerialPort::SerialPortError>();
        for (int code = 0; code <= 13; ++code)
            QCOMPARE(SerialPortErrorConversion.value(quint32(code)), QString(names.valueToKey(code)));
        QCOMPARE(SerialPortErrorConversion.value(14), QString());
    }

    void defaults()
    {
        CLASS_UNIVERSALPORT_COM port(true, "COM", nullptr);
        // Each value differs from the expected default, so a field that GetConfiguration doesn't
        // fill in is caught.
        Settings settings("x", 9600, QSerialPort::Data5, QSerialPort::HardwareControl, QSerialPort::EvenParity,
                          QSerialPort::TwoStop);
        port.GetConfiguration(&settings);
        QCOMPARE(settings.GetComPortName(), QString());
        QCOMPARE(settings.GetBaudRate(), quint32(115200));
        QCOMPARE(settings.GetDataBits(), QSerialPort::Data8);
        QCOMPARE(settings.GetFlowControl(), QSerialPort::NoFlowControl);
        QCOMPARE(settings.GetParity(), QSerialPort::NoParity);
        QCOMPARE(settings.GetStopBits(), QSerialPort::OneStop);
    }

    void exchangeOverPty()
    {
        PtyPair pty;
        QVERIFY(pty.Open());
        CLASS_UNIVERSALPORT_COM port(true, "COM_1", nullptr);
        PortRecorder recorder(&port);
        QVERIFY(port.SetConfiguration(Settings(pty.SlaveName, 9600)));
        QVERIFY(port.Open());
        // Compared without running the event loop: Open has to emit both signals before it
        // returns, the count first.
        QCOMPARE(recorder.Events, (QStringList{"count:1", "status:0"}));
        QCOMPARE(port.GetConnectionCount(), DWord(1));

        QVERIFY(write(pty.Master, "ping", 4) == 4);
        QTRY_COMPARE(recorder.AllData(), QByteArray("ping"));
        QCOMPARE(recorder.Keys.first(), QString("COM_1"));
        // Signal mode hands data on and keeps nothing in the queue.
        QVERIFY(!port.HasDataAvailable(QString()));

        port.EnableTxSpy();
        recorder.Clear();
        QVERIFY(port.SendData("pong", "spykey"));
        // The spy reports the bytes sent; the key given to SendData selects nothing on a port with
        // one connection.
        QCOMPARE(recorder.Events, QStringList{"spy:pong"});
        QCOMPARE(pty.Read(4), QByteArray("pong"));

        recorder.Clear();
        port.Close();
        QCOMPARE(recorder.Events, (QStringList{"count:0", "status:1"}));
        QCOMPARE(port.GetConnectionCount(), DWord(0));
        recorder.Clear();
        // Sending on a closed port fails, and the spy, still enabled, reports the data as refused.
        QVERIFY(!port.SendData("closed", QString()));
        QCOMPARE(recorder.Events, QStringList{"refused:closed"});
    }

    void queuedMode()
    {
        PtyPair pty;
        QVERIFY(pty.Open());
        CLASS_UNIVERSALPORT_COM port(false, "COM_1", nullptr);
        QVERIFY(port.SetConfiguration(Settings(pty.SlaveName)));
        QVERIFY(port.Open());
        QVERIFY(write(pty.Master, "abcdefg", 7) == 7);
        QByteArray out;
        // The seven bytes may arrive in several reads. Each try empties out and fetches the whole
        // queue (-1) without removing anything, until it is complete.
        QTRY_VERIFY((out.clear(), port.GetData(&out, -1, QString()), out == "abcdefg"));
        // Dropping 3 of "abcdefg" leaves "defg"; asking for 100 bytes then returns just those
        // four.
        port.ConsumeData(3, QString());
        out.clear();
        port.GetData(&out, 100, QString());
        QCOMPARE(out, QByteArray("defg"));
        port.Close();
        // Closing this port empties its queue, unlike the TCP client, whose queue outlives Abort.
        QVERIFY(!port.HasDataAvailable(QString()));
    }

    void openFailureIsSilent()
    {
        CLASS_UNIVERSALPORT_COM port(true, "COM", nullptr);
        PortRecorder recorder(&port);
        QVERIFY(port.SetConfiguration(Settings(DrxTest::TempDir() + "/no-such-tty")));
        QVERIFY(!port.Open());
        QCOMPARE(int(port.GetMessageStatus()), 1);
        // Neither a status nor an error signal: the caller learns of the failure from the return
        // value.
        QCOMPARE(recorder.Events, QStringList());
        QVERIFY(!port.SendData("x", QString()));
    }

    void refusedParameterCloses()
    {
        PtyPair pty;
        QVERIFY(pty.Open());
        CLASS_UNIVERSALPORT_COM port(true, "COM", nullptr);
        PortRecorder recorder(&port);
        QVERIFY(port.SetConfiguration(Settings(pty.SlaveName)));
        QVERIFY(port.Open());
        recorder.Clear();
        // A baud rate of all bits set is refused by the open device; nothing after it is applied.
        QVERIFY(!port.SetConfiguration(Settings(pty.SlaveName, 0xFFFFFFFFu, QSerialPort::Data7)));
        QCOMPARE(int(port.GetMessageStatus()), 1);
        // Just the last two events are compared, as an error may be reported before the port
        // closes.
        QCOMPARE(recorder.Events.mid(recorder.Events.size() - 2), (QStringList{"count:0", "status:1"}));
        QVERIFY(!port.SendData("x", QString()));
        Settings kept;
        port.GetConfiguration(&kept);
        // The refused settings are still stored: GetConfiguration returns what was asked for, not
        // what the device runs with.
        QCOMPARE(kept.GetBaudRate(), 0xFFFFFFFFu);
    }

    void lineErrors()
    {
        CLASS_UNIVERSALPORT_COM port(true, "COM", nullptr);
        PortRecorder recorder(&port);
        // Called directly, without a device. NoError must change nothing, so the status stays at
        // its closed value 1.
        port.ReceiveErrorFromPort(QSerialPort::NoError);
        QCOMPARE(recorder.Events, QStringList());
        QCOMPARE(int(port.GetMessageStatus()), 1);
        port.ReceiveErrorFromPort(QSerialPort::PermissionError);
        // The name comes first, then the error status. The port was never open, so no count event
        // appears.
        QCOMPARE(recorder.Events, (QStringList{"error:PermissionError", "status:3"}));
        QCOMPARE(int(port.GetMessageStatus()), 3);
        QCOMPARE(port.GetConnectionCount(), DWord(0));
    }
};
DRX_TEST(TestSerialPort)

#include "tst_serial.moc"
