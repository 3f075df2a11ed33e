#ifndef COMDRIVER_CLASSUNIVERSALPORT_H
#define COMDRIVER_CLASSUNIVERSALPORT_H

// Abstract universal port: moves raw bytes between the device and its peers
// over one medium. Every peer is named by a client key ("portInfo").

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "COMDRIVER_Types.h"
#include "QT_UTILS/UTILS_ByteSource.h"

// The settings of one kind of port. Every kind offers, typed with its own
// settings class, GetConfiguration(settings *out) const, which copies them
// out, and bool SetConfiguration(const settings &), which copies them in:
// false when the medium refuses one it applies at once (the serial line);
// the others take effect at the next Open and are always taken.
class CLASS_UNIVERSALPORT_SETTINGS
{
public:
    virtual ~CLASS_UNIVERSALPORT_SETTINGS();
};

class CLASS_UNIVERSALPORT : public QObject
{
    Q_OBJECT
public:
    enum T_CONNECTION_STATE
    {
        CONNECTION_STATE_OPEN = 0,
        CONNECTION_STATE_CLOSED = 1,
        CONNECTION_STATE_CONNECTING = 2,
        CONNECTION_STATE_ERROR = 3,
    };
    Q_ENUM(T_CONNECTION_STATE)

    CLASS_UNIVERSALPORT(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT() override;

    virtual void GetData(QByteArray *out, int size, const QString &portInfo) = 0;
    virtual DWord GetConnectionCount() const;
    virtual const QString &GetInterfaceName() const;
    Q_INVOKABLE virtual Bool Open() = 0;
    Q_INVOKABLE virtual void Close() = 0;
    Q_INVOKABLE virtual Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) = 0;
    Q_INVOKABLE virtual Bool HasDataAvailable(const QString &portInfo = QString()) = 0;
    Q_INVOKABLE virtual void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) = 0;
    // Sends what the source produces to one client; what is sent to that
    // client meanwhile follows it. Here the source is drained at once.
    virtual Bool SendSource(const T_UTILS_BYTE_SOURCE &source, const QString &portInfo);
    // True when so much waits to be sent to the client that bulk senders
    // should wait before producing more for it.
    virtual bool HasClientBacklog(const QString &portInfo) const;
    // Keeps what is sent to any client from now until FlushClient (so that
    // the answers to one reading, and the changes it makes that go to the
    // other clients, leave in one write a client), which hands it, and
    // whatever else waits for the client, to the system now rather than on
    // the next pass of the event loop. Nothing to do here.
    virtual void HoldClient(const QString &portInfo);
    virtual void FlushClient(const QString &portInfo);
    // Hands on nothing more of what the client sends until ResumeReading
    // (the system keeps it, and the client waits): for a receiver that has
    // not yet worked off what the client sent. Only where CanPauseReading:
    // nothing to do here.
    virtual bool CanPauseReading() const;
    virtual void PauseReading(const QString &portInfo);
    virtual void ResumeReading(const QString &portInfo);
    // The same question asked of every port of the calling thread.
    static bool IsClientBacklogged(const QString &portInfo);
    // True when a port let the client go for what waited to be sent to it:
    // bulk senders drop what they still had to produce for it.
    static bool IsClientLetGo(const QString &portInfo);

    T_CONNECTION_STATE GetMessageStatus() const { return ConnectionState; }
    void SetInterfaceName(const QString &name) { InterfaceName = name; }
    void EnableTxSpy() { TxSpy = true; }
    void DisableTxSpy() { TxSpy = false; }
    bool IsTxSpyEnabled() const { return TxSpy; }
    void NotifyTxSpyData(const QByteArray &data, bool allSent, int written, const QString &portInfo);

signals:
    void SIGNAL_NewDataAvailable(QByteArray data, QString portInfo = QString());
    void SIGNAL_StatusChanged(T_CONNECTION_STATE connectionState);
    void SIGNAL_ConnectionCounterChanged(DWord connectionCounter);
    void SIGNAL_ErrorFromPort(QString error);
    void SIGNAL_TxSpyNewData(QByteArray data, QString portInfo = QString());
    void SIGNAL_TxSpyNewRefusedData(QByteArray data, QString portInfo = QString());
    void SIGNAL_ConnectionLost();

protected:
    // Records a client let go, or forgets it (its key is in use again).
    static void SetClientLetGo(const QString &portInfo, bool letGo);
    // Sets the state and announces it (also when unchanged).
    void SetConnectionState(T_CONNECTION_STATE state);
    // Sets the count and announces it.
    void SetConnectionCount(DWord count);
    // Store without announcing, for handlers that emit in a fixed order.
    void StoreConnectionState(T_CONNECTION_STATE state) { ConnectionState = state; }
    void StoreConnectionCount(DWord count) { ConnectionCount = count; }
    // Closed state with no peer: count 0 then state 1 announced, in that order.
    void SetClosedAndAnnounce();
    bool IsSignalMode() const { return DeliveryFlag; }

    // Queued-mode access shared by every kind: one byte array per reading.
    static void QueueGetData(const QList<QByteArray> &queue, QByteArray *out, int size);
    static void QueueConsumeData(QList<QByteArray> &queue, int size);

private:
    T_CONNECTION_STATE ConnectionState;
    bool DeliveryFlag;
    DWord ConnectionCount;
    QString InterfaceName;
    bool TxSpy;
};

#endif
