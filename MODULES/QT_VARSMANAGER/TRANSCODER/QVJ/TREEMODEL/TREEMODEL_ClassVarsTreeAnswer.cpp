#include "TREEMODEL_ClassVarsTreeAnswer.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "TREEMODEL_ClassVarsTreePlanRun.h"

#include <QElapsedTimer>

#include <limits>

namespace
{
// A slice: about 5 ms of work at most, so that the event loop is never held
// for long.
qint64 const DefaultSliceNanoseconds = 5 * 1000 * 1000;
// The longest a slice waits for the helpers' next segment.
qint64 const MostWaitNanoseconds = 2 * 1000 * 1000;
// Steps between two looks at the clock (a step writes the leaves of an
// object up to its next object).
int const StepsPerCheck = 256;

// How the members of a dimension node's object are made.
enum T_ELEMENT_CASE
{
    // The whole collection: one member per value whose children are not all empty.
    CASE_COLLECTION = 0,
    // The element that the request selected: one member, kept even when empty.
    CASE_SELECTED = 1,
    // A collection below a selected element: one member per value, kept even
    // when empty for an enumerated dimension.
    CASE_BELOW = 2,
};
} // namespace

CLASS_VARS_TREE_ANSWER::CLASS_VARS_TREE_ANSWER(CLASS_VARS_TREE_ITEM const *ItemArg, T_DIM_LIST const &DimList,
                                               bool Element, T_OPERATOR OpArg, QString const &ClientKeyArg,
                                               QByteArray const &TerminatorArg)
    : Op(OpArg), ClientKey(ClientKeyArg), Terminator(TerminatorArg), Item(ItemArg), RootDimList(DimList),
      RootElement(Element), SliceNanoseconds(DefaultSliceNanoseconds)
{
    for (auto const &Pair : qAsConst(RootDimList))
    {
        Dims.push_back(T_DIM{&Pair.first, Pair.second});
        Values.push_back(Pair.second);
    }
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_GET && RootDimList.isEmpty() && !RootElement)
        Plan = CLASS_VARS_TREE_PLAN::Of(Item);
}

CLASS_VARS_TREE_ANSWER::~CLASS_VARS_TREE_ANSWER() = default;

void CLASS_VARS_TREE_ANSWER::SetSliceTime(qint64 Nanoseconds)
{
    SliceNanoseconds = Nanoseconds;
}

void CLASS_VARS_TREE_ANSWER::AppendLeafValue(QByteArray &Out, CLASS_VARS_TREE_ITEM_LEAF const *Leaf,
                                             QVariant const &Raw)
{
    CLASS_VARS_JSON_WRITER Json(&Out, -1);
    Leaf->GetVarObj()->WriteJson(Json, Raw, VARS_JSON_PROTOCOL);
    if (!Json.GetLeftOut().isEmpty())
        Leaf->TraceLeftOut(Json.GetLeftOut());
}

CLASS_VARS_TREE_ANSWER::T_MEMBER const *CLASS_VARS_TREE_ANSWER::SelectedMember(
    CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, int Value)
{
    auto const Key = std::make_pair(static_cast<CLASS_VARS_TREE_ITEM const *>(Node), Value);
    auto It = Selected.find(Key);
    if (It == Selected.end())
    {
        T_MEMBER Member(nullptr, Value);
        Member.GroupEnd = 1;
        Member.SetKey(Node->Label(Value));
        It = Selected.emplace(Key, Member).first;
    }
    return &It->second;
}

void CLASS_VARS_TREE_ANSWER::AppendMemberKey(T_FRAME const &Frame, T_MEMBER const &Member, int Extra)
{
    Block->Room(Member.KeySize + 1 + Extra);
    if (Frame.Written)
        Block->Put(',');
    Block->Put(Member.KeyBytes(), Member.KeySize);
}

// The object on top of the stack has a member: so has every object around it.
void CLASS_VARS_TREE_ANSWER::MarkWritten()
{
    for (auto It = Stack.rbegin(); It != Stack.rend() && !It->Written; ++It)
        It->Written = true;
}

void CLASS_VARS_TREE_ANSWER::SetDim(int DimCount, QString const *Name, int Value)
{
    // The stack's values past DimCount are no one's any more.
    if (Dims.size() <= size_t(DimCount))
    {
        Dims.resize(size_t(DimCount) + 1);
        Values.resize(size_t(DimCount) + 1);
    }
    Dims[size_t(DimCount)] = T_DIM{Name, Value};
    Values[size_t(DimCount)] = Value;
}

