#include "VARSMANAGER_ClassQvjTranscoderController.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QJsonDocument>

static char const ControllerPath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderController";

CLASS_QVJ_TRANSCODER_CONTROLLER::CLASS_QVJ_TRANSCODER_CONTROLLER(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode,
                                                                 T_TERM_MODE DecodeMode)
    : CLASS_QVJ_TRANSCODER(Root, EncodeMode, DecodeMode)
{
}

CLASS_QVJ_TRANSCODER_CONTROLLER::~CLASS_QVJ_TRANSCODER_CONTROLLER() = default;

bool CLASS_QVJ_TRANSCODER_CONTROLLER::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    return DecodeNextFrame(Events, Answer, Key, ControllerPath);
}

bool CLASS_QVJ_TRANSCODER_CONTROLLER::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events,
                                                       QByteArray &Answer)
{
    return DecodeText(Text, Events, Answer);
}

void CLASS_QVJ_TRANSCODER_CONTROLLER::DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Message,
                                                       T_ERROR_LIST &Errors, QString const &)
{
    if (CLASS_QVJ_PROTOCOL::ItsAnErrorFrame(Message))
        return;
    QStringList Path;
    QJsonValue Value;
    if (!CLASS_QVJ_PROTOCOL::GetPathAndValue(Message, Path, Value, Errors))
        return;
    if (DeviceObjectRootItem == nullptr || Path.takeFirst() != DeviceObjectRootItem->GetName())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, QStringLiteral("No root object item name"));
        return;
    }
    T_DIM_LIST DimList;
    bool Element = false;
    CLASS_VARS_TREE_ITEM *Item = DeviceObjectRootItem->GetTreeItemObj(Path, &DimList, &Element, Errors);
    if (Item == nullptr)
        return;
    Item->ExtractReplaceEvents(Events, Value, DimList, Errors, Element);
}

void CLASS_QVJ_TRANSCODER_CONTROLLER::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    if (Event.VarDesc == nullptr)
        return;
    QString const &VarName = Event.VarDesc->GetVarName();
    CLASS_VARS_TREE_ITEM_LEAF *Leaf = GetLeafItem(VarName);
    if (Leaf == nullptr)
    {
        TraceError(ControllerPath, "Encode", __LINE__, "Failed to found leaf object for \"" + VarName + "\"");
        return;
    }
    if (QJsonValue::fromVariant(Event.Value).isUndefined())
    {
        TraceError(ControllerPath, "Encode", __LINE__,
                   "Failed to found value for the leaf object for \"" + VarName + "\"");
        return;
    }
    CLASS_VARS *Var = Leaf->GetVarObj();
    if (Var == nullptr)
    {
        TraceError(ControllerPath, "Encode", __LINE__,
                   "Variable pointer is uninitialized for property named \"" + Leaf->GetName() + "\"");
        return;
    }
    CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op;
    switch (Event.EvtType)
    {
    case CLASS_VARS_TRANSCODER::WRITE_IDX:
        Op = CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE;
        break;
    case CLASS_VARS_TRANSCODER::READ_IDX:
    case CLASS_VARS_TRANSCODER::READ_ALL:
        Op = CLASS_QVJ_PROTOCOL::QVJ_OP_GET;
        break;
    case CLASS_VARS_TRANSCODER::READ_ALL_IGNORE_DEFAULT:
    case CLASS_VARS_TRANSCODER::FETCH:
        Op = CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH;
        break;
    default:
        TraceError(ControllerPath, "Encode", __LINE__,
                   "No operation for the event " + CLASS_VARS_TRANSCODER::EvtTypeToString(int(Event.EvtType)));
        return;
    }
    T_DIM_LIST const DimList = DimListOfIndex(Var, Event.LinearIndex, nullptr, ControllerPath);
    QVariant Value;
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE)
        Value = QVariant::fromValue(QJsonValue::fromVariant(Leaf->ConvertEnumValueToEnumValueName(Event.Value)));
    Out = QJsonDocument(CLASS_QVJ_PROTOCOL::FormatQvjAnswer(Op, LeafPath(Leaf, DimList), Value))
              .toJson(QJsonDocument::Compact);
    if (!Out.isEmpty())
        Out.append(EncodeTerm);
}
