#include "VARS_IF_ClassServerInternal.h"

#include "VARS_IF_ServerHelpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARS_IF_Catalogue.h"

static bool InternalFilter(CLASS_VARS *var, QStringList const &, CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS const &)
{
    return (var->GetFlags() & (1u << 23)) != 0;
}

static CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const InternalInterfaceSettings{
    QStringLiteral("TCP_SERVER_INTERNAL"), QStringList{QStringLiteral("IMX")}, InternalFilter};

CLASS_VARS_IF_SERVER_INTERNAL::CLASS_VARS_IF_SERVER_INTERNAL(QObject *parent) : CLASS_ABSTRACT_VARS_IF(parent)
{
    static QList<CLASS_VARS *> const Empty;
    QList<CLASS_VARS *> const *Internal =
        VARS_IF_Catalogue.InternalList != nullptr ? VARS_IF_Catalogue.InternalList : &Empty;
    Transcoder = new CLASS_QVP_TRANSCODER_DEVICE({Internal}, CLASS_QVP_TRANSCODER::TERM_LF,
                                                 CLASS_QVP_TRANSCODER::TERM_LF, false, true, false, false);
    Binding = new CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER(InternalInterfaceSettings, Transcoder, this);
    connect(
        Binding, &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionCounterChanged, this,
        [this](DWord count) { ConnectionCounterChanged(count); }, Qt::QueuedConnection);
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal = Binding;
    SetKey = static_cast<int>(VARSMANAGER_CallBackInternal_IntServerInternalSendSet_Register(
        [Tal](CLASS_VARS *var, QStringList const &src, int index, QVariant const &value) {
            Tal->SendSetVarIndexRequest(var, src, index, value);
        }));
    SetAllKey = static_cast<int>(VARSMANAGER_CallBackInternal_IntServerInternalSendSetAll_Register(
        [Tal](CLASS_VARS *var, QStringList const &src, QList<QVariant> const &values) {
            Tal->SendSetVarAllRequest(var, src, values);
        }));
}

CLASS_VARS_IF_SERVER_INTERNAL::~CLASS_VARS_IF_SERVER_INTERNAL()
{
    VarsIf_Unregister(SetKey, VARSMANAGER_CallBackInternal_IntServerInternalSendSet_Unregister);
    VarsIf_Unregister(SetAllKey, VARSMANAGER_CallBackInternal_IntServerInternalSendSetAll_Unregister);
    delete Binding;
    Binding = nullptr;
    delete Transcoder;
}

void CLASS_VARS_IF_SERVER_INTERNAL::ConnectionCounterChanged(unsigned int count)
{
    QvTracesLevelInfo("VARS_IF Internal TCP Server : Client connected " + QString::number(count),
                      TRACES_MESSAGE_TYPE_MESSAGE);
}

void CLASS_VARS_IF_SERVER_INTERNAL::Configure(QHostAddress const &address, unsigned short port)
{
    VarsIf_ConfigureServer(Binding, address, port, 5);
}

bool CLASS_VARS_IF_SERVER_INTERNAL::Connect()
{
    return Binding->Connect();
}

bool CLASS_VARS_IF_SERVER_INTERNAL::Disconnect()
{
    return Binding->Disconnect();
}

bool CLASS_VARS_IF_SERVER_INTERNAL::IsConnected()
{
    return Binding->IsConnected();
}