bool CLASS_VARS_TREE_ANSWER::HoldsName(int DimCount, QString const &Name) const
{
    for (int Position = 0; Position < DimCount; ++Position)
        if (Dims[size_t(Position)].Name == &Name || *Dims[size_t(Position)].Name == Name)
            return true;
    return false;
}

bool CLASS_VARS_TREE_ANSWER::HoldsPair(int DimCount, QString const &Name, int Value) const
{
    for (int Position = 0; Position < DimCount; ++Position)
    {
        T_DIM const &Dim = Dims[size_t(Position)];
        if (Dim.Value == Value && (Dim.Name == &Name || *Dim.Name == Name))
            return true;
    }
    return false;
}

void CLASS_VARS_TREE_ANSWER::PushFrame(CLASS_VARS_TREE_ITEM const *Owner, T_MEMBER const *Members, int Count,
                                       int DimCount, bool Element, int Start, bool KeptWhenEmpty, int GroupEnd,
                                       bool Elements, int ElementCase)
{
    // Written in place: a frame built aside and copied in costs more than
    // the rest of the push (its small stores are read back as wide loads).
    Stack.emplace_back();
    T_FRAME &Frame = Stack.back();
    Frame.Owner = Owner;
    Frame.Members = Members;
    Frame.Count = Count;
    Frame.Next = 0;
    Frame.DimCount = DimCount;
    Frame.Start = Start;
    Frame.GroupEnd = GroupEnd;
    Frame.ElementCase = ElementCase;
    Frame.Elements = Elements;
    Frame.Element = Element;
    Frame.Written = false;
    Frame.KeptWhenEmpty = KeptWhenEmpty;
    Frame.NameHeld =
        ElementCase == CASE_COLLECTION && Elements &&
        HoldsName(DimCount, static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Owner)->GetDim()->GetName());
    Frame.FoldedIndex = nullptr;
    Frame.FoldedLinear = 0;
    Frame.Children = Elements ? &Owner->AnswerChildren() : nullptr;
}

void CLASS_VARS_TREE_ANSWER::PushElements(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, int DimCount, bool Element,
                                          int Start, int GroupEnd)
{
    if (Element && HoldsName(DimCount, Node->GetDim()->GetName()))
    {
        PushFrame(Node, SelectedMember(Node, Dims[size_t(DimCount) - 1].Value), 1, DimCount, Element, Start, false,
                  GroupEnd, true, CASE_SELECTED);
        return;
    }
    T_ANSWER_MEMBERS const &Members = Node->AnswerValues();
    PushFrame(Node, Members.data(), int(Members.size()), DimCount, Element, Start, false, GroupEnd, true,
              Element ? CASE_BELOW : CASE_COLLECTION);
}

// The leaves of one object share its dimension values: an index folded for
// one of them serves the next ones of the same index.
bool CLASS_VARS_TREE_ANSWER::LeafIndex(T_FRAME *Top, CLASS_VARS const *Var, int DimCount, int *LinearIndex)
{
    CLASS_VARS_INDEX const *Index = Var->GetIndex();
    if (Top != nullptr && Index != nullptr && Top->FoldedIndex == Index)
    {
        *LinearIndex = Top->FoldedLinear;
        return true;
    }
    T_VARS_INDEX_VALUES const Folded(Values.data(), size_t(DimCount));
    bool Ok = false;
    if (Index != nullptr && Index->VerifyVarIndex(Folded, LinearIndex))
        Ok = true;
    else
        // Refused (and traced) there.
        *LinearIndex = Var->GetLinearIndex(Folded, &Ok);
    if (Ok && Top != nullptr && Index != nullptr)
    {
        Top->FoldedIndex = Index;
        Top->FoldedLinear = *LinearIndex;
    }
    return Ok;
}

void CLASS_VARS_TREE_ANSWER::AppendGetValue(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, CLASS_VARS *Var, int LinearIndex)
{
    QList<int> LeftOut;
    Var->AppendProtocolJson(*Block, VAR_EVT_SRC_INTERNAL, LinearIndex, &LeftOut);
    if (!LeftOut.isEmpty())
        Leaf->TraceLeftOut(LeftOut);
}

