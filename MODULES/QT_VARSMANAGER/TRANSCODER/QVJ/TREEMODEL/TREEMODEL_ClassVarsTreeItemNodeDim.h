#ifndef TREEMODEL_CLASSVARSTREEITEMNODEDIM_H
#define TREEMODEL_CLASSVARSTREEITEMNODEDIM_H

#include "TREEMODEL_ClassVarsTreeItemNode.h"

class CLASS_VARS_DIM;

// The node of a collection: bound to one dimension, it is followed in a path
// by one index element (a decimal value, or a value name when the dimension
// has an enumeration).
class CLASS_VARS_TREE_ITEM_NODE_DIM : public CLASS_VARS_TREE_ITEM_NODE
{
public:
    CLASS_VARS_TREE_ITEM_NODE_DIM(QString const &Name, CLASS_VARS_DIM const *Dim, CLASS_VARS_TREE_ITEM *Parent);
    ~CLASS_VARS_TREE_ITEM_NODE_DIM() override;

    CLASS_VARS_DIM const *GetDim() const { return Dim; }
    // Index label of a dimension value: its enumeration name, or the decimal.
    QString Label(int Value) const;
    // True when DimList holds a value of this node's dimension.
    bool HoldsOwnPair(T_DIM_LIST const &DimList) const;
    // The values of the dimension in the order answers write them (by
    // label; for one label, the greatest value first), made on first use.
    T_ANSWER_MEMBERS const &AnswerValues() const;

    CLASS_VARS_TREE_ITEM *GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                         T_ERROR_LIST &Errors) override;
    QJsonValue ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList, QString const &ClientKey) const override;
    void AddingParentNameToList(QStringList &Path, T_DIM_LIST &DimList) const override;
    bool ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value, T_DIM_LIST DimList,
                              T_ERROR_LIST &Errors, bool Element) override;

private:
    // Hands the members of one element's object to the children they name;
    // *Named tells whether any member named a child.
    bool ReplaceElement(QList<T_EVT_INFO> &Events, QJsonObject const &Object, T_DIM_LIST const &DimList,
                        T_ERROR_LIST &Errors, bool Element, bool *Named);

    CLASS_VARS_DIM const *Dim;
    mutable T_ANSWER_MEMBERS ValueOrder;
    mutable std::atomic<bool> ValueOrderMade{false};
};

#endif
