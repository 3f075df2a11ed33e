#ifndef VARS_IF_WEBSERVERPLACES_H
#define VARS_IF_WEBSERVERPLACES_H

// The internal QVJ port keeps a place for each worker of the web server (its
// main device connection; the second connection a worker opens for large
// reads takes a place of the others while one is free). The web server's
// connections take a kept place by opening with a pass made at start, which
// reaches the web server through its environment alone.

#include <QByteArray>
#include <QList>

// The web server's workers: DRX_WEB_WORKERS when it names 1 to 4, else 2.
int VARS_IF_WebServerWorkers();
// The pass of this run: 32 random bytes in hexadecimal, made once.
QByteArray VARS_IF_WebServerToken();
// The first message of the web server's device connections:
// {"op":"token","value":"<the pass>"} ended by 0x04.
QByteArray VARS_IF_WebServerPass();
// The entries the web server's environment gets: DRX_WEB_WORKERS and
// DRX_BRIDGE_TOKEN.
QList<QByteArray> VARS_IF_WebServerEnvironment();

#endif
