/*
 * Passes a lookup, an answer or a replacement from the top of a variable tree down to the
 * children, and reports a name that matches no child as E12.
 */
#include "TREEMODEL_ClassVarsTreeItemRoot.h"

#include <QJsonObject>

CLASS_VARS_TREE_ITEM_ROOT::CLASS_VARS_TREE_ITEM_ROOT(QString const &Name) : CLASS_VARS_TREE_ITEM(Name, ROOT, nullptr) {}

CLASS_VARS_TREE_ITEM_ROOT::~CLASS_VARS_TREE_ITEM_ROOT() = default;

CLASS_VARS_TREE_ITEM *CLASS_VARS_TREE_ITEM_ROOT::GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                                                T_ERROR_LIST &Errors)
{
    if (Path.isEmpty())
        return this;
    // Taken out of the caller's list, so the child sees only what follows its own name: from [A,
    // B], child A gets [B].
    QString const Next = Path.takeFirst();
    CLASS_VARS_TREE_ITEM *Child = FindChild(Next);
    if (Child == nullptr)
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + Next);
        return nullptr;
    }
    return Child->GetTreeItemObj(Path, DimList, Element, Errors);
}

QJsonValue CLASS_VARS_TREE_ITEM_ROOT::ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList,
                                             QString const &ClientKey) const
{
    QJsonObject const Object = ChildsToJson(Op, Element, DimList, ClientKey);
    // Undefined rather than {} lets a caller tell that no child gave a member.
    return Object.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(Object);
}

bool CLASS_VARS_TREE_ITEM_ROOT::ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value,
                                                     T_DIM_LIST DimList, T_ERROR_LIST &Errors, bool Element)
{
    // toObject() makes an empty object of any other kind of value, so 5 and {} both end in E13.
    QJsonObject const Object = Value.toObject();
    if (Object.isEmpty())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Quoted(GetName()));
        return false;
    }
    // A member whose child fails does not stop the members after it.
    for (auto It = Object.constBegin(); It != Object.constEnd(); ++It)
    {
        CLASS_VARS_TREE_ITEM *Child = FindChild(It.key());
        if (Child == nullptr)
        {
            // Keys come sorted: with M unknown, A has already been handed on and Z is never
            // reached.
            Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, Quoted(GetName()) + ": " + It.key());
            return false;
        }
        // The child's result is dropped, so true below means only that every key named a child.
        Child->ExtractReplaceEvents(Events, It.value(), DimList, Errors, Element);
    }
    return true;
}
