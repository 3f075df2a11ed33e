/*
 * Writes the answer to a tree request as JSON text, slice by slice: an object with the item's path
 * and its value, then the terminator. Produce opens the requested item on its first call, then
 * lets Step walk an explicit stack of open objects, one member or one closing at a time. OpenForm
 * writes a leaf at once or pushes a frame, and CloseFrame ends an object or takes it back with its
 * key. All text gathers in Pending, and Produce hands out only the part that no object still empty
 * can withdraw.
 */
#include "deviceobject_reference_answer.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemNodeDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace
{
// A slice: about 5 ms of work at most, so that the event loop is never held
// for long.
qint64 const DefaultSliceNanoseconds = 5 * 1000 * 1000;
// Steps between two looks at the clock.
int const StepsPerCheck = 32;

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

// Writes what Qt's own writer gives for Value, taken out of a one-element array.
void AppendThroughQt(QByteArray &Out, QJsonValue const &Value)
{
    // QJsonDocument holds only an array or an object at its top, hence the wrapping array. The
    // compact text [0.5] loses its first and last byte and leaves 0.5.
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    Out.append(Text.constData() + 1, Text.size() - 2);
}

// True when the text can stand between quotes unchanged, which includes an empty text. A quote, a
// backslash, a control character or an accented letter (é is 0xE9) makes it false, and the caller
// then leaves the escaping to Qt.
bool IsPlainAscii(QString const &Text)
{
    for (QChar const C : Text)
    {
        ushort const Code = C.unicode();
        if (Code < 0x20 || Code > 0x7E || Code == '"' || Code == '\\')
            return false;
    }
    return true;
}
} // namespace

// Only stores the request: the tree is first read in Produce. Item stays a plain pointer that is
// not deleted here, so the tree must outlive the answer.
REFERENCE_TREE_ANSWER::REFERENCE_TREE_ANSWER(CLASS_VARS_TREE_ITEM const *ItemArg, T_DIM_LIST const &DimList,
                                             bool Element, T_OPERATOR OpArg, QString const &ClientKeyArg,
                                             QByteArray const &TerminatorArg)
    : Op(OpArg), ClientKey(ClientKeyArg), Terminator(TerminatorArg), Item(ItemArg), RootDimList(DimList),
      RootElement(Element), SliceNanoseconds(DefaultSliceNanoseconds)
{
}

REFERENCE_TREE_ANSWER::~REFERENCE_TREE_ANSWER() = default;

void REFERENCE_TREE_ANSWER::SetSliceTime(qint64 Nanoseconds)
{
    // The clock is read once every 32 steps, so even a slice time of 0 lets a call advance by up
    // to 32 steps.
    SliceNanoseconds = Nanoseconds;
}

void REFERENCE_TREE_ANSWER::AppendString(QByteArray &Out, QString const &Text)
{
    if (!IsPlainAscii(Text))
    {
        AppendThroughQt(Out, QJsonValue(Text));
        return;
    }
    // Every character is ASCII here, so the Latin-1 conversion loses nothing.
    Out.append('"');
    Out.append(Text.toLatin1());
    Out.append('"');
}

