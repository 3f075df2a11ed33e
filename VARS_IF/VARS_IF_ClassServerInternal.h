#ifndef VARS_IF_CLASSSERVERINTERNAL_H
#define VARS_IF_CLASSSERVERINTERNAL_H

// Internal QVP server over the internal variables, for the "IMX" source.

#include <QHostAddress>

#include "VARS_IF_ClassTcpServer.h"
#include "VARS_IF_ServerHelpers.h"

class CLASS_VARS_IF_SERVER_INTERNAL : public CLASS_VARS_IF_TCP_SERVER
{
public:
    explicit CLASS_VARS_IF_SERVER_INTERNAL(QObject *parent);

    void Configure(QHostAddress const &address, unsigned short port);

    void ConnectionCounterChanged(unsigned int count);

private:
    // Set and set-all of the internal variables for this server.
    VARS_IF_SENDERS Senders;
};

#endif
