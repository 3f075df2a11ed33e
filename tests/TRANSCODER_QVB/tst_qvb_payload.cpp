/*
 * Checks the bytes QVB writes for an event and the events it reads back, first as bare payloads,
 * then inside frames. A slot with a _data partner runs once per row of that table. A payload is an
 * operation byte, a two-byte CommID, an index of zero, one, two or four bytes and, for a write, a
 * kind byte with the value; numbers go low byte first. Failures show as a false result, an error
 * text or a trace. Traces gather in one shared store, which init() empties before a slot runs.
 */
#include "qvb_fixture.h"

using namespace QvbTest;

namespace
{
// The leftmost character becomes bit 0, so "01100101" sets bits 1, 2, 5 and 7. Any character other
// than '1' gives a clear bit, and an empty text gives an empty array.
QBitArray Bits(char const *Text)
{
    QBitArray Array(static_cast<int>(qstrlen(Text)));
    for (int i = 0; i < Array.size(); ++i)
        Array.setBit(i, Text[i] == '1');
    return Array;
}
} // namespace

// Events and values are compared as text that includes the type name, so the right number in the
// wrong type, such as int:255 for uchar:255, fails.
class TestQvbPayload : public QObject
{
    Q_OBJECT
    Vars V;

    // Taking the traces also empties the store, so a comparison covers what was traced since the
    // last call. numberConversion() relies on this to check two separate stretches.
    QStringList Errors() { return ErrorTraces::Instance().Take(); }

private slots:
    void initTestCase() { Errors(); }
    // Qt Test calls this before each test function and each data row, so traces left by a failed
    // row cannot fail the next one.
    void init() { Errors(); }

    void exampleWrite()
    {
        // The flags are, in order, IEEE floats, bool lists and CRC, as decode() and roundTrip()
        // name them. Only the last is on here.
        std::unique_ptr<QVB> Qvb = V.Transcoder(false, false, true);
        QByteArray Out;
        Qvb->Encode(Event(0, V.ById(ID_INT2), 0, QVariant(-2)), Out);
        // 08 00 is the payload length, 8 bytes. In the payload, 00 is a write without index bytes,
        // 11 27 is CommID 0x2711 (10001), 06 is the kind and FE FF FF FF is -2.
        QCOMPARE(Out.toHex(' '), Hex("817E1401 0800 612C 00112706FEFFFFFF AD50").toHex(' '));
        QByteArray Payload;
        QVERIFY(Qvb->EncodeQVB(Event(0, V.ById(ID_INT2), 0, QVariant(-2)), Payload));
        QCOMPARE(Payload, Hex("00112706FEFFFFFF"));
        QList<EVT> Events;
        QByteArray Answer;
        // Decoding a literal instead of Out keeps this half independent of what Encode produced.
        QVERIFY(Qvb->DecodeFromString("81 7E 14 01 08 00 61 2C 00 11 27 06 FE FF FF FF AD 50", Events, Answer));
        QCOMPARE(EventTexts(Events), QStringList{"WRITE_IDX 10001 0 int:-2"});
        QCOMPARE(Errors(), QStringList());
    }

    // Payloads of events, by value type and index width.
    void encode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("commId");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("payload");

