#include "TREEMODEL_ClassVarsTreeAnswer.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsForms.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "TREEMODEL_ClassVarsTreeItemNodeDim.h"

#include <QElapsedTimer>

namespace
{
// A slice: about 5 ms of work at most, so that the event loop is never held
// for long.
qint64 const DefaultSliceNanoseconds = 5 * 1000 * 1000;
// Steps between two looks at the clock.
int const StepsPerCheck = 64;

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
        T_MEMBER Member{QByteArray(), nullptr, Value, 1};
        UTILS_JsonAppendString(Member.KeyText, Node->Label(Value));
        Member.KeyText.append(':');
        It = Selected.emplace(Key, Member).first;
    }
    return &It->second;
}

void CLASS_VARS_TREE_ANSWER::AppendMemberKey(T_FRAME const &Frame, T_MEMBER const &Member)
{
    if (Frame.Written)
        Buffer->append(',');
    Buffer->append(Member.KeyText);
}

// The object on top of the stack has a member: so has every object around it.
void CLASS_VARS_TREE_ANSWER::MarkWritten()
{
    for (auto It = Stack.rbegin(); It != Stack.rend() && !It->Written; ++It)
        It->Written = true;
}

void CLASS_VARS_TREE_ANSWER::SetDim(int DimCount, QString const *Name, int Value)
{
    Dims.resize(size_t(DimCount));
    Values.resize(size_t(DimCount));
    Dims.push_back(T_DIM{Name, Value});
    Values.push_back(Value);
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
    Stack.push_back(T_FRAME{Owner, Members, Count, 0, DimCount, Start, GroupEnd, ElementCase, Elements, Element, false,
                            KeptWhenEmpty});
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

bool CLASS_VARS_TREE_ANSWER::LeafValue(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, int DimCount, QVariant *Raw)
{
    CLASS_VARS const *Var = Leaf->GetVarObj();
    if (Var == nullptr)
        return false;
    Values.resize(size_t(DimCount));
    bool Ok = false;
    int const LinearIndex = Var->GetLinearIndex(T_VARS_INDEX_VALUES(Values), &Ok);
    return Ok && Leaf->AnswerValue(Op, LinearIndex, Raw);
}

CLASS_VARS_TREE_ANSWER::T_OPENED CLASS_VARS_TREE_ANSWER::OpenForm(CLASS_VARS_TREE_ITEM const *Form, int DimCount,
                                                                  bool Element, int Start, T_MEMBER const *Member)
{
    int const GroupEnd = Member != nullptr ? Member->GroupEnd : 0;
    if (Form->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
    {
        auto const *Leaf = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Form);
        QVariant Raw;
        if (!LeafValue(Leaf, DimCount, &Raw))
            return LEFT_OUT;
        if (Member != nullptr)
        {
            AppendMemberKey(Stack.back(), *Member);
            Stack.back().Next = GroupEnd;
        }
        AppendLeafValue(*Buffer, Leaf, Raw);
        MarkWritten();
        return WRITTEN;
    }
    if (Member != nullptr)
        AppendMemberKey(Stack.back(), *Member);
    Buffer->append('{');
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
            Buffer->append('}');
        else
        {
            Buffer->truncate(Start);
            Buffer->append("\"\"");
        }
        return;
    }
    if (!Kept)
    {
        // An empty object is no member: the candidates behind it are tried.
        Buffer->truncate(Start);
        return;
    }
    Buffer->append('}');
    Stack.back().Next = GroupEnd;
}

void CLASS_VARS_TREE_ANSWER::Step()
{
    T_FRAME &Top = Stack.back();
    if (Top.Next >= Top.Count)
    {
        CloseFrame();
        return;
    }
    T_MEMBER const &Member = Top.Members[Top.Next++];
    int const Start = Buffer->size();
    if (!Top.Elements)
    {
        // Members live in the items: they stay valid while the stack grows.
        OpenForm(Member.Child, Top.DimCount, Top.Element, Start, &Member);
        return;
    }
    auto const *Node = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Top.Owner);
    CLASS_VARS_DIM const *Dim = Node->GetDim();
    int DimCount = Top.DimCount;
    bool Element = true;
    bool Kept = true;
    bool Appended = false;
    switch (Top.ElementCase)
    {
    case CASE_COLLECTION:
        Appended = !HoldsPair(DimCount, Dim->GetName(), Member.DimValue);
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
    AppendMemberKey(Top, Member);
    Buffer->append('{');
    if (Kept)
        MarkWritten();
    if (Appended)
    {
        SetDim(DimCount, &Dim->GetName(), Member.DimValue);
        ++DimCount;
    }
    T_ANSWER_MEMBERS const &Children = Node->AnswerChildren();
    PushFrame(Node, Children.data(), int(Children.size()), DimCount, Element, Start, Kept, Member.GroupEnd, false, 0);
}

bool CLASS_VARS_TREE_ANSWER::Produce(QByteArray &Out, int MaxBytes)
{
    Buffer = &Out;
    int const Base = Out.size();
    // Room for the slice, so that it is written without moving; a buffer
    // that keeps growing over many slices still grows by doubling.
    int const Needed = Base + Pending.size() + qMin(MaxBytes, 1024 * 1024) + 4096;
    if (Out.capacity() < Needed)
        Out.reserve(qMax(Needed, Base * 2));
    // What the last slice kept back comes first.
    Out.append(Pending);
    Pending.clear();
    for (T_FRAME &Frame : Stack)
        Frame.Start += Base;
    if (!Started)
    {
        Started = true;
        QStringList Path;
        T_DIM_LIST Consumed = RootDimList;
        Item->AddingParentNameToList(Path, Consumed);
        Out.append("{\"path\":");
        UTILS_JsonAppendString(Out, CLASS_QVJ_PROTOCOL::PathText(Path));
        Out.append(",\"value\":");
        int const Start = Out.size();
        T_OPENED const Opened = OpenForm(Item, int(Dims.size()), RootElement, Start, nullptr);
        if (Opened == LEFT_OUT)
            Out.append("\"\"");
        if (Opened != OPENED)
        {
            Out.append('}');
            Out.append(Terminator);
            Finished = true;
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    int Steps = 0;
    while (!Stack.empty())
    {
        Step();
        if (Out.size() - Base >= MaxBytes || (++Steps % StepsPerCheck == 0 && Timer.nsecsElapsed() >= SliceNanoseconds))
            break;
    }
    if (Stack.empty() && !Finished)
    {
        Out.append('}');
        Out.append(Terminator);
        Finished = true;
    }
    // What no empty object can take back any more goes out.
    int Safe = Out.size();
    for (T_FRAME const &Frame : Stack)
        if (!Frame.Written && !Frame.KeptWhenEmpty)
        {
            Safe = Frame.Start;
            break;
        }
    Pending.append(Out.constData() + Safe, Out.size() - Safe);
    Out.truncate(Safe);
    for (T_FRAME &Frame : Stack)
        Frame.Start -= Safe;
    Buffer = nullptr;
    return Finished && Pending.isEmpty();
}
