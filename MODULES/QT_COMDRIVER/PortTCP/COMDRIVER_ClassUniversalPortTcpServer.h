#ifndef COMDRIVER_CLASSUNIVERSALPORTTCPSERVER_H
#define COMDRIVER_CLASSUNIVERSALPORTTCPSERVER_H

// TCP server port: listens on one local address and port and serves several
// clients, each named "<peer address>_<peer port>". What waits to be sent to
// one client is bounded: a client that lets more pile up is disconnected.
// A control port may refuse HTTP requests: a connection that a web page
// opened is closed before anything it sent is handed on.
// A connection that has sent nothing takes only a free place: with every
// place taken it waits unplaced (a bounded count, a bounded time) and takes
// the first place freed. A newcomer that speaks while every place is taken
// takes the place of a client that has never sent a byte (one that came
// lately first, a browser's unused preconnection; then the one there
// longest, a tally display that only listens), or is let go when every
// client has spoken.
// Places may be kept for clients that open with a pass, as many as kept,
// from the process the port's check accepts: the others share the rest, and
// one that speaks while they are all taken is let go. A client's first bytes
// are judged whole (as long as the pass, or up to its last byte): a start of
// the pass tells nothing, and is not silent.
// Where the socket passes bytes as they are, a client's bytes are read
// straight from the system into the port's block, a bounded amount a
// reading, and a client that ends its stream gets its answers first. A client
// is not read while the binding works off the rest of its batch, nor while
// its answers wait past a mark (one that does not read is held back alone,
// and let go after a while): one mechanism for both.

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QQueue>
#include <QTcpServer>
#include <QTimer>
#include <QVarLengthArray>

#include <functional>

#include "QT_COMDRIVER/COMDRIVER_ClassUniversalPort.h"
#include "QT_COMDRIVER/PortTCP/COMDRIVER_HttpRequestGuard.h"
#include "QT_UTILS/UTILS_LastKeyLookup.h"

class QTcpSocket;

class CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER : public CLASS_UNIVERSALPORT_SETTINGS
{
public:
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(unsigned char maxConnectedClient = 0,
                                            const QHostAddress &serverAddress = QHostAddress(QHostAddress::LocalHost),
                                            unsigned short serverPort = 0, bool keepAlive = false,
                                            bool lowDelay = false, bool forceFlushAfterSendingData = false);
    ~CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER() override;

    unsigned char GetMaxConnectedClient() const { return MaxConnectedClient; }
    const QHostAddress &GetServerAddress() const { return ServerAddress; }
    unsigned short GetServerPort() const { return ServerPort; }
    bool GetKeepAlive() const { return KeepAlive; }
    bool GetLowDelay() const { return LowDelay; }
    bool GetForceFlushAfterSendingData() const { return ForceFlushAfterSendingData; }
    // Most bytes that may wait to be sent to one client.
    qint64 GetMaxClientOutput() const { return MaxClientOutput; }
    // Whether a connection that sends an HTTP request is closed.
    bool GetRefuseHttpRequests() const { return RefuseHttpRequests; }
    // Places kept for clients whose first bytes are the pass (never shown).
    unsigned char GetReservedPlaces() const { return ReservedPlaces; }
    QByteArray const &GetReservedPlacesPass() const { return ReservedPlacesPass; }
    // Whether a client that opened with the pass may take a kept place: both
    // ends of its connection, address and port; none: any may.
    typedef std::function<bool(QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local,
                               quint16 LocalPort)>
        T_PEER_CHECK;
    T_PEER_CHECK const &GetReservedPlacesPeerCheck() const { return ReservedPlacesPeerCheck; }
    // A client that has sent nothing yields its place to one that speaks
    // before any older one does while younger than this.
    qint64 GetSilentYieldMs() const { return SilentYieldMs; }
    // A connection waiting unplaced is closed when it has sent nothing this
    // long; at most this many wait (the one waiting longest gives way).
    qint64 GetUnplacedWaitMs() const { return UnplacedWaitMs; }
    int GetUnplacedSeats() const { return UnplacedSeats; }

