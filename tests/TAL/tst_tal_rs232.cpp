/*
 * Runs the serial binding against one end of a pseudo-terminal while the test reads and writes the
 * other end. Each test function builds its own QVP codec over the shared variable list and hands
 * it to a fresh binding. One data-driven test compares the settings text without connecting; the
 * other connects, sends a value, answers a bad request and then changes the settings on the open
 * line. Settings have to be given before the connection is made.
 */
#include "../VARS_IF/servers_fixture.h"
#include "drxtest.h"

#include "QT_COMDRIVER/PortCOM/COMDRIVER_ClassUniversalPortCom.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortRs232.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// The binding opens the slave side; the test plays the peer on the master.
struct Pty
{
    // The value -1 marks a descriptor that is not open; the destructor closes only what is zero or
    // above.
    int Master = -1;
    int Slave = -1;
    QString SlaveName;
    bool Open()
    {
        char Name[256] = {0};
        if (openpty(&Master, &Slave, Name, nullptr, nullptr) != 0)
            return false;
        // Raw mode switches off echo and newline translation, so "PLval5\n" crosses the pair byte
        // for byte. With echo on, the peer's own "ZZzzz\n" could come back and be read as an
        // answer.
        struct termios Raw;
        tcgetattr(Master, &Raw);
        cfmakeraw(&Raw);
        tcsetattr(Master, TCSANOW, &Raw);
        // Without O_NONBLOCK the read in ReadLine would block inside the wait condition, and the
        // binding in the same thread could not go on to send what is awaited.
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
        SlaveName = QString::fromLocal8Bit(Name);
        return true;
    }
    ~Pty()
    {
        if (Slave >= 0)
            close(Slave);
        if (Master >= 0)
            close(Master);
    }
    // Collects bytes until they end in a newline, over as many reads as that takes: "PLv" followed
    // by "al5\n" gives one line. If the wait runs out, whatever has arrived so far is returned, so
    // the caller's comparison shows the partial text.
    QByteArray ReadLine()
    {
        QByteArray Got;
        PumpUntil([&] {
            char Buffer[256];
            ssize_t const Count = read(Master, Buffer, sizeof Buffer);
            if (Count > 0)
                Got.append(Buffer, int(Count));
            return Got.endsWith('\n');
        });
        return Got;
    }
};
} // namespace

// Read and written by INTERNAL and clients; an equal value is no change.
constexpr unsigned int Setting = ServersFixture::Setting;

// The serial binding over a pseudo-terminal pair.
class TestTalRs232 : public QObject
{
    Q_OBJECT
    CLASS_VARS_SIGNED<int> Plain{1,       1,       "VAR_TYPE_EXTERNAL",
                                 "G",     "S",     "xPLAIN",
                                 Setting, -100,    100,
                                 0,       true,    nullptr,
                                 nullptr, "PLval", "PLval",
                                 0,       0,       "",
                                 nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr,
                                 nullptr, "SDWORD"};
    // The codecs are given the address of this list, not its elements, so it is a member and
    // outlives each codec made in a test function.
    QList<CLASS_VARS *> Vars{&Plain};

private slots:
    void settingsText_data()
    {
        QTest::addColumn<uint>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("text");
        QTest::newRow("initial") << 115200u << 0 << 1
                                 << "ttyS0 - BaudRate: Baud115200 - DataBits: Data8 - FlowControl: NoFlowControl - "
                                    "Parity: NoParity - StopBits: OneStop";
        // QSerialPort has no parity with the value 1 (the values are 0 and 2 to 5), which gives
        // UnknownParity. The rate 14400 is printed as a custom number, and stop bits 3 is
        // OneAndHalfStop.
        QTest::newRow("custom baud, parity 1") << 14400u << 1 << 3
                                               << "ttyS0 - BaudRate: CustomBaud14400 - DataBits: Data8 - "
                                                  "FlowControl: NoFlowControl - Parity: UnknownParity - StopBits: "
                                                  "OneAndHalfStop";
        // All bits set equals -1 as a signed number, and the text names it UnknownBaud instead of
        // printing a custom rate.
        QTest::newRow("unknown baud") << 0xFFFFFFFFu << 5 << 2
                                      << "ttyS0 - BaudRate: UnknownBaud - DataBits: Data8 - FlowControl: "
                                         "NoFlowControl - Parity: MarkParity - StopBits: TwoStop";
    }
    void settingsText()
    {
        QFETCH(uint, baud);
        QFETCH(int, parity);
        QFETCH(int, stop);
        QFETCH(QString, text);
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_RS232 Binding({"RS232_TEST", {"EXTERN"}, nullptr}, &Codec, nullptr);
        QCOMPARE(Binding.GetInterfaceTypeName(), QString("UP_RS232"));
        _TAL_UP_RS232_SETTINGS S;
        S.ComPortName = "ttyS0";
        S.BaudRate = baud;
        S.Parity = QSerialPort::Parity(parity);
        S.StopBits = QSerialPort::StopBits(stop);
        // The binding is not connected here, so the settings are accepted and described without
        // ttyS0 being opened.
        QVERIFY(Binding.SetPortSettings(S));
        QCOMPARE(Binding.GetPortSettings(), text);
    }

    // Requests and answers over the line, then settings the line refuses.
    void exchange()
    {
        // Declared before the binding and so destroyed after it: the descriptors stay open for as
        // long as the binding may use the line.
        Pty Pair;
        QVERIFY(Pair.Open());
        CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        CLASS_TAL_UNIVERSAL_PORT_RS232 Binding({"RS232_TEST", {"EXTERN"}, nullptr}, &Codec, nullptr);
        _TAL_UP_RS232_SETTINGS S;
        S.ComPortName = Pair.SlaveName;
        QVERIFY(Binding.SetPortSettings(S));
        QVERIFY(Binding.Connect());
        QVERIFY(Binding.SendSetVarIndexRequest(&Plain, {"INTERNAL"}, 0, 5));
        QCOMPARE(Pair.ReadLine(), QByteArray("PLval5\n"));
        // The peer must send the terminator itself; the six bytes are five characters and the line
        // feed that ends the request.
        QVERIFY(write(Pair.Master, "ZZzzz\n", 6) == 6);
        QCOMPARE(Pair.ReadLine(), QByteArray("E10\n"));
        QCOMPARE(Binding.GetDataEmitterKeys(), QStringList{"RS232_TEST"});
        // The open line refuses a baud rate of all bits set and closes; the
        // binding keeps and describes the settings whatever its port answered.
        auto *Port = static_cast<CLASS_UNIVERSALPORT_COM *>(Binding.GetUniversalPort());
        S.BaudRate = 0xFFFFFFFFu;
        QVERIFY(Binding.SetPortSettings(S));
        QCOMPARE(int(Port->GetMessageStatus()), int(CLASS_UNIVERSALPORT::CONNECTION_STATE_CLOSED));
        QVERIFY(Binding.GetPortSettings().contains(" - BaudRate: UnknownBaud - "));
        CLASS_UNIVERSALPORT_SETTINGS_COM Kept;
        Port->GetConfiguration(&Kept);
        QCOMPARE(Kept.GetBaudRate(), 0xFFFFFFFFu);
        // The port has already closed itself at this point, and disconnecting still reports
        // success.
        QVERIFY(Binding.Disconnect());
    }
};

// The class carries Q_OBJECT in a source file, so the moc output is included below, after the
// class definition.
DRX_TEST(TestTalRs232)
#include "tst_tal_rs232.moc"