bool CLASS_VARS_TREE_ANSWER::WriteLeaf(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, int DimCount, T_MEMBER const *Member)
{
    CLASS_VARS *Var = Leaf->GetVarObj();
    int LinearIndex = -1;
    T_FRAME *Memo = Stack.empty() || Stack.back().DimCount != DimCount ? nullptr : &Stack.back();
    if (Var == nullptr || !LeafIndex(Memo, Var, DimCount, &LinearIndex))
        return false;
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_GET)
    {
        // Every value is answered: the variable writes its own.
        if (Member != nullptr)
            AppendMemberKey(Stack.back(), *Member, 0);
        AppendGetValue(Leaf, Var, LinearIndex);
        return true;
    }
    QVariant Raw;
    if (!Leaf->AnswerValue(Op, LinearIndex, &Raw))
        return false;
    if (Member != nullptr)
        AppendMemberKey(Stack.back(), *Member, 0);
    QByteArray Text;
    AppendLeafValue(Text, Leaf, Raw);
    Block->Append(Text);
    return true;
}

CLASS_VARS_TREE_ANSWER::T_OPENED CLASS_VARS_TREE_ANSWER::OpenForm(CLASS_VARS_TREE_ITEM const *Form, int DimCount,
                                                                  bool Element, int Start, T_MEMBER const *Member)
{
    int const GroupEnd = Member != nullptr ? Member->GroupEnd : 0;
    if (Form->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
    {
        if (!WriteLeaf(static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Form), DimCount, Member))
            return LEFT_OUT;
        if (Member != nullptr)
            Stack.back().Next = GroupEnd;
        if (Stack.empty() || !Stack.back().Written)
            MarkWritten();
        return WRITTEN;
    }
    if (Member != nullptr)
        AppendMemberKey(Stack.back(), *Member, 1);
    else
        Block->Room(1);
    Block->Put('{');
    if (Form->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM)
        PushElements(static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Form), DimCount, Element, Start, GroupEnd);
    else
    {
        T_ANSWER_MEMBERS const &Members = Form->AnswerChildren();
        PushFrame(Form, Members.data(), int(Members.size()), DimCount, Element, Start, false, GroupEnd, false, 0);
    }
    return OPENED;
}

void CLASS_VARS_TREE_ANSWER::CloseFrame()
{
    T_FRAME const &Top = Stack.back();
    bool const Kept = Top.Written || Top.KeptWhenEmpty;
    int const Start = Top.Start;
    int const GroupEnd = Top.GroupEnd;
    Stack.pop_back();
    if (Stack.empty())
    {
        // The item's own form; an empty one is answered as "".
        if (Kept)
            Block->Append('}');
        else
        {
            Block->Truncate(Start);
            Block->Append("\"\"", 2);
        }
        return;
    }
    if (!Kept)
    {
        // An empty object is no member: the candidates behind it are tried.
        Block->Truncate(Start);
        return;
    }
    Block->Append('}');
    Stack.back().Next = GroupEnd;
}

void CLASS_VARS_TREE_ANSWER::Step()
{
    T_FRAME &Top = Stack.back();
    if (!Top.Elements)
    {
        // Leaves one after the other (they push nothing, Top stays); an
        // object opened is the next step's. Members live in the items: they
        // stay valid while the stack grows.
        bool const Get = Op == CLASS_QVJ_PROTOCOL::QVJ_OP_GET;
        while (Top.Next < Top.Count)
        {
            T_MEMBER const &Member = Top.Members[Top.Next++];
            if (Get && Member.Leaf)
            {
                // OpenForm's leaf, with what the member holds.
                int LinearIndex = -1;
                if (Member.LeafVar == nullptr || !LeafIndex(&Top, Member.LeafVar, Top.DimCount, &LinearIndex))
                    continue;
                AppendMemberKey(Top, Member, 0);
                AppendGetValue(static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Member.Child), Member.LeafVar,
                               LinearIndex);
                Top.Next = Member.GroupEnd;
                if (!Top.Written)
                    MarkWritten();
                if (Block->Size() >= SliceLimit)
                    return;
                continue;
            }
            if (OpenForm(Member.Child, Top.DimCount, Top.Element, Block->Size(), &Member) == OPENED)
                return;
        }
        CloseFrame();
        return;
    }
    if (Top.Next >= Top.Count)
    {
        CloseFrame();
        return;
    }
    T_MEMBER const &Member = Top.Members[Top.Next++];
    int const Start = Block->Size();
    auto const *Node = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Top.Owner);
    CLASS_VARS_DIM const *Dim = Node->GetDim();
    int DimCount = Top.DimCount;
    bool Element = true;
    bool Kept = true;
    bool Appended = false;
    switch (Top.ElementCase)
    {
    case CASE_COLLECTION:
        Appended = !Top.NameHeld || !HoldsPair(DimCount, Dim->GetName(), Member.DimValue);
        Element = false;
        Kept = false;
        break;
    case CASE_SELECTED:
        break;
    default:
        Appended = true;
        Kept = Dim->GetEnum() != nullptr;
        break;
    }
    AppendMemberKey(Top, Member, 1);
    Block->Put('{');
    if (Kept)
        MarkWritten();
    if (Appended)
    {
        SetDim(DimCount, &Dim->GetName(), Member.DimValue);
        ++DimCount;
    }
    PushFrame(Node, Top.Children->data(), int(Top.Children->size()), DimCount, Element, Start, Kept, Member.GroupEnd,
              false, 0);
}

