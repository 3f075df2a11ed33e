#include "DEVICEOBJECT_Tree.h"

#include "DEVICEOBJECT_TreeTable.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include <QString>
#include <QVector>

#include <cstring>
#include <memory>
#include <vector>

CLASS_VARS_TREE_ITEM *DeviceObject_RootItem = nullptr;

namespace
{
// The variables of the lists by name, for the binding of the leaves: open
// addressing over one array, a later variable of a name replacing an earlier
// one; nothing is allocated per variable.
class T_VARS_BY_NAME
{
public:
    explicit T_VARS_BY_NAME(int Count)
    {
        int Size = 16;
        while (Size < 2 * Count)
            Size *= 2;
        Slots.assign(size_t(Size), nullptr);
        Mask = unsigned(Size - 1);
    }

    void Insert(CLASS_VARS *Var)
    {
        QString const &Name = Var->GetVarName();
        unsigned Slot = Hash(Name.constData(), Name.size()) & Mask;
        while (Slots[Slot] != nullptr && Slots[Slot]->GetVarName() != Name)
            Slot = (Slot + 1) & Mask;
        Slots[Slot] = Var;
    }

    CLASS_VARS *Find(char const *Name) const
    {
        QLatin1String const Key(Name, int(std::strlen(Name)));
        unsigned Slot = Hash(Key.data(), Key.size()) & Mask;
        while (Slots[Slot] != nullptr)
        {
            if (Slots[Slot]->GetVarName() == Key)
                return Slots[Slot];
            Slot = (Slot + 1) & Mask;
        }
        return nullptr;
    }

private:
    // FNV-1a over the code points, so that a Latin-1 text and the same
    // QString hash alike.
    template <typename CHAR> static unsigned Hash(CHAR const *Text, int Size)
    {
        unsigned H = 2166136261u;
        for (int I = 0; I < Size; ++I)
            H = (H ^ CodeOf(Text[I])) * 16777619u;
        return H;
    }
    static unsigned CodeOf(QChar C) { return C.unicode(); }
    static unsigned CodeOf(char C) { return static_cast<unsigned char>(C); }

    std::vector<CLASS_VARS *> Slots;
    unsigned Mask = 0;
};
} // namespace

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Build(QList<QList<CLASS_VARS *> const *> const &Lists)
{
    int Count = 0;
    for (QList<CLASS_VARS *> const *List : Lists)
        Count += List->size();
    T_VARS_BY_NAME VarsByName(Count);
    for (QList<CLASS_VARS *> const *List : Lists)
        for (CLASS_VARS *Var : *List)
            if (Var != nullptr)
                VarsByName.Insert(Var);

    // One shared string per distinct name.
    QVector<QString> Names;
    Names.reserve(DeviceObject_ItemNameCount);
    for (int I = 0; I < DeviceObject_ItemNameCount; ++I)
        Names.append(QString::fromLatin1(DeviceObject_ItemNames[I]));
    // Each item's children are counted first, so that its list is made once.
    std::vector<int> ChildCounts(size_t(DeviceObject_RowCount), 0);
    for (int Row = 1; Row < DeviceObject_RowCount; ++Row)
        ++ChildCounts[DeviceObject_Rows[Row].Parent];

    std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Root(
        new CLASS_VARS_TREE_ITEM_ROOT(Names.at(DeviceObject_Rows[0].Name)));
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
            Item = new CLASS_VARS_TREE_ITEM_LEAF(Name, VarsByName.Find(DeviceObject_VarNames[R.Ref]), Parent);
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

CLASS_VARS_TREE_ITEM_ROOT *DeviceObject_Init()
{
    CLASS_VARS_TREE_ITEM_ROOT *Root = DeviceObject_Build({&VAR_EXT_Desc_List, &VAR_EXT_Pref_Desc_List});
    DeviceObject_RootItem = Root;
    return Root;
}
