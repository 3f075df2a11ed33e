#include "TREEMODEL_ClassVarsTreePlan.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "TREEMODEL_ClassVarsTreeItemNodeDim.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace
{
// Steps between two looks at the clock.
int const StepsPerCheck = 256;
// Steps of a segment: about 150 KB of the whole tree's text.
int const DefaultSegmentSteps = 8192;
// How long a segment tries the locks that were busy before it leaves their
// values as holes: another thread writing a segment holds one for its few
// values only.
qint64 const BusyNanoseconds = 500 * 1000;
std::atomic<int> SegmentStepsMade{DefaultSegmentSteps};

QByteArray MemberKey(CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Member, bool Comma)
{
    QByteArray Key;
    if (Comma)
        Key.append(',');
    Key.append(Member.KeyBytes(), Member.KeySize);
    return Key;
}
} // namespace

std::shared_ptr<CLASS_VARS_TREE_PLAN const> CLASS_VARS_TREE_PLAN::Of(CLASS_VARS_TREE_ITEM const *Item)
{
    unsigned int const Generation = Item->TreeGeneration();
    {
        CLASS_VARS_TREE_ITEM::LockOrders();
        std::shared_ptr<CLASS_VARS_TREE_PLAN const> Held;
        bool const Current = Item->PlanMade && Item->PlanGeneration == Generation;
        if (Current)
            Held = Item->Plan;
        CLASS_VARS_TREE_ITEM::UnlockOrders();
        if (Current)
            return Held;
    }
    // Made outside the lock: the members' orders take it.
    auto Made = std::make_shared<CLASS_VARS_TREE_PLAN>();
    std::vector<T_LEVEL> Levels;
    bool Ok = true;
    bool Kept = false;
    switch (Item->GetItemType())
    {
    case CLASS_VARS_TREE_ITEM::LEAF:
        Ok = false;
        break;
    case CLASS_VARS_TREE_ITEM::NODE_DIM:
        Ok = Made->CompileCollection(Item, Levels, QByteArray(), &Kept);
        break;
    default:
        Made->AddText("{", 1);
        Ok = Made->CompileMembers(Item->AnswerChildren(), Levels, &Kept);
        if (Kept)
            Made->AddText("}", 1);
        break;
    }
    if (Ok && !Kept)
    {
        // An empty form is answered as "".
        Made->TakeBack(T_MARK{0, 0, 0});
        Made->AddText("\"\"", 2);
    }
    Made->Slots.clear();
    if (Ok)
        Made->Split(SegmentStepsMade.load(std::memory_order_relaxed));
    std::shared_ptr<CLASS_VARS_TREE_PLAN const> Result;
    if (Ok)
        Result = std::move(Made);
    CLASS_VARS_TREE_ITEM::LockOrders();
    Item->Plan = Result;
    Item->PlanGeneration = Generation;
    Item->PlanMade = true;
    CLASS_VARS_TREE_ITEM::UnlockOrders();
    return Result;
}

CLASS_VARS_TREE_PLAN::T_MARK CLASS_VARS_TREE_PLAN::Mark() const
{
    return T_MARK{Ops.size(), Loops.size(), Text.size()};
}

void CLASS_VARS_TREE_PLAN::TakeBack(T_MARK const &At)
{
    Ops.resize(At.Ops);
    Loops.resize(At.Loops);
    Text.truncate(At.Text);
    // A text run grown past the mark ends there again.
    if (!Ops.empty() && Ops.back().Kind == TEXT && Ops.back().First + Ops.back().Size > At.Text)
        Ops.back().Size = At.Text - Ops.back().First;
}

void CLASS_VARS_TREE_PLAN::AddText(char const *Data, int Size)
{
    if (Ops.empty() || Ops.back().Kind != TEXT || Ops.back().First + Ops.back().Size != Text.size())
    {
        T_OP Op{};
        Op.Kind = TEXT;
        Op.First = Text.size();
        Ops.push_back(Op);
    }
    Text.append(Data, Size);
    Ops.back().Size += Size;
}