bool CLASS_VARS_TREE_ANSWER::Produce(QByteArray &Out, int MaxBytes)
{
    // A plan cut into segments, once begun: the segments as they are done.
    if (PlanRun != nullptr)
    {
        if (!Finished && PlanRun->Write(Out, MaxBytes, qMin(SliceNanoseconds, MostWaitNanoseconds)))
        {
            Out.append('}');
            Out.append(Terminator);
            Finished = true;
        }
        return Finished;
    }
    int const Base = Out.size();
    SliceLimit = int(qMin<qint64>(qint64(Base) + MaxBytes, std::numeric_limits<int>::max()));
    // Room for the slice, so that it is written without moving.
    CLASS_UTILS_JSON_BLOCK Text(Out, Pending.size() + qMin(MaxBytes, 1024 * 1024) + 4096);
    Block = &Text;
    // What the last slice kept back comes first.
    Text.Append(Pending);
    Pending.clear();
    for (T_FRAME &Frame : Stack)
        Frame.Start += Base;
    bool const Starting = !Started;
    if (Starting)
    {
        Started = true;
        QStringList Path;
        T_DIM_LIST Consumed = RootDimList;
        Item->AddingParentNameToList(Path, Consumed);
        Text.Append("{\"path\":", 8);
        Text.String(CLASS_QVJ_PROTOCOL::PathText(Path));
        Text.Append(",\"value\":", 9);
    }
    if (Plan != nullptr)
    {
        // No object of the plan's form stays empty: nothing is kept back.
        bool Complete = false;
        if (RunsInSegments())
            // The opening alone: the helpers begin with the first segments.
            PlanRun.reset(new CLASS_VARS_TREE_PLAN_RUN(Plan));
        else
        {
            QElapsedTimer Timer;
            Timer.start();
            Complete = Plan->Run(PlanCursor, Text, SliceLimit, Timer, SliceNanoseconds);
        }
        if (Complete)
        {
            Text.Append('}');
            Text.Append(Terminator);
            Finished = true;
        }
        Text.Done();
        Block = nullptr;
        return Finished;
    }
    if (Starting)
    {
        int const Start = Text.Size();
        T_OPENED const Opened = OpenForm(Item, int(Dims.size()), RootElement, Start, nullptr);
        if (Opened == LEFT_OUT)
            Text.Append("\"\"", 2);
        if (Opened != OPENED)
        {
            Text.Append('}');
            Text.Append(Terminator);
            Finished = true;
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    int Steps = 0;
    while (!Stack.empty())
    {
        Step();
        if (Text.Size() >= SliceLimit || (++Steps % StepsPerCheck == 0 && Timer.nsecsElapsed() >= SliceNanoseconds))
            break;
    }
    if (Stack.empty() && !Finished)
    {
        Text.Append('}');
        Text.Append(Terminator);
        Finished = true;
    }
    // What no empty object can take back any more goes out.
    int Safe = Text.Size();
    for (T_FRAME const &Frame : Stack)
        if (!Frame.Written && !Frame.KeptWhenEmpty)
        {
            Safe = Frame.Start;
            break;
        }
    Pending.append(Text.At(Safe), Text.Size() - Safe);
    Text.Truncate(Safe);
    for (T_FRAME &Frame : Stack)
        Frame.Start -= Safe;
    Text.Done();
    Block = nullptr;
    return Finished && Pending.isEmpty();
}
