/*
 * Builds a complete variable tree in memory, so that path lookups can be tested without a device,
 * and adds small helpers for JSON and error texts. The members are layered: name maps feed enums,
 * enums feed dimensions, dimensions feed indexes, and indexes feed variables. The constructor then
 * hangs the variables as leaves under Root, and Resolve() walks that tree from a path. The layers
 * are joined by plain pointers, so the order in which the members are declared matters.
 */
#ifndef QVJ_FIXTURE_H
#define QVJ_FIXTURE_H

// A small hand-built variable tree shared by the QVJ tests:
//
// DeviceObject
//   system/name (string), system/brightness (signed -10..10),
//   system/mode (unsigned named OFF/ON/AUTO)
//   system/hardware/$card/@items/<slotA|slotB|slotC>/$febe/@items/<0|1>/@props/isAvailable (bool)
//   memories/$mem/@items/<1..4>/level (float), memories/$mem/@items/<1..4>/label (string)
//   flags (4 bits named f0..f3), bits (4 bits)
// plus xORPHAN, a variable that no leaf is bound to.

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNode.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// Members are constructed in the order of declaration and destroyed in reverse, so whatever a
// member points to has to be declared above it. Moving ModeNames below ModeEnum, for example,
// would hand the enum the address of a map that does not exist yet.
struct QvjFixture
{
    // Every variable reads and writes for external clients.
    static constexpr unsigned int ReadWrite = VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    QStringList const Src{"INTERNAL"};
    // The keys match the range 0 to 2 of CardDim, so each card number has a name to be used in a
    // path. A wider range needs more entries here.
    QMap<int, QString> const CardNames{{0, "slotA"}, {1, "slotB"}, {2, "slotC"}};
    QMap<int, QString> const ModeNames{{0, "OFF"}, {1, "ON"}, {2, "AUTO"}};
    QMap<int, QString> const FlagNames{{0, "f0"}, {1, "f1"}, {2, "f2"}, {3, "f3"}};
    CLASS_VARS_ENUM CardEnum{"ENUM_CARD", &CardNames, &CardNames, nullptr, 0};
    CLASS_VARS_ENUM ModeEnum{"ENUM_MODE", &ModeNames, &ModeNames, nullptr, 0};
    CLASS_VARS_ENUM FlagEnum{"ENUM_FLAG", &FlagNames, &FlagNames, nullptr, 0};
    // Both limits are inclusive: 0 to 2 is three cards. With CardEnum the path element is a name
    // such as slotB for 1; FebeDim has no enum, so its elements are the numbers 0 and 1.
    CLASS_VARS_DIM CardDim{"DIM_CARD", 0, 2, &CardEnum, 0};
    CLASS_VARS_DIM FebeDim{"DIM_FEBE", 0, 1, nullptr, 0};
    // This range starts at 1, which gives the tests a dimension where the first element is not
    // number 0.
    CLASS_VARS_DIM MemDim{"DIM_MEM", 1, 4, nullptr, 0};
    // Card comes before febe, the same order in which the constructor nests the two "@items"
    // nodes. Three cards with two febes each make 6 combinations.
    CLASS_VARS_INDEX CardFebeIndex{"IDX_CARD_FEBE", {&CardDim, &FebeDim}, 0};
    CLASS_VARS_INDEX MemIndex{"IDX_MEM", {&MemDim}, 0};

