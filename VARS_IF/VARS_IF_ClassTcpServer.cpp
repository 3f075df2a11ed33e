/*
 * Forwards the connection calls to the binding, which the constructor creates over the transcoder
 * passed in.
 */
#include "VARS_IF_ClassTcpServer.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

CLASS_VARS_IF_TCP_SERVER::CLASS_VARS_IF_TCP_SERVER(QObject *parent,
                                                   CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const &Settings,
                                                   CLASS_VARS_TRANSCODER *TranscoderArg)
    : CLASS_ABSTRACT_VARS_IF(parent), Transcoder(TranscoderArg),
      Binding(new CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER(Settings, TranscoderArg, this))
{
}

CLASS_VARS_IF_TCP_SERVER::~CLASS_VARS_IF_TCP_SERVER()
{
    // As a child of the server, the binding would otherwise be deleted by ~QObject, after this
    // body and so after the transcoder. Deleting it here also removes it from the child list, so
    // it is not deleted twice.
    delete Binding;
    delete Transcoder;
}

bool CLASS_VARS_IF_TCP_SERVER::Connect()
{
    return Binding->Connect();
}

bool CLASS_VARS_IF_TCP_SERVER::Disconnect()
{
    return Binding->Disconnect();
}

bool CLASS_VARS_IF_TCP_SERVER::IsConnected()
{
    return Binding->IsConnected();
}
