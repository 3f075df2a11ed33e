#ifndef TREEMODEL_CLASSVARSTREEITEMNODE_H
#define TREEMODEL_CLASSVARSTREEITEMNODE_H

#include "TREEMODEL_ClassVarsTreeItem.h"

// An inner item of a variable tree grouping named children.
class CLASS_VARS_TREE_ITEM_NODE : public CLASS_VARS_TREE_ITEM
{
public:
    // Type is NODE for a plain node; the dimension node passes NODE_DIM.
    CLASS_VARS_TREE_ITEM_NODE(QString const &Name, T_TYPE Type, CLASS_VARS_TREE_ITEM *Parent);
    ~CLASS_VARS_TREE_ITEM_NODE() override;

    CLASS_VARS_TREE_ITEM *GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                         T_ERROR_LIST &Errors) override;
    QJsonValue ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList, QString const &ClientKey) const override;
    bool ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value, T_DIM_LIST DimList,
                              T_ERROR_LIST &Errors, bool Element) override;
};

#endif
