/*
 * Checks the QVP value readers, the escaping helpers and the encoding of indexed variables. Most
 * cases are table rows giving a reader name, an input and the expected text; RunReader turns the
 * name into a call and folds value or error into one string, so a single comparison covers both.
 * The remaining tests call the codec directly where the stop position, an untouched output or the
 * encoded bytes matter. For the table tests, Qt Test runs the _data slot first and then the test
 * slot once for each row.
 */
#include "drxtest.h"

#include "qvp_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

// Runs one value reader over the whole text; returns the value's text form,
// or "E1x" on failure. *End receives where reading stopped.
static QString RunReader(QString const &Reader, QByteArray const &Text, CLASS_VARS_ENUM const &Enum, int *End)
{
    QVariant Value;
    // An unknown reader name leaves this as it is, so RunReader returns "NO_ERROR", which matches
    // no row and makes the mistake visible.
    QVP::T_ERRORCODE Error = QVP::NO_ERROR;
    int const Len = Text.size();
    bool Ok = false;
    *End = -1;
    // *End is -1 by now, so a reader that succeeds without setting it fails the position check in
    // readers().
    if (Reader == "dec")
        Ok = QVP::DecodeDecimalData(Text, 0, Len, End, &Value, &Error);
    else if (Reader == "sdec")
        Ok = QVP::DecodeSignedDecimalData(Text, 0, Len, End, &Value, &Error);
    else if (Reader == "float")
        Ok = QVP::DecodeFloatData(Text, 0, Len, End, &Value, &Error);
    else if (Reader == "str")
        Ok = QVP::DecodeStringData(Text, 0, Len, End, &Value, &Error);
    else if (Reader == "int[]")
        Ok = QVP::DecodeArrayData(Text, QMetaType::Int, 0, Len, End, &Value, &Error);
    else if (Reader == "uint[]")
        Ok = QVP::DecodeArrayData(Text, QMetaType::UInt, 0, Len, End, &Value, &Error);
    else if (Reader == "float[]")
        Ok = QVP::DecodeArrayData(Text, QMetaType::Double, 0, Len, End, &Value, &Error);
    else if (Reader == "bytes")
        Ok = QVP::DecodeArrayData(Text, QMetaType::QByteArray, 0, Len, End, &Value, &Error);
    else if (Reader == "bits")
        Ok = QVP::DecodeArrayData(Text, QMetaType::QBitArray, 0, Len, End, &Value, &Error);
    else if (Reader == "date[]")
        Ok = QVP::DecodeArrayData(Text, QMetaType::QDate, 0, Len, End, &Value, &Error);
    else if (Reader == "field")
        Ok = QVP::DecodeBitfieldData(Enum, Text, 0, Len, End, &Value, &Error);
    else if (Reader == "str[]")
        Ok = QVP::DecodeArrayString(Text, 0, Len, End, &Value, &Error);
    if (Ok)
        return Repr(Value);
    // This codec only serves to turn the code into its text, so it needs no variable lists.
    CLASS_QVP_TRANSCODER_DEVICE Codec({}, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
    return Codec.GetErrorStringFromErrorCode(Error);
}

class TestQvpValues : public QObject
{
    Q_OBJECT
private slots:
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("result");

        // Unsigned
        QTest::newRow("u max") << "dec" << QByteArray("4294967295") << "u:4294967295";
        // Eight digits f make 2^32 - 1, the largest unsigned value; the next two rows go one above
        // it in each notation.
        QTest::newRow("u hex max") << "dec" << QByteArray("hffffffff") << "u:4294967295";
        QTest::newRow("u over") << "dec" << QByteArray("4294967296") << "E13";
        QTest::newRow("u hex over") << "dec" << QByteArray("h100000000") << "E13";
        QTest::newRow("u minus") << "dec" << QByteArray("-1") << "E13";
        // A leading zero does not switch to octal.
        QTest::newRow("u leading zero") << "dec" << QByteArray("01") << "u:1";
        QTest::newRow("u hff") << "dec" << QByteArray("hff") << "u:255";
        QTest::newRow("u hFF") << "dec" << QByteArray("hFF") << "E13";
        QTest::newRow("u prefix alone") << "dec" << QByteArray("h") << "E13";
        QTest::newRow("u plus") << "dec" << QByteArray("+1") << "E13";
        QTest::newRow("u space") << "dec" << QByteArray("1 ") << "E13";
        // Reading does not stop quietly at the 'x' with the value 0: a foreign character makes the
        // whole value malformed. Only a comma ends a scalar early, as scalarStopsAtComma() shows.
        QTest::newRow("u 0x") << "dec" << QByteArray("0x10") << "E13";
        // Nothing to read gives E10, whereas text that is there but malformed gives E13.
        QTest::newRow("u empty") << "dec" << QByteArray() << "E10";
        // Signed
        QTest::newRow("s min") << "sdec" << QByteArray("-2147483648") << "i:-2147483648";
        // The minus sign comes after the prefix, not before it.
        QTest::newRow("s hex min") << "sdec" << QByteArray("h-80000000") << "i:-2147483648";
        QTest::newRow("s hex minus one") << "sdec" << QByteArray("h-1") << "i:-1";
        QTest::newRow("s over") << "sdec" << QByteArray("2147483648") << "E13";
        // Signed hexadecimal is sign and magnitude, not two's complement: h80000000 means
        // 2147483648, one above the maximum, and hffffffff is refused instead of giving -1, which
        // is written h-1.
        QTest::newRow("s hex over") << "sdec" << QByteArray("h80000000") << "E13";
        QTest::newRow("s hffffffff") << "sdec" << QByteArray("hffffffff") << "E13";
        QTest::newRow("s inner minus") << "sdec" << QByteArray("1-2") << "E13";
        QTest::newRow("s double minus") << "sdec" << QByteArray("--1") << "E13";
        QTest::newRow("s plus") << "sdec" << QByteArray("+1") << "E13";
        QTest::newRow("s minus alone") << "sdec" << QByteArray("-") << "E13";
        QTest::newRow("s max") << "sdec" << QByteArray("2147483647") << "i:2147483647";
        // Float
        QTest::newRow("f 1.5") << "float" << QByteArray("1.5") << "f:3fc00000";
        // Digits may be missing on one side of the point but not on both.
        QTest::newRow("f 5.") << "float" << QByteArray("5.") << "f:40a00000";
        QTest::newRow("f .5") << "float" << QByteArray(".5") << "f:3f000000";
        QTest::newRow("f point alone") << "float" << QByteArray(".") << "E13";
        QTest::newRow("f two points") << "float" << QByteArray("1.2.3") << "E13";
        // The decimal form takes no sign; a negative float has to come as its bit pattern, such as
        // ibf800000 for -1.0.
        QTest::newRow("f negative") << "float" << QByteArray("-1.5") << "E13";
        QTest::newRow("f exponent") << "float" << QByteArray("1e5") << "E13";
        // 1e60 would fit a double, so this row shows that the range applied is that of a 32-bit
        // float.
        QTest::newRow("f too large") << "float" << QByteArray("1" + QByteArray(60, '0')) << "E13";
        // A nonzero number too small for a float is refused rather than rounded to 0; a true zero,
        // as in the next row, passes.
        QTest::newRow("f underflow") << "float" << QByteArray("0." + QByteArray(60, '0') + "1") << "E13";
        QTest::newRow("f zero") << "float" << QByteArray("0.000") << "f:00000000";
        QTest::newRow("f ieee") << "float" << QByteArray("i3fc00000") << "f:3fc00000";
        QTest::newRow("f ieee negative") << "float" << QByteArray("ibf800000") << "f:bf800000";
        QTest::newRow("f ieee upper") << "float" << QByteArray("i3FC00000") << "E13";
        // A digit count other than eight is no error: i3f gives 0, and in the next row the digits
        // after the first eight are dropped. In both rows reading still has to reach the end of
        // the text.
        QTest::newRow("f ieee short") << "float" << QByteArray("i3f") << "f:00000000";
        QTest::newRow("f ieee long") << "float" << QByteArray("i3fc00000ff") << "f:3fc00000";
        // Comparing bit patterns as text makes this row possible, since a NaN is never equal to
        // itself.
        QTest::newRow("f ieee nan") << "float" << QByteArray("i7fc00000") << "f:7fc00000";
        QTest::newRow("f prefix alone") << "float" << QByteArray("i") << "E13";
        // Strings
        QTest::newRow("str plain") << "str" << QByteArray("\"abc\"") << "s:abc";
        QTest::newRow("str empty") << "str" << QByteArray("\"\"") << "s:";
        // One quote cannot both open and close the string.
        QTest::newRow("str one quote") << "str" << QByteArray("\"") << "E13";
        QTest::newRow("str no quotes") << "str" << QByteArray("abc") << "E13";
        QTest::newRow("str open") << "str" << QByteArray("\"abc") << "E13";
        QTest::newRow("str escaped quote") << "str" << QByteArray("\"a\\\"b\"") << "s:a\"b";
        QTest::newRow("str two backslashes") << "str" << QByteArray("\"a\\\\b\"") << "s:a\\b";
        // A backslash only protects the character after it, so \n gives the letter n and not a
        // line feed.
        QTest::newRow("str escaped letter") << "str" << QByteArray("\"a\\nb\"") << "s:anb";
        // An unescaped quote inside is kept as text; the string closes at the final quote.
        QTest::newRow("str inner quote") << "str" << QByteArray("\"a\"b\"") << "s:a\"b";
        QTest::newRow("str comma") << "str" << QByteArray("\"a,b\"") << "s:a,b";
        // The length is given because the constructor would otherwise stop at the NUL. The NUL
        // ends the string's text, yet End must still be 7, the full size.
        QTest::newRow("str nul after") << "str" << QByteArray("\"ab\"\0zz", 7) << "s:ab";
        // Here the NUL cuts the text before the closing quote, which leaves an open string.
        QTest::newRow("str nul inside") << "str" << QByteArray("\"ab\0c\"", 6) << "E13";
        QTest::newRow("str utf8") << "str" << QByteArray("\"\xc3\xa9\"") << QString("s:") + QChar(0xE9);
        // A byte order mark first is left out, as UTF-8 decoding does.
        QTest::newRow("str byte order mark") << "str" << QByteArray("\xef\xbb\xbf\"ab\"") << "s:ab";
        // Only one mark is dropped; the second then stands where the opening quote must be.
        QTest::newRow("str two marks") << "str" << QByteArray("\xef\xbb\xbf\xef\xbb\xbf\"ab\"") << "E13";
        // Text that is not valid UTF-8 is Latin-1, the device's own form of
        // its strings: what a client read is taken back unchanged. Valid
        // UTF-8 stays UTF-8, whatever else it could be.
        QTest::newRow("str latin-1") << "str" << QByteArray("\"Caf\xe9 No\xebl\"")
                                     << QString("s:Caf") + QChar(0xE9) + " No" + QChar(0xEB) + "l";
        // 0xE2 announces a three-byte sequence, but a quote follows, so the text is not valid
        // UTF-8.
        QTest::newRow("str broken sequence") << "str" << QByteArray("\"a\xe2\"") << QString("s:a") + QChar(0xE2);
        // The choice is made for the whole text: C3 A9 alone would be one character, but the stray
        // E9 turns all three bytes into Latin-1 characters.
        QTest::newRow("str latin-1 after utf-8")
            << "str" << QByteArray("\"\xc3\xa9\xe9\"") << QString("s:") + QChar(0xC3) + QChar(0xA9) + QChar(0xE9);
        // C0 AF is a two-byte form of '/', which UTF-8 forbids, so each byte becomes its own
        // character.
        QTest::newRow("str overlong") << "str" << QByteArray("\"\xc0\xaf\"")
                                      << QString("s:") + QChar(0xC0) + QChar(0xAF);
        // These bytes would encode U+D800, half of a surrogate pair, which is not valid UTF-8
        // either.
        QTest::newRow("str surrogate") << "str" << QByteArray("\"\xed\xa0\x80\"")
                                       << QString("s:") + QChar(0xED) + QChar(0xA0) + QChar(0x80);
        // This character lies above U+FFFF and takes two QChars, so the expected text is built
        // with fromUtf8.
        QTest::newRow("str utf-8 four bytes")
            << "str" << QByteArray("\"a\xf0\x9f\x98\x80\"") << QString::fromUtf8("s:a\xf0\x9f\x98\x80");
        QTest::newRow("str latin-1 escaped quote")
            << "str" << QByteArray("\"\xe9\\\"\xe8\"") << QString("s:") + QChar(0xE9) + "\"" + QChar(0xE8);
        QTest::newRow("str cr refused") << "str" << QByteArray("\"a\rb\"") << "E13";
        QTest::newRow("str lf refused") << "str" << QByteArray("\"a\nb\"") << "E13";
        // A backslash does not help: a raw CR is refused even when escaped.
        QTest::newRow("str escaped cr refused") << "str" << QByteArray("\"a\\\rb\"") << "E13";
        QTest::newRow("str empty text") << "str" << QByteArray() << "E10";
        // Lists
        QTest::newRow("bits list") << "bits" << QByteArray("[1;0;1]") << "bits:101";
        // Any nonzero element counts as a set bit.
        QTest::newRow("bits five is true") << "bits" << QByteArray("[5;0]") << "bits:10";
        QTest::newRow("bits malformed") << "bits" << QByteArray("[1;x]") << "E13";
        QTest::newRow("bits no bracket") << "bits" << QByteArray("1;0") << "E13";
        QTest::newRow("bytes") << "bytes" << QByteArray("[0;255;h10]") << "bytes:0,255,16";
        QTest::newRow("bytes over") << "bytes" << QByteArray("[256]") << "E13";
        // Empty brackets hold one empty element, which fails with E10 like the empty one in the
        // next row.
        QTest::newRow("bytes brackets alone") << "bytes" << QByteArray("[]") << "E10";
        QTest::newRow("bytes empty element") << "bytes" << QByteArray("[1;;2]") << "E10";
        QTest::newRow("bytes open") << "bytes" << QByteArray("[1;2") << "E13";
        // The element reader stops at the comma after 1, but in a list an element must reach the
        // next ';' or ']'.
        QTest::newRow("bytes element stops early") << "bytes" << QByteArray("[1,2]") << "E13";
        QTest::newRow("int list") << "int[]" << QByteArray("[-1;h-2;3]") << "list:(i:-1,i:-2,i:3)";
        QTest::newRow("uint list") << "uint[]" << QByteArray("[1;h10]") << "list:(u:1,u:16)";
        QTest::newRow("float list") << "float[]" << QByteArray("[1.5;i3fc00000]") << "list:(f:3fc00000,f:3fc00000)";
        // The text is a good list; it is the element type that the reader does not handle.
        QTest::newRow("unknown element type") << "date[]" << QByteArray("[1]") << "E13";
        // Bit field
        QTest::newRow("field 5") << "field" << QByteArray("5") << "bits:1010";
        QTest::newRow("field h5") << "field" << QByteArray("h5") << "bits:1010";
        // 21 is 16 + 4 + 1; bit 4 lies beyond the four-bit field and is dropped, which leaves 5.
        QTest::newRow("field 21 like 5") << "field" << QByteArray("21") << "bits:1010";
        QTest::newRow("field malformed") << "field" << QByteArray("[1;x]") << "E13";
        // String arrays
        QTest::newRow("str array") << "str[]" << QByteArray("[\"a\";\"b\"]") << "list:(s:a,s:b)";
        // The quotes around the ';' are escaped, so this is one element, a";"b, and not two.
        QTest::newRow("str array escaped") << "str[]" << QByteArray("[\"a\\\";\\\"b\"]") << "list:(s:a\";\"b)";
        QTest::newRow("str array empty parts") << "str[]" << QByteArray("[\"\";\"\"]") << "list:(s:,s:)";
        QTest::newRow("str array short") << "str[]" << QByteArray("[\"]") << "E13";
        QTest::newRow("str array cr") << "str[]" << QByteArray("[\"a\rb\"]") << "E13";
        QTest::newRow("str array latin-1")
            << "str[]" << QByteArray("[\"\xe9\";\"b\"]") << QString("list:(s:") + QChar(0xE9) + ",s:b)";
        QTest::newRow("str array utf-8") << "str[]" << QByteArray("[\"\xc3\xa9\";\"b\"]")
                                         << QString("list:(s:") + QChar(0xE9) + ",s:b)";
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, text);
        QFETCH(QString, result);
        QvpFixture F;
        int End = 0;
        QCOMPARE(RunReader(reader, text, F.Enum4, &End), result);
        // Texts of successful values start with a lower-case type name, so a leading 'E' can only
        // be an error. On success the reader must have used up the whole input; after an error the
        // position is not checked.
        if (!result.startsWith('E'))
            QCOMPARE(End, text.size());
    }

    void scalarStopsAtComma()
    {
        QByteArray const Text("12,5");
        int End = 0;
        QVariant Value;
        QVP::T_ERRORCODE Error = QVP::NO_ERROR;
        QVERIFY(QVP::DecodeDecimalData(Text, 0, Text.size(), &End, &Value, &Error));
        QCOMPARE(Value.toUInt(), 12u);
        // End is the index of the comma itself, so the caller can go on from there.
        QCOMPARE(End, 2);
        QCOMPARE(Error, QVP::NO_ERROR);
    }

    void readerPastBuffer()
    {
        QByteArray const Text("12");
        int End = 0;
        // The value 42 is a marker: it must still be there after the failed read.
        QVariant Value(42);
        QVP::T_ERRORCODE Error = QVP::NO_ERROR;
        // The requested range runs past the two bytes of the buffer, which counts as missing data
        // (E10) and not as a malformed value.
        QVERIFY(!QVP::DecodeDecimalData(Text, 1, 5, &End, &Value, &Error));
        QCOMPARE(Error, QVP::E10);
        QCOMPARE(Value.toInt(), 42);
        // The bit-field reader leaves the code as the list attempt set it.
        Error = QVP::E10;
        QvpFixture F;
        QVERIFY(!QVP::DecodeBitfieldData(F.Enum4, Text, 0, 0, &End, &Value, &Error));
        QCOMPARE(Error, QVP::E10);
    }

    void unescape_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("none") << "abc"
                              << "abc";
        QTest::newRow("one") << "a\\b"
                             << "ab";
        QTest::newRow("two") << "a\\\\b"
                             << "a\\b";
        // Behind the C++ escapes the input is a, three backslashes and a quote: the first pair
        // gives one backslash, and the third protects the quote.
        QTest::newRow("three") << "a\\\\\\\""
                               << "a\\\"";
        // A backslash with nothing after it is dropped.
        QTest::newRow("trailing") << "ab\\"
                                  << "ab";
        // Four become two, since each pair is reduced once and the result is not scanned again.
        QTest::newRow("four") << "\\\\\\\\"
                              << "\\\\";
    }
    void unescape()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The string is changed in place, so from here on the fetched input holds the result.
        QVP::UnescapeStringData(in);
        QCOMPARE(in, out);
        // Encoding goes the other way and puts a backslash before each quote and each backslash.
        QCOMPARE(QVP::EncodeStringData("a\"b\\c"), QString("a\\\"b\\\\c"));
    }

    void encodeIndexed_data()
    {
        QTest::addColumn<QString>("var");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("linear");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("text");
        // Linear indexes count from 0, while this variable's written index starts at 1, so 2
        // becomes 3.
        QTest::newRow("bool dim from 1") << "LNone" << 0 << 2 << QVariant(false) << QByteArray("LNone3,0\n");
        // With eight elements in a row, 22 splits into row 2 and column 6, written from 1 as 3,7;
        // the value 5 follows.
        QTest::newRow("two dims") << "GRtwo" << 0 << 8 * 2 + 6 << QVariant(5u) << QByteArray("GRtwo3,7,5\n");
        // A read request keeps the comma after the last index but has no value behind it.
        QTest::newRow("read request") << "GRtwo" << 1 << 0 << QVariant() << QByteArray("GRtwo1,1,\n");
        // Without an index there is no comma at all, just the name and the terminator.
        QTest::newRow("read no index") << "SYrdy" << 1 << 0 << QVariant() << QByteArray("SYrdy\n");
    }
    void encodeIndexed()
    {
        QFETCH(QString, var);
        QFETCH(int, type);
        QFETCH(int, linear);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, text);
        // The fixture is declared before the codec, so its lists are destroyed after it.
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        EVT Event;
        Event.EvtType = static_cast<CLASS_VARS_TRANSCODER::T_EVT_TYPE>(type);
        // The descriptor is looked up by name in the table of the same codec that encodes the
        // event.
        Event.VarDesc = Codec.GetCodeTable().value(var);
        Event.LinearIndex = linear;
        Event.Value = value;
        QByteArray Out;
        Codec.Encode(Event, Out);
        QCOMPARE(Out, text);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included
// after its definition.
DRX_TEST(TestQvpValues)
#include "tst_qvp_values.moc"
