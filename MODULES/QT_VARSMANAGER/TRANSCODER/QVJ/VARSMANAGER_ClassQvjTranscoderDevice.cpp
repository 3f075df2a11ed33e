#include "VARSMANAGER_ClassQvjTranscoderDevice.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include "QT_UTILS/UTILS_JsonText.h"

#include <QJsonDocument>

#include <cstring>

static char const DevicePath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice";

CLASS_QVJ_TRANSCODER_DEVICE::CLASS_QVJ_TRANSCODER_DEVICE(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode,
                                                         T_TERM_MODE DecodeMode)
    : CLASS_QVJ_TRANSCODER(Root, EncodeMode, DecodeMode)
{
}

CLASS_QVJ_TRANSCODER_DEVICE::~CLASS_QVJ_TRANSCODER_DEVICE() = default;

bool CLASS_QVJ_TRANSCODER_DEVICE::Decode(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key)
{
    return DecodeNextFrame(Events, Answer, Key, DevicePath);
}

bool CLASS_QVJ_TRANSCODER_DEVICE::DecodeFromString(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    return DecodeText(Text, Events, Answer);
}

void CLASS_QVJ_TRANSCODER_DEVICE::DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Request,
                                                   T_ERROR_LIST &Errors, QString const &Key)
{
    if (CLASS_QVJ_PROTOCOL::ItsAnErrorFrame(Request))
        return;
    CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op = CLASS_QVJ_PROTOCOL::QVJ_OP_GET;
    QStringList Path;
    QJsonValue Value;
    if (!CLASS_QVJ_PROTOCOL::GetOpPathAndValue(Request, Op, Path, Value, Errors))
        return;
    T_SELECTION const Selection = Select(Path, Errors);
    if (Selection.Item != nullptr)
        DecodeRequest(Events, Op, Selection, Value, Errors, Key);
}

namespace
{
// Frame starts with Text; Text is then passed over.
bool Take(char const *&Frame, char const *End, char const *Text, int Size)
{
    if (End - Frame < Size || std::memcmp(Frame, Text, size_t(Size)) != 0)
        return false;
    Frame += Size;
    return true;
}

// QJsonValue::fromVariant(Value).isUndefined(): only the JSON and CBOR value
// types have an undefined value.
bool HasNoJsonForm(QVariant const &Value)
{
    int const Type = Value.userType();
    return (Type == QMetaType::QJsonValue || Type == QMetaType::QCborValue) &&
           QJsonValue::fromVariant(Value).isUndefined();
}
} // namespace

bool CLASS_QVJ_TRANSCODER_DEVICE::DecodePlainFrame(char const *Frame, int Size, QList<T_EVT_INFO> &Events,
                                                   T_ERROR_LIST &Errors, QString const &Key)
{
    static char const Head[] = "{\"op\":\"";
    static char const Middle[] = "\",\"path\":\"";
    char const *At = Frame;
    char const *const End = Frame + Size;
    if (!Take(At, End, Head, int(sizeof Head) - 1))
        return false;
    CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op;
    if (Take(At, End, "get", 3))
        Op = CLASS_QVJ_PROTOCOL::QVJ_OP_GET;
    else if (Take(At, End, "fetch", 5))
        Op = CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH;
    else
        return false;
    if (!Take(At, End, Middle, int(sizeof Middle) - 1) || End - At < 2 || End[-2] != '"' || End[-1] != '}')
        return false;
    char const *const PathEnd = End - 2;
    for (char const *Char = At; Char < PathEnd; ++Char)
        if (*Char < 0x20 || *Char > 0x7e || *Char == '"' || *Char == '\\')
            return false;
    int const PathSize = int(PathEnd - At);
    T_SELECTION Selection;
    bool Known = false;
    {
        QMutexLocker Locker(&SelectionsLock);
        auto const It = Selections.constFind(QByteArray::fromRawData(At, PathSize));
        if (It != Selections.cend())
        {
            Selection = *It;
            Known = true;
        }
    }
    if (!Known)
    {
        QStringList Path;
        if (!CLASS_QVJ_PROTOCOL::SplitRequestPath(QString::fromLatin1(At, PathSize), Path, Errors))
            return true;
        int const ErrorsBefore = Errors.size();
        Selection = Select(Path, Errors);
        if (Selection.Item == nullptr)
            return true;
        if (Errors.size() == ErrorsBefore)
        {
            QMutexLocker Locker(&SelectionsLock);
            if (Selections.size() >= SELECTIONS_LIMIT)
                Selections.clear();
            Selections.insert(QByteArray(At, PathSize), Selection);
        }
    }
    DecodeRequest(Events, Op, Selection, QJsonValue(QJsonValue::Undefined), Errors, Key);
    return true;
}

CLASS_QVJ_TRANSCODER_DEVICE::T_SELECTION CLASS_QVJ_TRANSCODER_DEVICE::Select(QStringList &Path,
                                                                             T_ERROR_LIST &Errors) const
{
    T_SELECTION Selection;
    if (DeviceObjectRootItem == nullptr || Path.takeFirst() != DeviceObjectRootItem->GetName())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E12, QStringLiteral("No root object item name"));
        return Selection;
    }
    Selection.Item = DeviceObjectRootItem->GetTreeItemObj(Path, &Selection.DimList, &Selection.Element, Errors);
    return Selection;
}