bool CLASS_VARS_TREE_PLAN::CompileMembers(CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &Members,
                                          std::vector<T_LEVEL> &Levels, bool *Written)
{
    // Of the members of one key, the first one kept is the object's.
    size_t Next = 0;
    while (Next < Members.size())
    {
        CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Member = Members[Next];
        bool Kept = false;
        if (!CompileMember(Member, Levels, *Written, &Kept))
            return false;
        if (Kept)
            *Written = true;
        Next = Kept && size_t(Member.GroupEnd) > Next ? size_t(Member.GroupEnd) : Next + 1;
    }
    return true;
}

bool CLASS_VARS_TREE_PLAN::CompileMember(CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Member,
                                         std::vector<T_LEVEL> &Levels, bool Written, bool *Kept)
{
    CLASS_VARS_TREE_ITEM const *Child = Member.Child;
    switch (Child->GetItemType())
    {
    case CLASS_VARS_TREE_ITEM::LEAF:
    {
        auto const *Leaf = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Child);
        if (Leaf->GetVarObj() == nullptr)
            return true;
        AddText(MemberKey(Member, Written));
        *Kept = true;
        return CompileLeaf(Leaf->GetVarObj(), Leaf, Levels);
    }
    case CLASS_VARS_TREE_ITEM::NODE_DIM:
        return CompileCollection(Child, Levels, MemberKey(Member, Written), Kept);
    default:
    {
        T_MARK const At = Mark();
        AddText(MemberKey(Member, Written) + '{');
        bool Inner = false;
        if (!CompileMembers(Child->AnswerChildren(), Levels, &Inner))
            return false;
        if (!Inner)
        {
            TakeBack(At);
            return true;
        }
        AddText("}", 1);
        *Kept = true;
        return true;
    }
    }
}

// The leaf's index is folded from the loops' values as the walk would fold
// them; a leaf the walk would refuse (traced at each visit) leaves the tree
// without a plan.
bool CLASS_VARS_TREE_PLAN::CompileLeaf(CLASS_VARS *Var, CLASS_VARS_TREE_ITEM_LEAF const *Leaf,
                                       std::vector<T_LEVEL> const &Levels)
{
    T_OP Op{};
    Op.Kind = VALUE;
    Op.Var = Var;
    Op.Leaf = Leaf;
    Op.Depth = static_cast<unsigned char>(Levels.size());
    Op.Slot = -1;
    if (Var->ReadsFromStore())
    {
        auto It = Slots.find(Var);
        if (It == Slots.end())
        {
            It = Slots.insert(Var, int(Vars.size()));
            Vars.push_back(Var);
        }
        Op.Slot = It.value();
    }
    CLASS_VARS_INDEX const *Index = Var->GetIndex();
    if (Index == nullptr)
    {
        if (!Levels.empty())
            return false;
    }
    else
    {
        if (Index->GetNumberOfDimensions() != Levels.size())
            return false;
        unsigned int Base = 0;
        for (size_t Position = 0; Position < Levels.size(); ++Position)
        {
            CLASS_VARS_DIM const *Dim = Index->GetDim(unsigned(Position));
            if (Dim == nullptr || Levels[Position].Min < Dim->GetMinValue() ||
                Levels[Position].Max > Dim->GetMaxValue())
                return false;
            unsigned int const Weight = unsigned(Index->GetDimWeight(unsigned(Position)));
            Op.Weights[Position] = int(Weight);
            Base -= unsigned(Dim->GetMinValue()) * Weight;
        }
        Op.Base = int(Base);
    }
    Ops.push_back(Op);
    return true;
}

