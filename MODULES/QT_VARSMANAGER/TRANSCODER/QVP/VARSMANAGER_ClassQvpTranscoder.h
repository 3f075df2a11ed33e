#ifndef VARSMANAGER_CLASSQVPTRANSCODER_H
#define VARSMANAGER_CLASSQVPTRANSCODER_H

// Shared part of the two sides of the ASCII protocol: terminators, per-peer
// reception buffers with their cap, error codes, character classes, command
// code search and matching, index reading, the value readers and writers.

#include "QT_UTILS/UTILS_LastKeyLookup.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsKeyTable.h"
#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

#include <QHash>
#include <QMetaType>

#include <limits>

class CLASS_VARS_ENUM;
class CLASS_VARS_INDEX;

class CLASS_QVP_TRANSCODER : public CLASS_VARS_TRANSCODER
{
public:
    enum T_TERM_MODE
    {
        TERM_CR_LF = 0,
        TERM_LF = 1,
        TERM_NUL = 2,
        TERM_LF_NUL = 3,
    };

    enum T_ERRORCODE
    {
        NO_ERROR = 0,
        E10 = 1,
        E11 = 2,
        E12 = 3,
        E13 = 4,
    };

    // The longest line a peer may send (terminator excluded): a longer one is
    // refused whole with one E10.
    static constexpr int RECEPTION_CAP = 131072;
    // Characters of the longest command code.
    static constexpr int CODE_LENGTH_MAX = 5;

    CLASS_QVP_TRANSCODER(QList<QList<CLASS_VARS *> const *> const &Lists, T_TERM_MODE EncodeMode,
                         T_TERM_MODE DecodeMode, bool ReadAll, bool IeeeFloat, bool BoolArrayAsList);
    ~CLASS_QVP_TRANSCODER() override;

    QByteArray GetTermModeByteArrayFromTermMode(T_TERM_MODE Mode) const;

    QByteArray const &GetEncodeTerm() const override { return EncodeTerm; }
    QByteArray const &GetDecodeTerm() const override { return DecodeTerm; }
    // Appends the index text and, for a write event, the value text.
    void Encode(T_EVT_INFO const &Event, QByteArray &Out) override;
    bool NewDataReceived(QByteArray const &Data, QByteArray &Answer, QString const &Key) override;
    bool IsDataRemaining() override;
    void RegisterBufferKey(QString const &Key) override;
    void UnregisterBufferKey(QString const &Key) override;
    virtual void SetVarsTableList(QList<QList<CLASS_VARS *> const *> const &Lists) = 0;

    bool GetReadAllFlag() const { return ReadAll; }
    bool GetIeeeFloatFlag() const { return IeeeFloat; }
    bool GetBoolArrayListFlag() const { return BoolArrayAsList; }
    // Waits for a table still being built in the background.
    CLASS_VARS_KEY_TABLE const &GetCodeTable() const { return Codes(); }
    // The text a variable is known by in the code table.
    typedef CLASS_VARS_KEY_TABLE::T_KEY_OF T_CODE_OF;

    QString GetErrorStringFromErrorCode(T_ERRORCODE Code) const;
    QString GetErrorString(T_ERRORCODE Code) const;

    // Character classes, on single bytes.
    static bool CharIsStringSeparator(char C) { return C == '"'; }
    static bool CharIsStringSeparator(QChar C) { return C == QLatin1Char('"'); }
    static bool CharIsIndexDelimiter(char C) { return C == ','; }
    static bool CharIsNumeric(char C) { return C >= '0' && C <= '9'; }
    static bool CharIsHexaPrefix(char C) { return C == 'h'; }
    static bool CharIsHexadecimal(char C) { return C >= 'a' && C <= 'f'; }
    static bool CharIsIeeeFloatPrefix(char C) { return C == 'i'; }
    static bool CharIsArraySeparator(char C) { return C == ';' || C == '[' || C == ']'; }
    static bool CharIsSignedSeparator(char C) { return C == '-'; }
    static bool CharIsFloatSeparator(char C) { return C == '.'; }
    static bool CharIsPrintable(char C) { return C >= 0x21 && C <= 0x7E; }
    static bool CharIsFirstCmdChar(char C);
    static bool CharIsClassicCmdChar(char C);

    bool SearchForCommandStartAndStop(QByteArray const &Message, int First, int Last, int *Start, int *Stop) const;
    // The same with a token of Longest characters at most.
    static bool FindCommandToken(QByteArray const &Message, int First, int Last, int Longest, int *Start, int *Stop);
    bool DecodeAndGetVarDesc(QByteArray const &Token, int Length, CLASS_VARS **VarDesc, int *Last) const;
    // The same over Length bytes at Token.
    bool FindVarDesc(char const *Token, int Length, CLASS_VARS **VarDesc, int *Last) const;
    bool DecodeAndGetIndexAndValue(CLASS_VARS *VarDesc, QByteArray const &Message, int First, int Count,
                                   int *LinearIndex, QVariant *Value, T_EVT_TYPE *Type, T_ERRORCODE *Error,
                                   int *End) const;
    static void GetIndexString(CLASS_VARS_INDEX const *Index, int LinearIndex, QByteArray &Out);

