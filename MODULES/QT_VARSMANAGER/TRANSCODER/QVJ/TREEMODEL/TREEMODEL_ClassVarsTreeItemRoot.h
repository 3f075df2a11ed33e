#ifndef TREEMODEL_CLASSVARSTREEITEMROOT_H
#define TREEMODEL_CLASSVARSTREEITEMROOT_H

#include "TREEMODEL_ClassVarsTreeItem.h"

// The root of a variable tree; its name is the first element of every path.
class CLASS_VARS_TREE_ITEM_ROOT : public CLASS_VARS_TREE_ITEM
{
public:
    explicit CLASS_VARS_TREE_ITEM_ROOT(QString const &Name);
    ~CLASS_VARS_TREE_ITEM_ROOT() override;

    CLASS_VARS_TREE_ITEM *GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                         T_ERROR_LIST &Errors) override;
    QJsonValue ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList, QString const &ClientKey) const override;
    bool ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value, T_DIM_LIST DimList,
                              T_ERROR_LIST &Errors, bool Element) override;
};

#endif