bool CLASS_VARS_TREE_PLAN::CompileCollection(CLASS_VARS_TREE_ITEM const *Node, std::vector<T_LEVEL> &Levels,
                                             QByteArray const &Key, bool *Kept)
{
    auto const *DimNode = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Node);
    QString const &Name = DimNode->GetDim()->GetName();
    // A dimension met again keeps the outer value for its own: the walk's.
    for (T_LEVEL const &Level : Levels)
        if (*Level.Name == Name)
            return false;
    if (Levels.size() >= size_t(MaxDepth))
        return false;
    CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBERS const &Values = DimNode->AnswerValues();
    if (Values.empty())
        return true;
    // Every value's object holds the same members: of one label, the first.
    T_LOOP Loop;
    for (size_t Next = 0; Next < Values.size();)
    {
        CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Value = Values[Next];
        Loop.push_back(T_VALUE{Value.DimValue, 0, 0});
        Next = size_t(Value.GroupEnd) > Next ? size_t(Value.GroupEnd) : Next + 1;
    }
    T_LEVEL Level{&Name, Loop.front().Value, Loop.front().Value};
    for (T_VALUE const &Value : Loop)
    {
        Level.Min = std::min(Level.Min, Value.Value);
        Level.Max = std::max(Level.Max, Value.Value);
    }
    T_MARK const At = Mark();
    AddText(Key + '{');
    int const LoopEntry = int(Loops.size());
    unsigned char const Depth = static_cast<unsigned char>(Levels.size());
    T_OP Open{};
    Open.Kind = LOOP;
    Open.Depth = Depth;
    Open.First = LoopEntry;
    Ops.push_back(Open);
    Loops.emplace_back();
    int const Body = int(Ops.size());
    Levels.push_back(Level);
    bool Inner = false;
    bool const Ok = CompileMembers(DimNode->AnswerChildren(), Levels, &Inner);
    Levels.pop_back();
    if (!Ok)
        return false;
    if (!Inner)
    {
        TakeBack(At);
        return true;
    }
    T_OP Next{};
    Next.Kind = NEXT;
    Next.Depth = Depth;
    Next.First = LoopEntry;
    Next.Size = Body;
    Ops.push_back(Next);
    AddText("}", 1);
    // The values' keys, each with its object's brace, after the ops' text.
    size_t Position = 0;
    for (size_t Member = 0; Member < Values.size(); ++Position)
    {
        CLASS_VARS_TREE_ITEM::T_ANSWER_MEMBER const &Value = Values[Member];
        QByteArray const ValueKey = MemberKey(Value, Position > 0) + '{';
        Loop[Position].First = Text.size();
        Loop[Position].Size = ValueKey.size();
        Text.append(ValueKey);
        Member = size_t(Value.GroupEnd) > Member ? size_t(Value.GroupEnd) : Member + 1;
    }
    Loops[size_t(LoopEntry)] = std::move(Loop);
    *Kept = true;
    return true;
}

int CLASS_VARS_TREE_PLAN::LinearOf(T_OP const &Op, int const *Values)
{
    unsigned int Linear = unsigned(Op.Base);
    for (int Position = 0; Position < Op.Depth; ++Position)
        Linear += unsigned(Values[Position]) * unsigned(Op.Weights[Position]);
    return int(Linear);
}

void CLASS_VARS_TREE_PLAN::AppendValue(T_OP const &Op, int Linear, CLASS_UTILS_JSON_BLOCK &Out) const
{
    QList<int> LeftOut;
    Op.Var->AppendProtocolJson(Out, VAR_EVT_SRC_INTERNAL, Linear, &LeftOut);
    if (!LeftOut.isEmpty())
        Op.Leaf->TraceLeftOut(LeftOut);
}

inline int CLASS_VARS_TREE_PLAN::StepLoop(T_OP const &Op, int Pc, int *At, int *Values,
                                          CLASS_UTILS_JSON_BLOCK &Out) const
{
    char const *const Bytes = Text.constData();
    if (Op.Kind == LOOP)
    {
        T_VALUE const &First = Loops[size_t(Op.First)].front();
        At[Op.Depth] = 0;
        Values[Op.Depth] = First.Value;
        Out.Append(Bytes + First.First, First.Size);
        return Pc + 1;
    }
    T_LOOP const &Loop = Loops[size_t(Op.First)];
    Out.Append('}');
    int const Position = ++At[Op.Depth];
    if (size_t(Position) >= Loop.size())
        return Pc + 1;
    T_VALUE const &Value = Loop[size_t(Position)];
    Values[Op.Depth] = Value.Value;
    Out.Append(Bytes + Value.First, Value.Size);
    return Op.Size;
}

