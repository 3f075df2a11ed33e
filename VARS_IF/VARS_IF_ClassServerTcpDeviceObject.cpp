#include "VARS_IF_ClassServerTcpDeviceObject.h"

#include "VARS_IF_ServerHelpers.h"

#include <QMutex>
#include <QSet>

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"
#include "VARS_IF_Catalogue.h"
#include "VARS_IF_WebServerPlaces.h"

static const char *const SOURCE_PATH = "VARS_IF/VARS_IF_ClassServerTcpDeviceObject";

QList<CLASS_VARS *> DeviceObjectList;

namespace
{
// Membership index of DeviceObjectList for the send filter, which runs only
// once a client is connected: the entries are indexed by the first filter
// call after they were appended. The lock guards the list's appends too.
QMutex DeviceObjectLock;
QSet<CLASS_VARS *> DeviceObjectSet;
int DeviceObjectIndexed = 0;
} // namespace

static bool DeviceObjectFilter(CLASS_VARS *var, QStringList const &, CLASS_TAL_ABSTRACT::_TAL_VAR_CMD_ACCESS const &)
{
    QMutexLocker Locker(&DeviceObjectLock);
    for (; DeviceObjectIndexed < DeviceObjectList.size(); ++DeviceObjectIndexed)
        DeviceObjectSet.insert(DeviceObjectList.at(DeviceObjectIndexed));
    return DeviceObjectSet.contains(var);
}

static CLASS_TAL_ABSTRACT::_TAL_INTERFACE_SETTINGS const DeviceObjectInterfaceSettings{
    QStringLiteral("TCP_SERVER_DO"), QStringList{QStringLiteral("EXTERN")}, DeviceObjectFilter};

void CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT::PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item)
{
    QList<CLASS_VARS *> Found;
    PopulateDeviceObjectList(item, Found);
    QMutexLocker Locker(&DeviceObjectLock);
    DeviceObjectList.append(Found);
}

void CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT::PopulateDeviceObjectList(CLASS_VARS_TREE_ITEM *item,
                                                                     QList<CLASS_VARS *> &found)
{
    if (item == nullptr)
        return;
    if (item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
    {
        CLASS_VARS *Var = static_cast<CLASS_VARS_TREE_ITEM_LEAF *>(item)->GetVarObj();
        if (Var != nullptr)
            found.append(Var);
        else
            QvTracesLevelError(TRACE_LOCATION(SOURCE_PATH) + "Property \"" + item->GetName() +
                                   "\" has uninitialized variable pointer",
                               TRACES_MESSAGE_TYPE_MESSAGE);
    }
    for (CLASS_VARS_TREE_ITEM *Child : item->GetChilds())
        PopulateDeviceObjectList(Child, found);
}

// The device-object list filled from the tree, then the transcoder over the tree.
static CLASS_QVJ_TRANSCODER_DEVICE *DeviceObjectTranscoder()
{
    CLASS_VARS_TREE_ITEM *Root = VARS_IF_Catalogue.DeviceObjectRoot;
    CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT::PopulateDeviceObjectList(Root);
    auto *Transcoder =
        new CLASS_QVJ_TRANSCODER_DEVICE(Root, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
    // The whole tree answers with about 100 MB: written while it is produced.
    Transcoder->SetStreamedAnswers(true);
    return Transcoder;
}

CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT::CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT(QObject *parent)
    : CLASS_VARS_IF_TCP_SERVER(parent, DeviceObjectInterfaceSettings, DeviceObjectTranscoder()),
      External(Binding, VarsIf_ExternalHooks())
{
    External.Hold();
}

void CLASS_VARS_IF_SERVER_TCP_DEVICEOBJECT::Configure(QHostAddress const &address, unsigned short port)
{
    // The web server's own connections always find a place, one a worker.
    VarsIf_ConfigureServer(Binding, address, port, 10, static_cast<unsigned char>(VARS_IF_WebServerWorkers()),
                           VARS_IF_WebServerPass(), VARS_IF_IsWebServerPeer);
}

#include "moc_VARS_IF_ClassServerTcpDeviceObject.cpp"
