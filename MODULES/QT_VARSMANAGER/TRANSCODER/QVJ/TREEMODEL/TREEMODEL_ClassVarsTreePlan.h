#ifndef TREEMODEL_CLASSVARSTREEPLAN_H
#define TREEMODEL_CLASSVARSTREEPLAN_H

// The get of an item's whole form (no dimension value given) compiled once
// into one flat sequence: the fixed text between two values in one block,
// each leaf's value with its linear index as a base plus one weight per
// dimension loop around it, each collection a loop over its values. Every
// object of the form is known non-empty when compiled, so nothing written is
// taken back. A tree that a plan cannot hold exactly (a leaf refused its
// index, a dimension met twice, deeper loops than MaxDepth) has none: the
// answer walks the items.

#include "TREEMODEL_ClassVarsTreeItem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

class CLASS_UTILS_JSON_BLOCK;
class CLASS_VARS;
class CLASS_VARS_TREE_ITEM_LEAF;

class CLASS_VARS_TREE_PLAN
{
public:
    static int const MaxDepth = 4;

    // The plan of Item's form, made once for the tree as it stands (a tree
    // changed since has its plan made again); null when the tree has none.
    static std::shared_ptr<CLASS_VARS_TREE_PLAN const> Of(CLASS_VARS_TREE_ITEM const *Item);

    // Where a run stands between two slices, and the variables whose lock
    // it holds within a slice.
    struct T_CURSOR
    {
        int Pc = 0;
        // Per loop depth: the value's position in the loop and the value.
        int At[MaxDepth] = {};
        int Values[MaxDepth] = {};
        // By variable of the plan: whether its lock is held.
        std::vector<bool> Held;
        std::vector<int> HeldSlots;
    };
    // Writes on from Cursor until the form is complete (true), Out holds
    // Limit bytes or Timer has run Nanoseconds (looked at every few hundred
    // steps).
    bool Run(T_CURSOR &Cursor, CLASS_UTILS_JSON_BLOCK &Out, int Limit, QElapsedTimer const &Timer,
             qint64 Nanoseconds) const;

    // A long form is cut into segments of a fixed number of steps, written
    // by helper threads (CLASS_VARS_TREE_PLAN_RUN); one segment: no cut.
    int SegmentCount() const { return int(Splits.size()); }
    // Steps of a segment in the plans made from now on (tests cut small
    // ones); 0: the default.
    static void SetSegmentSteps(int Steps);

    // A value a segment leaves to the answer's thread (one read through a
    // callback, or of a variable whose lock another thread kept): written at
    // At of the segment's text.
    struct T_HOLE
    {
        int At;
        int Op;
        int Linear;
    };
    struct T_SEGMENT
    {
        QByteArray Text;
        std::vector<T_HOLE> Holes;
        // Leaves whose values left elements out, traced by the answer's thread.
        std::vector<std::pair<CLASS_VARS_TREE_ITEM_LEAF const *, QList<int>>> LeftOut;
    };
    // Writes segment Index on any thread: its reads never wait for a lock.
    void RunSegment(int Index, T_SEGMENT &Out) const;
    // On the answer's thread: a hole's value.
    void FillHole(T_HOLE const &Hole, CLASS_UTILS_JSON_BLOCK &Out) const;

private:
    enum T_KIND : unsigned char
    {
        TEXT,
        VALUE,
        LOOP,
        NEXT,
    };
    struct T_OP
    {
        T_KIND Kind;
        // VALUE: weights used; LOOP, NEXT: the loop's depth.
        unsigned char Depth;
        // TEXT: offset in Text; LOOP, NEXT: the loop's entry in Loops.
        int First;
        // TEXT: byte count; NEXT: the position after its LOOP.
        int Size;
        // VALUE: the variable's place in Vars, or -1 when its reads go
        // through a callback (read with no other lock held).
        int Slot;
        // VALUE: Base + sum of Values[i] * Weights[i].
        int Base;
        int Weights[MaxDepth];
        CLASS_VARS *Var;
        CLASS_VARS_TREE_ITEM_LEAF const *Leaf;
    };
    // One value of a loop: its key (with its colon and the object's brace).
    struct T_VALUE
    {
        int Value;
        int First;
        int Size;
    };
    typedef std::vector<T_VALUE> T_LOOP;
    // One dimension of the loops around what is being compiled.
    struct T_LEVEL
    {
        QString const *Name;
        int Min;
        int Max;
    };

    // What is compiled so far, to take back a member that stays empty.
    struct T_MARK
    {
        size_t Ops;
        size_t Loops;
        int Text;
    };

    // False where the tree has no plan. *Written tells whether the object
    // being compiled has a member (and so whether the next one has a comma).
    bool CompileMembers(CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &Members, std::vector<T_LEVEL> &Levels,
                        bool *Written);
    bool CompileMember(CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Member, std::vector<T_LEVEL> &Levels, bool Written,
                       bool *Kept);
    bool CompileLeaf(CLASS_VARS *Var, CLASS_VARS_TREE_ITEM_LEAF const *Leaf, std::vector<T_LEVEL> const &Levels);
    // The collection's object after Key (none for the item's own form).
    bool CompileCollection(CLASS_VARS_TREE_ITEM const *Node, std::vector<T_LEVEL> &Levels, QByteArray const &Key,
                           bool *Kept);
    void AddText(char const *Data, int Size);
    void AddText(QByteArray const &Bytes) { AddText(Bytes.constData(), Bytes.size()); }
    T_MARK Mark() const;
    void TakeBack(T_MARK const &At);
    static int LinearOf(T_OP const &Op, int const *Values);
    // A LOOP or NEXT op at Pc: its text, the loop's position and value moved
    // on in At and Values; the op that follows.
    int StepLoop(T_OP const &Op, int Pc, int *At, int *Values, CLASS_UTILS_JSON_BLOCK &Out) const;
    // The value of Op's variable at Linear, its elements left out traced.
    void AppendValue(T_OP const &Op, int Linear, CLASS_UTILS_JSON_BLOCK &Out) const;
    // Where every SegmentSteps-th step starts, counted from the loops' sizes.
    void Split(int SegmentSteps);
    void Release(T_CURSOR &Cursor) const;

    std::vector<T_OP> Ops;
    // The variables of the values, once each.
    std::vector<CLASS_VARS *> Vars;
    QHash<CLASS_VARS const *, int> Slots;
    std::vector<T_LOOP> Loops;
    QByteArray Text;
    // A cut: the cursor before the step that starts a segment.
    struct T_SPLIT
    {
        int Pc;
        int At[MaxDepth];
        int Values[MaxDepth];
    };
    std::vector<T_SPLIT> Splits;
    qint64 TotalSteps = 0;
    int SegmentSteps = 0;
};

#endif
