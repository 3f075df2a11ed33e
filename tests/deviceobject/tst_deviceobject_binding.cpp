/*
 * Checks how DeviceObject_Build ties the leaves of the tree to variables by name. The expected
 * names come from the row table, the actual leaves from a pre-order walk over a tree, and both
 * lists are compared index by index, so they must run in the same order. Two tests build trees of
 * their own from lists they pass in and own them through unique_ptr. The start-up test reads the
 * shared DeviceObject_RootItem, so it relies on the fixture call in initTestCase.
 */
#include "deviceobject_fixture.h"
#include "drxtest.h"

#include "deviceobject/DEVICEOBJECT_TreeTable.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QHash>

#include <memory>

namespace
{
// A variable that takes the name of a catalogue variable but answers "TWval" as its command
// string, which is how a test recognises it once it is bound. The caller owns it.
std::unique_ptr<CLASS_VARS_SIGNED<int>> Twin(QString const &Name)
{
    return std::unique_ptr<CLASS_VARS_SIGNED<int>>(
        new CLASS_VARS_SIGNED<int>(90000, 90000, "VAR_TYPE_EXTERNAL", "G", "S", Name,
                                   VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                       VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN,
                                   0, 10, 0, true, nullptr, nullptr, "TWval", "TWval", 0, 0, "", nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD"));
}

// The leaves of a tree in pre-order, the order of the rows of the item table.
void Leaves(CLASS_VARS_TREE_ITEM const *Item, QList<CLASS_VARS_TREE_ITEM_LEAF const *> &Out)
{
    if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
        Out << static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Item);
    for (CLASS_VARS_TREE_ITEM const *Child : Item->GetChilds())
        Leaves(Child, Out);
}

// The variable name of each leaf row, in row order.
QStringList LeafVarNames()
{
    QStringList Names;
    for (int Row = 0; Row < DeviceObject_RowCount; ++Row)
        if (DeviceObject_Rows[Row].Kind == CLASS_VARS_TREE_ITEM::LEAF)
            Names << QString::fromLatin1(DeviceObject_VarName(DeviceObject_Rows[Row].Ref));
    return Names;
}
} // namespace

// The leaves are bound by variable name over lists given in order.
class TestDeviceObjectBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(DeviceObjectFixture::Root() != nullptr); }

    // A later list wins; a name that no list holds leaves its leaf unbound;
    // empty entries are skipped.
    void laterListWinsMissingNamesUnbound()
    {
        QStringList const Names = LeafVarNames();
        QCOMPARE(Names.size(), 1672);
        QList<CLASS_VARS *> First = VAR_EXT_Desc_List;
        // Starts at 1 and steps by 97, which hits 18 of the 1672 names (1, 98, up to 1650). The
        // twins sit at multiples of 41 and meet none of these positions, so no twin binds a
        // removed name again. The inner loop runs backwards because removeAt shifts the entries
        // behind it.
        for (int Position = 1; Position < Names.size(); Position += 97)
            for (int I = First.size() - 1; I >= 0; --I)
                if (First.at(I)->GetVarName() == Names.at(Position))
                    First.removeAt(I);
        std::vector<std::unique_ptr<CLASS_VARS_SIGNED<int>>> Twins;
        // Null entries stand at the front, between the twins and at the end, so the build meets
        // them in each place.
        QList<CLASS_VARS *> Second{nullptr};
        for (int Position = 0; Position < Names.size(); Position += 41)
        {
            Twins.push_back(Twin(Names.at(Position)));
            Second << Twins.back().get() << nullptr;
        }
        QList<QList<CLASS_VARS *> const *> const Lists{&First, &VAR_EXT_Pref_Desc_List, &Second};
        QHash<QString, CLASS_VARS *> Expected;
        // QHash::insert replaces an earlier value, so walking the lists in order leaves the
        // variable of the last list that has the name.
        for (QList<CLASS_VARS *> const *List : Lists)
            for (CLASS_VARS *Var : *List)
                if (Var != nullptr)
                    Expected.insert(Var->GetVarName(), Var);

        std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Built(DeviceObject_Build(Lists));
        QList<CLASS_VARS_TREE_ITEM_LEAF const *> Found;
        Leaves(Built.get(), Found);
        QCOMPARE(Found.size(), Names.size());
        int Twinned = 0;
        int Unbound = 0;
        for (int I = 0; I < Found.size(); ++I)
        {
            CLASS_VARS *Var = Found.at(I)->GetVarObj();
            // A name absent from Expected yields nullptr, so this one comparison covers bound and
            // unbound leaves alike.
            QVERIFY2(Var == Expected.value(Names.at(I), nullptr), qPrintable(Names.at(I)));
            Twinned += Var != nullptr && Var->GetCmdStr() == "TWval";
            Unbound += Var == nullptr;
        }
        QCOMPARE(Twinned, int(Twins.size()));
        QCOMPARE(Unbound, 18);
    }

    // The tree of the start-up: every leaf bound to the variable of its name.
    void startUpTreeBoundByName()
    {
        QStringList const Names = LeafVarNames();
        QList<CLASS_VARS_TREE_ITEM_LEAF const *> Found;
        Leaves(DeviceObject_RootItem, Found);
        QCOMPARE(Found.size(), Names.size());
        for (int I = 0; I < Found.size(); ++I)
        {
            CLASS_VARS *Var = Found.at(I)->GetVarObj();
            QVERIFY2(Var != nullptr && Var->GetVarName() == Names.at(I), qPrintable(Names.at(I)));
        }
    }

    // The shape of the tree comes from the rows alone: with nothing to bind, the 1672 leaves are
    // still there.
    void emptyListsBindNothing()
    {
        QList<CLASS_VARS *> const Empty;
        std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Built(DeviceObject_Build({&Empty}));
        QList<CLASS_VARS_TREE_ITEM_LEAF const *> Found;
        Leaves(Built.get(), Found);
        QCOMPARE(Found.size(), 1672);
        for (CLASS_VARS_TREE_ITEM_LEAF const *Leaf : Found)
            QVERIFY(Leaf->GetVarObj() == nullptr);
    }
};

DRX_TEST(TestDeviceObjectBinding)
#include "tst_deviceobject_binding.moc"
