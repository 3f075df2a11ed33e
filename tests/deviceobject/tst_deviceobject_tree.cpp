// The device-object tree as built at start-up over the real catalogue: its
// shape, its counts per kind and per top-level subtree, and its bindings.

#include "deviceobject_fixture.h"
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace
{
// Items counts everything including the root. Props is a subset of Nodes, so it must not be added
// when the kinds are summed.
struct Counts
{
    int Items = 0;
    int Nodes = 0;
    int Dims = 0;
    int Leaves = 0;
    int Props = 0;
};

// Adds to C without resetting it, so the caller starts with a fresh Counts for each subtree.
void Count(CLASS_VARS_TREE_ITEM const *Item, Counts &C)
{
    ++C.Items;
    switch (Item->GetItemType())
    {
    case CLASS_VARS_TREE_ITEM::NODE:
        ++C.Nodes;
        if (Item->GetName() == "@props")
            ++C.Props;
        break;
    case CLASS_VARS_TREE_ITEM::NODE_DIM:
        ++C.Dims;
        break;
    case CLASS_VARS_TREE_ITEM::LEAF:
        ++C.Leaves;
        break;
    // The root falls through to here and is counted in Items alone.
    default:
        break;
    }
    for (CLASS_VARS_TREE_ITEM const *Child : Item->GetChilds())
        Count(Child, C);
}

// Every item below Item with its depth and the dimension nodes above it.
void Walk(CLASS_VARS_TREE_ITEM const *Item, int Depth, QList<CLASS_VARS_DIM const *> Dims,
          std::function<void(CLASS_VARS_TREE_ITEM const *, int, QList<CLASS_VARS_DIM const *> const &)> const &Fn)
{
    // Runs before the item's own dimension is appended, so a dimension node does not find itself
    // in Dims; only the items below it do.
    Fn(Item, Depth, Dims);
    // Dims is taken by value. What is appended here reaches the children of this node but not its
    // siblings.
    if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM)
        Dims.append(static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Item)->GetDim());
    for (CLASS_VARS_TREE_ITEM const *Child : Item->GetChilds())
        Walk(Child, Depth + 1, Dims, Fn);
}

// Climbs to the root and leaves out the root's own name, giving for example system/@props/dev,
// while a request path begins with DeviceObject. The root itself gives an empty string.
QString PathOf(CLASS_VARS_TREE_ITEM const *Item)
{
    QStringList Names;
    for (; Item->GetParent() != nullptr; Item = Item->GetParent())
        Names.prepend(Item->GetName());
    return Names.join('/');
}
} // namespace

class TestDeviceObjectTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(DeviceObjectFixture::Root() != nullptr); }

    void root()
    {
        CLASS_VARS_TREE_ITEM_ROOT *Root = DeviceObjectFixture::Root();
        // The fixture and the global must refer to one and the same tree, as the tests use both.
        QCOMPARE(static_cast<CLASS_VARS_TREE_ITEM *>(Root), DeviceObject_RootItem);
        QCOMPARE(Root->GetName(), QString("DeviceObject"));
        QCOMPARE(Root->GetItemType(), CLASS_VARS_TREE_ITEM::ROOT);
        QVERIFY(Root->GetParent() == nullptr);
    }

    void totals()
    {
        Counts C;
        Count(DeviceObject_RootItem, C);
        // The sum of the kinds and the root: 1 + 1145 + 146 + 1672 = 2964.
        QCOMPARE(C.Items, 2964);
        QCOMPARE(C.Nodes, 1145);
        QCOMPARE(C.Dims, 146);
        QCOMPARE(C.Leaves, 1672);
        QCOMPARE(C.Props, 456);
    }

    void subtrees_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("dims");
        QTest::addColumn<int>("leaves");
        struct Row
        {
            char const *Name;
            int Items, Nodes, Dims, Leaves;
        };
        // The rows stand in the order of the root's children. In each, items is the sum of the
        // other three, as in 217 + 22 + 299 = 538 for system. The item counts add up to 2963, the
        // total less the root, so a change in one subtree also moves the totals test.
        static Row const Rows[] = {
            {"system", 538, 217, 22, 299},       {"$input", 327, 104, 5, 218},
            {"$still", 131, 45, 2, 84},          {"$output", 399, 134, 16, 249},
            {"softedge", 47, 21, 7, 19},         {"customFormats", 81, 27, 5, 49},
            {"$screen", 297, 129, 13, 155},      {"$screenGroup", 28, 7, 1, 20},
            {"layerBank", 45, 23, 10, 12},       {"presetBank", 74, 37, 9, 28},
            {"masterPresetBank", 60, 30, 7, 23}, {"monitoringBank", 51, 24, 7, 20},
            {"$monitoring", 186, 54, 4, 128},    {"audio", 26, 15, 3, 8},
            {"$timer", 30, 11, 1, 18},           {"gpio", 27, 13, 3, 11},
            {"preconfig", 381, 159, 21, 201},    {"lutLibraries", 140, 55, 3, 82},
            {"hdrInfoFrame", 38, 15, 2, 21},     {"ipcard", 57, 25, 5, 27},
        };
        int Position = 0;
        // Position is the index among the root's children, so a row inserted out of order shifts
        // the rows after it.
        for (Row const &R : Rows)
            QTest::newRow(R.Name) << Position++ << R.Items << R.Nodes << R.Dims << R.Leaves;
    }
    void subtrees()
    {
        QFETCH(int, position);
        QFETCH(int, items);
        QFETCH(int, nodes);
        QFETCH(int, dims);
        QFETCH(int, leaves);
        QList<CLASS_VARS_TREE_ITEM *> const &Top = DeviceObject_RootItem->GetChilds();
        // Also keeps the at() below within range.
        QCOMPARE(Top.size(), 20);
        CLASS_VARS_TREE_ITEM const *Subtree = Top.at(position);
        // The name of the data row doubles as the expected name of the subtree.
        QCOMPARE(Subtree->GetName(), QString(QTest::currentDataTag()));
        QCOMPARE(Subtree->GetItemType(), CLASS_VARS_TREE_ITEM::NODE);
        QCOMPARE(Subtree->GetParent(), DeviceObject_RootItem);
        Counts C;
        Count(Subtree, C);
        QCOMPARE(C.Items, items);
        QCOMPARE(C.Nodes, nodes);
        QCOMPARE(C.Dims, dims);
        QCOMPARE(C.Leaves, leaves);
    }

    // Property nodes first and leaves only under them; collections end with
    // their dimension node; parents recorded; sibling names distinct.
    void conventions()
    {
        int Collections = 0, WithOthers = 0, Commands = 0, Deepest = 0;
        QStringList DeepestPaths;
        QSet<QString> DimNames;
        // Faults are collected and compared once at the end. One run thus lists them together with
        // their paths, where a failed check inside the lambda would only leave that one call.
        QStringList Faults;
        Walk(DeviceObject_RootItem, 0, {},
             [&](CLASS_VARS_TREE_ITEM const *Item, int Depth, QList<CLASS_VARS_DIM const *> const &) {
                 QString const Path = PathOf(Item);
                 QList<CLASS_VARS_TREE_ITEM *> const &Childs = Item->GetChilds();
                 QSet<QString> Names;
                 for (int I = 0; I < Childs.size(); ++I)
                 {
                     CLASS_VARS_TREE_ITEM const *Child = Childs.at(I);
                     if (Child->GetParent() != Item)
                         Faults << Path + ": parent of " + Child->GetName();
                     if (Names.contains(Child->GetName()))
                         Faults << Path + ": two children " + Child->GetName();
                     Names.insert(Child->GetName());
                     if (Child->GetName() == "@props" && I != 0)
                         Faults << Path + ": @props not first";
                 }
                 bool const Leaf = Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF;
                 if (Leaf)
                 {
                     if (Item->GetParent()->GetName() != "@props")
                         Faults << Path + ": leaf outside @props";
                     // Names such as xDelete, an x followed by a capital, are counted as commands.
                     if (QRegularExpression("^x[A-Z]").match(Item->GetName()).hasMatch())
                         ++Commands;
                     // A new greatest depth drops the names found so far. The next test then holds
                     // as well, so the leaf that set the depth is recorded itself. The root has
                     // depth 0, which puts system/@props/dev at 3.
                     if (Depth > Deepest)
                         Deepest = Depth, DeepestPaths.clear();
                     if (Depth == Deepest)
                         DeepestPaths << Item->GetName();
                 }
                 else if (Childs.isEmpty())
                     Faults << Path + ": node without children";
                 if (Item->GetName() == "@props")
                     for (CLASS_VARS_TREE_ITEM const *Child : Childs)
                         if (Child->GetItemType() != CLASS_VARS_TREE_ITEM::LEAF)
                             Faults << Path + ": non-leaf in @props";
                 if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM)
                 {
                     auto const *Dim = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Item)->GetDim();
                     if (Dim == nullptr)
                         Faults << Path + ": no dimension";
                     else
                         DimNames.insert(Dim->GetName());
                     // GetParent is not null here: the root has a kind of its own and does not
                     // enter this branch.
                     if (Item->GetName() != "@items" || !Item->GetParent()->GetName().startsWith('$'))
                         Faults << Path + ": dimension node misplaced";
                 }
                 if (Item->GetName().startsWith('$'))
                 {
                     ++Collections;
                     // The test for emptiness comes first because last() needs at least one child.
                     if (Childs.isEmpty() || Childs.last()->GetItemType() != CLASS_VARS_TREE_ITEM::NODE_DIM)
                         Faults << Path + ": collection without dimension node last";
                     else if (Childs.size() > 1)
                         ++WithOthers;
                 }
             });
        QCOMPARE(Faults, QStringList());
        // Equal to the number of dimension nodes in totals: a dimension node must be called @items
        // and lie under a $ node, and sibling names are distinct, so each collection has exactly
        // one.
        QCOMPARE(Collections, 146);
        QCOMPARE(WithOthers, 9);
        // Fewer than the 146 collections, because several of them run over the same dimension.
        QCOMPARE(DimNames.size(), 63);
        QCOMPARE(Commands, 136);
        QCOMPARE(Deepest, 16);
        // Two leaves share the greatest depth; they are listed in the order of the walk.
        QCOMPARE(DeepestPaths, (QStringList{"posX", "posY"}));
    }

    // Every leaf binds a distinct external variable whose index has exactly
    // the dimensions of the dimension nodes above it, outer first.
    void leafBindings()
    {
        // A set, because the list is searched once for each bound leaf.
        QSet<CLASS_VARS *> const External(VAR_EXT_Desc_List.begin(), VAR_EXT_Desc_List.end());
        QSet<CLASS_VARS *> Seen;
        QStringList Faults, Unbound;
        int Bound = 0;
        Walk(DeviceObject_RootItem, 0, {},
             [&](CLASS_VARS_TREE_ITEM const *Item, int, QList<CLASS_VARS_DIM const *> const &Dims) {
                 if (Item->GetItemType() != CLASS_VARS_TREE_ITEM::LEAF)
                     return;
                 QString const Path = PathOf(Item);
                 CLASS_VARS *Var = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Item)->GetVarObj();
                 if (Var == nullptr)
                 {
                     Unbound << Path;
                     return;
                 }
                 ++Bound;
                 if (Seen.contains(Var))
                     Faults << Path + ": " + Var->GetVarName() + " bound twice";
                 // Recorded after the check, so the second leaf that binds a variable is the one
                 // reported.
                 Seen.insert(Var);
                 if (!External.contains(Var) && !VAR_EXT_Pref_Desc_List.contains(Var))
                     Faults << Path + ": " + Var->GetVarName() + " is not external";
                 if (Var->GetVarType() != "VAR_TYPE_EXTERNAL")
                     Faults << Path + ": " + Var->GetVarName() + " of type " + Var->GetVarType();
                 // A variable without an index leaves this list empty, so its leaf must have no
                 // dimension node above it. Otherwise the lists are compared pointer by pointer: a
                 // leaf under $output/@items and then $slice/@items needs the output dimension
                 // first and the slice dimension second.
                 QList<CLASS_VARS_DIM const *> VarDims;
                 if (CLASS_VARS_INDEX const *Index = Var->GetIndex())
                     for (unsigned I = 0; I < Index->GetNumberOfDimensions(); ++I)
                         VarDims << Index->GetDim(I);
                 if (VarDims != Dims)
                     Faults << Path + ": index of " + Var->GetVarName() + " differs from the path";
             });
        QCOMPARE(Faults, QStringList());
        // The preference variables may not exist yet: only their leaves may be unbound.
        int const Prefs = VAR_EXT_Pref_Desc_List.size();
        for (QString const &Path : Unbound)
            QVERIFY2(Path.startsWith("system/userPref/"), qPrintable(Path));
        QCOMPARE(Bound + Unbound.size(), 1672);
        // With no preference variables the 12 leaves below userPref stay unbound, 1672 - 12 =
        // 1660. Once the list has entries, every leaf must be bound.
        QCOMPARE(Bound, Prefs == 0 ? 1660 : 1672);
    }

    void userPreferenceLeaves()
    {
        // The first child of the root is system, as the first row of subtrees_data requires.
        CLASS_VARS_TREE_ITEM const *System = DeviceObject_RootItem->GetChilds().at(0);
        CLASS_VARS_TREE_ITEM const *UserPref = nullptr;
        for (CLASS_VARS_TREE_ITEM const *Child : System->GetChilds())
            if (Child->GetName() == "userPref")
                UserPref = Child;
        QVERIFY(UserPref != nullptr);
        int Leaves = 0;
        // The walk starts at userPref with an empty list, so Dims holds only dimensions found
        // below it.
        Walk(UserPref, 0, {}, [&](CLASS_VARS_TREE_ITEM const *Item, int, QList<CLASS_VARS_DIM const *> const &Dims) {
            QVERIFY(Dims.isEmpty());
            if (Item->GetItemType() != CLASS_VARS_TREE_ITEM::LEAF)
                return;
            ++Leaves;
            CLASS_VARS *Var = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Item)->GetVarObj();
            // An unbound leaf is accepted and still counted, because the preference variables may
            // not have been created.
            if (Var != nullptr)
            {
                QVERIFY(Var->GetVarName().startsWith("xPREF_USER_"));
                QVERIFY(Var->GetIndex() == nullptr);
            }
        });
        // This is the 12 by which the two accepted numbers of bound leaves differ in leafBindings.
        QCOMPARE(Leaves, 12);
    }

    void systemChildrenInCreationOrder()
    {
        QStringList Names;
        for (CLASS_VARS_TREE_ITEM const *Child : DeviceObject_RootItem->GetChilds().at(0)->GetChilds())
            Names << Child->GetName();
        // Pins the first five children only, so an addition after version does not break the test.
        QCOMPARE(Names.mid(0, 5), (QStringList{"@props", "capabilities", "config", "serial", "version"}));
        QStringList Leaves;
        for (CLASS_VARS_TREE_ITEM const *Leaf :
             DeviceObject_RootItem->GetChilds().at(0)->GetChilds().at(0)->GetChilds())
            Leaves << Leaf->GetName();
        // The whole list is compared here, so adding or moving a leaf in system/@props means
        // changing this line.
        QCOMPARE(Leaves, (QStringList{"dev", "platformId", "label", "isSimulated", "ready"}));
    }

    // The tree built ahead on a helper thread, while the external list grows
    // as at start-up (the preference variables appended), is the tree built
    // in place: the same items in the same order, bound to the same
    // variables and dimensions.
    void builtAheadIsTheSameTree()
    {
        CLASS_VARS_TREE_ITEM_ROOT *const Started = DeviceObjectFixture::Root();
        // A copy, so that the append below can be undone.
        QList<CLASS_VARS *> const Before = VAR_EXT_Desc_List;
        // Must come before the append: the test is about the list growing between this call and
        // DeviceObject_Init.
        DeviceObject_BuildAhead();
        VAR_EXT_Desc_List.append(VAR_EXT_Pref_Desc_List);
        std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> const Ahead(DeviceObject_Init());
        // The list and the global root are put back before the first check. A failed check returns
        // from the function at once, which frees the tree held by Ahead, while other tests still
        // read both globals.
        VAR_EXT_Desc_List = Before;
        DeviceObject_RootItem = Started;
        // Makes sure that a separate tree was built; comparing the start-up tree with itself would
        // prove nothing.
        QVERIFY(Ahead.get() != Started);
        std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> const InPlace(
            DeviceObject_Build({&VAR_EXT_Desc_List, &VAR_EXT_Pref_Desc_List}));
        // Writes a tree as one line per item: depth, kind, name and the address of what is bound.
        // Depth in pre-order fixes the shape, and equal addresses mean the very same variable or
        // dimension, not just one of equal name.
        auto Describe = [](CLASS_VARS_TREE_ITEM const *Root) {
            QStringList Lines;
            Walk(Root, 0, {}, [&](CLASS_VARS_TREE_ITEM const *Item, int Depth, QList<CLASS_VARS_DIM const *> const &) {
                // Stays null for the root, for plain nodes and for unbound leaves.
                void const *Bound = nullptr;
                if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
                    Bound = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Item)->GetVarObj();
                else if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM)
                    Bound = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Item)->GetDim();
                Lines << QString("%1 %2 %3 %4")
                             .arg(Depth)
                             .arg(int(Item->GetItemType()))
                             .arg(Item->GetName())
                             .arg(quintptr(Bound), 0, 16);
            });
            return Lines;
        };
        QStringList const Expected = Describe(InPlace.get());
        // Guards the comparisons below, which two nearly empty trees could also pass.
        QVERIFY(Expected.size() > 1000);
        QCOMPARE(Describe(Ahead.get()), Expected);
        // The tree that the fixture holds must match too, so the three ways of building agree.
        QCOMPARE(Describe(Started), Expected);
    }
};

DRX_TEST(TestDeviceObjectTree)
#include "tst_deviceobject_tree.moc"
