#ifndef VARS_IF_CLASSSERVERTOOLS_H
#define VARS_IF_CLASSSERVERTOOLS_H

// QVP tools server: the ASCII control endpoint for local tools, over the
// external variables and, while their switches are on, the internal and
// public variables.

#include <QHostAddress>
#include <QStringList>
#include <QVariant>

#include "VARS_IF_ClassAbstractVarsIf.h"

class CLASS_QVP_TRANSCODER_DEVICE;
class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER;
class CLASS_VARS;

class CLASS_VARS_IF_SERVER_TOOLS : public CLASS_ABSTRACT_VARS_IF
{
    Q_OBJECT
public:
    explicit CLASS_VARS_IF_SERVER_TOOLS(QObject *parent);
    ~CLASS_VARS_IF_SERVER_TOOLS() override;

    void Configure(QHostAddress const &address, unsigned short port);
    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *GetTalUniversalPort() const { return Binding; }

    // Registration keys, -1 when nothing is registered.
    int GetInternalSetKey() const { return IntSetKey; }
    int GetInternalSetAllKey() const { return IntSetAllKey; }
    int GetInternalGetKey() const { return IntGetKey; }
    int GetPublicSetKey() const { return PubSetKey; }
    int GetPublicSetAllKey() const { return PubSetAllKey; }

public slots:
    void ConnectionCounterChanged(unsigned int count);
    void SLOT_EnableDebugIntern(CLASS_VARS *variable, QStringList const &sources, unsigned int index,
                                QVariant const &value);
    void SLOT_EnableDebugPublic(CLASS_VARS *variable, QStringList const &sources, unsigned int index,
                                QVariant const &value);

private:
    // The external, public and internal variables, as at construction.
    QList<QList<CLASS_VARS *>> Tables;
    bool TablesIndexed = false;
    CLASS_QVP_TRANSCODER_DEVICE *Transcoder = nullptr;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding = nullptr;
    int ExtSetKey = -1;
    int ExtSetAllKey = -1;
    int ExtGetKey = -1;
    int ExtGetAllKey = -1;
    int IntSetKey = -1;
    int IntSetAllKey = -1;
    int IntGetKey = -1;
    int PubSetKey = -1;
    int PubSetAllKey = -1;
};

#endif