    void SetMaxConnectedClient(unsigned char value) { MaxConnectedClient = value; }
    void SetServerAddress(const QHostAddress &value) { ServerAddress = value; }
    void SetServerPort(unsigned short value) { ServerPort = value; }
    void SetKeepAlive(bool value) { KeepAlive = value; }
    void SetLowDelay(bool value) { LowDelay = value; }
    void SetMaxClientOutput(qint64 value) { MaxClientOutput = value; }
    void SetRefuseHttpRequests(bool value) { RefuseHttpRequests = value; }
    // No place is kept without a pass.
    void SetReservedPlaces(unsigned char places, QByteArray const &pass, T_PEER_CHECK peerCheck = T_PEER_CHECK())
    {
        ReservedPlaces = pass.isEmpty() ? 0 : places;
        ReservedPlacesPass = pass;
        ReservedPlacesPeerCheck = std::move(peerCheck);
    }
    void SetSilentYieldMs(qint64 value) { SilentYieldMs = value; }
    void SetUnplacedWaitMs(qint64 value) { UnplacedWaitMs = value; }
    void SetUnplacedSeats(int value) { UnplacedSeats = value; }

    // 16 MiB, or the DRX_CLIENT_OUTPUT_LIMIT environment variable (bytes).
    static qint64 DefaultMaxClientOutput();

private:
    unsigned char MaxConnectedClient;
    QHostAddress ServerAddress;
    unsigned short ServerPort;
    bool KeepAlive;
    bool LowDelay;
    bool ForceFlushAfterSendingData;
    qint64 MaxClientOutput;
    bool RefuseHttpRequests = false;
    unsigned char ReservedPlaces = 0;
    QByteArray ReservedPlacesPass;
    T_PEER_CHECK ReservedPlacesPeerCheck;
    // A browser drops a preconnection it has not used after about 10 s.
    qint64 SilentYieldMs = 10000;
    // As long as a web server waits for a request's head.
    qint64 UnplacedWaitMs = 10000;
    int UnplacedSeats = 32;
};

class CLASS_UNIVERSALPORT_TCP_SERVER : public CLASS_UNIVERSALPORT
{
    Q_OBJECT
public:
    CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName, QObject *parent);
    ~CLASS_UNIVERSALPORT_TCP_SERVER() override;

    void GetConfiguration(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER *out) const;
    bool SetConfiguration(const CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER &settings);

    void GetData(QByteArray *out, int size, const QString &portInfo) override;
    Bool Open() override;
    void Close() override;
    Bool SendData(const QByteArray &dataToSend, const QString &portInfo = QString()) override;
    Bool HasDataAvailable(const QString &portInfo = QString()) override;
    void ConsumeData(SDWord sizeToConsume, const QString &portInfo = QString()) override;
    Bool SendSource(const T_UTILS_BYTE_SOURCE &source, const QString &portInfo) override;
    bool HasClientBacklog(const QString &portInfo) const override;
    void HoldClient(const QString &portInfo) override;
    void FlushClient(const QString &portInfo) override;
    bool CanPauseReading() const override { return true; }
    void PauseReading(const QString &portInfo) override;
    void ResumeReading(const QString &portInfo) override;
    // Bytes waiting to be sent to the client; -1 for an unknown client.
    qint64 GetClientBacklog(const QString &portInfo) const;
    // Bulk senders wait while a client has this much waiting.
    qint64 GetBacklogMark() const;
    // Connections that have sent nothing and wait for a place.
    int GetUnplacedCount() const { return Unplaced.size(); }
    // Handler of a client socket's ready-read notification (bytes the
    // socket read into its own buffer).
    virtual void ReceiveDataFromPort();

    // Handlers of the listening server and of the client sockets.
    void ConnectNewClient();
    void DisconnectClient();

    // Address and port actually listened on (the port chosen by the system when 0 was asked).
    QHostAddress GetListeningAddress() const { return Server->serverAddress(); }
    quint16 GetListeningPort() const { return Server->serverPort(); }

signals:
    void SIGNAL_DisconnectClient(QString portInfo);

protected:
    // The same port listening with Listener (made a child of the port).
    CLASS_UNIVERSALPORT_TCP_SERVER(bool deliveryFlag, const QString &interfaceName, QObject *parent,
                                   QTcpServer *listener);
    // Called once a new client is counted and its socket connected.
    virtual void ClientAdded(QTcpSocket *) {}
    QTcpServer *ListeningServer() const { return Server; }
    bool IsClient(QTcpSocket *socket) const { return ClientTable.contains(socket); }
    // Forgets a client and closes its socket, announcing the new count.
    void RemoveClient(QTcpSocket *socket);
    // Whether the socket passes bytes as they are (not so where it
    // encrypts): they are then read from the system's socket by the port,
    // and written to it at once.
    virtual bool IsPlainSocket() const { return true; }

