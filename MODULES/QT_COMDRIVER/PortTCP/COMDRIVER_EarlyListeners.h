#ifndef COMDRIVER_EARLYLISTENERS_H
#define COMDRIVER_EARLYLISTENERS_H

// Loopback ports listened on before the servers are built: a client that
// connects during the start-up is taken into the port's queue and waits for
// its answer, instead of retrying refused connections meanwhile. The server
// that opens one of these ports takes its socket over; the ports no server
// took are closed by ComDriver_CloseEarlyListeners.

#include <QHostAddress>
#include <QVector>

// Listens on 127.0.0.1:Port as a server's listen would (address reuse,
// backlog 50); false, with nothing left open, when the port cannot be had.
bool ComDriver_ListenEarly(quint16 Port);

// Until the port is taken, a thread of its own answers one request on an
// early port: a connection whose bytes so far are whole Request lines gets
// Answer for each (a few dozen at most). Once it sends anything else, a
// part of a line or its end, it is left alone with what it sent unread,
// for the server. At most MaxClients connections are taken; the later ones
// wait in the port's queue. False when Port was not listened on early.
bool ComDriver_AnswerEarly(quint16 Port, QByteArray const &Request, QByteArray const &Answer, int MaxClients);

struct T_COMDRIVER_EARLY_CLIENT
{
    int Fd = -1;
    // Some of its requests were answered.
    bool Answered = false;
};
struct T_COMDRIVER_EARLY_LISTENER
{
    // -1 when none.
    qintptr Listener = -1;
    // The connections taken while the port answered early, oldest first.
    QVector<T_COMDRIVER_EARLY_CLIENT> Clients;
};
// The listening socket of Port when Address is 127.0.0.1 and the port was
// listened on early, with the connections it answered; the caller owns them.
// Its early answers have stopped.
T_COMDRIVER_EARLY_LISTENER ComDriver_TakeEarlyListener(QHostAddress const &Address, quint16 Port);
// Closes the early sockets no server took (their queued clients are reset).
void ComDriver_CloseEarlyListeners();

#endif
