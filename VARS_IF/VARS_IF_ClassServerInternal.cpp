/*
 * Serves the internal variables through a QVP transcoder. The base class receives the settings and
 * the transcoder and creates the binding, on which the constructor then holds the set and set-all
 * senders.
 */
#include "VARS_IF_ClassServerInternal.h"

#include "VARS_IF_ServerHelpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARS_IF_Catalogue.h"
#include "catalogue/CATALOGUE_Flags.h"

static bool InternalFilter(CLASS_VARS *var, QStringList const &, CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS const &)
{
    // Only this bit counts: the other flags, the sources and the access argument have no
    // influence.
    return (var->GetFlags() & VAR_FLAG_READ_IMX) != 0;
}

static CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const InternalInterfaceSettings{
    QStringLiteral("TCP_SERVER_INTERNAL"), QStringList{QStringLiteral("IMX")}, InternalFilter};

static CLASS_QVP_TRANSCODER_DEVICE *InternalTranscoder()
{
    // The transcoder is given a pointer to the list, so the fallback is static and outlives this
    // call. InternalList has to be set before the server is constructed, or the empty list is used
    // instead.
    static QList<CLASS_VARS *> const Empty;
    QList<CLASS_VARS *> const *Internal =
        VARS_IF_Catalogue.InternalList != nullptr ? VARS_IF_Catalogue.InternalList : &Empty;
    return new CLASS_QVP_TRANSCODER_DEVICE({Internal}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF,
                                           false, true, false, false);
}

CLASS_VARS_IF_SERVER_INTERNAL::CLASS_VARS_IF_SERVER_INTERNAL(QObject *parent)
    : CLASS_VARS_IF_TCP_SERVER(parent, InternalInterfaceSettings, InternalTranscoder()),
      Senders(Binding, {{VARSMANAGER_CallBackInternal_IntServerInternalSendSet_Register,
                         VARSMANAGER_CallBackInternal_IntServerInternalSendSet_Unregister},
                        {VARSMANAGER_CallBackInternal_IntServerInternalSendSetAll_Register,
                         VARSMANAGER_CallBackInternal_IntServerInternalSendSetAll_Unregister}})
{
    // Queued with this as context: the count is traced from the server's event loop, and calls
    // still pending when the server is destroyed are dropped.
    connect(
        Binding, &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionCounterChanged, this,
        [this](DWord count) { ConnectionCounterChanged(count); }, Qt::QueuedConnection);
    Senders.Hold();
}

void CLASS_VARS_IF_SERVER_INTERNAL::ConnectionCounterChanged(unsigned int count)
{
    QvTracesLevelInfo("VARS_IF Internal TCP Server : Client connected " + QString::number(count),
                      TRACES_MESSAGE_TYPE_MESSAGE);
}

void CLASS_VARS_IF_SERVER_INTERNAL::Configure(QHostAddress const &address, unsigned short port)
{
    // The 5 is the client limit, in the place where the tools server passes
    // VARS_IF_QVP_MAX_CLIENTS.
    VarsIf_ConfigureServer(Binding, address, port, 5);
}
