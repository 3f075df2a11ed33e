/*
 * Cuts the bytes received from each peer into frames, decodes them as JSON into events, and finds
 * tree leaves and their paths for variables. A key must be registered first; NewDataReceived then
 * fills that key's buffer, and DecodeNextFrame takes one frame a call from it until it returns
 * false. Errors met on the way are appended to the caller's Answer. Trees are only queued when
 * added: the first GetLeafItem afterwards builds the index by variable name, under IndexLock.
 */
#include "VARSMANAGER_ClassQvjTranscoder.h"
#include "QT_UTILS/UTILS_Json.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreePlan.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

static char const QvjPath[] = "MODULES/QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoder";

CLASS_QVJ_TRANSCODER::CLASS_QVJ_TRANSCODER(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode)
    : DeviceObjectRootItem(Root), EncodeTerm(GetTermModeStringFromTermMode(EncodeMode)),
      DecodeTerm(GetTermModeStringFromTermMode(DecodeMode))
{
    PopulateDeviceObjecLeafItemsList(Root);
}

CLASS_QVJ_TRANSCODER::~CLASS_QVJ_TRANSCODER()
{
    // The buffers belong to this object; the trees are not deleted here.
    qDeleteAll(NotTreatedBuffer);
}

void CLASS_QVJ_TRANSCODER::TraceError(char const *SourcePath, char const *Function, int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(SourcePath) + " " + QString::fromLatin1(Function) + "() Line " +
                       QString::number(Line) + " " + Message);
}

QByteArray CLASS_QVJ_TRANSCODER::GetTermModeStringFromTermMode(T_TERM_MODE)
{
    // The mode is ignored: both terms are this single byte. DecodeNextFrame relies on a term that
    // is not empty, as it reads its first byte.
    return QByteArray(1, '\x04');
}

namespace
{
// Calls Visit(Leaf) for each leaf below Item, in depth-first pre-order.
template <typename VISIT> void ForEachLeaf(CLASS_VARS_TREE_ITEM *Item, VISIT const &Visit)
{
    if (Item == nullptr)
        return;
    if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
        Visit(static_cast<CLASS_VARS_TREE_ITEM_LEAF *>(Item));
    // Children are walked whatever the item's type, a leaf's included.
    for (CLASS_VARS_TREE_ITEM *Child : Item->GetChilds())
        ForEachLeaf(Child, Visit);
}
} // namespace

void CLASS_QVJ_TRANSCODER::PopulateDeviceObjecLeafItemsList(CLASS_VARS_TREE_ITEM *Item)
{
    if (Item == nullptr)
        return;
    // A leaf without a variable is only traced here; the tree is still queued and
    // IndexPendingTrees passes over that leaf.
    ForEachLeaf(Item, [](CLASS_VARS_TREE_ITEM_LEAF *Leaf) {
        if (Leaf->GetVarObj() == nullptr)
            TraceError(QvjPath, "PopulateDeviceObjecLeafItemsList", __LINE__,
                       "Property \"" + Leaf->GetName() + "\" has uninitialized variable pointer");
    });
    {
        // The flag is lowered under the same lock as the append, so an indexing pass cannot clear
        // the list and raise the flag between the two. The queue holds bare pointers: the tree
        // must still exist at the next lookup.
        QMutexLocker Locker(&IndexLock);
        PendingTrees.append(Item);
        IndexReady.store(false, std::memory_order_release);
    }
    // Called after the block above has released IndexLock.
    TreeAdded();
}

void CLASS_QVJ_TRANSCODER::IndexPendingTrees() const
{
    // Two threads may both have seen the flag down. The second waits here, then finds the list
    // empty and adds nothing.
    QMutexLocker Locker(&IndexLock);
    for (CLASS_VARS_TREE_ITEM *Tree : PendingTrees)
        ForEachLeaf(Tree, [this](CLASS_VARS_TREE_ITEM_LEAF *Leaf) {
            if (Leaf->GetVarObj() != nullptr)
                LeafItemsByVarName.insert(Leaf->GetVarObj()->GetVarName(), Leaf);
        });
    PendingTrees.clear();
    // Raised last, with release order, so that a thread reading true with acquire in GetLeafItem
    // also sees the inserts made above and can look up without the lock.
    IndexReady.store(true, std::memory_order_release);
}

