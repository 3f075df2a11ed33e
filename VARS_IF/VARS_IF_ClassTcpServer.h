#ifndef VARS_IF_CLASSTCPSERVER_H
#define VARS_IF_CLASSTCPSERVER_H

// Base of the control servers on a TCP port: a transcoder and the binding
// that speaks through it, both owned; Connect, Disconnect and IsConnected
// are the binding's.

#include "VARS_IF_ClassAbstractVarsIf.h"

#include "QT_VARSMANAGER/TAL/VARSMANAGER_ClassTalAbstract.h"

class CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER;
class CLASS_VARS_TRANSCODER;

class CLASS_VARS_IF_TCP_SERVER : public CLASS_ABSTRACT_VARS_IF
{
public:
    // The binding is made with Settings over Transcoder, a child of the server.
    CLASS_VARS_IF_TCP_SERVER(QObject *parent, CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &Settings,
                             CLASS_VARS_TRANSCODER *Transcoder);
    // The binding goes first: it uses the transcoder until it is destroyed.
    ~CLASS_VARS_IF_TCP_SERVER() override;

    bool Connect() override;
    bool Disconnect() override;
    bool IsConnected() override;
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *GetTalUniversalPort() const { return Binding; }

private:
    CLASS_VARS_TRANSCODER *const Transcoder;

protected:
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *const Binding;
};

#endif