void CLASS_VARS_TREE_PLAN::Release(T_CURSOR &Cursor) const
{
    for (int Slot : Cursor.HeldSlots)
    {
        Vars[size_t(Slot)]->ReleaseReads();
        Cursor.Held[size_t(Slot)] = false;
    }
    Cursor.HeldSlots.clear();
}

// Each variable's lock is taken once in a slice and kept to its end, but
// never waited for while another is held: a lock that is not free, or a read
// through a callback (which may take other locks), first gives back every
// lock held.
bool CLASS_VARS_TREE_PLAN::Run(T_CURSOR &Cursor, CLASS_UTILS_JSON_BLOCK &Out, int Limit, QElapsedTimer const &Timer,
                               qint64 Nanoseconds) const
{
    int const End = int(Ops.size());
    char const *const Bytes = Text.constData();
    int Pc = Cursor.Pc;
    int Steps = 0;
    Cursor.Held.resize(Vars.size(), false);
    while (Pc < End)
    {
        T_OP const &Op = Ops[size_t(Pc)];
        switch (Op.Kind)
        {
        case TEXT:
            Out.Append(Bytes + Op.First, Op.Size);
            ++Pc;
            break;
        case VALUE:
            if (Op.Slot < 0 || !Cursor.Held[size_t(Op.Slot)])
            {
                if (Op.Slot >= 0 && Vars[size_t(Op.Slot)]->TryHoldForReads())
                {
                    Cursor.Held[size_t(Op.Slot)] = true;
                    Cursor.HeldSlots.push_back(Op.Slot);
                }
                else if (!Cursor.HeldSlots.empty())
                    Release(Cursor);
            }
            AppendValue(Op, LinearOf(Op, Cursor.Values), Out);
            ++Pc;
            break;
        case LOOP:
        case NEXT:
            Pc = StepLoop(Op, Pc, Cursor.At, Cursor.Values, Out);
            break;
        }
        if (Out.Size() >= Limit || (++Steps % StepsPerCheck == 0 && Timer.nsecsElapsed() >= Nanoseconds))
            break;
    }
    Release(Cursor);
    Cursor.Pc = Pc;
    return Pc >= End;
}

void CLASS_VARS_TREE_PLAN::SetSegmentSteps(int Steps)
{
    SegmentStepsMade.store(Steps > 0 ? Steps : DefaultSegmentSteps, std::memory_order_relaxed);
}

