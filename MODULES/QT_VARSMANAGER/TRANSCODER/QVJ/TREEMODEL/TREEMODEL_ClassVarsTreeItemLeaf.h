#ifndef TREEMODEL_CLASSVARSTREEITEMLEAF_H
#define TREEMODEL_CLASSVARSTREEITEMLEAF_H

#include "TREEMODEL_ClassVarsTreeItem.h"

#include <QVariant>

class CLASS_VARS;

// A leaf of a variable tree, bound to one variable; the index elements met on
// the way down to it fold into the variable's linear index.
class CLASS_VARS_TREE_ITEM_LEAF : public CLASS_VARS_TREE_ITEM
{
public:
    CLASS_VARS_TREE_ITEM_LEAF(QString const &Name, CLASS_VARS *Var, CLASS_VARS_TREE_ITEM *Parent);
    ~CLASS_VARS_TREE_ITEM_LEAF() override;

    CLASS_VARS *GetVarObj() const { return Var; }

    void GetFetchResponse(QList<T_EVT_INFO> &Events, T_DIM_LIST DimList, bool Element, T_OPERATOR Op,
                          QString const &ClientKey) override;
    CLASS_VARS_TREE_ITEM *GetTreeItemObj(QStringList &Path, T_DIM_LIST *DimList, bool *Element,
                                         T_ERROR_LIST &Errors) override;
    QJsonValue ToJson(T_OPERATOR Op, bool Element, T_DIM_LIST DimList, QString const &ClientKey) const override;
    bool ExtractReplaceEvents(QList<T_EVT_INFO> &Events, QJsonValue const &Value, T_DIM_LIST DimList,
                              T_ERROR_LIST &Errors, bool Element) override;

    // The raw value ToJson answers for LinearIndex; false where it leaves the
    // leaf out.
    bool AnswerValue(T_OPERATOR Op, int LinearIndex, QVariant *Raw) const;
    // A value of the variable in the shape QJsonValue::fromVariant turns into
    // its protocol form (enumerated values become their names, arrays JSON arrays).
    QVariant ConvertEnumValueToEnumValueName(QVariant const &Value) const;
    // Traces each element the form of a value left out, by its metatype.
    void TraceLeftOut(QList<int> const &Types) const;

private:
    // The linear index that the dimension values give; false when refused.
    bool FoldIndex(T_DIM_LIST const &DimList, int *LinearIndex) const;

    CLASS_VARS *Var;
};

#endif
