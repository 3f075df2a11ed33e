#include "DEVICEOBJECT_Tree.h"

#include "DEVICEOBJECT_TreeTable.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

CLASS_VARS_TREE_ITEM *DeviceObject_RootItem = nullptr;

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Build(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    QHash<QString, CLASS_VARS *> VarsByName;
    for (QList<CLASS_VARS *> const *List : Lists)
        for (CLASS_VARS *Var : *List)
            if (Var != nullptr)
                VarsByName.insert(Var->GetVarName(), Var);

    // One shared string per distinct name.
    QVector<QString> Names;
    Names.reserve(DeviceObject_ItemNameCount);
    for (int I = 0; I < DeviceObject_ItemNameCount; ++I)
        Names.append(QString::fromLatin1(DeviceObject_ItemNames[I]));

    std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Root(
        new CLASS_VARS_TREE_ITEM_ROOT(Names.at(DeviceObject_Rows[0].Name)));
    QVector<CLASS_VARS_TREE_ITEM *> Items(DeviceObject_RowCount, nullptr);
    Items[0] = Root.get();
    for (int Row = 1; Row < DeviceObject_RowCount; ++Row)
    {
        DEVICEOBJECT_ROW const &R = DeviceObject_Rows[Row];
        CLASS_VARS_TREE_ITEM *Parent = Items.at(R.Parent);
        QString const &Name = Names.at(R.Name);
        CLASS_VARS_TREE_ITEM *Item = nullptr;
        switch (R.Kind)
        {
        case CLASS_VARS_TREE_ITEM::NODE_DIM:
            Item = new CLASS_VARS_TREE_ITEM_NODE_DIM(Name, *DeviceObject_Dims[R.Ref], Parent);
            break;
        case CLASS_VARS_TREE_ITEM::LEAF:
            Item = new CLASS_VARS_TREE_ITEM_LEAF(
                Name, VarsByName.value(QString::fromLatin1(DeviceObject_VarNames[R.Ref]), nullptr), Parent);
            break;
        default:
            Item = new CLASS_VARS_TREE_ITEM_NODE(Name, CLASS_VARS_TREE_ITEM::NODE, Parent);
            break;
        }
        Parent->AppendChild(Item);
        Items[Row] = Item;
    }
    return Root.release();
}

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Init()
{
    CLASS_VARS_TREE_ITEM_ROOT *Root = DeviceObject_Build({&VAR_EXT_Desc_List, &VAR_EXT_Pref_Desc_List});
    DeviceObject_RootItem = Root;
    return Root;
}
