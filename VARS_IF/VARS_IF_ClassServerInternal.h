#ifndef VARS_IF_CLASSSERVERINTERNAL_H
#define VARS_IF_CLASSSERVERINTERNAL_H

// Internal QVP server over the internal variables, for the "IMX" source.

#include <QHostAddress>

#include "VARS_IF_ClassAbstractVarsIf.h"

class CLASS_QVP_TRANSCODER_DEVICE;
class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER;

class CLASS_VARS_IF_SERVER_INTERNAL : public CLASS_ABSTRACT_VARS_IF
{
public:
    explicit CLASS_VARS_IF_SERVER_INTERNAL(QObject *parent);
    ~CLASS_VARS_IF_SERVER_INTERNAL() override;

    void Configure(QHostAddress const &address, unsigned short port);
    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *GetTalUniversalPort() const { return Binding; }

    void ConnectionCounterChanged(unsigned int count);

private:
    CLASS_QVP_TRANSCODER_DEVICE *Transcoder = nullptr;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Binding = nullptr;
    int SetKey = -1;
    int SetAllKey = -1;
};

#endif