        // The low two bits of the first byte are the event type and the next two give the index
        // width: 0x00 none, 0x04 one byte, 0x08 two, 0x0C four. Index 0 is left out, so this read
        // is 01 10 27, while index 1 makes it 05 10 27 01.
        QTest::newRow("read index 0") << 1 << int(ID_INT) << 0 << QVariant() << Hex("011027");
        QTest::newRow("read index 1") << 1 << int(ID_INT) << 1 << QVariant() << Hex("05102701");
        // The width changes after 255 and after 65535, so the rows take both sides of each limit.
        // 256 is stored as 00 01 and 65536 as 00 00 01 00.
        QTest::newRow("write index 255") << 0 << int(ID_INT) << 255 << QVariant(3) << Hex("041027FF 06 03000000");
        QTest::newRow("write index 256") << 0 << int(ID_INT) << 256 << QVariant(3) << Hex("0810270001 06 03000000");
        QTest::newRow("write index 65535") << 0 << int(ID_INT) << 65535 << QVariant(3) << Hex("081027FFFF 06 03000000");
        QTest::newRow("write index 65536")
            << 0 << int(ID_INT) << 65536 << QVariant(3) << Hex("0C10270000 0100 06 03000000");
        // As an unsigned number -1 is 0xFFFFFFFF, far above 65535, so it takes the widest form:
        // 0x0C with type 1 gives 0D.
        QTest::newRow("negative index in four bytes") << 1 << int(ID_INT) << -1 << QVariant() << Hex("0D1027FFFFFFFF");
        QTest::newRow("read all") << 2 << int(ID_INT) << 0 << QVariant() << Hex("021027");
        QTest::newRow("read all ignore default at 65536")
            << 3 << int(ID_INT) << 65536 << QVariant() << Hex("0F102700000100");
    }
    void encode()
    {
        QFETCH(int, type);
        QFETCH(int, commId);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, payload);
        std::unique_ptr<QVB> Qvb = V.Transcoder(false, false, false);
        QByteArray Out;
        QVERIFY(Qvb->EncodeQVB(Event(type, V.ById(commId), index, value), Out));
        QCOMPARE(Out.toHex(' '), payload.toHex(' '));
        QByteArray Frame;
        Qvb->Encode(Event(type, V.ById(commId), index, value), Frame);
        // The name is qualified because the local byte array Frame hides the fixture's function.
        // The comparison shows that Encode wraps the same payload that EncodeQVB gives.
        QCOMPARE(Frame, QvbTest::Frame(payload, false));
        QCOMPARE(Errors(), QStringList());
    }

    void encodeRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("commId");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("traces");
        QTest::newRow("fetch") << 4 << int(ID_INT) << QVariant() << QStringList{"EncodeQVB Invalid access"};
        QTest::newRow("type 7") << 7 << int(ID_INT) << QVariant() << QStringList{"EncodeQVB Invalid access"};
        QTest::newRow("no variable") << 1 << 0 << QVariant() << QStringList{"EncodeQVB Var type is type \"UNKNOW\""};
        // One operation byte, two for the CommID, one for the kind, two for the text length and
        // 65530 characters make 65536, one more than a two-byte length can express.
        QTest::newRow("payload over 65535 bytes") << 0 << int(ID_STRING) << QVariant(QString(65530, 'a'))
                                                  << QStringList{"Encode Payload of 65536 bytes does not fit a frame"};
    }
    void encodeRefused()
    {
        QFETCH(int, type);
        QFETCH(int, commId);
        QFETCH(QVariant, value);
        QFETCH(QStringList, traces);
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        // The preset content tells an untouched buffer from one that was cleared or partly written
        // before the refusal.
        QByteArray Out("kept");
        Qvb->Encode(Event(type, V.ById(commId), 0, value), Out);
        QCOMPARE(Out, QByteArray("kept"));
        // The cause is traced first, then Encode's own message, so the order of the two texts
        // matters.
        QCOMPARE(Errors(), traces + QStringList{"Encode Could not encode data"});
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ieee");
        QTest::addColumn<bool>("boolList");
        QTest::addColumn<QString>("result"); // the event, or the error text

        // Both flags default to false, so a row has to pass true to get a transcoder that takes
        // floats.
        auto Row = [](char const *Name, char const *Payload, char const *Result, bool Ieee = false,
                      bool BoolList = false) {
            QTest::newRow(Name) << Hex(Payload) << Ieee << BoolList << QString::fromUtf8(Result);
        };
        // Operation byte, CommID and index.
        Row("empty", "", "Insufficient size");
        // 0x13 has bit 4 set. The payload is also too short for a CommID, yet the reserved bits
        // are what is reported, so that check has to come before the size check.
        Row("operation 0x13", "13", "Reserved bits are not 0");
        Row("operation 0x10 complete", "10 1027", "Reserved bits are not 0");
        Row("two bytes", "01 10", "Insufficient size");
        Row("read without index", "01 1027", "READ_IDX 10000 0");
        Row("read with a missing index byte", "05 1027", "Insufficient size");
        Row("one-byte index", "05 1027 FF", "READ_IDX 10000 255");
        Row("two-byte index", "09 1027 0001", "READ_IDX 10000 256");
        // 0x0F is type 3 with four index bytes, and 01 00 01 00 read low byte first is 0x00010001,
        // or 65537.
        Row("four-byte index", "0F 1027 01000100", "READ_ALL_IGNORE_DEFAULT 10000 65537");
        Row("four-byte index short", "0F 1027 010001", "Insufficient size");
        // The event shows the index as a signed number, so 0xFFFFFFFF comes out as -1. This
        // mirrors the negative index in encode_data().
        Row("index 0xFFFFFFFF", "0D 1027 FFFFFFFF", "READ_IDX 10000 -1");
        Row("read all, trailing bytes ignored", "02 1027 AABB", "READ_ALL 10000 0");
        Row("another CommID", "01 1127", "READ_IDX 10001 0");
        Row("CommID not in the table", "01 FFFF", "VarObj not found");
        Row("write without kind", "00 1127", "Insufficient size");
        // The 03 is consumed as the index, which leaves no byte for the kind.
        Row("write at index without kind", "04 1127 03", "Insufficient size");

        // Values of every kind and what depends on the variable (number
        // widths, bit fields, list elements): tests/VARS_FORMS.
        Row("trailing bytes after a value", "00 1127 06 01000000 FFFF", "WRITE_IDX 10001 0 int:1");

        // Floats need the IEEE flag.
        Row("float refused", "00 1527 09 0000C03F", "Requires IEC 559/IEEE 754");
        // 00 00 C0 3F is 0x3FC00000, the single-precision form of 1.5. The refused row above has
        // the same bytes, so the flag alone decides.
        Row("float", "00 1527 09 0000C03F", "WRITE_IDX 10005 0 float:1.5", true);
        Row("float short", "00 1527 09 0000C0", "Insufficient size", true);
        // The kind in the payload, not the type of the variable, sets the type of the decoded
        // value here. The rows that send a text, a bit array or a byte array to a variable of
        // another type expect the same.
        Row("float to an int variable", "00 1127 09 0000C03F", "WRITE_IDX 10001 0 float:1.5", true);

        // Texts.
        Row("text", "00 1327 0A 0300 616263", "WRITE_IDX 10003 0 QString:abc");
        // The length 05 00 covers all five bytes, but the text ends at the zero byte, so 63 64 are
        // dropped.
        Row("text cut at zero", "00 1327 0A 0500 6162006364", "WRITE_IDX 10003 0 QString:ab");
        // The length counts bytes, not characters: C3 A9 is two bytes but one character.
        Row("text utf-8", "00 1327 0C 0200 C3A9", "WRITE_IDX 10003 0 QString:\xC3\xA9");
        Row("empty text", "00 1327 0A 0000", "WRITE_IDX 10003 0 QString:");
        Row("text without length", "00 1327 0A 05", "Insufficient size");
        Row("text short", "00 1327 0A 0500 61626364", "Insufficient size");
        Row("text kind to an int variable", "00 1127 0A 0100 31", "WRITE_IDX 10001 0 QString:1");

        // Reserved and unknown kinds.
        Row("kind 11", "00 1127 0B 00000000", "Not implemented");
        // Nothing follows the kind, yet the error is not about size, so an unsupported kind has to
        // be refused before its value is looked for.
        Row("kind 13", "00 1127 0D", "Not implemented");
        Row("kind 14", "00 1127 0E", "Unknown type");
        Row("kind 0x20", "00 1127 20 00000000", "Unknown type");
        Row("kind 0x7F", "00 1127 7F", "Unknown type");
        Row("kind 0x8A", "00 1127 8A 0000", "Not implemented");
        Row("kind 0x8C", "00 1127 8C 0100 00", "Not implemented");
        Row("kind 0x8D", "00 1127 8D 0000", "Not implemented");
        // 0x0E is an unknown type, but with the top bit set it becomes an unknown subtype.
        Row("kind 0x8E", "00 1127 8E 0000", "Unknown subtype");
        Row("kind 0x90", "00 1127 90 0000", "Unknown subtype");
        Row("kind 0xFF", "00 1127 FF 0000", "Unknown subtype");
        // With one of the two count bytes absent, the size error wins over "Unknown subtype", so
        // the count has to be read before the subtype is judged.
        Row("kind 0x90 without count", "00 1127 90 00", "Insufficient size");

        // Bit arrays.
        Row("bit array", "00 1927 80 0800 0100020000000001", "WRITE_IDX 10009 0 QBitArray:10100001");
        Row("empty bit array", "00 1627 80 0000", "WRITE_IDX 10006 0 QBitArray:");
        Row("bit array short", "00 1927 80 0800 01000200000000", "Insufficient size");
        Row("bit array to an int variable", "00 1127 80 0200 0100", "WRITE_IDX 10001 0 QBitArray:10");

        // Byte arrays.
        Row("byte array", "04 1727 02 81 0300 0102FF", "WRITE_IDX 10007 2 QByteArray:0102ff");
        Row("empty byte array", "00 1727 81 0000", "WRITE_IDX 10007 0 QByteArray:");
        Row("byte array short", "00 1727 81 0300 0102", "Insufficient size");
        Row("byte array without count", "00 1727 81 03", "Insufficient size");
        Row("byte array to a text variable", "00 1327 81 0100 41", "WRITE_IDX 10003 0 QByteArray:41");

        // Integer lists.
        Row("empty list", "00 1827 85 0000", "WRITE_IDX 10008 0 []");
        // Two elements of four bytes need 8 bytes and only 7 follow the count. No partial list is
        // accepted.
        Row("list short", "00 1827 85 0200 01000000 FFFFFF", "Insufficient size");

        // Float lists.
        Row("float list refused", "00 1827 89 0100 0000C03F", "Requires IEC 559/IEEE 754");
        Row("float list", "00 1827 89 0200 0000C03F 000020C1", "WRITE_IDX 10008 0 [float:1.5,float:-10]", true);
        Row("float list short", "00 1827 89 0200 0000C03F 000020", "Insufficient size", true);
        Row("empty float list", "00 1827 89 0000", "WRITE_IDX 10008 0 []", true);
    }
    void decode()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ieee);
        QFETCH(bool, boolList);
        QFETCH(QString, result);
        std::unique_ptr<QVB> Qvb = V.Transcoder(ieee, boolList, true);
        EVT Evt;
        QString Error;
        bool const Ok = Qvb->DecodeQVB(Evt, payload, Error);
        // The result column holds the event's text or the error text, so a row that expects an
        // error also fails when decoding succeeds.
        QCOMPARE(Ok ? EventText(Evt) : Error, result);
        if (Ok)
            QVERIFY(Error.isEmpty());

        // The same payload in a frame: decoded, or the buffer emptied with the error traced.
        Qvb->RegisterBufferKey("k");
        QByteArray Answer;
        // 81 7E is how a frame begins; it stands for a second frame that has only started to
        // arrive.
        QVERIFY(Qvb->NewDataReceived(Frame(payload) + Hex("817E"), Answer, "k"));
        QList<EVT> Events;
        // False is expected in the good rows too, since the two bytes left over are not a whole
        // frame. The decoded event is still found in Events.
        QVERIFY(!Qvb->Decode(Events, Answer, "k"));
        QCOMPARE(EventTexts(Events), Ok ? QStringList{result} : QStringList());
        // After a good payload the started frame must stay for later data. After a bad one the
        // whole buffer goes, those two bytes included.
        QCOMPARE(Qvb->GetBufferContent("k"), Ok ? Hex("817E") : QByteArray());
        QCOMPARE(Errors(), Ok ? QStringList() : QStringList{"DecodeFromBuffer " + result});
    }

    // What is encoded decodes to the same event.
    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("commId");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("event");
        // 69999 is 0x1116F, so this row takes the four-byte index, 6F 11 01 00.
        QTest::newRow("read") << 1 << int(ID_INT) << 69999 << QVariant() << "READ_IDX 10000 69999";
        QTest::newRow("read all") << 2 << int(ID_INT) << 0 << QVariant() << "READ_ALL 10000 0";
        QTest::newRow("int min") << 0 << int(ID_INT2) << 0 << QVariant(-100) << "WRITE_IDX 10001 0 int:-100";
        // The value goes in as an unsigned int and must come back as uchar, the type of the
        // variable.
        QTest::newRow("uchar") << 0 << int(ID_UCHAR) << 0 << QVariant(255u) << "WRITE_IDX 10002 0 uchar:255";
        QTest::newRow("schar") << 0 << int(ID_SCHAR) << 0 << QVariant(-100) << "WRITE_IDX 10010 0 signed char:-100";
        QTest::newRow("bool") << 0 << int(ID_BOOL) << 0 << QVariant(true) << "WRITE_IDX 10004 0 bool:true";
        QTest::newRow("float") << 0 << int(ID_FLOAT) << 0 << QVariant(-0.25f) << "WRITE_IDX 10005 0 float:-0.25";
        QTest::newRow("text") << 0 << int(ID_STRING) << 0 << QVariant(QString::fromUtf8("\xE2\x82\xAC x"))
                              << QString::fromUtf8("WRITE_IDX 10003 0 QString:\xE2\x82\xAC x");
        QTest::newRow("bytes") << 0 << int(ID_BYTES) << 1 << QVariant(Hex("00FF10"))
                               << "WRITE_IDX 10007 1 QByteArray:00ff10";
        QTest::newRow("bit field") << 0 << int(ID_BITFIELD) << 0 << QVariant(Bits("01100101"))
                                   << "WRITE_IDX 10006 0 QBitArray:01100101";
        QTest::newRow("list") << 0 << int(ID_LIST) << 0 << QVariant(QVariantList{7u, 300u})
                              << "WRITE_IDX 10008 0 [uint:7,uint:300]";
        QTest::newRow("signed list") << 0 << int(ID_SLIST) << 0 << QVariant(QVariantList{-1, 100, -100})
                                     << "WRITE_IDX 10011 0 [int:-1,int:100,int:-100]";
    }
    void roundTrip()
    {
        QFETCH(int, type);
        QFETCH(int, commId);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QString, event);
        // The CRC changes the frame but must not change the event, so each row runs both ways. The
        // IEEE flag stays on because the float row needs it.
        for (bool Crc : {false, true})
        {
            std::unique_ptr<QVB> Qvb = V.Transcoder(true, false, Crc);
            QByteArray Out;
            Qvb->Encode(Event(type, V.ById(commId), index, value), Out);
            QList<EVT> Events;
            QByteArray Answer;
            QVERIFY(Qvb->DecodeFromString(QString::fromLatin1(Out.toHex(' ')), Events, Answer));
            QCOMPARE(EventTexts(Events), QStringList{event});
            // Only a write carries a value to hold against the variable's own rules.
            if (type == 0)
                QVERIFY(V.ById(commId)->CheckValue(Events.at(0).Value));
        }
        QCOMPARE(Errors(), QStringList());
    }

    void numberConversion()
    {
        QByteArray Out;
        QVB::AppendNumberAsBytes(Out, static_cast<quint8>(0xAB));
        QVB::AppendNumberAsBytes(Out, static_cast<quint16>(0x1234));
        QVB::AppendNumberAsBytes(Out, 1.0f);
        // The third argument is how many low-order bytes to write: 2 of 0x11223344 gives 44 33, 3
        // of the 64-bit number gives 08 07 06, and 0 writes nothing.
        QVB::AppendNumberAsBytes(Out, static_cast<quint32>(0x11223344), 2);
        QVB::AppendNumberAsBytes(Out, static_cast<quint64>(0x0102030405060708ull), 0);
        QVB::AppendNumberAsBytes(Out, static_cast<quint64>(0x0102030405060708ull), 3);
        QVB::AppendNumberAsBytes(Out, static_cast<qint64>(-2), 8);
        QCOMPARE(Out.toHex(' '), Hex("AB 3412 0000803F 4433 080706 FEFFFFFFFFFFFFFF").toHex(' '));

        QByteArray const Bytes = Hex("0102030405060708090A");
        quint8 B = 0;
        quint16 W = 0;
        quint32 D = 0;
        quint64 Q = 0;
        float F = 0;
        QVB::BytesToNumber(Bytes.constData(), B);
        QVB::BytesToNumber(Bytes.constData(), W);
        // The bytes 01 02 03 fill the low end of the number and leave its top byte 0, which gives
        // 0x030201.
        QVB::BytesToNumber(Bytes.constData(), D, 3);
        QVB::BytesToNumber(Bytes.constData(), Q, 8);
        QVB::BytesToNumber(Hex("0000C03F").constData(), F);
        QCOMPARE(B, quint8(0x01));
        QCOMPARE(W, quint16(0x0201));
        QCOMPARE(D, quint32(0x030201));
        QCOMPARE(Q, quint64(0x0807060504030201ull));
        QCOMPARE(F, 1.5f);
        // D still holds 0x030201, so the 0 compared next comes from this call. A count of zero is
        // accepted without a trace.
        QVB::BytesToNumber(Bytes.constData(), D, 0);
        QCOMPARE(D, quint32(0));
        QCOMPARE(Errors(), QStringList());

        // No bytes leave the number as it was; too many bytes give 0.
        W = 7;
        F = 2.0f;
        QVB::BytesToNumber(nullptr, W);
        QVB::BytesToNumber(nullptr, F);
        QCOMPARE(W, quint16(7));
        QCOMPARE(F, 2.0f);
        Q = 9;
        // Nine bytes exceed the 8 of a quint64, as five exceed the 4 of a quint32 below. Starting
        // from 9 shows that the number is set to 0, not left alone as with a null pointer.
        QVB::BytesToNumber(Bytes.constData(), Q, 9);
        QCOMPARE(Q, quint64(0));
        D = 9;
        QVB::BytesToNumber(Bytes.constData(), D, 5);
        QCOMPARE(D, quint32(0));
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(Errors(), (QStringList{"BytesToNumber Null pointer", "BytesToNumber Null pointer",
                                        "BytesToNumber Byte array cannot fit in the number",
                                        "BytesToNumber Byte array cannot fit in the number"}));
    }

    void decodeNumber()
    {
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        // Seven bytes: FE FF is the short -2, 01 00 00 00 the unsigned int 1, and the one byte
        // left is too few for another number.
        QByteArray const Payload = Hex("FEFF 0100 0000 00");
        quint64 Position = 0;
        QVariant Value;
        QString Error;
        QVERIFY(Qvb->DecodeNumber(Value, QMetaType::Short, Payload, Position, Error));
        QCOMPARE(ValueText(Value), QString("short:-2"));
        QCOMPARE(Position, quint64(2));
        QVERIFY(Qvb->DecodeNumber(Value, QMetaType::UInt, Payload, Position, Error));
        QCOMPARE(ValueText(Value), QString("uint:1"));
        QCOMPARE(Position, quint64(6));
        // A failed read must leave the position at 6, so the caller still knows where the unread
        // data starts.
        QVERIFY(!Qvb->DecodeNumber(Value, QMetaType::UInt, Payload, Position, Error));
        QCOMPARE(Error, QString("Insufficient size"));
        QCOMPARE(Position, quint64(6));

        Position = 0;
        // The elements are read as shorts but stored as uchar, so -2 keeps just its low byte 0xFE,
        // 254. Two elements of two bytes move the position from 0 to 4.
        QVERIFY(Qvb->DecodeNumericList(Value, 2, QMetaType::Short, Payload, Position, Error, QMetaType::UChar));
        QCOMPARE(ValueText(Value), QString("[uchar:254,uchar:1]"));
        QCOMPARE(Position, quint64(4));
        // A count of zero succeeds and replaces the earlier list with an empty one.
        QVERIFY(Qvb->DecodeNumericList(Value, 0, QMetaType::Short, Payload, Position, Error, QMetaType::Int));
        QCOMPARE(ValueText(Value), QString("[]"));
        // The failed read above set this same text, so without clearing it the last comparison
        // could pass even if the call reported nothing.
        Error.clear();
        // Four elements of two bytes need 8 bytes, and from position 4 only 3 are left.
        QVERIFY(!Qvb->DecodeNumericList(Value, 4, QMetaType::UShort, Payload, Position, Error, QMetaType::Int));
        QCOMPARE(Error, QString("Insufficient size"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it to supply
// the definitions Q_OBJECT needs.
DRX_TEST(TestQvbPayload)
#include "tst_qvb_payload.moc"
