/*
 * Links the clients of a port with the variables of the process. Received bytes are decoded into
 * events by the transcoder; requests for variables are posted to the variables' threads, and
 * answers already prepared go straight back. In the other direction, the send methods check
 * whether a message is wanted, choose its recipients, encode it and pass it to the port. A list of
 * known clients ties both ways together, since it gives each client its source list and its buffer
 * in the transcoder. EmitterLock guards that list and TranscoderLock the transcoder; where both
 * are needed, EmitterLock is taken first.
 */
#include "VARSMANAGER_ClassTalUniversalPort.h"

#include <QThread>
#include <QVarLengthArray>

#include <limits>
#include <mutex>

#include "QT_COMDRIVER/PortTCP/COMDRIVER_TlsSettings.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

static const char *const SOURCE_PATH = "MODULES/QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPort";

CLASS_TAL_UNIVERSAL_PORT::CLASS_TAL_UNIVERSAL_PORT(_TAL_INTERFACE_SETTINGS const &settings,
                                                   QString const &interfaceTypeName, CLASS_VARS_TRANSCODER *transcoder,
                                                   QObject *parent)
    : CLASS_TAL_ABSTRACT(settings, interfaceTypeName, parent), Transcoder(transcoder)
{
    // Once per process: a registration is the same every time.
    static bool const Registered = [] {
        // Registered names let queued signals and calls made by method name carry these types.
        qRegisterMetaType<T_VAR_EVT_SRC>("T_VAR_EVT_SRC");
        qRegisterMetaType<SDWord>("SDWord");
        qRegisterMetaType<Bool>("Bool");
        qRegisterMetaType<DWord>("DWord");
        qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*");
        return true;
    }();
    Q_UNUSED(Registered);
}

CLASS_TAL_UNIVERSAL_PORT::~CLASS_TAL_UNIVERSAL_PORT()
{
    // Only the settings are deleted here; the port and the transcoder are not.
    delete PortSettings;
}

// Of fixed length, so the text tells whether a pass phrase is set but not how long it is.
QString const TAL_PASS_PHRASE_MASK = QStringLiteral("********");

