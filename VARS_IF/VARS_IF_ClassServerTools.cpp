#include "VARS_IF_ClassServerTools.h"

#include "VARS_IF_ServerHelpers.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF_Catalogue.h"

static bool ToolsFilter(CLASS_VARS *var, QStringList const &, CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS const &)
{
    QString const &Type = var->GetVarType();
    if (Type == QLatin1String("VAR_TYPE_EXTERNAL"))
        return true;
    if (Type == QLatin1String("VAR_TYPE_INTERNAL"))
        return VarsHelpers_InternalDebugCommIsEnable();
    if (Type == QLatin1String("VAR_TYPE_PUBLIC"))
        return VarsHelpers_PublicCommIsEnable();
    return false;
}

static CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const ToolsInterfaceSettings{
    QStringLiteral("TCP_SERVER_TOOLS"), QStringList{QStringLiteral("EXTERN")}, ToolsFilter};

CLASS_VARS_IF_SERVER_TOOLS::CLASS_VARS_IF_SERVER_TOOLS(QObject *parent) : CLASS_ABSTRACT_VARS_IF(parent)
{
    // The lists as they are now; their command codes are indexed when the
    // server first opens (most servers never do).
    T_VARS_IF_CATALOGUE const &Catalogue = VARS_IF_Catalogue;
    for (QList<CLASS_VARS *> const *List : {Catalogue.ExternalList, Catalogue.PublicList, Catalogue.InternalList})
        Tables.append(List != nullptr ? *List : QList<CLASS_VARS *>());
    Transcoder = new CLASS_QVP_TRANSCODER_DEVICE({}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF,
                                                 false, true, false, false);
    Binding = new CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER(ToolsInterfaceSettings, Transcoder, this);

    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal = Binding;
    auto SendValue = [Tal](CLASS_VARS *var, QStringList const &src, int index, QVariant const &value) {
        Tal->SendSetVarIndexRequest(var, src, index, value);
    };
    auto SendAll = [Tal](CLASS_VARS *var, QStringList const &src, QList<QVariant> const &values) {
        Tal->SendSetVarAllRequest(var, src, values);
    };
    ExtSetKey = static_cast<int>(VARSMANAGER_CallBackExtern_ExtSendSet_Register(SendValue));
    ExtSetAllKey = static_cast<int>(VARSMANAGER_CallBackExtern_ExtSendSetAll_Register(SendAll));
    ExtGetKey = static_cast<int>(VARSMANAGER_CallBackExtern_ExtSendGet_Register(SendValue));
    ExtGetAllKey = static_cast<int>(VARSMANAGER_CallBackExtern_ExtSendGetAll_Register(SendAll));

    connect(Binding, &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionCounterChanged, this,
            &CLASS_VARS_IF_SERVER_TOOLS::ConnectionCounterChanged, Qt::QueuedConnection);
    if (VARS_IF_Catalogue.DebugEnableInternal != nullptr)
        connect(VARS_IF_Catalogue.DebugEnableInternal, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugIntern);
    if (VARS_IF_Catalogue.DebugEnablePublic != nullptr)
        connect(VARS_IF_Catalogue.DebugEnablePublic, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugPublic);
}

CLASS_VARS_IF_SERVER_TOOLS::~CLASS_VARS_IF_SERVER_TOOLS()
{
    VarsIf_Unregister(ExtSetKey, VARSMANAGER_CallBackExtern_ExtSendSet_Unregister);
    VarsIf_Unregister(ExtSetAllKey, VARSMANAGER_CallBackExtern_ExtSendSetAll_Unregister);
    VarsIf_Unregister(ExtGetKey, VARSMANAGER_CallBackExtern_ExtSendGet_Unregister);
    VarsIf_Unregister(ExtGetAllKey, VARSMANAGER_CallBackExtern_ExtSendGetAll_Unregister);
    VarsIf_Unregister(IntSetKey, VARSMANAGER_CallBackInternal_IntSendSet_Unregister);
    VarsIf_Unregister(IntSetAllKey, VARSMANAGER_CallBackInternal_IntSendSetAll_Unregister);
    VarsIf_Unregister(IntGetKey, VARSMANAGER_CallBackInternal_IntSendGet_Unregister);
    VarsIf_Unregister(PubSetKey, VARSMANAGER_CallBackPublic_ExtSendSet_Unregister);
    VarsIf_Unregister(PubSetAllKey, VARSMANAGER_CallBackPublic_ExtSendSetAll_Unregister);
    // The binding goes first: it uses the transcoder until it is destroyed.
    delete Binding;
    Binding = nullptr;
    delete Transcoder;
}