void REFERENCE_TREE_ANSWER::AppendValue(QByteArray &Out, QJsonValue const &Value)
{
    switch (Value.type())
    {
    case QJsonValue::Bool:
        Out.append(Value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Null:
        Out.append("null");
        return;
    case QJsonValue::String:
        AppendString(Out, Value.toString());
        return;
    case QJsonValue::Double:
    {
        // Whole numbers that a double holds exactly are written as integers.
        double const Number = Value.toDouble();
        // The bound is 2 to the power 53, which also keeps the cast to qint64 in range. 3.0 is
        // written as 3, while 0.5 goes through Qt, as do NaN and the infinities, which fail the
        // test.
        if (std::floor(Number) == Number && std::fabs(Number) < 9007199254740992.0)
            Out.append(QByteArray::number(qint64(Number)));
        else
            AppendThroughQt(Out, Value);
        return;
    }
    case QJsonValue::Array:
    {
        QJsonArray const Array = Value.toArray();
        Out.append('[');
        for (int Position = 0; Position < Array.size(); ++Position)
        {
            if (Position > 0)
                Out.append(',');
            // Nested arrays recurse, so each element follows the same number and string rules as a
            // single value.
            AppendValue(Out, Array.at(Position));
        }
        Out.append(']');
        return;
    }
    default:
        AppendThroughQt(Out, Value);
        return;
    }
}

// Keys runs parallel to Members, and the KeyText of each member must come in empty because the key
// is appended to it. Keys b, a, a at positions 0, 1, 2 come out in the order 2, 1, 0 with GroupEnd
// 2, 2, 3.
void REFERENCE_TREE_ANSWER::SortMembers(QVector<T_MEMBER> &Members, QStringList const &Keys)
{
    QVector<int> Order(Members.size());
    for (int Position = 0; Position < Order.size(); ++Position)
        Order[Position] = Position;
    // The last one of a key that has a form is the one an object keeps.
    std::sort(Order.begin(), Order.end(), [&Keys](int A, int B) {
        // Equal keys are ordered by falling position, so no two entries tie and the unstable
        // std::sort still gives one fixed result.
        int const Compared = QString::compare(Keys.at(A), Keys.at(B), Qt::CaseSensitive);
        return Compared != 0 ? Compared < 0 : A > B;
    });
    QVector<T_MEMBER> Sorted;
    Sorted.reserve(Members.size());
    for (int Position : Order)
    {
        T_MEMBER Member = Members.at(Position);
        AppendString(Member.KeyText, Keys.at(Position));
        Member.KeyText.append(':');
        Sorted.append(Member);
    }
    // Runs from the back because a member with the same key as its neighbour copies that
    // neighbour's GroupEnd, which must be set already.
    for (int Position = Sorted.size() - 1; Position >= 0; --Position)
    {
        bool const SameAsNext =
            Position + 1 < Sorted.size() && Keys.at(Order.at(Position)) == Keys.at(Order.at(Position + 1));
        Sorted[Position].GroupEnd = SameAsNext ? Sorted.at(Position + 1).GroupEnd : Position + 1;
    }
    Members = Sorted;
}

// Sorts the children of an item once and keeps the list for the life of the answer, so names and
// children must not change meanwhile. The reference points into the hash; PushChildren copies it
// into its frame before another list is sorted.
QVector<REFERENCE_TREE_ANSWER::T_MEMBER> const &REFERENCE_TREE_ANSWER::SortedChildren(CLASS_VARS_TREE_ITEM const *Owner)
{
    auto It = ChildOrder.find(Owner);
    if (It != ChildOrder.end())
        return *It;
    QVector<T_MEMBER> Members;
    QStringList Keys;
    for (CLASS_VARS_TREE_ITEM const *Child : Owner->GetChilds())
    {
        Members.append(T_MEMBER{QByteArray(), Child, 0, 0});
        Keys.append(Child->GetName());
    }
    SortMembers(Members, Keys);
    return *ChildOrder.insert(Owner, Members);
}

// Same caching for the values of a dimension, in a hash of its own because one node needs both its
// children and its values sorted. The order is that of the label text: label 10 comes before label
// 2.
QVector<REFERENCE_TREE_ANSWER::T_MEMBER> const &REFERENCE_TREE_ANSWER::SortedValues(
    CLASS_VARS_TREE_ITEM_NODE_DIM const *Node)
{
    auto It = ValueOrder.find(Node);
    if (It != ValueOrder.end())
        return *It;
    QVector<T_MEMBER> Members;
    QStringList Keys;
    CLASS_VARS_DIM const *Dim = Node->GetDim();
    // Both ends are included. The 64-bit counter can step past the largest int without
    // overflowing.
    for (qint64 Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
    {
        Members.append(T_MEMBER{QByteArray(), nullptr, int(Value), 0});
        Keys.append(Node->Label(int(Value)));
    }
    SortMembers(Members, Keys);
    return *ValueOrder.insert(Node, Members);
}

void REFERENCE_TREE_ANSWER::AppendMemberKey(T_FRAME const &Frame, T_MEMBER const &Member)
{
    // The comma depends on Written, so the key has to be appended before MarkWritten is called for
    // this member. Being written after Start was taken, the comma goes away too when the member is
    // taken back.
    if (Frame.Written)
        Pending.append(',');
    Pending.append(Member.KeyText);
}

// The object on top of the stack has a member: so has every object around it.
void REFERENCE_TREE_ANSWER::MarkWritten()
{
    // Stops at the first frame already marked, since the frames around a marked one are marked as
    // well.
    for (int Position = Stack.size() - 1; Position >= 0 && !Stack.at(Position).Written; --Position)
        Stack[Position].Written = true;
}

REFERENCE_TREE_ANSWER::T_FRAME &REFERENCE_TREE_ANSWER::Push(CLASS_VARS_TREE_ITEM const *Owner,
                                                            T_DIM_LIST const &DimList, bool Element, int Start)
{
    // DimList may live in a frame of the stack: copied before the stack grows.
    T_DIM_LIST const Dims = DimList;
    // Growing the stack may move its frames, so a reference to a frame taken earlier must not be
    // used after this.
    Stack.resize(Stack.size() + 1);
    T_FRAME &Frame = Stack.last();
    Frame.Owner = Owner;
    Frame.DimList = Dims;
    Frame.Element = Element;
    Frame.Start = Start;
    return Frame;
}

void REFERENCE_TREE_ANSWER::PushChildren(CLASS_VARS_TREE_ITEM const *Owner, T_DIM_LIST const &DimList, bool Element,
                                         int Start, bool KeptWhenEmpty, int GroupEnd)
{
    QVector<T_MEMBER> const &Members = SortedChildren(Owner);
    T_FRAME &Frame = Push(Owner, DimList, Element, Start);
    Frame.Members = Members;
    Frame.KeptWhenEmpty = KeptWhenEmpty;
    Frame.GroupEnd = GroupEnd;
}

// Chooses which values the object lists: all of them for a collection, the single one named by the
// request, or all of them below an element selected further up. Step reads the stored case to
// decide how each value is treated.
void REFERENCE_TREE_ANSWER::PushElements(CLASS_VARS_TREE_ITEM_NODE_DIM const *Node, T_DIM_LIST const &DimList,
                                         bool Element, int Start, int GroupEnd)
{
    QVector<T_MEMBER> Members;
    int Case = CASE_COLLECTION;
    if (!Element)
        Members = SortedValues(Node);
    else if (Node->HoldsOwnPair(DimList))
    {
        Case = CASE_SELECTED;
        // The list must not be empty here: the selected value is the number in its last pair.
        int const Selected = DimList.last().second;
        T_MEMBER Member{QByteArray(), nullptr, Selected, 1};
        AppendString(Member.KeyText, Node->Label(Selected));
        Member.KeyText.append(':');
        Members.append(Member);
    }
    else
    {
        Case = CASE_BELOW;
        Members = SortedValues(Node);
    }
    T_FRAME &Frame = Push(Node, DimList, Element, Start);
    Frame.Elements = true;
    Frame.ElementCase = Case;
    Frame.Members = Members;
    Frame.GroupEnd = GroupEnd;
}

// Start is the size of Pending before the key and comma of this form, the point to cut back to.
// Without a Member the form is the answer's own value and gets no key.
REFERENCE_TREE_ANSWER::T_OPENED REFERENCE_TREE_ANSWER::OpenForm(CLASS_VARS_TREE_ITEM const *Form,
                                                                T_DIM_LIST const &DimList, bool Element, int Start,
                                                                T_MEMBER const *Member)
{
    int const GroupEnd = Member != nullptr ? Member->GroupEnd : 0;
    if (Form->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
    {
        QJsonValue const Value =
            static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Form)->ToJson(Op, Element, DimList, ClientKey);
        // Nothing has been written and Next stays put, so the next member with the same key gets
        // its turn.
        if (Value.isUndefined())
            return LEFT_OUT;
        if (Member != nullptr)
        {
            // Jumps over the other members with this key. With two children of one name, GroupEnd
            // is 2: once the first candidate is written, Next goes from 1 to 2 and the second is
            // never looked at.
            AppendMemberKey(Stack.last(), *Member);
            Stack.last().Next = GroupEnd;
        }
        AppendValue(Pending, Value);
        MarkWritten();
        return WRITTEN;
    }
    // The key and brace of an object are written on trial. Next and Written of the surrounding
    // frame stay as they are until something inside is written or the object is closed.
    if (Member != nullptr)
        AppendMemberKey(Stack.last(), *Member);
    Pending.append('{');
    if (Form->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM)
        PushElements(static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Form), DimList, Element, Start, GroupEnd);
    else
        PushChildren(Form, DimList, Element, Start, false, GroupEnd);
    return OPENED;
}

void REFERENCE_TREE_ANSWER::CloseFrame()
{
    // The fields are copied out first, because removeLast destroys the frame that Top refers to.
    T_FRAME &Top = Stack.last();
    bool const Kept = Top.Written || Top.KeptWhenEmpty;
    int const Start = Top.Start;
    int const GroupEnd = Top.GroupEnd;
    Stack.removeLast();
    if (Stack.isEmpty())
    {
        // The item's own form; an empty one is answered as "".
        if (Kept)
            Pending.append('}');
        else
        {
            Pending.truncate(Start);
            Pending.append("\"\"");
        }
        return;
    }
    if (!Kept)
    {
        // An empty object is no member: the candidates behind it are tried.
        Pending.truncate(Start);
        return;
    }
    Pending.append('}');
    // Only a kept object ends the search among members of the same key. Its surroundings were
    // marked as written before this point, so the next member gets its comma.
    Stack.last().Next = GroupEnd;
}

void REFERENCE_TREE_ANSWER::Step()
{
    T_FRAME &Top = Stack.last();
    if (Top.Next >= Top.Members.size())
    {
        CloseFrame();
        return;
    }
    // Next moves on before the member is handled, so one that stays empty simply gives way to the
    // following candidate.
    T_MEMBER const &Member = Top.Members.at(Top.Next++);
    int const Start = Pending.size();
    if (!Top.Elements)
    {
        // Member stays valid while the stack grows: frames share their members.
        OpenForm(Member.Child, Top.DimList, Top.Element, Start, &Member);
        return;
    }
    auto const *Node = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Top.Owner);
    QPair<QString, int> const Pair(Node->GetDim()->GetName(), Member.DimValue);
    T_DIM_LIST DimList = Top.DimList;
    bool Element = true;
    bool Kept = true;
    switch (Top.ElementCase)
    {
    case CASE_COLLECTION:
        // The request may already carry this pair; it is not added twice.
        if (!DimList.contains(Pair))
            DimList.append(Pair);
        Element = false;
        Kept = false;
        break;
    case CASE_SELECTED:
        break;
    default:
        DimList.append(Pair);
        // Without an enumeration the value's object disappears again when its children are all
        // empty.
        Kept = Node->GetDim()->GetEnum() != nullptr;
        break;
    }
    AppendMemberKey(Top, Member);
    Pending.append('{');
    // A kept object counts as written even while empty, so its text can go out at once. Otherwise
    // the first value written inside does the marking.
    if (Kept)
        MarkWritten();
    PushChildren(Node, DimList, Element, Start, Kept, Member.GroupEnd);
}

