#ifndef VARSMANAGER_CLASSQVJTRANSCODER_H
#define VARSMANAGER_CLASSQVJTRANSCODER_H

// What both sides of the JSON protocol share: the 0x04 terminators, the
// per-peer reception buffers, the index of the tree's leaves by variable name
// and the error answers. Each message is one compact JSON document.

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjProtocol.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>

class CLASS_VARS_TREE_ITEM;
class CLASS_VARS_TREE_ITEM_LEAF;

class CLASS_QVJ_TRANSCODER : public CLASS_VARS_TRANSCODER
{
public:
    // Any value is accepted: both directions always end messages with 0x04.
    enum T_TERM_MODE
    {
        TERM_MODE_EOT = 0,
    };

    // Most bytes held per peer without a terminator.
    static int const BUFFER_LIMIT = 0x100000;

    typedef QList<QPair<QString, int>> T_DIM_LIST;
    typedef CLASS_QVJ_PROTOCOL::T_ERROR_LIST T_ERROR_LIST;

    CLASS_QVJ_TRANSCODER(CLASS_VARS_TREE_ITEM *Root, T_TERM_MODE EncodeMode, T_TERM_MODE DecodeMode);
    ~CLASS_QVJ_TRANSCODER() override;

    QByteArray const &GetEncodeTerm() const override { return EncodeTerm; }
    QByteArray const &GetDecodeTerm() const override { return DecodeTerm; }
    bool NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key) override;
    bool IsDataRemaining() override { return !NotTreatedBuffer.isEmpty(); }
    void RegisterBufferKey(QString const &Key) override;
    void UnregisterBufferKey(QString const &Key) override;

    static QByteArray GetTermModeStringFromTermMode(T_TERM_MODE Mode);
    // Adds the bound leaves below Item to the index (a later leaf of a name
    // wins); unbound leaves are traced at once. The index itself is built on
    // its first look-up.
    void PopulateDeviceObjecLeafItemsList(CLASS_VARS_TREE_ITEM *Item);
    void SetDeviceObjectRootItem(CLASS_VARS_TREE_ITEM *Root);
    CLASS_VARS_TREE_ITEM *GetDeviceObjectRootItem() const { return DeviceObjectRootItem; }
    // Safe from any thread while no tree is being added.
    CLASS_VARS_TREE_ITEM_LEAF *GetLeafItem(QString const &VarName) const;
    static QString FormatErrorString(T_ERROR_LIST const &Errors);
    // Answers to a get or fetch of a node are then produced while they are
    // sent (an event whose value is a byte source) instead of prepared whole.
    void SetStreamedAnswers(bool Enabled) { StreamedAnswers = Enabled; }

    // Handles one object of a received frame.
    virtual void DecodeJsonObject(QList<T_EVT_INFO> &Events, QJsonObject const &Message, T_ERROR_LIST &Errors,
                                  QString const &Key) = 0;

protected:
    // Decodes a frame of a request shape this side reads without the JSON
    // parser, as the parser's path would; false (nothing done) for any other.
    virtual bool DecodePlainFrame(char const *, int, QList<T_EVT_INFO> &, T_ERROR_LIST &, QString const &)
    {
        return false;
    }
    // Cuts and decodes the next frame of the key's buffer (Decode of both sides).
    bool DecodeNextFrame(QList<T_EVT_INFO> &Events, QByteArray &Answer, QString const &Key, char const *SourcePath);
    // Decodes one message given as text (DecodeFromString of both sides).
    bool DecodeText(QString const &Text, QList<T_EVT_INFO> &Events, QByteArray &Answer);
    // Appends one error answer; answers already waiting get their terminator.
    void AppendErrorAnswer(QByteArray &Answer, T_ERROR_LIST const &Errors) const;
    // Dimension list of a linear index of the variable; a missing dimension is
    // traced and, when Errors is given, recorded.
    T_DIM_LIST DimListOfIndex(CLASS_VARS const *Var, int LinearIndex, T_ERROR_LIST *Errors,
                              char const *SourcePath) const;
    // Path of a leaf, the dimension values written after each dimension node.
    static QStringList LeafPath(CLASS_VARS_TREE_ITEM_LEAF const *Leaf, T_DIM_LIST DimList);
    static void TraceError(char const *SourcePath, char const *Function, int Line, QString const &Message);

    CLASS_VARS_TREE_ITEM *DeviceObjectRootItem = nullptr;
    QByteArray EncodeTerm;
    QByteArray DecodeTerm;
    QHash<QString, QByteArray *> NotTreatedBuffer;
    bool StreamedAnswers = false;

    // Called when a tree was added (what was found in the trees may change).
    virtual void TreeAdded() {}

private:
    // Indexes the trees added since the last look-up, in the order they came.
    void IndexPendingTrees() const;

    // Most transcoders never look a leaf up (none of their clients ever gets
    // a push): added trees wait in PendingTrees until the first look-up.
    mutable QMutex IndexLock;
    mutable std::atomic<bool> IndexReady{true};
    mutable QList<CLASS_VARS_TREE_ITEM *> PendingTrees;
    mutable QHash<QString, CLASS_VARS_TREE_ITEM_LEAF *> LeafItemsByVarName;
};

#endif