CLASS_VARS_TREE_ITEM_LEAF *CLASS_QVJ_TRANSCODER::GetLeafItem(QString const &VarName) const
{
    if (!IndexReady.load(std::memory_order_acquire))
        IndexPendingTrees();
    return LeafItemsByVarName.value(VarName, nullptr);
}

void CLASS_QVJ_TRANSCODER::SetDeviceObjectRootItem(CLASS_VARS_TREE_ITEM *Root)
{
    DeviceObjectRootItem = Root;
    // Adds to the index without clearing it: leaves of the former root can still be found by
    // variable name.
    PopulateDeviceObjecLeafItemsList(Root);
}

bool CLASS_QVJ_TRANSCODER::NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key)
{
    // Comes before the key check, so empty data succeeds even for an unknown key.
    if (Data.isEmpty())
        return true;
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        TraceError(QvjPath, "NewDataReceived", __LINE__,
                   "Buffer key (" + Key + ") is not register inside NotTreatedBuffer!");
        return false;
    }
    // Summed in 64 bits so that two large sizes cannot overflow an int. A total equal to
    // BUFFER_LIMIT is still accepted.
    if (qint64(Buffer->size()) + qint64(Data.size()) <= qint64(BUFFER_LIMIT))
    {
        Buffer->append(Data);
        return true;
    }
    QString const Message = QStringLiteral("Too much invalid data, reception buffer will be cleared");
    TraceError(QvjPath, "NewDataReceived", __LINE__, Message);
    // Both the bytes already held and the new Data are lost, complete frames not yet decoded
    // included. False comes with an error in Answer here, but without one for an unknown key.
    Buffer->truncate(0);
    // The peer is told that what it sent was dropped.
    T_ERROR_LIST Errors;
    Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_PARSE, Message);
    AppendErrorAnswer(Answer, Errors);
    return false;
}

void CLASS_QVJ_TRANSCODER::RegisterBufferKey(QString const &Key)
{
    // Grows with what is received, up to BUFFER_LIMIT.
    auto *Buffer = new QByteArray;
    // Registering a key again drops what its former buffer still held.
    delete NotTreatedBuffer.value(Key, nullptr);
    NotTreatedBuffer.insert(Key, Buffer);
}

void CLASS_QVJ_TRANSCODER::UnregisterBufferKey(QString const &Key)
{
    // For an unknown key take() gives a null pointer, which delete accepts.
    delete NotTreatedBuffer.take(Key);
}

QString CLASS_QVJ_TRANSCODER::FormatErrorString(T_ERROR_LIST const &Errors)
{
    if (Errors.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(CLASS_QVJ_PROTOCOL::FormatQvjAnswer(Errors)).toJson(QJsonDocument::Compact));
}

void CLASS_QVJ_TRANSCODER::AppendErrorAnswer(QByteArray &Answer, T_ERROR_LIST const &Errors) const
{
    if (Errors.isEmpty())
        return;
    // The term goes between answers, not after the last: "A" becomes "A", term, error. Ending the
    // whole is left to the caller.
    if (!Answer.isEmpty())
        Answer.append(EncodeTerm);
    Answer.append(FormatErrorString(Errors).toUtf8());
}