// Every iteration of a loop takes the same steps (the values never change
// the ops' order), so whole loops and iterations before the next cut are
// counted, not run.
void CLASS_VARS_TREE_PLAN::Split(int Steps)
{
    SegmentSteps = Steps;
    Splits.clear();
    int const End = int(Ops.size());
    // The NEXT of each LOOP, and the steps of each loop's body once.
    std::vector<int> Closing(Ops.size(), -1);
    std::vector<qint64> BodySteps(Ops.size(), 0);
    {
        std::vector<int> Open;
        std::vector<qint64> Counted{0};
        for (int Pc = 0; Pc < End; ++Pc)
        {
            T_OP const &Op = Ops[size_t(Pc)];
            if (Op.Kind == LOOP)
            {
                Open.push_back(Pc);
                Counted.push_back(0);
                continue;
            }
            if (Op.Kind == NEXT)
            {
                int const Loop = Open.back();
                Open.pop_back();
                Closing[size_t(Loop)] = Pc;
                BodySteps[size_t(Loop)] = Counted.back();
                Counted.pop_back();
                qint64 const Values = qint64(Loops[size_t(Op.First)].size());
                Counted.back() += 1 + Values * (BodySteps[size_t(Loop)] + 1);
                continue;
            }
            ++Counted.back();
        }
        TotalSteps = Counted.front();
    }
    T_SPLIT At{};
    qint64 Step = 0;
    qint64 Cut = 0;
    // Runs the ops from At.Pc to Stop (one nesting level), recording a cut
    // wherever a step is the next cut's.
    std::function<void(int)> Walk = [&](int Stop) {
        while (At.Pc < Stop)
        {
            T_OP const &Op = Ops[size_t(At.Pc)];
            if (Op.Kind != LOOP)
            {
                if (Step == Cut)
                {
                    Splits.push_back(At);
                    Cut += Steps;
                }
                ++Step;
                ++At.Pc;
                continue;
            }
            T_LOOP const &Loop = Loops[size_t(Op.First)];
            int const Next = Closing[size_t(At.Pc)];
            qint64 const Body = BodySteps[size_t(At.Pc)];
            qint64 const Whole = 1 + qint64(Loop.size()) * (Body + 1);
            if (Cut >= Step + Whole)
            {
                Step += Whole;
                At.Pc = Next + 1;
                continue;
            }
            int const Depth = Op.Depth;
            int const Start = At.Pc + 1;
            At.At[Depth] = 0;
            At.Values[Depth] = Loop.front().Value;
            if (Step == Cut)
            {
                Splits.push_back(At);
                Cut += Steps;
            }
            ++Step;
            for (size_t Position = 0; Position < Loop.size(); ++Position)
            {
                At.At[Depth] = int(Position);
                At.Values[Depth] = Loop[Position].Value;
                if (Cut >= Step + Body + 1)
                {
                    Step += Body + 1;
                    continue;
                }
                At.Pc = Start;
                Walk(Next);
                // The NEXT that ends this iteration.
                At.Pc = Next;
                if (Step == Cut)
                {
                    Splits.push_back(At);
                    Cut += Steps;
                }
                ++Step;
            }
            At.Pc = Next + 1;
        }
    };
    Walk(End);
}

namespace
{
// One value of a segment, and its text once read.
struct T_PLACE
{
    int At;
    int Op;
    int Linear;
    // The next value of the same variable, by place; -1 at the end.
    int Next;
    int Start;
    int Size;
};
// What a thread reuses from one segment to the next.
struct T_WORK
{
    QByteArray Walked;
    QByteArray Read;
    std::vector<T_PLACE> Places;
    // By variable of the plan: its last place in the segment, -1 when none.
    std::vector<int> Heads;
    std::vector<int> Touched;
    // Variables whose lock was busy at the first try.
    std::vector<int> Busy;
};
} // namespace