QString CLASS_TAL_UNIVERSAL_PORT::BoolText(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

QString CLASS_TAL_UNIVERSAL_PORT::TlsText(CLASS_UNIVERSALPORT_TLS_SETTINGS const &Settings)
{
    return QStringLiteral("Private Key Path: ") + Settings.GetPrivateKeyPath() +
           QStringLiteral(" - Certificate Path: ") + Settings.GetCertificatePath() +
           QStringLiteral(" - CA Certificate Path: ") + Settings.GetCaCertificatePath() +
           QStringLiteral(" - Pass Phrase: ") + (Settings.GetPassPhrase().isEmpty() ? QString() : TAL_PASS_PHRASE_MASK);
}

bool CLASS_TAL_UNIVERSAL_PORT::IsConnected() const
{
    return Connected;
}

QDateTime CLASS_TAL_UNIVERSAL_PORT::Now() const
{
    // UTC: local time would read the time zone file at every request.
    return QDateTime::currentDateTimeUtc();
}

// Needs a configured interface with a port and a transcoder, and returns false when already
// connected. The port's signals are connected only once it has opened, so a failed attempt leaves
// nothing to undo.
Bool CLASS_TAL_UNIVERSAL_PORT::Connect()
{
    if (!Configured || Connected || Transcoder == nullptr || Port == nullptr)
        return false;
    Bool Opened = false;
    // A queued call cannot return a value, so this has to run in the port's thread: from another
    // thread Opened stays false and the connection counts as failed.
    QMetaObject::invokeMethod(Port, "Open", Qt::AutoConnection, Q_RETURN_ARG(Bool, Opened));
    Connected = Opened;
    if (!Connected)
        return false;
    PortConnections << connect(Port, &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable, this,
                               &CLASS_TAL_UNIVERSAL_PORT::NewReceive);
    PortConnections << connect(Port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionCounterChanged, this,
                               &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionCounterChanged);
    PortConnections << connect(Port, &CLASS_UNIVERSALPORT::SIGNAL_StatusChanged, this,
                               &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionStatusChanged);
    PortConnections << connect(Port, &CLASS_UNIVERSALPORT::SIGNAL_ErrorFromPort, this,
                               &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ReceiveErrorFromUniversalPort);
    PortConnections << connect(Port, &CLASS_UNIVERSALPORT::SIGNAL_ConnectionLost, this,
                               &CLASS_TAL_UNIVERSAL_PORT::Disconnect);
    return true;
}

// Succeeds at once when nothing is connected, so repeated calls do no harm. The kept connection
// handles are cleared here, which lets a later Connect link each signal once again.
Bool CLASS_TAL_UNIVERSAL_PORT::Disconnect()
{
    if (!Connected)
        return true;
    QMetaObject::invokeMethod(Port, "Close", Qt::AutoConnection);
    for (QMetaObject::Connection const &Connection : PortConnections)
        disconnect(Connection);
    PortConnections.clear();
    Connected = false;
    return true;
}

// Calls the port directly and reads the transcoder without locking. NewReceive, its caller,
// already holds TranscoderLock shared, and a thread must not lock a std::shared_mutex it already
// holds.
void CLASS_TAL_UNIVERSAL_PORT::ReplyTo(QByteArray const &bytes, QString const &key)
{
    QByteArray Message = bytes;
    Message.append(Transcoder->GetEncodeTerm());
    if (!Port->SendData(Message, key))
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + InterfaceTypeName + " " + ConnectionName +
                               " - Failed to send " + QString::fromUtf8(bytes),
                           TRACES_MESSAGE_TYPE_MESSAGE);
}

namespace
{
enum T_CALL_KIND
{
    CALL_WRITE,
    CALL_READ,
    CALL_READ_ALL,
    CALL_READ_ALL_IGNORE_DEFAULT,
};

// A decoded request for a variable: a write, a read or a read of all values.
struct T_VAR_CALL
{
    T_CALL_KIND Kind;
    CLASS_VARS *Var;
    // Used by writes only; the reads carry an invalid QVariant.
    QVariant Value;
    // Ignored when all values are read, where it is set to 0.
    SDWord Index;
};

void RunCall(T_VAR_CALL const &Call, T_VAR_EVT_SRC const &Sources)
{
    switch (Call.Kind)
    {
    case CALL_WRITE:
        Call.Var->LinearSet(Sources, Call.Value, Call.Index);
        break;
    case CALL_READ:
        Call.Var->LinearGet(Sources, Call.Index);
        break;
    case CALL_READ_ALL:
    case CALL_READ_ALL_IGNORE_DEFAULT:
        Call.Var->LinearGetAll(Sources, Call.Kind == CALL_READ_ALL_IGNORE_DEFAULT);
        break;
    }
}
} // namespace

