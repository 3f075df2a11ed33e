#ifndef VARS_IF_WEBSERVERPLACES_H
#define VARS_IF_WEBSERVERPLACES_H

// The internal QVJ port keeps a place for each worker of the web server (its
// main device connection; the second connection a worker opens for large
// reads takes a place of the others while one is free). A connection takes a
// kept place by opening with a pass made at start, which reaches the web
// server as the first line of its standard input alone, and only when it
// comes from a worker of the web server this one started: its socket held
// by a process below the web server's own, never by that process itself,
// which forwards the clients of the external QVJ port from its own sockets.
// Knowing the pass is not enough.

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <sys/types.h>

// The web server's workers: DRX_WEB_WORKERS when it names 1 to 4, else 1.
int VARS_IF_WebServerWorkers();
// The pass of this run: 32 random bytes in hexadecimal, made once.
QByteArray VARS_IF_WebServerToken();
// The first message of the web server's device connections:
// {"op":"token","value":"<the pass>"} ended by 0x04.
QByteArray VARS_IF_WebServerPass();
// What the web server's standard input gets first: the pass and a line end.
QByteArray VARS_IF_WebServerInput();
// The entries the web server's environment gets: DRX_WEB_WORKERS.
QList<QByteArray> VARS_IF_WebServerEnvironment();
// Whether the peer of the IPv4 connection to Local:LocalPort from
// Peer:PeerPort, both ends compared, is a socket that a process below Root
// holds, and Root does not (read from /proc: the socket's inode, then the
// descriptors of the processes).
bool VARS_IF_PeerHeldBelow(pid_t Root, QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local,
                           quint16 LocalPort);
// The process of the web server this one runs (0: none); set at each start.
void VARS_IF_SetWebServerProcess(qint64 Pid);
// The kept places' check: a peer held below the web server's process.
bool VARS_IF_IsWebServerPeer(QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local, quint16 LocalPort);

#endif
