#include "VARSMANAGER_ClassQvjTranscoderDevice.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QJsonDocument>

static char const DevicePath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice";

CLASS_QVJ_TRANSCODER_DEVICE::CLASS_QVJ_TRANSCODER_DEVICE(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode,
                                                         T_TERM_MODE DecodeMode)
    : CLASS_QVJ_TRANSCODER(Root, EncodeMode, DecodeMode)
{
}

CLASS_QVJ_TRANSCODER_DEVICE::~CLASS_QVJ_TRANSCODER_DEVICE() = default;

bool CLASS_QVJ_TRANSCODER_DEVICE::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    return DecodeNextFrame(Events, Answer, Key, DevicePath);
}

bool CLASS_QVJ_TRANSCODER_DEVICE::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    return DecodeText(Text, Events, Answer);
}

void CLASS_QVJ_TRANSCODER_DEVICE::DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Request,
                                                   T_ERROR_LIST &Errors, QString const &Key)
{
    if (CLASS_QVJ_PROTOCOL::ItsAnErrorFrame(Request))
        return;
    CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op = CLASS_QVJ_PROTOCOL::QVJ_OP_GET;
    QStringList Path;
    QJsonValue Value;
    if (!CLASS_QVJ_PROTOCOL::GetOpPathAndValue(Request, Op, Path, Value, Errors))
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
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE)
        Item->ExtractReplaceEvents(Events, Value, DimList, Errors, Element);
    else if (StreamedAnswers && Item->GetItemType() != CLASS_VARS_TREE_ITEM::LEAF)
    {
        T_EVT_INFO Event = Item->AnswerEvent(Op);
        Event.Value = QVariant::fromValue(
            T_UTILS_BYTE_SOURCE(new CLASS_VARS_TREE_ANSWER(Item, DimList, Element, Op, Key, EncodeTerm)));
        Events.append(Event);
    }
    else
        Item->GetFetchResponse(Events, DimList, Element, Op, Key);
}

void CLASS_QVJ_TRANSCODER_DEVICE::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    if (Event.VarDesc == nullptr)
        return;
    CLASS_VARS_TREE_ITEM_LEAF *Leaf = GetLeafItem(Event.VarDesc->GetVarName());
    if (Leaf == nullptr)
    {
        TraceError(DevicePath, "Encode", __LINE__, "Failed to found leaf object for " + Event.VarDesc->GetVarName());
        return;
    }
    T_ERROR_LIST Errors;
    CLASS_VARS *Var = Leaf->GetVarObj();
    if (Var == nullptr)
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13,
                      "Variable pointer is uninitialized for property named: " + Leaf->GetName());
        Out = FormatErrorString(Errors).toUtf8();
    }
    else
    {
        T_DIM_LIST const DimList = DimListOfIndex(Var, Event.LinearIndex, &Errors, DevicePath);
        if (QJsonValue::fromVariant(Event.Value).isUndefined())
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13,
                          "Cannot determine value for property named: " + Leaf->GetName());
            Out = FormatErrorString(Errors).toUtf8();
        }
        else
        {
            QJsonValue const Value = QJsonValue::fromVariant(Leaf->ConvertEnumValueToEnumValueName(Event.Value));
            Out = QJsonDocument(CLASS_QVJ_PROTOCOL::FormatQvjAnswer(LeafPath(Leaf, DimList), Value))
                      .toJson(QJsonDocument::Compact);
        }
    }
    if (!Out.isEmpty())
        Out.append(EncodeTerm);
}