// Called with new bytes by the port's signal, and with none by GoOnLater to continue a batch the
// transcoder still holds. Decoding and prepared answers come first, under the shared lock; calls
// to variables are only collected there and posted after it is released.
Bool CLASS_TAL_UNIVERSAL_PORT::NewReceive(QByteArray const &data, QString const &portInfo)
{
    if (!Connected)
        return true;
    QByteArray Answer;
    // The answers to this reading leave together, at the end.
    Port->HoldClient(portInfo);
    QDateTime const ReceptionTime = Now();
    // Must come before the shared lock below: a client not seen yet is registered with the
    // transcoder under the exclusive lock, and its buffer has to exist before its bytes are passed
    // on.
    T_VAR_EVT_SRC const Sources = NoteReception(portInfo, ReceptionTime);
    // A reading's requests for variables: no block of the heap for a few.
    QVarLengthArray<T_VAR_CALL, 16> Calls;
    // A pass handles a bounded slice of the client's batch, where the port
    // can leave the client's next bytes unread meanwhile (else its input
    // would pile up here).
    int const Slice = Port->CanPauseReading() ? RECEPTION_SLICE : std::numeric_limits<int>::max();
    bool More = false;
    {
        std::shared_lock<std::shared_mutex> Locker(TranscoderLock);
        if (Transcoder->NewDataReceived(data, Answer, portInfo))
        {
            QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
            // More becomes true as soon as the slice is full, even when the batch held exactly
            // that many events. The next pass then finds nothing left and lets the client be read
            // again.
            while (!More && Transcoder->Decode(Events, Answer, portInfo))
                More = Events.size() >= Slice;
            for (CLASS_VARS_TRANSCODER::T_EVT_INFO const &Event : Events)
            {
                bool Prepared = false;
                switch (Event.EvtType)
                {
                // A write without a variable is dropped, whereas a read without one carries its
                // prepared answer in the event's value.
                case CLASS_VARS_TRANSCODER::WRITE_IDX:
                    if (CLASS_VARS *Var = Event.VarDesc)
                        Calls.push_back({CALL_WRITE, Var, Event.Value, Event.LinearIndex});
                    break;
                case CLASS_VARS_TRANSCODER::READ_IDX:
                    if (CLASS_VARS *Var = Event.VarDesc)
                        Calls.push_back({CALL_READ, Var, QVariant(), Event.LinearIndex});
                    else
                        Prepared = true;
                    break;
                case CLASS_VARS_TRANSCODER::READ_ALL:
                case CLASS_VARS_TRANSCODER::READ_ALL_IGNORE_DEFAULT:
                    if (CLASS_VARS *Var = Event.VarDesc)
                        Calls.push_back({Event.EvtType == CLASS_VARS_TRANSCODER::READ_ALL_IGNORE_DEFAULT
                                             ? CALL_READ_ALL_IGNORE_DEFAULT
                                             : CALL_READ_ALL,
                                         Var, QVariant(), 0});
                    else
                        Prepared = true;
                    break;
                case CLASS_VARS_TRANSCODER::FETCH:
                    Prepared = true;
                    break;
                default:
                    QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) +
                                           CLASS_VARS_TRANSCODER::EvtTypeToString(static_cast<int>(Event.EvtType)) +
                                           " is not handle",
                                       TRACES_MESSAGE_TYPE_MESSAGE);
                    break;
                }
                if (Prepared && Event.Value.userType() == qMetaTypeId<T_UTILS_BYTE_SOURCE>())
                {
                    // A large answer, written to the client while it is produced.
                    if (!Port->SendSource(Event.Value.value<T_UTILS_BYTE_SOURCE>(), portInfo))
                        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + InterfaceTypeName + " " + ConnectionName +
                                               " - Failed to send an answer to " + portInfo,
                                           TRACES_MESSAGE_TYPE_MESSAGE);
                }
                else if (Prepared && !Event.Value.isNull())
                {
                    ReplyTo(Event.Value.toByteArray(), portInfo);
                }
                // Decoding may have filled Answer before this loop began, so it leaves after the
                // first event's own reply and is then emptied, which keeps it from being sent
                // again with the next event.
                if (!Answer.isEmpty())
                {
                    ReplyTo(Answer, portInfo);
                    Answer.clear();
                }
            }
        }
        // Reached with text only when no event was handled, for instance when the bytes gave an
        // answer but no request.
        if (!Answer.isEmpty())
        {
            ReplyTo(Answer, portInfo);
        }
    }
    // Runs after the shared lock is released, because dropping a client takes the same lock
    // exclusively and would block for ever. The client just heard has an age of 0 seconds against
    // this same time, so a timeout above zero keeps it.
    DropSilentEmitters(ReceptionTime);
    // The variables' requests run after the batch, in order, each in its
    // variable's thread; their answers join what is held for the client and
    // leave with it in one write once they have run.
    for (T_VAR_CALL const &Call : Calls)
        QMetaObject::invokeMethod(
            Call.Var, [Call, Sources] { RunCall(Call, Sources); }, Qt::QueuedConnection);
    if (Calls.empty())
        FlushClient(portInfo);
    else
        FlushClientLater(portInfo);
    GoOnLater(portInfo, More);
    return true;
}

