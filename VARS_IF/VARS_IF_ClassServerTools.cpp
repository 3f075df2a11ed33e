/*
 * Runs a QVP endpoint whose reach depends on two debug switches. The external senders are held
 * from construction on; a new value of a switch variable arrives in one of the two slots, which
 * use Turn to set the communication flag and to hold or release the matching senders. The variable
 * tables are copied at construction but reach the transcoder only with the first Connect().
 */
#include "VARS_IF_ClassServerTools.h"

#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "VARS_IF_Catalogue.h"

// The type is compared as text, and an unknown type is refused. For internal and public variables
// the helpers are asked on each call, so a changed answer applies to the next variable filtered.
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

// A debug switch turned: its flag goes before the senders, on the way up as
// on the way down.
static void Turn(bool On, void (*Enable)(bool), VARS_IF_SENDERS &Senders)
{
    // Enable takes no server argument, so the flag is not tied to one server, while Senders
    // belongs to the server whose slot was called.
    Enable(On);
    if (On)
        Senders.Hold();
    else
        Senders.Release();
}

// The transcoder is created before delegating so that one pointer reaches both the base, which
// deletes it, and the member that keeps the derived type needed for SetVarsTableList. It starts
// without tables.
CLASS_VARS_IF_SERVER_TOOLS::CLASS_VARS_IF_SERVER_TOOLS(QObject *parent)
    : CLASS_VARS_IF_SERVER_TOOLS(parent, new CLASS_QVP_TRANSCODER_DEVICE({}, CLASS_QVP_TRANSCODER::TERM_LF,
                                                                         CLASS_QVP_TRANSCODER::TERM_LF, false, true,
                                                                         false, false))
{
}

// The base constructor runs first, so Binding exists when the sender groups are built on it. The
// hook order is fixed by the key getters in the header: for Internal, set is 0, set-all 1 and get
// 2; for Public, set is 0 and set-all 1.
CLASS_VARS_IF_SERVER_TOOLS::CLASS_VARS_IF_SERVER_TOOLS(QObject *parent, CLASS_QVP_TRANSCODER_DEVICE *TranscoderArg)
    : CLASS_VARS_IF_TCP_SERVER(parent, ToolsInterfaceSettings, TranscoderArg), Transcoder(TranscoderArg),
      External(Binding, VarsIf_ExternalHooks()),
      Internal(
          Binding,
          {{VARSMANAGER_CallBackInternal_IntSendSet_Register, VARSMANAGER_CallBackInternal_IntSendSet_Unregister},
           {VARSMANAGER_CallBackInternal_IntSendSetAll_Register, VARSMANAGER_CallBackInternal_IntSendSetAll_Unregister},
           {VARSMANAGER_CallBackInternal_IntSendGet_Register, VARSMANAGER_CallBackInternal_IntSendGet_Unregister}}),
      Public(Binding,
             {{VARSMANAGER_CallBackPublic_ExtSendSet_Register, VARSMANAGER_CallBackPublic_ExtSendSet_Unregister},
              {VARSMANAGER_CallBackPublic_ExtSendSetAll_Register, VARSMANAGER_CallBackPublic_ExtSendSetAll_Unregister}})
{
    // The lists as they are now; their command codes are indexed when the
    // server first opens (most servers never do).
    T_VARS_IF_CATALOGUE const &Catalogue = VARS_IF_Catalogue;
    // A null list still adds an empty table, so Tables has three entries in this order, whichever
    // lists exist.
    for (QList<CLASS_VARS *> const *List : {Catalogue.ExternalList, Catalogue.PublicList, Catalogue.InternalList})
        Tables.append(List != nullptr ? *List : QList<CLASS_VARS *>());
    External.Hold();

    connect(Binding, &CLASS_TAL_UNIVERSAL_PORT::SIGNAL_ConnectionCounterChanged, this,
            &CLASS_VARS_IF_SERVER_TOOLS::ConnectionCounterChanged, Qt::QueuedConnection);
    // Without its switch variable a slot is left unconnected, and its senders stay unheld unless
    // the slot is called directly.
    if (VARS_IF_Catalogue.DebugEnableInternal != nullptr)
        connect(VARS_IF_Catalogue.DebugEnableInternal, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugIntern);
    if (VARS_IF_Catalogue.DebugEnablePublic != nullptr)
        connect(VARS_IF_Catalogue.DebugEnablePublic, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugPublic);
}

CLASS_VARS_IF_SERVER_TOOLS::~CLASS_VARS_IF_SERVER_TOOLS()
{
    // Released while Binding still exists: the members and then the base, which deletes it, are
    // destroyed after this body.
    for (VARS_IF_SENDERS *Senders : {&External, &Internal, &Public})
        Senders->Release();
}

void CLASS_VARS_IF_SERVER_TOOLS::Configure(QHostAddress const &address, unsigned short port)
{
    VarsIf_ConfigureServer(Binding, address, port, VARS_IF_QVP_MAX_CLIENTS);
}

bool CLASS_VARS_IF_SERVER_TOOLS::Connect()
{
    if (!TablesIndexed)
    {
        QList<QList<CLASS_VARS *> const *> Lists;
        // These pointers address the elements of Tables itself, so they hold only while Tables is
        // not modified.
        for (QList<CLASS_VARS *> const &Table : Tables)
            Lists.append(&Table);
        Transcoder->SetVarsTableList(Lists);
        // Set whether or not the port then opens, so a repeated Connect() does not index again.
        TablesIndexed = true;
    }
    return CLASS_VARS_IF_TCP_SERVER::Connect();
}

void CLASS_VARS_IF_SERVER_TOOLS::ConnectionCounterChanged(unsigned int) {}

void CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugIntern(CLASS_VARS *, QStringList const &, unsigned int,
                                                        QVariant const &value)
{
    // toBool() decides the direction: a nonzero number turns the group on, while 0 or the text
    // "false" turns it off.
    Turn(value.toBool(), VarsHelpers_EnableInternComm, Internal);
}

void CLASS_VARS_IF_SERVER_TOOLS::SLOT_EnableDebugPublic(CLASS_VARS *, QStringList const &, unsigned int,
                                                        QVariant const &value)
{
    Turn(value.toBool(), VarsHelpers_EnablePublicComm, Public);
}

#include "moc_VARS_IF_ClassServerTools.cpp"
