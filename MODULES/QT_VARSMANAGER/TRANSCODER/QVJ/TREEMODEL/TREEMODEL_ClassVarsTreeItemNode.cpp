#include "TREEMODEL_ClassVarsTreeItemNode.h"

#include <QJsonObject>

CLASS_VARS_TREE_ITEM_NODE::CLASS_VARS_TREE_ITEM_NODE(QString const &Name, T_TYPE Type, CLASS_VARS_TREE_ITEM *Parent)
    : CLASS_VARS_TREE_ITEM(Name, Type, Parent)
{
}

CLASS_VARS_TREE_ITEM_NODE::~CLASS_VARS_TREE_ITEM_NODE() = default;

CLASS_VARS_TREE_ITEM *CLASS_VARS_TREE_ITEM_NODE::GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                                                T_ERROR_LIST &Errors)
{
    if (Path.isEmpty())
        return this;
    QString const Next = Path.takeFirst();
    CLASS_VARS_TREE_ITEM *Child = FindChild(Next);
    if (Child == nullptr)
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(Next));
        return nullptr;
    }
    return Child->GetTreeItemObj(Path, DimList, Element, Errors);
}

QJsonValue CLASS_VARS_TREE_ITEM_NODE::ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList,
                                             QString const &ClientKey) const
{
    QJsonObject const Object = ChildsToJson(Op, Element, DimList, ClientKey);
    return Object.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(Object);
}

bool CLASS_VARS_TREE_ITEM_NODE::ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value,
                                                     T_DIM_LIST DimList, T_ERROR_LIST &Errors, bool Element)
{
    QJsonObject const Object = Value.toObject();
    if (Object.isEmpty())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Quoted(GetName()) + ": no child");
        return false;
    }
    for (QString const &Key : Object.keys())
    {
        CLASS_VARS_TREE_ITEM *Child = FindChild(Key);
        if (Child == nullptr)
        {
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Key);
            return false;
        }
        if (!Child->ExtractReplaceEvents(Events, Object.value(Key), DimList, Errors, Element))
            return false;
    }
    return true;
}