// Three passes, so that a variable's lock is taken once a segment, not once
// a value (threads writing segments of the same loop read the same
// variables): the text with the values' places, then each variable's values
// under one taking of its lock, then the two merged. No lock is waited for:
// values read through a callback, or whose lock stays busy, are holes left
// to the answer's thread.
void CLASS_VARS_TREE_PLAN::RunSegment(int Index, T_SEGMENT &Out) const
{
    static thread_local T_WORK Work;
    T_SPLIT const &From = Splits[size_t(Index)];
    qint64 const Count = qMin<qint64>(SegmentSteps, TotalSteps - qint64(Index) * SegmentSteps);
    int Pc = From.Pc;
    int At[MaxDepth];
    int Values[MaxDepth];
    std::copy(From.At, From.At + MaxDepth, At);
    std::copy(From.Values, From.Values + MaxDepth, Values);
    char const *const Bytes = Text.constData();
    Work.Places.clear();
    Work.Touched.clear();
    Work.Heads.resize(Vars.size(), -1);
    Work.Walked.resize(0);
    {
        CLASS_UTILS_JSON_BLOCK Block(Work.Walked, 64 * 1024);
        for (qint64 Step = 0; Step < Count; ++Step)
        {
            T_OP const &Op = Ops[size_t(Pc)];
            switch (Op.Kind)
            {
            case TEXT:
                Block.Append(Bytes + Op.First, Op.Size);
                ++Pc;
                break;
            case VALUE:
            {
                int const Place = int(Work.Places.size());
                int Next = -1;
                if (Op.Slot >= 0)
                {
                    int &Head = Work.Heads[size_t(Op.Slot)];
                    if (Head < 0)
                        Work.Touched.push_back(Op.Slot);
                    Next = Head;
                    Head = Place;
                }
                Work.Places.push_back(T_PLACE{Block.Size(), Pc, LinearOf(Op, Values), Next, 0, -1});
                ++Pc;
                break;
            }
            case LOOP:
            case NEXT:
                Pc = StepLoop(Op, Pc, At, Values, Block);
                break;
            }
        }
    }
    Work.Read.resize(0);
    {
        CLASS_UTILS_JSON_BLOCK Block(Work.Read, 64 * 1024);
        // Threads writing neighbouring segments meet the same variables in
        // the same order: each begins at another place of the list. A lock
        // held by another thread is tried again once the others are read; one
        // still busy then (a thread writing the variable, which may be waiting
        // for this run), like a variable given a callback since the plan was
        // made, leaves its values as holes.
        QList<int> LeftOut;
        // The variable's values in the segment under one taking of its lock;
        // false, with nothing read, when the lock is not free (*Busy) or the
        // variable reads through a callback.
        bool Busy = false;
        auto const ReadValues = [&](int Slot) {
            CLASS_VARS *const Var = Vars[size_t(Slot)];
            if (!Var->TryHoldForReads(&Busy))
                return false;
            for (int Place = Work.Heads[size_t(Slot)]; Place >= 0; Place = Work.Places[size_t(Place)].Next)
            {
                T_PLACE &Value = Work.Places[size_t(Place)];
                Value.Start = Block.Size();
                Var->AppendProtocolJson(Block, VAR_EVT_SRC_INTERNAL, Value.Linear, &LeftOut);
                Value.Size = Block.Size() - Value.Start;
                if (!LeftOut.isEmpty())
                {
                    Out.LeftOut.emplace_back(Ops[size_t(Value.Op)].Leaf, LeftOut);
                    LeftOut.clear();
                }
            }
            Var->ReleaseReads();
            return true;
        };
        size_t const Count = Work.Touched.size();
        size_t const First = Count > 0 ? size_t(Index) * 7919u % Count : 0;
        Work.Busy.clear();
        for (size_t Turn = 0; Turn < Count; ++Turn)
        {
            int const Slot = Work.Touched[(First + Turn) % Count];
            if (!ReadValues(Slot) && Busy)
                Work.Busy.push_back(Slot);
        }
        if (!Work.Busy.empty())
        {
            QElapsedTimer Tried;
            Tried.start();
            for (int Slot : Work.Busy)
                while (!ReadValues(Slot) && Busy && Tried.nsecsElapsed() < BusyNanoseconds)
                    std::this_thread::yield();
        }
        for (int Slot : Work.Touched)
            Work.Heads[size_t(Slot)] = -1;
    }
    Out.Text.resize(0);
    Out.Holes.clear();
    CLASS_UTILS_JSON_BLOCK Merged(Out.Text, Work.Walked.size() + Work.Read.size() + 64);
    int Copied = 0;
    for (T_PLACE const &Value : Work.Places)
    {
        Merged.Append(Work.Walked.constData() + Copied, Value.At - Copied);
        Copied = Value.At;
        if (Value.Size >= 0)
            Merged.Append(Work.Read.constData() + Value.Start, Value.Size);
        else
            Out.Holes.push_back(T_HOLE{Merged.Size(), Value.Op, Value.Linear});
    }
    Merged.Append(Work.Walked.constData() + Copied, Work.Walked.size() - Copied);
}

void CLASS_VARS_TREE_PLAN::FillHole(T_HOLE const &Hole, CLASS_UTILS_JSON_BLOCK &Out) const
{
    AppendValue(Ops[size_t(Hole.Op)], Hole.Linear, Out);
}
