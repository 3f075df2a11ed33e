#include "COMDRIVER_ClassUniversalPort.h"

#include <QMetaType>
#include <QMutex>
#include <QThread>

namespace
{
// Every port, for the backlog question of bulk senders, and the clients let
// go, the latest last (a few hundred are remembered).
QMutex RegistryLock;
QList<CLASS_UNIVERSALPORT *> Registry;
QStringList LetGo;
const int LET_GO_REMEMBERED = 256;
}

CLASS_UNIVERSALPORT_SETTINGS::~CLASS_UNIVERSALPORT_SETTINGS() = default;

CLASS_UNIVERSALPORT::CLASS_UNIVERSALPORT(bool deliveryFlag, const QString &interfaceName, QObject *parent)
    : QObject(parent), ConnectionState(CONNECTION_STATE_CLOSED), DeliveryFlag(deliveryFlag), ConnectionCount(0),
      InterfaceName(interfaceName), TxSpy(false)
{
    // Both spellings must name one type so the state can cross queued
    // connections. Once per process: a registration is the same every time.
    static bool const Registered = [] {
        qRegisterMetaType<CLASS_UNIVERSALPORT::T_CONNECTION_STATE>("CLASS_UNIVERSALPORT::T_CONNECTION_STATE");
        qRegisterMetaType<CLASS_UNIVERSALPORT::T_CONNECTION_STATE>("T_CONNECTION_STATE");
        qRegisterMetaType<Bool>("Bool");
        qRegisterMetaType<DWord>("DWord");
        qRegisterMetaType<SDWord>("SDWord");
        return true;
    }();
    Q_UNUSED(Registered);
    QMutexLocker Locker(&RegistryLock);
    Registry.append(this);
}

CLASS_UNIVERSALPORT::~CLASS_UNIVERSALPORT()
{
    QMutexLocker Locker(&RegistryLock);
    Registry.removeOne(this);
}

Bool CLASS_UNIVERSALPORT::SendSource(const T_UTILS_BYTE_SOURCE &source, const QString &portInfo)
{
    QByteArray all;
    while (!source->Produce(all, 1024 * 1024))
    {
    }
    return SendData(all, portInfo);
}

bool CLASS_UNIVERSALPORT::HasClientBacklog(const QString &) const
{
    return false;
}

void CLASS_UNIVERSALPORT::HoldClient(const QString &) {}

void CLASS_UNIVERSALPORT::FlushClient(const QString &) {}

bool CLASS_UNIVERSALPORT::CanPauseReading() const
{
    return false;
}

void CLASS_UNIVERSALPORT::PauseReading(const QString &) {}

void CLASS_UNIVERSALPORT::ResumeReading(const QString &) {}

bool CLASS_UNIVERSALPORT::IsClientLetGo(const QString &portInfo)
{
    QMutexLocker Locker(&RegistryLock);
    return LetGo.contains(portInfo);
}

void CLASS_UNIVERSALPORT::SetClientLetGo(const QString &portInfo, bool letGo)
{
    QMutexLocker Locker(&RegistryLock);
    LetGo.removeAll(portInfo);
    if (!letGo)
        return;
    LetGo.append(portInfo);
    while (LetGo.size() > LET_GO_REMEMBERED)
        LetGo.removeFirst();
}

bool CLASS_UNIVERSALPORT::IsClientBacklogged(const QString &portInfo)
{
    QMutexLocker Locker(&RegistryLock);
    for (const CLASS_UNIVERSALPORT *port : qAsConst(Registry))
        if (port->thread() == QThread::currentThread() && port->HasClientBacklog(portInfo))
            return true;
    return false;
}

DWord CLASS_UNIVERSALPORT::GetConnectionCount() const
{
    return ConnectionCount;
}

const QString &CLASS_UNIVERSALPORT::GetInterfaceName() const
{
    return InterfaceName;
}

void CLASS_UNIVERSALPORT::NotifyTxSpyData(const QByteArray &data, bool allSent, int written, const QString &portInfo)
{
    if (allSent || written == data.size())
    {
        emit SIGNAL_TxSpyNewData(data, portInfo);
        return;
    }
    if (written <= 0)
    {
        emit SIGNAL_TxSpyNewRefusedData(data, portInfo);
        return;
    }
    emit SIGNAL_TxSpyNewData(data.left(written), portInfo);
    emit SIGNAL_TxSpyNewRefusedData(data.mid(written), portInfo);
}

void CLASS_UNIVERSALPORT::SetConnectionState(T_CONNECTION_STATE state)
{
    ConnectionState = state;
    emit SIGNAL_StatusChanged(state);
}

void CLASS_UNIVERSALPORT::SetConnectionCount(DWord count)
{
    ConnectionCount = count;
    emit SIGNAL_ConnectionCounterChanged(count);
}

void CLASS_UNIVERSALPORT::SetClosedAndAnnounce()
{
    ConnectionState = CONNECTION_STATE_CLOSED;
    ConnectionCount = 0;
    emit SIGNAL_ConnectionCounterChanged(0);
    emit SIGNAL_StatusChanged(CONNECTION_STATE_CLOSED);
}

void CLASS_UNIVERSALPORT::QueueGetData(const QList<QByteArray> &queue, QByteArray *out, int size)
{
    if (out == nullptr || size == 0)
        return;
    if (size < 0)
    {
        for (const QByteArray &element : queue)
            out->append(element);
        return;
    }
    int remaining = size;
    for (const QByteArray &element : queue)
    {
        if (remaining <= 0)
            break;
        if (remaining < element.size())
        {
            out->append(element.constData(), remaining);
            break;
        }
        out->append(element);
        remaining -= element.size();
    }
}

void CLASS_UNIVERSALPORT::QueueConsumeData(QList<QByteArray> &queue, int size)
{
    if (size == 0)
        return;
    if (size < 0)
    {
        queue.clear();
        return;
    }
    int remaining = size;
    while (remaining > 0 && !queue.isEmpty())
    {
        if (remaining < queue.first().size())
        {
            queue.first().remove(0, remaining);
            break;
        }
        remaining -= queue.first().size();
        queue.removeFirst();
    }
}

#include "moc_COMDRIVER_ClassUniversalPort.cpp"