// Pauses a client once for the whole batch and resumes it at the end. For a batch of three passes,
// the first pauses the client and posts the second, the second finds it in Paused and only posts
// the third, and the third takes it out and resumes reading.
void CLASS_TAL_UNIVERSAL_PORT::GoOnLater(QString const &portInfo, bool More)
{
    if (!More)
    {
        if (Paused.remove(portInfo) && Port != nullptr)
            Port->ResumeReading(portInfo);
        return;
    }
    // The client waits (the system keeps its bytes): what it sends next
    // comes after the rest of this batch, and its batch stays bounded.
    if (!Paused.contains(portInfo) && Port != nullptr)
    {
        Paused.insert(portInfo);
        Port->PauseReading(portInfo);
    }
    // Posted behind the calls of this pass and the other clients' work.
    QMetaObject::invokeMethod(
        this,
        [this, portInfo] {
            bool Known;
            {
                // Held for the look-up only, since NewReceive takes this lock again. The check
                // matters because NewReceive would otherwise register a forgotten client anew.
                QMutexLocker Locker(&EmitterLock);
                Known = IsEmitter(portInfo);
            }
            if (Connected && Known)
                NewReceive(QByteArray(), portInfo);
            // Forgotten meanwhile (its bytes dropped): read as a new client.
            else
                GoOnLater(portInfo, false);
        },
        Qt::QueuedConnection);
}

void CLASS_TAL_UNIVERSAL_PORT::FlushClient(QString const &portInfo)
{
    // Checked again here, as a posted flush may run after the connection was closed.
    if (Port != nullptr && Connected)
        Port->FlushClient(portInfo);
}

void CLASS_TAL_UNIVERSAL_PORT::FlushClientLater(QString const &portInfo)
{
    // Posted behind what the calls posted, so delivered after it.
    QMetaObject::invokeMethod(
        this, [this, portInfo] { FlushClient(portInfo); }, Qt::QueuedConnection);
}

// Asking counts as hearing from the client: a known key gets a new reception time, which puts off
// its timeout, and an unknown key is added to the list. The result is a copy, so it stays valid
// after the lock is released.
CLASS_TAL_UNIVERSAL_PORT::T_DATA_EMITTER_INFO CLASS_TAL_UNIVERSAL_PORT::GetDataEmitterInfo(QString const &key)
{
    QMutexLocker Locker(&EmitterLock);
    return EmitterOf(key, Now());
}

// Finds the client or adds it. The caller holds EmitterLock and must not hold TranscoderLock,
// which is taken here for a new client. The reference is good only under EmitterLock, because a
// change of the list may move or remove the entry.
CLASS_TAL_UNIVERSAL_PORT::T_DATA_EMITTER_INFO &CLASS_TAL_UNIVERSAL_PORT::EmitterOf(QString const &key,
                                                                                   QDateTime const &Current)
{
    for (T_DATA_EMITTER_INFO &Info : EmitterList)
    {
        if (Info.EmitterKey == key)
        {
            Info.LastReception = Current;
            return Info;
        }
    }
    // Each client has its own source list with its key at the end. If SourceList has two entries,
    // the key lands at position 2, the first one RecipientsOf reads as a client.
    T_VAR_EVT_SRC Sources = SourceList;
    Sources.append(key);
    EmitterList.append(T_DATA_EMITTER_INFO{key, Current, Sources});
    std::unique_lock<std::shared_mutex> Writer(TranscoderLock);
    if (Transcoder != nullptr)
        Transcoder->RegisterBufferKey(key);
    return EmitterList.last();
}