    // Number readers: from *Pos up to End, stopping at a ","; *Pos is left
    // where reading stopped.
    static bool DecodDecimalValue(QByteArray const &Buffer, int *Pos, int End, unsigned int *Result);
    static bool DecodHexaValue(QByteArray const &Buffer, int *Pos, int End, unsigned int *Result);
    static bool DecodSignedDecimalValue(QByteArray const &Buffer, int *Pos, int End, int *Result);
    static bool DecodSignedHexaValue(QByteArray const &Buffer, int *Pos, int End, int *Result);
    static bool DecodFloatValue(QByteArray const &Buffer, int *Pos, int End, float *Result);
    static bool DecodIEEE754FloatValue(QByteArray const &Buffer, int *Pos, int End, float *Result);

    // Value readers over Length bytes from Start; *Value is written only on
    // success, *Error only on failure.
    static bool DecodeDecimalData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                  T_ERRORCODE *Error);
    static bool DecodeSignedDecimalData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                        T_ERRORCODE *Error);
    static bool DecodeFloatData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                T_ERRORCODE *Error);
    static bool DecodeStringData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                 T_ERRORCODE *Error);
    static bool DecodeStringData(QString const &Text, QVariant *Value, T_ERRORCODE *Error);
    // The text between the quotes, its escapes undone.
    static bool DecodeInnerString(QString Inner, QVariant *Value, T_ERRORCODE *Error);
    static bool DecodeArrayData(QByteArray const &Buffer, QMetaType::Type ElementType, int Start, int Length, int *End,
                                QVariant *Value, T_ERRORCODE *Error);
    static bool DecodeBitfieldData(CLASS_VARS_ENUM const &Enum, QByteArray const &Buffer, int Start, int Length,
                                   int *End, QVariant *Value, T_ERRORCODE *Error);
    static bool DecodeArrayString(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                  T_ERRORCODE *Error);
    static bool DecodeStructData(QByteArray const &Buffer, int Start, int Length, int *End, QVariant *Value,
                                 QList<QVariant> const &Template, T_ERRORCODE *Error);
    static void UnescapeStringData(QString &Text);

    static QString EncodeStringData(QString const &Text);
    static QByteArray EncodeListData(QList<QVariant> const &List);

protected:
    // Where a command's index and value stand: before its code (a client's
    // command to a device) or after it (a device's response line).
    enum T_VALUE_PLACE
    {
        VALUE_BEFORE_CODE,
        VALUE_AFTER_CODE,
    };
    // The command at the start of Message as an event; *Consumed is its
    // length. *Error tells why it fails (E10 when no code is found).
    bool ExtractVarCommand(QByteArray const &Message, T_VALUE_PLACE Place, T_EVT_INFO &Event, int *Consumed,
                           T_ERRORCODE *Error) const;
    // The commands of Message from *Next on, in order, Most of them at most;
    // *Next is left where the next one starts. False at the first one that
    // fails (the events before it stay; *Next is then the end).
    bool DecodeCommands(QByteArray const &Message, int *Next, T_VALUE_PLACE Place, QList<T_EVT_INFO> &Events,
                        T_ERRORCODE *Error, int Most = std::numeric_limits<int>::max()) const;

    // What a peer sent that is not decoded yet: its bytes from Read on, and
    // the message being decoded with where its next command starts.
    struct T_RECEPTION
    {
        QByteArray Bytes;
        int Read = 0;
        QByteArray Message;
        int Next = 0;
        // The rest of a line over the cap is dropped up to its terminator
        // (of which the last bytes may hold the start).
        bool Dropping = false;
        QByteArray DropTail;
        bool InMessage() const { return Next < Message.size(); }
    };
    // Cuts the next complete message (terminator removed, empty lines
    // skipped) out of the bytes into the message; false when none is complete.
    bool CutNextMessage(T_RECEPTION &Reception) const;
    // The text with every decode terminator removed, as UTF-8.
    QByteArray MessageFromString(QString const &Text) const;

    // Fills the code table with the variables of the lists under their code.
    void IndexCodes(QList<QList<CLASS_VARS *> const *> const &Lists, T_CODE_OF CodeOf);
    CLASS_VARS_KEY_TABLE const &Codes() const { return CodeTable; }

    QByteArray EncodeTerm;
    QByteArray DecodeTerm;
    bool ReadAll = false;
    bool IeeeFloat = false;
    bool BoolArrayAsList = false;
    QHash<QString, T_RECEPTION *> NotTreatedBuffer;
    // The reception of a peer, null when it has none.
    T_RECEPTION *BufferOf(QString const &Key);

private:
    // The peer looked up last and its buffer.
    T_UTILS_LAST_KEY_LOOKUP<T_RECEPTION> LastBuffer;

    CLASS_VARS_KEY_TABLE CodeTable;
};

#endif
