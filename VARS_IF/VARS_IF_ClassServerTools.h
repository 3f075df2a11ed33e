#ifndef VARS_IF_CLASSSERVERTOOLS_H
#define VARS_IF_CLASSSERVERTOOLS_H

// QVP tools server: the ASCII control endpoint for local tools, over the
// external variables and, while their switches are on, the internal and
// public variables.

#include <QHostAddress>
#include <QStringList>
#include <QVariant>

#include "VARS_IF_ClassTcpServer.h"
#include "VARS_IF_ServerHelpers.h"

class CLASS_QVP_TRANSCODER_DEVICE;
class CLASS_VARS;

// Clients the QVP port serves at once.
int const VARS_IF_QVP_MAX_CLIENTS = 5;

class CLASS_VARS_IF_SERVER_TOOLS : public CLASS_VARS_IF_TCP_SERVER
{
    Q_OBJECT
public:
    explicit CLASS_VARS_IF_SERVER_TOOLS(QObject *parent);
    ~CLASS_VARS_IF_SERVER_TOOLS() override;

    void Configure(QHostAddress const &address, unsigned short port);
    bool Connect() override;

    // Registration keys, -1 when nothing is registered.
    int GetInternalSetKey() const { return Internal.GetKey(0); }
    int GetInternalSetAllKey() const { return Internal.GetKey(1); }
    int GetInternalGetKey() const { return Internal.GetKey(2); }
    int GetPublicSetKey() const { return Public.GetKey(0); }
    int GetPublicSetAllKey() const { return Public.GetKey(1); }

public slots:
    void ConnectionCounterChanged(unsigned int count);
    void SLOT_EnableDebugIntern(CLASS_VARS *variable, QStringList const &sources, unsigned int index,
                                QVariant const &value);
    void SLOT_EnableDebugPublic(CLASS_VARS *variable, QStringList const &sources, unsigned int index,
                                QVariant const &value);

private:
    CLASS_VARS_IF_SERVER_TOOLS(QObject *parent, CLASS_QVP_TRANSCODER_DEVICE *Transcoder);

    CLASS_QVP_TRANSCODER_DEVICE *const Transcoder;
    // The external, public and internal variables, as at construction.
    QList<QList<CLASS_VARS *>> Tables;
    bool TablesIndexed = false;
    // Set, set-all, get and get-all of the external variables, always held.
    VARS_IF_SENDERS External;
    // Set, set-all and get of the internal variables, while their switch is on.
    VARS_IF_SENDERS Internal;
    // Set and set-all of the public variables, while their switch is on.
    VARS_IF_SENDERS Public;
};

#endif