void CLASS_QVJ_TRANSCODER_DEVICE::DecodeRequest(QList<T_EVT_INFO> &Events, CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op,
                                                T_SELECTION const &Selection, QJsonValue const &Value,
                                                T_ERROR_LIST &Errors, QString const &Key)
{
    CLASS_VARS_TREE_ITEM *const Item = Selection.Item;
    T_DIM_LIST const &DimList = Selection.DimList;
    bool const Element = Selection.Element;
    if (Op == CLASS_QVJ_PROTOCOL::QVJ_OP_REPLACE)
        Item->ExtractReplaceEvents(Events, Value, DimList, Errors, Element);
    else if (StreamedAnswers && Item->GetItemType() != CLASS_VARS_TREE_ITEM::LEAF)
    {
        T_EVT_INFO Event = Item->AnswerEvent(Op);
        Event.Value = QVariant::fromValue(
            T_UTILS_BYTE_SOURCE(new CLASS_VARS_TREE_ANSWER(Item, DimList, Element, Op, Key, EncodeTerm)));
        Events.append(Event);
    }
    else
        Item->GetFetchResponse(Events, DimList, Element, Op, Key);
}

void CLASS_QVJ_TRANSCODER_DEVICE::TreeAdded()
{
    {
        QMutexLocker Locker(&OpeningsLock);
        Openings.clear();
    }
    QMutexLocker Locker(&SelectionsLock);
    Selections.clear();
}

bool CLASS_QVJ_TRANSCODER_DEVICE::AnswerOpening(CLASS_VARS *Var, int LinearIndex, T_ANSWER_OPENING &Opening,
                                                T_ERROR_LIST &Errors)
{
    auto const Id = qMakePair(static_cast<CLASS_VARS const *>(Var), LinearIndex);
    {
        QMutexLocker Locker(&OpeningsLock);
        auto const It = Openings.constFind(Id);
        if (It != Openings.cend() && It->VarName == Var->GetVarName())
        {
            Opening = *It;
            return true;
        }
    }
    Opening.VarName = Var->GetVarName();
    Opening.Leaf = GetLeafItem(Opening.VarName);
    if (Opening.Leaf == nullptr)
    {
        TraceError(DevicePath, "Encode", __LINE__, "Failed to found leaf object for " + Opening.VarName);
        return false;
    }
    CLASS_VARS *LeafVar = Opening.Leaf->GetVarObj();
    if (LeafVar == nullptr)
        return true;
    int const ErrorsBefore = Errors.size();
    T_DIM_LIST const DimList = DimListOfIndex(LeafVar, LinearIndex, &Errors, DevicePath);
    Opening.Text = "{\"path\":";
    UTILS_JsonAppendString(Opening.Text, CLASS_QVJ_PROTOCOL::PathText(LeafPath(Opening.Leaf, DimList)));
    Opening.Text.append(",\"value\":");
    if (Errors.size() != ErrorsBefore)
        return true;
    QMutexLocker Locker(&OpeningsLock);
    if (Openings.size() >= ANSWER_OPENINGS_LIMIT)
        Openings.clear();
    Openings.insert(Id, Opening);
    return true;
}

void CLASS_QVJ_TRANSCODER_DEVICE::Encode(T_EVT_INFO const &Event, QByteArray &Out)
{
    if (Event.VarDesc == nullptr)
        return;
    T_ERROR_LIST Errors;
    T_ANSWER_OPENING Opening;
    if (!AnswerOpening(Event.VarDesc, Event.LinearIndex, Opening, Errors))
        return;
    CLASS_VARS_TREE_ITEM_LEAF *Leaf = Opening.Leaf;
    if (Leaf->GetVarObj() == nullptr)
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13,
                      "Variable pointer is uninitialized for property named: " + Leaf->GetName());
        Out = FormatErrorString(Errors).toUtf8();
    }
    else if (HasNoJsonForm(Event.Value))
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13,
                      "Cannot determine value for property named: " + Leaf->GetName());
        Out = FormatErrorString(Errors).toUtf8();
    }
    else
    {
        Out = Opening.Text;
        int const Start = Out.size();
        CLASS_VARS_TREE_ANSWER::AppendLeafValue(Out, Leaf, Event.Value);
        if (Out.size() > Start)
            Out.append('}');
        else
        {
            // No text for the value: the document as the JSON library makes it.
            QJsonValue const Value = QJsonValue::fromVariant(Leaf->ConvertEnumValueToEnumValueName(Event.Value));
            T_DIM_LIST const DimList = DimListOfIndex(Leaf->GetVarObj(), Event.LinearIndex, nullptr, DevicePath);
            Out = QJsonDocument(CLASS_QVJ_PROTOCOL::FormatQvjAnswer(LeafPath(Leaf, DimList), Value))
                      .toJson(QJsonDocument::Compact);
        }
    }
    if (!Out.isEmpty())
        Out.append(EncodeTerm);
}