// Appends the next slice to Out and returns true once everything has been handed over. MaxBytes is
// checked after a step against Pending, held-back text included, so a slice can exceed it, and a
// call can also add nothing.
bool REFERENCE_TREE_ANSWER::Produce(QByteArray &Out, int MaxBytes)
{
    if (!Started)
    {
        Started = true;
        QStringList Path;
        // AddingParentNameToList gets a copy, which leaves RootDimList as requested for OpenForm
        // below.
        T_DIM_LIST Consumed = RootDimList;
        Item->AddingParentNameToList(Path, Consumed);
        Pending.append("{\"path\":");
        AppendString(Pending, CLASS_QVJ_PROTOCOL::PathText(Path));
        Pending.append(",\"value\":");
        int const Start = Pending.size();
        T_OPENED const Opened = OpenForm(Item, RootDimList, RootElement, Start, nullptr);
        if (Opened == LEFT_OUT)
            Pending.append("\"\"");
        // A leaf opens no frame, so the answer is complete here, and Finished keeps the ending
        // below from being written again.
        if (Opened != OPENED)
        {
            Pending.append('}');
            Pending.append(Terminator);
            Finished = true;
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    int Steps = 0;
    while (!Stack.isEmpty())
    {
        Step();
        if (Pending.size() >= MaxBytes || (++Steps % StepsPerCheck == 0 && Timer.nsecsElapsed() >= SliceNanoseconds))
            break;
    }
    if (Stack.isEmpty() && !Finished)
    {
        Pending.append('}');
        Pending.append(Terminator);
        Finished = true;
    }
    // What no empty object can take back any more goes out.
    int Safe = Pending.size();
    // Frames run from the outermost inwards, so the first that may still vanish sets the limit.
    // With 100 bytes pending and that frame starting at 80, 80 bytes go out and its Start becomes
    // 0.
    for (T_FRAME const &Frame : qAsConst(Stack))
        if (!Frame.Written && !Frame.KeptWhenEmpty)
        {
            Safe = Frame.Start;
            break;
        }
    Out.append(Pending.constData(), Safe);
    Pending.remove(0, Safe);
    // Frames outside the limit can get a negative Start. It is not used again, since a written or
    // kept frame is never cut back.
    for (T_FRAME &Frame : Stack)
        Frame.Start -= Safe;
    return Finished && Pending.isEmpty();
}
