#ifndef COMDRIVER_EARLYLISTENERS_H
#define COMDRIVER_EARLYLISTENERS_H

// Loopback ports listened on before the servers are built: a client that
// connects during the start-up is taken into the port's queue and waits for
// its answer, instead of retrying refused connections meanwhile. The server
// that opens one of these ports takes its socket over; the ports no server
// took are closed by ComDriver_CloseEarlyListeners. One request may be
// answered on such a port until the program serves its clients.

#include <QHostAddress>
#include <QVector>

#include <functional>

// Listens on 127.0.0.1:Port as a server's listen would (address reuse,
// backlog 50); false, with nothing left open, when the port cannot be had.
bool ComDriver_ListenEarly(quint16 Port);
// The listening socket of Port when Address is 127.0.0.1 and the port was
// listened on early; the caller owns it. -1 otherwise.
qintptr ComDriver_TakeEarlyListener(QHostAddress const &Address, quint16 Port);
// Closes the early sockets no server took (their queued clients are reset)
// and the connections answered on them.
void ComDriver_CloseEarlyListeners();

// Until ComDriver_ServeEarlyClients, a thread of its own answers one request
// on an early port, taken by its server or not: a connection whose bytes so
// far are whole Request lines gets Answer for each (a few dozen at most).
// Once it sends anything else, a part of a line or its end, it is left
// alone with what it sent unread, for the server; one that closes with
// nothing unread is let go. At most MaxClients connections are held; the
// later ones wait in the port's queue. For a plain port without kept
// places. False when Port was not listened on early or answers already.
bool ComDriver_AnswerEarly(quint16 Port, QByteArray const &Request, QByteArray const &Answer, int MaxClients);

struct T_COMDRIVER_EARLY_CLIENT
{
    int Fd = -1;
    // Some of its requests were answered.
    bool Answered = false;
};
// Adopt gets the connections Port's early answers held, oldest first (the
// callee owns them), once ComDriver_ServeEarlyClients has ended the answers;
// at once, with none, when Port answers nothing early.
void ComDriver_WhenServing(quint16 Port, std::function<void(QVector<T_COMDRIVER_EARLY_CLIENT> const &)> Adopt);
// Closes connections handed by the early answers.
void ComDriver_CloseEarlyClients(QVector<T_COMDRIVER_EARLY_CLIENT> const &Clients);
// Ends Port's early answers before the program serves its clients (its
// server listens anew or closes); the connections they held wait for it.
void ComDriver_StopEarlyAnswers(quint16 Port);
// Ends every early answer: their connections go to the servers waiting for
// them, or are closed. The program calls it when it starts serving.
void ComDriver_ServeEarlyClients();

#endif