// The caller holds EmitterLock; this method does not take it.
bool CLASS_TAL_UNIVERSAL_PORT::IsEmitter(QString const &key) const
{
    for (T_DATA_EMITTER_INFO const &Info : EmitterList)
        if (Info.EmitterKey == key)
            return true;
    return false;
}

// Returns a copy of the source list, so the calls posted later do not depend on the client still
// being listed.
T_VAR_EVT_SRC CLASS_TAL_UNIVERSAL_PORT::NoteReception(QString const &key, QDateTime const &Current)
{
    QMutexLocker Locker(&EmitterLock);
    return EmitterOf(key, Current).Sources;
}

void CLASS_TAL_UNIVERSAL_PORT::UpdateDataEmitterInfo()
{
    DropSilentEmitters(Now());
}

void CLASS_TAL_UNIVERSAL_PORT::DropSilentEmitters(QDateTime const &Current)
{
    QMutexLocker Locker(&EmitterLock);
    // Runs backwards, so removing an entry does not shift those still to be visited.
    for (int Position = EmitterList.size() - 1; Position >= 0; --Position)
    {
        // A silence of exactly the timeout already drops the client.
        if (EmitterList.at(Position).LastReception.secsTo(Current) < EMITTER_TIMEOUT_S)
            continue;
        {
            // Unregistered before the entry goes, since the key is read from it. The exclusive
            // lock is taken anew for each dropped client, so encoding in other threads can go on
            // in between.
            std::unique_lock<std::shared_mutex> Writer(TranscoderLock);
            if (Transcoder != nullptr)
                Transcoder->UnregisterBufferKey(EmitterList.at(Position).EmitterKey);
        }
        EmitterList.removeAt(Position);
    }
}

void CLASS_TAL_UNIVERSAL_PORT::DeleteDataEmitterInfo(QString const &key)
{
    QMutexLocker Locker(&EmitterLock);
    for (int Position = 0; Position < EmitterList.size(); ++Position)
    {
        if (EmitterList.at(Position).EmitterKey != key)
            continue;
        {
            std::unique_lock<std::shared_mutex> Writer(TranscoderLock);
            if (Transcoder != nullptr)
                Transcoder->UnregisterBufferKey(key);
        }
        EmitterList.removeAt(Position);
        // One match is enough, because EmitterOf adds a key only when it is not listed yet.
        return;
    }
}

void CLASS_TAL_UNIVERSAL_PORT::DeleteAllDataEmitterInfo()
{
    QMutexLocker Locker(&EmitterLock);
    std::unique_lock<std::shared_mutex> Writer(TranscoderLock);
    if (Transcoder != nullptr)
        for (T_DATA_EMITTER_INFO const &Info : EmitterList)
            Transcoder->UnregisterBufferKey(Info.EmitterKey);
    EmitterList.clear();
}

QStringList CLASS_TAL_UNIVERSAL_PORT::GetDataEmitterKeys() const
{
    QMutexLocker Locker(&EmitterLock);
    QStringList Keys;
    for (T_DATA_EMITTER_INFO const &Info : EmitterList)
        Keys << Info.EmitterKey;
    return Keys;
}

void CLASS_TAL_UNIVERSAL_PORT::EnableTxSpy()
{
    // While set, messages pass SendGuard and SendRawData even with no connection, and SendGuard no
    // longer asks for a connected client.
    TxSpy = true;
    if (Port != nullptr)
        Port->EnableTxSpy();
}

void CLASS_TAL_UNIVERSAL_PORT::DisableTxSpy()
{
    TxSpy = false;
    if (Port != nullptr)
        Port->DisableTxSpy();
}

