#ifndef COMDRIVER_EARLYLISTENERS_H
#define COMDRIVER_EARLYLISTENERS_H

// Loopback ports listened on before the servers are built: a client that
// connects during the start-up is taken into the port's queue and waits for
// its answer, instead of retrying refused connections meanwhile. The server
// that opens one of these ports takes its socket over; the ports no server
// took are closed by ComDriver_CloseEarlyListeners.

#include <QHostAddress>

// Listens on 127.0.0.1:Port as a server's listen would (address reuse,
// backlog 50); false, with nothing left open, when the port cannot be had.
bool ComDriver_ListenEarly(quint16 Port);
// The listening socket of Port when Address is 127.0.0.1 and the port was
// listened on early; the caller owns it. -1 otherwise.
qintptr ComDriver_TakeEarlyListener(QHostAddress const &Address, quint16 Port);
// Closes the early sockets no server took (their queued clients are reset).
void ComDriver_CloseEarlyListeners();

#endif
