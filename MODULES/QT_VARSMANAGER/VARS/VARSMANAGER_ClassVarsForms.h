#ifndef VARSMANAGER_CLASSVARSFORMS_H
#define VARSMANAGER_CLASSVARSFORMS_H

// What the variables convert their values with. Each variable class writes
// and reads its own values in every form (CLASS_VARS's form operations):
// the JSON forms through a JSON writer of this file, the protocols' texts and
// bytes through the readers and writers each protocol's transcoder lends it
// (the interfaces below), whose value syntax and traces stay the protocol's.

#include <QBitArray>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

class CLASS_VARS_ENUM;

// Which JSON form: the protocol's (QVJ answers, events and replaces) or the
// preset file's. They differ for enumerated floats and for variant arrays.
enum T_VARS_JSON_FORM : int
{
    VARS_JSON_PROTOCOL,
    VARS_JSON_PRESET_FILE,
};

// Where a variable writes the JSON form of a value: a value, in the shape
// QJsonValue::fromVariant turns into the form (a scalar kept as the variable's
// own type, an array as a QJsonArray), or its text, compact or as Qt's
// indented writer gives it for a member at a depth. The elements a form
// leaves out are counted by their types.
class CLASS_VARS_JSON_WRITER
{
public:
    explicit CLASS_VARS_JSON_WRITER(QVariant *Value) : Value(Value) {}
    // Compact text for Depth < 0.
    CLASS_VARS_JSON_WRITER(QByteArray *Text, int Depth) : Text(Text), Depth(Depth) {}

    void Bool(bool Value);
    void Unsigned(quint32 Value);
    void Signed(qint32 Value);
    void Float(float Value);
    void Number(double Value);
    void String(QString const &Value);
    // The enumeration's name of Value (empty when it has none).
    void Name(CLASS_VARS_ENUM const &Enum, int Value);
    // A value the JSON library converts (QJsonValue::fromVariant); kept as
    // it is where the writer gives a value.
    void Converted(QVariant const &Value);
    // An array: its elements, then EndArray.
    void BeginArray();
    void EndArray();
    void LeftOut(int MetaType) { LeftOutTypes.append(MetaType); }

    // The metatype of every element left out, in order.
    QList<int> const &GetLeftOut() const { return LeftOutTypes; }

private:
    // A scalar: kept as given at the top of a value, or an array's element.
    void Scalar(QVariant const &Given, QJsonValue const &Element);
    // The separator and indentation before an element of the open array.
    void NextElement();

    QVariant *Value = nullptr;
    QByteArray *Text = nullptr;
    int Depth = -1;
    // The array being made (values), and how many elements each open array
    // has so far (text).
    bool InArray = false;
    QJsonArray Array;
    int Elements = 0;
    QList<int> LeftOutTypes;
};

// The value text of one QVP message, read by the ASCII protocol's readers.
// Each stores the value only on success, sets the protocol's error code on
// failure and moves where reading stopped.
class CLASS_VARS_QVP_READER
{
public:
    virtual ~CLASS_VARS_QVP_READER() = default;
    virtual bool Unsigned(QVariant *Value) = 0;
    virtual bool Signed(QVariant *Value) = 0;
    virtual bool Float(QVariant *Value) = 0;
    virtual bool String(QVariant *Value) = 0;
    // A bracketed list whose elements are of ElementType (a metatype: Int,
    // UInt, Double, or QByteArray and QBitArray for byte and bit arrays).
    virtual bool List(int ElementType, QVariant *Value) = 0;
    // One number whose bits are those of the enumeration's values.
    virtual bool Bitfield(CLASS_VARS_ENUM const &Enum, QVariant *Value) = 0;
    virtual bool StringList(QVariant *Value) = 0;
    // Members of the types of Template's elements.
    virtual bool Struct(QList<QVariant> const &Template, QVariant *Value) = 0;
};

// The value text of one outgoing QVP message.
class CLASS_VARS_QVP_WRITER
{
public:
    virtual ~CLASS_VARS_QVP_WRITER() = default;
    virtual void Unsigned(quint32 Value) = 0;
    virtual void Signed(qint32 Value) = 0;
    virtual void Float(float Value) = 0;
    virtual void String(QString const &Value) = 0;
    virtual void Bits(QBitArray const &Value) = 0;
    virtual void Bytes(QByteArray const &Value) = 0;
    virtual void List(QList<QVariant> const &Value) = 0;
    // Bit arrays travel as lists only (else those marked for it as one number).
    virtual bool BitsAsList() const = 0;
};

// The value of one outgoing QVB write: its kind, count and bytes. A false
// return leaves the reason for the transcoder to trace.
class CLASS_VARS_QVB_WRITER
{
public:
    virtual ~CLASS_VARS_QVB_WRITER() = default;
    // One number of the wire type of the metatype Type.
    virtual bool Number(int Type, QVariant const &Value) = 0;
    virtual bool String(QString const &Value) = 0;
    // Count bytes, or bits: the value cut or padded to it.
    virtual void Bytes(QByteArray const &Value, int Count) = 0;
    virtual void Bits(QBitArray const &Value, int Count) = 0;
    // Count elements of the wire type of the metatype ElementType.
    virtual bool List(int ElementType, QList<QVariant> const &Value, int Count) = 0;
    // A value of the metatype Type, which has no wire form.
    virtual bool Unsupported(int Type) = 0;
};

// The value bytes of one received QVB write, after its kind.
class CLASS_VARS_QVB_READER
{
public:
    virtual ~CLASS_VARS_QVB_READER() = default;
    // One number as wide as the wire type of the metatype Type.
    virtual bool Number(int Type, QVariant *Value) = 0;
    // The list's elements, each as wide as the wire type of ElementType.
    virtual bool Integers(int ElementType, QVariant *Value) = 0;
    // The kind does not fit the variable.
    virtual bool Mismatch() = 0;
    // Bit arrays travel as lists only (else those marked for it as bit fields).
    virtual bool BitsAsList() const = 0;
};

// Parts the classes' forms share.
// The text by which a JSON array element names an enumeration value.
QString VarsForms_ElementText(QJsonValue const &Element);
// The change-log text of a value, by its own type: a number by its name
// with an enumeration (the value taken as an int), else as QVariant gives it
// ("true" or "false" for a bool); a text as it is; a list, byte array or
// bit array bracketed (with an enumeration, a bit array by the names of its
// set bits); for another type the empty text, its metatype (0 for no value)
// added to *Unknown.
QString VarsForms_ValueForLog(CLASS_VARS_ENUM const *Enum, QVariant const &Value, QList<int> *Unknown);

#endif