private:
    // Takes a plain socket's read notifications from it: its bytes are
    // read by the port, never into the socket's buffer.
    class T_SYSTEM_READER;
    // Output of a client behind a source being sent: sources and bytes in order.
    struct T_WAITING
    {
        QByteArray Bytes;
        T_UTILS_BYTE_SOURCE Source;
    };
    struct T_CLIENT_OUTPUT
    {
        QList<T_WAITING> Waiting;
        qint64 WaitingBytes = 0;
    };
    // What a client's first bytes made of it.
    struct T_CLIENT_PLACE
    {
        // Since it became a client.
        QElapsedTimer Since;
        // It sent a byte: it is not silent.
        bool Sent = false;
        // Its first bytes were judged: what it sends goes on.
        bool Spoke = false;
        // It opened with the pass: it holds a kept place.
        bool Reserved = false;
        // What it sent while its first bytes are not judged yet.
        QByteArray Held;
    };
    // A kind of trace line written once every few seconds at most.
    struct T_RARE_TRACE
    {
        QElapsedTimer Traced;
        int Untraced = 0;
    };

    // Counts a connected socket as a client when a place is free or it
    // speaks and takes a silent one's place; seats it unplaced when every
    // place is taken and it has sent nothing; else lets it go.
    void AddClient(QTcpSocket *socket);
    // Counts a socket as a client in a free place.
    void TakePlace(QTcpSocket *socket);
    // Seats a connection that has sent nothing, every place being taken.
    void SeatUnplaced(QTcpSocket *socket);
    // Takes a connection out of the unplaced ones; false when it was none.
    bool Unseat(QTcpSocket *socket);
    // An unplaced connection sent bytes or closed.
    void UnplacedStirred(QTcpSocket *socket);
    // Closes the unplaced connections that waited too long.
    void CheckUnplaced();
    // Gives the free places to the unplaced connections, oldest first.
    void FillFreePlaces();
    // True when a connection not yet counted has sent bytes.
    bool HasSpoken(QTcpSocket *socket) const;
    // True when the first bytes of a connection not yet counted are an
    // HTTP request (read, not taken).
    static bool OpensWithHttpRequest(QTcpSocket *socket);
    // True when the first bytes of a connection not yet counted cannot be
    // the pass and the places open to every client are all taken.
    bool SharedPlacesFull(QTcpSocket *socket) const;
    // Reads what the system holds for a plain client (up to a bound) and
    // hands it on; the end of its stream or an error lets the client go once
    // what came before it was handed on.
    void ReadFromSystem(QTcpSocket *socket);
    // Hands on the bytes of the last reading from a client.
    void HandleReading(QTcpSocket *socket, QString const &key);
    // Reads what the system still holds from a client whose socket Qt
    // closed (a write met the peer's reset), through the kept descriptor.
    void KeepWhatIsLeft(QTcpSocket *socket);
    // Hands on what a reset client left, then lets it go.
    void HandOnLeft(QTcpSocket *socket);
    // The same from the event loop, once the current call has returned.
    void HandOnLeftLater(QTcpSocket *socket);
    // Reads what a client's socket holds and hands it on.
    void ReadSocket(QTcpSocket *socket);
    // The queue of a client key, the oldest client's for an empty key; null when none.
    QQueue<QByteArray> *TargetQueue(const QString &portInfo) const;
    // Writes to one client, or keeps the bytes behind its source; false when
    // its socket did not take them all.
    bool WriteToClient(QTcpSocket *socket, const QByteArray &data);
    // Writes to one client now, through its socket.
    bool WriteNow(QTcpSocket *socket, const QByteArray &data);
    // The client of a key; null when none.
    QTcpSocket *SocketOf(const QString &key) const;
    void ForgetKeyLookup();
    // Writes what was held for every client and holds none.
    void ReleaseHeld();
    // What was held for one client, taken out of the held ones.
    QByteArray TakeHeld(QTcpSocket *socket);
    qint64 HeldFor(QTcpSocket *socket) const;
    qint64 Backlog(QTcpSocket *socket) const;
    // Disconnects a client that let too much wait; true when it did.
    bool EnforceOutputBound(QTcpSocket *socket);
    // True when the peer has closed or reset the connection, whatever it
    // left unread.
    static bool PeerHasGone(QTcpSocket *socket);
    // True when a connection not yet taken was closed or reset with nothing
    // sent that is still to be read.
    static bool PeerHasGoneEmpty(QTcpSocket *socket);
    // Sends the next slices of the sources that clients are waiting for.
    void PumpSources();
    // The backlog from which a client is not read.
    qint64 ReadHoldMark() const;
    // Why a client is not read for now: the binding works off the rest of
    // its batch (PauseReading), or its answers wait past the mark (since
    // when). Its next bytes wait in the system, its end of stream too.
    enum T_UNREAD_WHY
    {
        UNREAD_PAUSED,
        UNREAD_BACKLOG
    };
    struct T_UNREAD
    {
        bool Paused = false;
        QElapsedTimer Backlogged;
    };
    // True when the client is not read now; one whose answers wait past the
    // mark is not read from now on.
    bool IsUnread(QTcpSocket *socket);
    void StopReading(QTcpSocket *socket, T_UNREAD_WHY why);
    // The reason has gone: the client is read again once none is left.
    void GoOnReading(QTcpSocket *socket, T_UNREAD_WHY why);
    // Reads the clients whose answers went below the mark again, and lets
    // go of those that took none of them for too long.
    void CheckBacklogs();
    // What of Data goes on from a client when HTTP requests are refused:
    // false when nothing does (held, or the client let go).
    bool PassesGuard(QTcpSocket *socket, QString const &key, QByteArray &data);
    // What of Data goes on from a client as far as its place goes: false
    // when nothing does (first bytes not judged yet, the pass alone, or a
    // client let go because the places it may take are all taken).
    bool HoldsItsPlace(QTcpSocket *socket, QString const &key, QByteArray &data);
    // Whether a client that opened with the pass takes a kept place; else it
    // is let go.
    bool TakesKeptPlace(QTcpSocket *socket, QString const &key);
    // True when the client has never sent a byte (read or not).
    bool IsSilent(QTcpSocket *socket) const;
    // Lets go of a client that has never sent a byte, for one that spoke:
    // the one there longest among those younger than the settings' yield
    // age, else the one there longest; false when there is none.
    bool FreeSilentPlace();
    // "<interface> - port <port> - Client <key>", how the traces name a client.
    QString ClientText(QString const &key) const;
    // Writes Line (its location first) unless one of its kind went out lately.
    void TraceRarely(T_RARE_TRACE &kind, QString const &line);

    QTcpServer *Server;
    QTimer PumpTimer;
    QHash<QTcpSocket *, T_CLIENT_OUTPUT> Outputs;
    QHash<QTcpSocket *, CLASS_HTTP_REQUEST_GUARD> Guards;
    QHash<QTcpSocket *, T_CLIENT_PLACE> Places;
    QHash<QTcpSocket *, T_UNREAD> Unread;
    // What reset clients sent before their reset, still to be handed on.
    QHash<QTcpSocket *, QByteArray> Left;
    // A second descriptor of each plain client's socket.
    QHash<QTcpSocket *, int> Kept;
    QTimer BacklogTimer;
    T_RARE_TRACE HttpRefusals;
    T_RARE_TRACE SilentLetGo;
    T_RARE_TRACE PlacesTaken;
    T_RARE_TRACE PassRefused;
    T_RARE_TRACE KeptTaken;
    T_RARE_TRACE ReadHoldLetGo;
    T_RARE_TRACE PlacesAllSpoken;
    T_RARE_TRACE UnplacedLetGo;
    // Connections that have sent nothing, waiting for a place, oldest first.
    struct T_UNPLACED
    {
        QTcpSocket *Socket;
        QElapsedTimer Since;
    };
    QList<T_UNPLACED> Unplaced;
    QTimer UnplacedTimer;
    bool FillQueued = false;
    QHash<QTcpSocket *, QString> ClientTable;
    QHash<QString, QTcpSocket *> SocketOfKey;
    // The last key looked up and its client.
    mutable T_UTILS_LAST_KEY_LOOKUP<QTcpSocket> LastKeySocket;
    // While a reading is handled (from HoldClient to FlushClient), what is
    // written to any client is held, each client's in one block (kept from
    // one reading to the next), and leaves in one write a client at the flush.
    struct T_HELD
    {
        QTcpSocket *Socket;
        QByteArray Bytes;
    };
    bool Holding = false;
    QVarLengthArray<T_HELD, 4> Held;
    // The bytes of the last reading.
    QByteArray Incoming;
    QHash<QString, QQueue<QByteArray> *> QueueTable;
    QList<QString> ClientList;
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings;
    // The failure of the last Open when it failed (empty once listening).
    QString LastOpenFailure;
};

#endif
