#ifndef DRXDEVICE_H
#define DRXDEVICE_H

// The real draxim on a temporary session, for end-to-end tests: a session
// folder with its settings.ini on free loopback ports, the device process,
// and QVP/QVJ clients. Link the test with drxtestdevice and depend on draxim.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

namespace DrxTest
{
// A free loopback port below the ephemeral range, never the same one twice
// in a process.
quint16 FreePort();
void WriteFile(QString const &Path, QByteArray const &Data);
QByteArray ReadFile(QString const &Path);
// Waits (processing events) until Condition holds; false after TimeoutMs.
bool WaitFor(std::function<bool()> const &Condition, int TimeoutMs = 10000);
// Path of the built draxim (DRX_BINARY_DIR/draxim).
QString DraximPath();
// Every thread's state and wait channel, then its stack (with gdb), of a
// running process, for a test that waited on it in vain (a hang tells where
// it is).
QString ThreadStacks(qint64 Pid);
// What a web server stand-in for node starts with: it says it serves, as the
// real one does once it listens, and ends once the process that started it
// is gone (the end of its standard input: a killed device leaves nothing
// running behind it).
extern char const WebServerStart[];
// A stand-in that only does that, then idles.
extern char const IdleWebServer[];

// A temporary session folder. By default its settings.ini is the launcher's
// default session (catalogue/data/launcher-settings-default.tsv) on free ports,
// and IdleWebServer stands in for the web application.
class Session
{
public:
    enum T_CARDS
    {
        LAUNCHER_DEFAULT_CARDS,
        NO_CARDS
    };
    explicit Session(T_CARDS Cards = LAUNCHER_DEFAULT_CARDS);

    QString Path() const { return Dir.path(); }
    QString FilePath(QString const &Relative) const { return Dir.filePath(Relative); }

    // settings.ini as "[GROUP]\nKEY=VALUE" text. SetCards replaces every
    // card group by the given text (the general keys and the ports stay).
    void SetCards(QString const &CardGroups);
    // Adds or replaces one key ("GROUP/KEY" or "KEY" for the general group).
    void SetSetting(QString const &Key, QString const &Value);
    // Copies resources/media/QV_EDID (the factory EDIDs) into the session.
    void CopyFactoryEdids();
    // Copies the assets of the web application the build assembles
    // (webapp/dist/server/assets/ in the build folder, with the generated
    // pictures) into the session; the stand-in server script stays.
    void CopyWebAppAssets();

    // Every line written so far to the session's draxim info or error traces.
    QString InfoTrace() const;
    QString ErrorTrace() const;
    // The stored values of a persistent variable in the main memory bank, by
    // linear index ("Values" of its newest file; empty when it has none).
    QJsonObject BankValues(QString const &Name) const;

    quint16 QvpPort;
    quint16 QvjPort;
    quint16 HttpPort;
    quint16 QvjExtPort;
    QList<quint16> Tk880Ports;

private:
    void Write();
    QString Trace(QString const &Kind) const;

    QTemporaryDir Dir;
    QString General;
    QString Cards;
};

// draxim started on a session with a QVP client connected.
class Device
{
public:
    Device() = default;
    ~Device();
    Device(Device const &) = delete;
    Device &operator=(Device const &) = delete;

    // Starts draxim and connects to its QVP port (30 s at most).
    bool Start(Session const &S, QProcessEnvironment const &Env = QProcessEnvironment::systemEnvironment());
    // Start's two steps: the process alone, then the QVP client.
    bool Launch(Session const &S, QProcessEnvironment const &Env = QProcessEnvironment::systemEnvironment());
    bool Connect(Session const &S);
    // Waits until "SYrdy" answers "SYrdy1" (the start-up synchronisation ended);
    // false at once when the process ends. The bound is for a loaded machine.
    bool WaitReady(int TimeoutMs = 120000);

    // Sends one QVP line (LF added).
    void Send(QByteArray const &Line);
    // Sends Line and returns the first answer line starting with Code (empty after TimeoutMs);
    // for an indexed line ("1,CBsta") the answer of those indexes ("CBsta1,..."), not a push of others.
    QByteArray Ask(QByteArray const &Line, QByteArray const &Code, int TimeoutMs = 5000);
    // A read: "0,3,ISffi" answers "ISffi0,3,<value>"; the answer line whole
    // (empty after TimeoutMs). Changes of other indexes pushed meanwhile are
    // passed over.
    QByteArray Read(QByteArray const &Query, int TimeoutMs = 5000);
    // Reads Query until it answers Expected (true) or TimeoutMs has passed.
    bool WaitAnswer(QByteArray const &Query, QByteArray const &Expected, int TimeoutMs = 20000);
    // Waits for a line starting with Code among what arrives (empty after TimeoutMs).
    QByteArray WaitLine(QByteArray const &Code, int TimeoutMs = 5000);
    // Every line received during Ms milliseconds (and those already buffered).
    QList<QByteArray> Collect(int Ms);
    // Lines received so far and not yet consumed by Ask/WaitLine/Collect.
    QList<QByteArray> Pending();

    // One QVJ request on the internal QVJ port (0x04 added); the answer frame without 0x04.
    // Changes of other paths pushed before the answer are passed over.
    QByteArray Qvj(QByteArray const &Json, int TimeoutMs = 20000);

    // Waits for the process to end; its exit code, -1000 on time-out, -2000 on a crash.
    int WaitExit(int TimeoutMs = 60000);
    // Writes Value to the shutdown request (1 reboot, 2 shutdown) and waits for the exit.
    int Shutdown(int Value = 2, int TimeoutMs = 60000);
    bool IsRunning() const { return Process.state() != QProcess::NotRunning; }
    // A memory figure of the process from /proc ("VmRSS", "VmHWM", ...), in KiB; -1 when unknown.
    qint64 MemoryKb(QByteArray const &Field = "VmRSS") const;

    QProcess Process;
    QTcpSocket Socket;
    // The program Start runs (the built draxim unless set).
    QString Program = DraximPath();

private:
    void ReadLines();
    QList<QByteArray> Lines;
    quint16 QvjPort = 0;
};

// The lines starting with Prefix up to and with the first Code line whose
// value is not 1 (in progress); empty when none came within a minute.
QList<QByteArray> UntilFinal(Device &D, QByteArray const &Prefix, QByteArray const &Code);
// The values of the Code lines, in order.
QList<int> Values(QList<QByteArray> const &Lines, QByteArray const &Code);
// Text of a string answer ("CEedn\"x\"" gives "x").
QString Quoted(QByteArray const &Line, QByteArray const &Code);
// Sends Line and gathers what the device sends until every line of Awaited
// has arrived (20 s at most).
QList<QByteArray> Until(Device &D, QByteArray const &Line, QList<QByteArray> const &Awaited);
// Whether Expected appear in Lines in this order (others may come between).
bool InOrder(QList<QByteArray> const &Lines, QList<QByteArray> const &Expected);
}

#endif