    std::unique_ptr<CLASS_VARS_STRING> Name{new CLASS_VARS_STRING(
        1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xNAME", ReadWrite, QString("dev"), true, nullptr, nullptr, "N", "N", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 16, "STRING")};
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Bright{new CLASS_VARS_SIGNED<int>(
        2, 2, "VAR_TYPE_EXTERNAL", "G", "S", "xBRIGHT", ReadWrite, -10, 10, 0, true, nullptr, nullptr, "B", "B", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};
    // The range 0 to 2 agrees with the keys of ModeNames, so each allowed value has a name.
    std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Mode{new CLASS_VARS_UNSIGNED<unsigned int>(
        3, 3, "VAR_TYPE_EXTERNAL", "G", "S", "xMODE", ReadWrite, 0u, 2u, 0u, true, nullptr, nullptr, "M", "M", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ModeEnum, "DWORD")};
    // The index gives this variable one value for each card and febe pair, while variables with a
    // null pointer in that place have no dimensions.
    std::unique_ptr<CLASS_VARS_BOOL> Avail{new CLASS_VARS_BOOL(
        4, 4, "VAR_TYPE_EXTERNAL", "G", "S", "xAVAIL", ReadWrite, false, true, &CardFebeIndex, nullptr, "A", "A", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL")};
    std::unique_ptr<CLASS_VARS_FLOAT> Level{new CLASS_VARS_FLOAT(
        5, 5, "VAR_TYPE_EXTERNAL", "G", "S", "xLEVEL", ReadWrite, 0.0f, 1.0f, 0.0f, true, &MemIndex, nullptr, "L", "L",
        1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "FLOAT")};
    std::unique_ptr<CLASS_VARS_STRING> Label{new CLASS_VARS_STRING(
        6, 6, "VAR_TYPE_EXTERNAL", "G", "S", "xLABEL", ReadWrite, QString(""), true, &MemIndex, nullptr, "T", "T", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, "STRING")};
    // Flags and Bits both hold 4 bits. Flags has an enum that names them f0 to f3 and Bits has
    // none, so tests can compare the named and the unnamed form.
    std::unique_ptr<CLASS_VARS_BOOL_ARRAY> Flags{new CLASS_VARS_BOOL_ARRAY(
        7, 7, "VAR_TYPE_EXTERNAL", "G", "S", "xFLAGS", ReadWrite, false, true, nullptr, nullptr, "F", "F", 1, 1, "CAT",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &FlagEnum, 4, false, "TAB_BOOL")};
    std::unique_ptr<CLASS_VARS_BOOL_ARRAY> Bits{new CLASS_VARS_BOOL_ARRAY(
        8, 8, "VAR_TYPE_EXTERNAL", "G", "S", "xBITS", ReadWrite, false, true, nullptr, nullptr, "X", "X", 1, 1, "CAT",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, false, "TAB_BOOL")};
    // Limits and default are those of Bright, so what sets this variable apart is that the
    // constructor gives it no leaf.
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Orphan{new CLASS_VARS_SIGNED<int>(
        9, 9, "VAR_TYPE_EXTERNAL", "G", "S", "xORPHAN", ReadWrite, -10, 10, 0, true, nullptr, nullptr, "O", "O", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};

    // Declared after the variables, the tree is destroyed before them, so no leaf outlives the
    // variable it was given.
    std::unique_ptr<CLASS_VARS_TREE_ITEM_ROOT> Root{new CLASS_VARS_TREE_ITEM_ROOT("DeviceObject")};

    // The parent is needed twice: the constructor receives it, and AppendChild enters the item
    // among the parent's children. The fixture keeps no pointer of its own to the item, which is
    // reached through the tree from then on.
    template <typename ITEM, typename ARG> ITEM *Add(CLASS_VARS_TREE_ITEM *Parent, QString const &ItemName, ARG Arg)
    {
        ITEM *Item = new ITEM(ItemName, Arg, Parent);
        Parent->AppendChild(Item);
        return Item;
    }
    // Returning the new node lets calls be nested, as in Node(Node(Root.get(), "memories"),
    // "$mem").
    CLASS_VARS_TREE_ITEM_NODE *Node(CLASS_VARS_TREE_ITEM *Parent, QString const &ItemName)
    {
        return Add<CLASS_VARS_TREE_ITEM_NODE>(Parent, ItemName, CLASS_VARS_TREE_ITEM::NODE);
    }

    QvjFixture()
    {
        auto *System = Node(Root.get(), "system");
        // ARG is deduced from the argument, so the cast to the base pointer makes each leaf use
        // the same instantiation of Add, whatever the type of its variable.
        Add<CLASS_VARS_TREE_ITEM_LEAF>(System, "name", static_cast<CLASS_VARS *>(Name.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(System, "brightness", static_cast<CLASS_VARS *>(Bright.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(System, "mode", static_cast<CLASS_VARS *>(Mode.get()));
        auto *Hardware = Node(System, "hardware");
        // One "@items" node stands for all cards: the subtree below it is built once, not three
        // times. The path element after "@items" picks the card, so slotB selects card 1 in the
        // same subtree as slotA.
        auto *Cards = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Hardware, "$card"), "@items",
                                                         static_cast<CLASS_VARS_DIM const *>(&CardDim));
        auto *Febes = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Cards, "$febe"), "@items",
                                                         static_cast<CLASS_VARS_DIM const *>(&FebeDim));
        // The full path to this leaf for card 1 and febe 0 is
        // system/hardware/$card/@items/slotB/$febe/@items/0/@props/isAvailable.
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Node(Febes, "@props"), "isAvailable", static_cast<CLASS_VARS *>(Avail.get()));
        auto *Mems = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Node(Root.get(), "memories"), "$mem"), "@items",
                                                        static_cast<CLASS_VARS_DIM const *>(&MemDim));
        // Both leaves sit directly below the dimension node, with no "@props" between, unlike
        // isAvailable.
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Mems, "level", static_cast<CLASS_VARS *>(Level.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Mems, "label", static_cast<CLASS_VARS *>(Label.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Root.get(), "flags", static_cast<CLASS_VARS *>(Flags.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Root.get(), "bits", static_cast<CLASS_VARS *>(Bits.get()));
    }

    // The item a path selects below the root (root name already removed).
    CLASS_VARS_TREE_ITEM *Resolve(QString const &Path, CLASS_VARS_TREE_ITEM::T_DIM_LIST *DimList, bool *Element,
                                  CLASS_QVJ_PROTOCOL::T_ERROR_LIST &Errors)
    {
        // Empty parts are dropped, so "/system//mode" gives the same two elements as
        // "system/mode", and an empty path gives an empty list.
        QStringList Elements = Path.split('/', Qt::SkipEmptyParts);
        return Root->GetTreeItemObj(Elements, DimList, Element, Errors);
    }
};

// JSON text written with single quotes for readability ("`" for an apostrophe).
inline QByteArray Q(char const *Text)
{
    // The order of the two replacements matters: the other way round, an apostrophe made from a
    // backtick would be turned into a double quote. {'a':'it`s'} becomes {"a":"it's"}.
    return QByteArray(Text).replace('\'', '"').replace('`', '\'');
}

inline QByteArray CompactJson(QJsonObject const &Object)
{
    // QJsonObject keeps its keys sorted, so the text does not depend on the order of insertion: b
    // then a still gives {"a":2,"b":1}.
    return QJsonDocument(Object).toJson(QJsonDocument::Compact);
}

// "code:message" entries of an error list, sorted, for exact comparisons.
inline QStringList ErrorTexts(CLASS_QVJ_PROTOCOL::T_ERROR_LIST const &Errors)
{
    QStringList Texts;
    for (auto It = Errors.cbegin(); It != Errors.cend(); ++It)
        Texts << QVJ_ERROR_CODE_Labels.value(It.key()) + ":" + It.value();
    // Sorting removes any dependence on the order in which errors were stored, while repeated
    // entries are kept. An expected list has to be in sorted order too, and the sort is by text,
    // so E13 comes before E2.
    Texts.sort();
    return Texts;
}

#endif