void CLASS_VARS_IF_SERVER_TOOLS::Configure(QHostAddress const &address, unsigned short port)
{
    VarsIf_ConfigureServer(Binding, address, port, 5);
}

bool CLASS_VARS_IF_SERVER_TOOLS::Connect()
{
    // Indexed while the start-up goes on; the first request waits for it.
    if (!TablesIndexed)
    {
        Transcoder->SetVarsTableListInBackground(Tables);
        TablesIndexed = true;
    }
    return Binding->Connect();
}

bool CLASS_VARS_IF_SERVER_TOOLS::Disconnect()
{
    return Binding->Disconnect();
}

bool CLASS_VARS_IF_SERVER_TOOLS::IsConnected()
{
    return Binding->IsConnected();
}

void CLASS_VARS_IF_SERVER_TOOLS::ConnectionCounterChanged(unsigned int) {}

void CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugIntern(CLASS_VARS *, QStringList const &, unsigned int,
                                                        QVariant const &value)
{
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal = Binding;
    if (value.toBool())
    {
        VarsHelpers_EnableInternComm(true);
        if (IntSetKey == -1)
            IntSetKey = static_cast<int>(VARSMANAGER_CallBackInternal_IntSendSet_Register(
                [Tal](CLASS_VARS *var, QStringList const &src, int index, QVariant const &v) {
                    Tal->SendSetVarIndexRequest(var, src, index, v);
                }));
        if (IntSetAllKey == -1)
            IntSetAllKey = static_cast<int>(VARSMANAGER_CallBackInternal_IntSendSetAll_Register(
                [Tal](CLASS_VARS *var, QStringList const &src, QList<QVariant> const &values) {
                    Tal->SendSetVarAllRequest(var, src, values);
                }));
        if (IntGetKey == -1)
            IntGetKey = static_cast<int>(VARSMANAGER_CallBackInternal_IntSendGet_Register(
                [Tal](CLASS_VARS *var, QStringList const &src, int index) {
                    Tal->SendGetVarIndexRequest(var, src, index);
                }));
        return;
    }
    VarsHelpers_EnableInternComm(false);
    VarsIf_Unregister(IntSetKey, VARSMANAGER_CallBackInternal_IntSendSet_Unregister);
    VarsIf_Unregister(IntSetAllKey, VARSMANAGER_CallBackInternal_IntSendSetAll_Unregister);
    VarsIf_Unregister(IntGetKey, VARSMANAGER_CallBackInternal_IntSendGet_Unregister);
}

void CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugPublic(CLASS_VARS *, QStringList const &, unsigned int,
                                                        QVariant const &value)
{
    CLASS_TAL_UNIVERSAL_PORT_TCP_SERVER *Tal = Binding;
    if (value.toBool())
    {
        VarsHelpers_EnablePublicComm(true);
        if (PubSetKey == -1)
            PubSetKey = static_cast<int>(VARSMANAGER_CallBackPublic_ExtSendSet_Register(
                [Tal](CLASS_VARS *var, QStringList const &src, int index, QVariant const &v) {
                    Tal->SendSetVarIndexRequest(var, src, index, v);
                }));
        if (PubSetAllKey == -1)
            PubSetAllKey = static_cast<int>(VARSMANAGER_CallBackPublic_ExtSendSetAll_Register(
                [Tal](CLASS_VARS *var, QStringList const &src, QList<QVariant> const &values) {
                    Tal->SendSetVarAllRequest(var, src, values);
                }));
        return;
    }
    VarsHelpers_EnablePublicComm(false);
    VarsIf_Unregister(PubSetKey, VARSMANAGER_CallBackPublic_ExtSendSet_Unregister);
    VarsIf_Unregister(PubSetAllKey, VARSMANAGER_CallBackPublic_ExtSendSetAll_Unregister);
}

#include "moc_VARS_IF_ClassServerTools.cpp"