// Returns true when the caller must stop and hand back *result. That is false only when there is
// neither a connection nor a spy; having nobody to send to, or a filter that declines, counts as
// success. So with a connection, no client and no spy, a set request returns true without encoding
// anything.
bool CLASS_TAL_UNIVERSAL_PORT::SendGuard(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt, _TAL_VAR_CMD_ACCESS access,
                                         Bool *result)
{
    if (!Connected && !TxSpy)
    {
        *result = false;
        return true;
    }
    *result = true;
    if (Port == nullptr || Transcoder == nullptr)
        return true;
    if (Port->GetConnectionCount() == 0 && !TxSpy)
        return true;
    if (VarFilter && !VarFilter(varObj, srcEvt, access))
        return true;
    return false;
}

void CLASS_TAL_UNIVERSAL_PORT::PortSend(QByteArray const &bytes, QString const &key)
{
    // The port is used directly only in its own thread; from another one the message is queued
    // there. Either way the port's result is not passed back, so a failed send goes unnoticed by
    // the caller.
    if (QThread::currentThread() == Port->thread())
        Port->SendData(bytes, key);
    else
        QMetaObject::invokeMethod(Port, "SendData", Qt::QueuedConnection, Q_ARG(QByteArray, bytes),
                                  Q_ARG(QString, key));
}

CLASS_TAL_UNIVERSAL_PORT::T_RECIPIENTS CLASS_TAL_UNIVERSAL_PORT::RecipientsOf(T_VAR_EVT_SRC const &srcEvt,
                                                                              bool toAll) const
{
    T_RECIPIENTS To;
    // The first two entries never name a recipient. A list of one or two entries therefore goes to
    // all, while one of four goes to the third and fourth, as far as they are known here. If
    // neither is known, Keys stays empty and All false, which GoesNowhere recognises.
    To.All = toAll || srcEvt.size() <= 2;
    if (To.All)
        return To;
    QMutexLocker Locker(&EmitterLock);
    for (int Position = 2; Position < srcEvt.size(); ++Position)
        if (IsEmitter(srcEvt.at(Position)))
            To.Keys.append(srcEvt.at(Position));
    return To;
}

bool CLASS_TAL_UNIVERSAL_PORT::GoesNowhere(T_RECIPIENTS const &To) const
{
    return !To.All && To.Keys.isEmpty() && !TxSpy;
}

// A message for all is handed to the port once, without a key; otherwise it is handed over once
// for each recipient.
void CLASS_TAL_UNIVERSAL_PORT::Dispatch(QByteArray const &bytes, T_RECIPIENTS const &To)
{
    if (To.All)
    {
        PortSend(bytes, QString());
        return;
    }
    for (QString const &Key : To.Keys)
        PortSend(bytes, Key);
}

// Sends nothing and reports failure; reads go out index by index through SendGetVarIndexRequest.
Bool CLASS_TAL_UNIVERSAL_PORT::SendGetVarAllRequest(CLASS_VARS *, T_VAR_EVT_SRC const &, Bool)
{
    return false;
}

Bool CLASS_TAL_UNIVERSAL_PORT::SendGetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt,
                                                      SDWord linearIndex)
{
    Bool Result;
    if (SendGuard(varObj, srcEvt, TAL_VAR_CMD_ACCESS_GET, &Result))
        return Result;
    QByteArray Bytes;
    {
        // Held for the encoding only, so that sending does not keep a client from being
        // registered. The shared mode lets several threads encode at once.
        std::shared_lock<std::shared_mutex> Locker(TranscoderLock);
        CLASS_VARS_TRANSCODER::T_EVT_INFO Event;
        Event.EvtType = CLASS_VARS_TRANSCODER::READ_IDX;
        Event.VarDesc = varObj;
        Event.LinearIndex = linearIndex;
        Transcoder->Encode(Event, Bytes);
    }
    // A read request goes to all clients whatever the source list says; the list matters only to
    // the filter in SendGuard.
    Dispatch(Bytes, RecipientsOf(srcEvt, true));
    return true;
}

