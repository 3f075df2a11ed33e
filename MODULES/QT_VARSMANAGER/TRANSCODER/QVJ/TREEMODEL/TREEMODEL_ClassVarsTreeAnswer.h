#ifndef TREEMODEL_CLASSVARSTREEANSWER_H
#define TREEMODEL_CLASSVARSTREEANSWER_H

// The {"path", "value"} answer to a get or fetch of a tree item, written a
// slice at a time: byte for byte the compact JSON of the item's ToJson form
// (members in key order, empty objects and undefined values left out), but
// never built whole, so that a large subtree neither holds the event loop nor
// its size in memory. The text goes straight into the caller's buffer; the
// dimension values met on the way down live in one stack shared by the
// objects being written. The text is written through CLASS_UTILS_JSON_BLOCK
// (one room check a member, not a call a token); a get's leaves write their
// own type's value. A get of a whole form (no dimension value given) runs
// the tree's flat plan instead of walking the items.

#include "QT_UTILS/UTILS_ByteSource.h"
#include "QT_UTILS/UTILS_JsonText.h"
#include "TREEMODEL_ClassVarsTreeItem.h"
#include "TREEMODEL_ClassVarsTreePlan.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CLASS_VARS;
class CLASS_VARS_INDEX;
class CLASS_VARS_TREE_ITEM_LEAF;
class CLASS_VARS_TREE_ITEM_NODE_DIM;
class CLASS_VARS_TREE_PLAN_RUN;

class CLASS_VARS_TREE_ANSWER : public CLASS_UTILS_BYTE_SOURCE
{
public:
    typedef CLASS_VARS_TREE_ITEM::T_DIM_LIST T_DIM_LIST;
    typedef CLASS_VARS_TREE_ITEM::T_OPERATOR T_OPERATOR;

    // Terminator is appended once the answer is complete.
    CLASS_VARS_TREE_ANSWER(CLASS_VARS_TREE_ITEM const *Item, T_DIM_LIST const &DimList, bool Element, T_OPERATOR Op,
                           QString const &ClientKey, QByteArray const &Terminator);
    ~CLASS_VARS_TREE_ANSWER() override;

    bool Produce(QByteArray &Out, int MaxBytes) override;

    // Work of one slice (5 ms unless set).
    void SetSliceTime(qint64 Nanoseconds);
    // Whether the answer runs the tree's plan.
    bool RunsPlan() const { return Plan != nullptr; }
    // Whether helper threads write the plan, a segment each at a time.
    bool RunsInSegments() const { return Plan != nullptr && Plan->SegmentCount() > 1; }

    // The compact JSON of QJsonValue::fromVariant of Leaf's
    // ConvertEnumValueToEnumValueName(Raw), written by the variable straight
    // into Out.
    static void AppendLeafValue(QByteArray &Out, CLASS_VARS_TREE_ITEM_LEAF const *Leaf, QVariant const &Raw);

private:
    typedef CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER T_MEMBER;
    typedef CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS T_ANSWER_MEMBERS;

    // An object being written.
    struct T_FRAME
    {
        CLASS_VARS_TREE_ITEM const *Owner;
        // Children of Owner, or values of the dimension node Owner.
        T_MEMBER const *Members;
        int Count;
        int Next;
        // Dimension values of this object: the first DimCount of the stack.
        int DimCount;
        // Where the member holding this object starts in the buffer, to take
        // it back when the object stays empty.
        int Start;
        // Where the object around this one goes on once this one is written.
        int GroupEnd;
        // For the values of a dimension node: which of its forms.
        int ElementCase;
        bool Elements;
        bool Element;
        bool Written;
        bool KeptWhenEmpty;
        // For the values of a dimension node: whether the stack holds a
        // value of its dimension (else every value is appended).
        bool NameHeld;
        // The last index folded for a leaf of this object and its result.
        CLASS_VARS_INDEX const *FoldedIndex;
        int FoldedLinear;
        // For the values of a dimension node: the node's children.
        T_ANSWER_MEMBERS const *Children;
    };
    // A (dimension name, value) pair of the request or met on the way down.
    struct T_DIM
    {
        QString const *Name;
        int Value;
    };
    enum T_OPENED
    {
        LEFT_OUT,
        WRITTEN,
        OPENED,
    };

    void Step();
    // Writes the form of an item as a member (Member given) or as the
    // answer's value: a leaf's value at once, an object opened on the stack.
    T_OPENED OpenForm(CLASS_VARS_TREE_ITEM const *Form, int DimCount, bool Element, int Start, T_MEMBER const *Member);
    // The leaf's linear index at the stack's first DimCount values; false
    // where refused. Memo, when given, is the object of those values.
    bool LeafIndex(T_FRAME *Memo, CLASS_VARS const *Var, int DimCount, int *LinearIndex);
    // A get's value of the leaf, written by its variable.
    void AppendGetValue(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, CLASS_VARS *Var, int LinearIndex);
    // Writes the leaf's value (with Member's key when given); false where
    // it is left out.
    bool WriteLeaf(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, int DimCount, T_MEMBER const *Member);
    void PushFrame(CLASS_VARS_TREE_ITEM const *Owner, T_MEMBER const *Members, int Count, int DimCount, bool Element,
                   int Start, bool KeptWhenEmpty, int GroupEnd, bool Elements, int ElementCase);
    void PushElements(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, int DimCount, bool Element, int Start, int GroupEnd);
    // Makes the pair the DimCount-th of the stack.
    void SetDim(int DimCount, QString const *Name, int Value);
    bool HoldsName(int DimCount, QString const &Name) const;
    bool HoldsPair(int DimCount, QString const &Name, int Value) const;
    void CloseFrame();
    // The member's key (after a comma when the object has a member), with
    // room for Extra bytes after it.
    void AppendMemberKey(T_FRAME const &Frame, T_MEMBER const &Member, int Extra);
    void MarkWritten();
    T_MEMBER const *SelectedMember(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, int Value);

    T_OPERATOR Op;
    QString ClientKey;
    QByteArray Terminator;
    // The text of the slice being produced.
    CLASS_UTILS_JSON_BLOCK *Block = nullptr;
    // Where the slice being produced has its bytes.
    int SliceLimit = 0;
    // What an empty object may still take back, kept from one slice to the next.
    QByteArray Pending;
    std::vector<T_FRAME> Stack;
    std::vector<T_DIM> Dims;
    // The values of Dims, read by the leaves' index folding.
    std::vector<int> Values;
    bool Started = false;
    bool Finished = false;
    CLASS_VARS_TREE_ITEM const *Item;
    // The request's pairs; Dims points into them.
    T_DIM_LIST RootDimList;
    bool RootElement;
    qint64 SliceNanoseconds;
    // The one member of a selected element, by node and value.
    std::map<std::pair<CLASS_VARS_TREE_ITEM const *, int>, T_MEMBER> Selected;
    // A get of a whole form runs the tree's plan when it has one.
    std::shared_ptr<CLASS_VARS_TREE_PLAN const> Plan;
    CLASS_VARS_TREE_PLAN::T_CURSOR PlanCursor;
    // A plan cut into segments is written by helpers.
    std::unique_ptr<CLASS_VARS_TREE_PLAN_RUN> PlanRun;
};

#endif
