#include "DEVICEOBJECT_Tree.h"

#include "DEVICEOBJECT_TreeTable.h"


#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsKeyTable.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include <QString>
#include <QVector>

#include <memory>
#include <thread>
#include <vector>

CLASS_VARS_TREE_ITEM *DeviceObject_RootItem = nullptr;

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Build(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    CLASS_VARS_KEY_TABLE const VarsByName = CLASS_VARS_KEY_TABLE::FromLists(Lists, &CLASS_VARS::GetVarName);

    // One shared string per distinct name.
    QVector<QString> Names;
    Names.reserve(DeviceObject_ItemNameCount);
    for (int I = 0; I < DeviceObject_ItemNameCount; ++I)
        Names.append(QString::fromLatin1(DeviceObject_ItemName(I)));
    // Each item's children are counted first, so that its list is made once.
    std::vector<int> ChildCounts(size_t(DeviceObject_RowCount), 0);
    for (int Row = 1; Row < DeviceObject_RowCount; ++Row)
        ++ChildCounts[DeviceObject_Rows[Row].Parent];

    std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Root(new CLASS_VARS_TREE_ITEM_ROOT(Names.at(DeviceObject_Rows[0].Name)));
    Root->ReserveChilds(ChildCounts[0]);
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
            Item = new CLASS_VARS_TREE_ITEM_LEAF(Name, VarsByName.value(QLatin1String(DeviceObject_VarName(R.Ref))),
                                                 Parent);
            break;
        default:
            Item = new CLASS_VARS_TREE_ITEM_NODE(Name, CLASS_VARS_TREE_ITEM::NODE, Parent);
            break;
        }
        if (ChildCounts[size_t(Row)] > 0)
            Item->ReserveChilds(ChildCounts[size_t(Row)]);
        Parent->AppendChild(Item);
        Items[Row] = Item;
    }
    return Root.release();
}

namespace
{
// The tree built ahead on a helper thread, taken by DeviceObject_Init; an
// exit before that waits for the helper.
struct T_AHEAD_BUILDER
{
    std::thread Builder;
    ~T_AHEAD_BUILDER()
    {
        if (Builder.joinable())
            Builder.join();
    }
} Ahead;
CLASS_VARS_TREE_ITEM_ROOT *AheadRoot = nullptr;
}

void DeviceObject_BuildAhead()
{
    if (Ahead.Builder.joinable())
        return;
    // Copies of the lists as they stand: the variable manager appends to them meanwhile.
    Ahead.Builder =
        std::thread([Ext = QList<CLASS_VARS *>(VAR_EXT_Desc_List), Pref = QList<CLASS_VARS *>(VAR_EXT_Pref_Desc_List)] {
            AheadRoot = DeviceObject_Build({&Ext, &Pref});
        });
}

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Init()
{
    CLASS_VARS_TREE_ITEM_ROOT *Root = nullptr;
    if (Ahead.Builder.joinable())
    {
        Ahead.Builder.join();
        std::swap(Root, AheadRoot);
    }
    else
        Root = DeviceObject_Build({&VAR_EXT_Desc_List, &VAR_EXT_Pref_Desc_List});
    DeviceObject_RootItem = Root;
    return Root;
}