Bool CLASS_TAL_UNIVERSAL_PORT::SendSetVarIndexRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt,
                                                      SDWord linearIndex, QVariant const &value)
{
    Bool Result;
    if (SendGuard(varObj, srcEvt, TAL_VAR_CMD_ACCESS_SET, &Result))
        return Result;
    // An answer for another server's client is not even made.
    T_RECIPIENTS const To = RecipientsOf(srcEvt, false);
    if (GoesNowhere(To))
        return true;
    QByteArray Bytes;
    {
        std::shared_lock<std::shared_mutex> Locker(TranscoderLock);
        CLASS_VARS_TRANSCODER::T_EVT_INFO Event;
        Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Event.VarDesc = varObj;
        Event.LinearIndex = linearIndex;
        Event.Value = value;
        Transcoder->Encode(Event, Bytes);
    }
    Dispatch(Bytes, To);
    return true;
}

// Encodes one indexed write per value and sends them joined. Three values give writes for the
// indexes 0, 1 and 2 in a single message, so the position in the list has to be the linear index.
Bool CLASS_TAL_UNIVERSAL_PORT::SendSetVarAllRequest(CLASS_VARS *varObj, T_VAR_EVT_SRC const &srcEvt,
                                                    QList<QVariant> const &values)
{
    Bool Result;
    if (SendGuard(varObj, srcEvt, TAL_VAR_CMD_ACCESS_SET, &Result))
        return Result;
    T_RECIPIENTS const To = RecipientsOf(srcEvt, false);
    if (GoesNowhere(To))
        return true;
    QByteArray Bytes;
    {
        std::shared_lock<std::shared_mutex> Locker(TranscoderLock);
        QByteArray One;
        CLASS_VARS_TRANSCODER::T_EVT_INFO Event;
        Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Event.VarDesc = varObj;
        for (int Position = 0; Position < values.size(); ++Position)
        {
            Event.LinearIndex = Position;
            Event.Value = values.at(Position);
            // One is reused for each value, which relies on Encode replacing its content; were it
            // appended to, earlier writes would be repeated in Bytes.
            Transcoder->Encode(Event, One);
            Bytes.append(One);
        }
    }
    Dispatch(Bytes, To);
    return true;
}

// Bypasses the variable filter, the client count and the source list: the bytes go to all clients.
// True means they were handed to the port, not that they arrived.
Bool CLASS_TAL_UNIVERSAL_PORT::SendRawData(QByteArray const &data, bool addTerminator)
{
    if (!Connected && !TxSpy)
        return false;
    QByteArray Bytes = data;
    if (addTerminator)
    {
        std::shared_lock<std::shared_mutex> Locker(TranscoderLock);
        Bytes.append(Transcoder->GetEncodeTerm());
    }
    PortSend(Bytes, QString());
    return true;
}

bool CLASS_TAL_UNIVERSAL_PORT::ChangeTranscoder(CLASS_VARS_TRANSCODER *transcoder)
{
    if (transcoder == nullptr)
    {
        QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + InterfaceTypeName + " " + ConnectionName +
                               " - Nullptr Transcoder",
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return false;
    }
    // Both locks are taken in the usual order, so no thread decodes or encodes with the old
    // transcoder during the change. The old one loses its client buffers but is not deleted here.
    QMutexLocker Locker(&EmitterLock);
    std::unique_lock<std::shared_mutex> Writer(TranscoderLock);
    if (Transcoder != nullptr)
        for (T_DATA_EMITTER_INFO const &Info : EmitterList)
            Transcoder->UnregisterBufferKey(Info.EmitterKey);
    // Emptied so that each client counts as new when next heard, which is when EmitterOf registers
    // its buffer with the new transcoder.
    EmitterList.clear();
    Transcoder = transcoder;
    return true;
}

#include "moc_VARSMANAGER_ClassTalUniversalPort.cpp"