// True means a frame was consumed, even a faulty one, so a caller can loop until false. False
// means an unknown key, no data, or a frame not yet complete.
bool CLASS_QVJ_TRANSCODER::DecodeNextFrame(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key,
                                           char const *SourcePath)
{
    QByteArray *Buffer = NotTreatedBuffer.value(Key, nullptr);
    if (Buffer == nullptr)
    {
        TraceError(SourcePath, "Decode", __LINE__,
                   "Buffer key (" + Key + ") is not register inside NotTreatedBuffer for controller decoding!");
        return false;
    }
    if (Buffer->isEmpty())
        return false;
    // Leading terms are empty frames and are skipped. With term, term, X, term, Start is 2, then
    // End is 1 and two bytes are removed, which leaves the buffer empty.
    int Start = 0;
    while (Start < Buffer->size() && Buffer->at(Start) == DecodeTerm.at(0))
        ++Start;
    if (Start > 0)
        Buffer->remove(0, Start);
    int const End = Buffer->indexOf(DecodeTerm);
    // The partial frame stays in the buffer until more data brings its term.
    if (End < 0)
        return false;
    T_ERROR_LIST Errors;
    // Tried first, on the buffer's own bytes without a copy, so the frame may only be removed
    // afterwards. On false the same bytes go through the full JSON parse below.
    if (DecodePlainFrame(Buffer->constData(), End, Events, Errors, Key))
    {
        Buffer->remove(0, End + DecodeTerm.size());
        AppendErrorAnswer(Answer, Errors);
        return true;
    }
    QByteArray const Frame = Buffer->left(End);
    Buffer->remove(0, End + DecodeTerm.size());

    QJsonParseError ParseError;
    QJsonDocument const Document = UTILS_JsonParse(Frame, &ParseError);
    if (ParseError.error != QJsonParseError::NoError || Document.isNull())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_PARSE,
                      "Failed to parse JsonDocument : " + ParseError.errorString());
        AppendErrorAnswer(Answer, Errors);
        // The frame is answered and dropped; the frames behind it are still decoded.
        return true;
    }
    if (Document.isArray())
    {
        QJsonArray const Array = Document.array();
        // An element that is not an object is passed on as an empty one. The errors of all
        // elements are gathered into a single answer.
        for (QJsonValue const &Element : Array)
            DecodeJsonObject(Events, Element.toObject(), Errors, Key);
    }
    else
    {
        DecodeJsonObject(Events, Document.object(), Errors, Key);
    }
    AppendErrorAnswer(Answer, Errors);
    return true;
}

bool CLASS_QVJ_TRANSCODER::DecodeText(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer)
{
    T_ERROR_LIST Errors;
    QJsonParseError ParseError;
    QJsonDocument const Document = UTILS_JsonParse(Text.toUtf8(), &ParseError);
    if (ParseError.error != QJsonParseError::NoError || Document.isNull())
    {
        Errors.insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_PARSE,
                      "Failed to parse JsonDocument : " + ParseError.errorString());
        AppendErrorAnswer(Answer, Errors);
        return false;
    }
    // No buffer is involved, hence the empty key. Unlike a received frame, an array is not walked:
    // object() is empty for it. Errors found from here on go to Answer while the result stays
    // true.
    DecodeJsonObject(Events, Document.object(), Errors, QString());
    AppendErrorAnswer(Answer, Errors);
    return true;
}

CLASS_QVJ_TRANSCODER::T_DIM_LIST CLASS_QVJ_TRANSCODER::DimListOfIndex(CLASS_VARS const *Var, int LinearIndex,
                                                                      T_ERROR_LIST *Errors,
                                                                      char const *SourcePath) const
{
    T_DIM_LIST DimList;
    CLASS_VARS_INDEX const *Index = Var->GetIndex();
    // A variable without an index has no dimensions, so the list is empty and no error is raised.
    if (Index == nullptr)
        return DimList;
    QList<int> Values;
    Var->GetIndexInList(LinearIndex, Values);
    for (int Position = 0; Position < Values.size(); ++Position)
    {
        CLASS_VARS_DIM const *Dim = Index->GetDim(unsigned(Position));
        if (Dim != nullptr)
        {
            // Pairs the dimension's name with its value at the same position. A position without a
            // dimension is skipped after its error, so the list can be shorter than Values.
            DimList.append(qMakePair(Dim->GetName(), Values.at(Position)));
            continue;
        }
        QString const Message = "Not able to retrieve a dimension from index: \"" + Index->GetName() + "\"";
        TraceError(SourcePath, "Encode", __LINE__, Message);
        if (Errors != nullptr)
            Errors->insert(CLASS_QVJ_PROTOCOL::QVJ_ERROR_E13, Message);
    }
    return DimList;
}

QStringList CLASS_QVJ_TRANSCODER::LeafPath(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, T_DIM_LIST DimList)
{
    QStringList Path;
    // Ancestors come before the leaf's own name. DimList is taken by value, so the caller's list
    // is unaffected by this call.
    if (Leaf->GetParent() != nullptr)
        Leaf->GetParent()->AddingParentNameToList(Path, DimList);
    Path.append(Leaf->GetName());
    return Path;
}
