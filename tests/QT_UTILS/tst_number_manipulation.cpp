/*
 * Checks static conversions against fixed byte patterns: integers and hex text to bytes, bytes to
 * 16 and 32 bit values, a 32 bit value to a bit array and back, and bytes to uuencoded text. The
 * slots share no state, and QtTest runs a slot with a _data partner once per row of its table.
 * Several output parameters hold something before the call, so the comparison shows whether it
 * appends, overwrites or leaves them alone. Positions and counts beyond the input give 0, a
 * refusal or a shortened result.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_NumberManipulation.h"

typedef CLASS_UTILS_NUMBER_MANIPULATION NM;

class TestNumberManipulation : public QObject
{
    Q_OBJECT
private slots:
    void intToBytesIsLittleEndian()
    {
        QByteArray Out("x");
        // The bytes go behind what Out already holds: "x" (0x78) stays, then the low byte 0x34,
        // then 0x12.
        NM::ConvertIntToHexAndStoreInQByteArray(0x1234, Out);
        QCOMPARE(Out, QByteArray::fromHex("783412"));
    }

    void hexTextToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("appended");
        QTest::newRow("two pairs") << "0A1bZZ" << 2 << true << QByteArray::fromHex("0a1b");
        // Without two hex digits a pair still counts: "ZZ" adds a 0 byte and the call returns
        // true.
        QTest::newRow("invalid pair gives 0") << "0A1bZZ" << 3 << true << QByteArray::fromHex("0a1b00");
        // Four pairs need eight characters and six are there, so the call fails and appends
        // nothing, not even the pairs it could read.
        QTest::newRow("too short") << "0A1bZZ" << 4 << false << QByteArray();
        QTest::newRow("odd length cut") << "ABC" << 1 << true << QByteArray::fromHex("ab");
        QTest::newRow("count 0") << "" << 0 << true << QByteArray();
        // A number parser that accepts signs would read "-1" and "+1" as values; here both pairs
        // must give 0.
        QTest::newRow("sign is not hex") << "-1+1" << 2 << true << QByteArray(2, '\0');
        QTest::newRow("full byte") << "ff" << 1 << true << QByteArray::fromHex("ff");
    }
    void hexTextToBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, ok);
        QFETCH(QByteArray, appended);
        // The leading byte proves that the call appends, and that a refused call leaves Out as it
        // was.
        QByteArray Out("\x01");
        QCOMPARE(NM::ConvertQStringIntToQByteArray(text, (unsigned char)count, Out), ok);
        QCOMPARE(Out, QByteArray("\x01") + appended);
    }

    void reverse()
    {
        QCOMPARE(NM::ReverseQByteArray(QByteArray::fromHex("010203")), QByteArray::fromHex("030201"));
        QCOMPARE(NM::ReverseQByteArray(QByteArray()), QByteArray());
    }

    void byteArrayToUInt16_data()
    {
        QTest::addColumn<uint>("index");
        QTest::addColumn<uint>("length");
        QTest::addColumn<int>("expected");
        QTest::newRow("two bytes big-endian") << 0u << 2u << 0xA1B2;
        // At most two bytes fit the result, so length 9 from index 1 reads B2 and C3 only.
        QTest::newRow("length cut to 2") << 1u << 9u << 0xB2C3;
        QTest::newRow("one byte") << 1u << 1u << 0xB2;
        // One byte is left at index 2, and it lands in the low half: 0x00C3, not 0xC300.
        QTest::newRow("last byte alone") << 2u << 2u << 0xC3;
        QTest::newRow("at end") << 3u << 2u << 0;
        // Index plus length wraps to 1 in 32 bits, so a bounds check on that sum would let this
        // index through.
        QTest::newRow("far beyond") << 0xFFFFFFFFu << 2u << 0;
        QTest::newRow("length 0") << 0u << 0u << 0;
    }
    void byteArrayToUInt16()
    {
        QFETCH(uint, index);
        QFETCH(uint, length);
        QFETCH(int, expected);
        // A nonzero start value shows that the rows expecting 0 really have 0 written to Out.
        unsigned short Out = 0x5555;
        NM::ConvertByteArrayToUInt16(QByteArray::fromHex("a1b2c3"), index, length, Out);
        QCOMPARE(int(Out), expected);
    }

    void hexPositionWords()
    {
        QByteArray const Data = QByteArray::fromHex("1122334455");
        QCOMPARE(int(NM::Convert2ByteToWord(Data, 0)), 0x1122);
        // The position counts hex digits, not bytes: 2 skips "11" and reads "2233".
        QCOMPARE(int(NM::Convert2ByteToWord(Data, 2)), 0x2233);
        // An odd position straddles bytes: pieces "12" and "23".
        QCOMPARE(int(NM::Convert2ByteToWord(Data, 1)), 0x1223);
        // Ten digits in all, so only "55" is left at position 8; a word needs four, and the result
        // is 0.
        QCOMPARE(int(NM::Convert2ByteToWord(Data, 8)), 0);
        QCOMPARE(int(NM::Convert2ByteToWord(Data, 0xFFFFFFFFu)), 0);
        QCOMPARE(NM::Convert4ByteToDWord(Data, 0), 0x11223344u);
        // Here the position counts whole bytes, unlike in the word conversion: 1 skips 0x11. From
        // 2 only three bytes remain, which gives 0.
        QCOMPARE(NM::Convert4ByteToDWord(Data, 1), 0x22334455u);
        QCOMPARE(NM::Convert4ByteToDWord(Data, 2), 0u);
        QCOMPARE(NM::Convert4ByteToDWord(Data, 0xFFFFFFFFu), 0u);
    }

    void dwordBytes()
    {
        // True puts the lowest byte first, false the highest.
        QCOMPARE(NM::ConvertDWordTo4Byte(0x11223344u, true), QByteArray::fromHex("44332211"));
        QCOMPARE(NM::ConvertDWordTo4Byte(0x11223344u, false), QByteArray::fromHex("11223344"));
    }

    void bitArrays()
    {
        QBitArray const Bits = NM::ConvertDWordToQBitArray(0x80000005u);
        QCOMPARE(Bits.size(), 32);
        // Bit 0 of the array is the lowest bit of the value: 0x80000005 sets 0, 2 and 31.
        QVERIFY(Bits.testBit(0) && !Bits.testBit(1) && Bits.testBit(2) && Bits.testBit(31));
        QCOMPARE(Bits.count(true), 3);
        QCOMPARE(NM::ConvertQBitArrayToDWord(Bits), 0x80000005u);
        QBitArray Short(3);
        Short.setBit(1);
        // Fewer than 32 bits are allowed, the absent ones counting as 0; more than 32 give 0
        // instead of a cut value.
        QCOMPARE(NM::ConvertQBitArrayToDWord(Short), 2u);
        QCOMPARE(NM::ConvertQBitArrayToDWord(QBitArray()), 0u);
        QCOMPARE(NM::ConvertQBitArrayToDWord(QBitArray(33, true)), 0u);
    }

    void uuEncode_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("three zeros") << QByteArray(3, '\0') << 3u << QByteArray() << 4 << QByteArray("    ");
        // "Cat" is 43 61 74 in hex, in groups of six bits 16, 54, 5 and 52; adding 32 to each
        // gives "0V%T".
        QTest::newRow("Cat") << QByteArray("Cat") << 3u << QByteArray() << 4 << QByteArray("0V%T");
        // The lone "s" is filled up with zero bits to a whole group of four characters: 28 and 48
        // give "<P", the two empty ones spaces.
        QTest::newRow("four bytes padded") << QByteArray("Cats") << 4u << QByteArray() << 8 << QByteArray("0V%T<P  ");
        QTest::newRow("all ones") << QByteArray::fromHex("ffffff") << 3u << QByteArray() << 4 << QByteArray("____");
        QTest::newRow("count 0") << QByteArray("abc") << 0u << QByteArray("keep") << 0 << QByteArray("keep");
        // Writing starts at the front of the buffer, and characters behind the written ones stay.
        QTest::newRow("overwrites and keeps tail")
            << QByteArray(3, '\0') << 3u << QByteArray("abcdefg") << 4 << QByteArray("    efg");
        QTest::newRow("grows past end") << QByteArray("Cats") << 4u << QByteArray("ab") << 8 << QByteArray("0V%T<P  ");
        QTest::newRow("prefix only") << QByteArray("CatXYZ") << 3u << QByteArray() << 4 << QByteArray("0V%T");
        // A count beyond the data is cut to the data.
        QTest::newRow("count past data") << QByteArray("Cat") << 1000u << QByteArray() << 4 << QByteArray("0V%T");
        QTest::newRow("count past empty") << QByteArray() << 5u << QByteArray("z") << 0 << QByteArray("z");
    }
    void uuEncode()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, count);
        QFETCH(QByteArray, before);
        QFETCH(int, result);
        QFETCH(QByteArray, after);
        QByteArray Out = before;
        QCOMPARE(NM::GetUUEncode(data, count, Out), result);
        QCOMPARE(Out, after);
    }

    void uuEncodeNeverReadsPastData()
    {
        // A detached copy of a prefix: bytes after it belong to another buffer.
        QByteArray const Full("Cat\xff\xff\xff", 6);
        QByteArray const Prefix = QByteArray(Full.constData(), 2);
        QByteArray Out;
        // Count 6 is cut to the two bytes there, hence one group of 4 and not 8. The missing third
        // byte must act as 0, as the comparison with "Ca\0" shows.
        QCOMPARE(NM::GetUUEncode(Prefix, 6, Out), 4);
        QByteArray Expected;
        QCOMPARE(NM::GetUUEncode(QByteArray("Ca\0", 3), 3, Expected), 4);
        QCOMPARE(Out, Expected);
    }

    void uuEncodeByte()
    {
        QCOMPARE(NM::GetUUEncodeByte(QByteArray()), QByteArray("`"));
        QCOMPARE(NM::GetUUEncodeByte(QByteArray(1, char(63))), QByteArray("_"));
        QCOMPARE(NM::GetUUEncodeByte(QByteArray("\0xyz", 4)), QByteArray(" "));
        // The value is not masked to six bits first: 0xF0 + 0x20 wraps to 0x10 in a byte.
        QCOMPARE(NM::GetUUEncodeByte(QByteArray(1, char(0xF0))), QByteArray(1, char(0x10)));
    }
};
DRX_TEST(TestNumberManipulation)

#include "tst_number_manipulation.moc"
