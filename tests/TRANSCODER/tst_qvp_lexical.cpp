/*
 * Checks the lexical layer of the QVP codec: which class each character belongs to, what text an
 * error code gives, and how a bracketed structure is read against a template. The character tests
 * call the predicates directly, and the first one compares them with a rule computed over all byte
 * values. The structure test passes one set of output variables through successive calls, so the
 * order of its steps matters.
 */
#include "drxtest.h"

#include "qvp_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

class TestQvpLexical : public QObject
{
    Q_OBJECT
private slots:
    void firstCommandCharacters()
    {
        // Digits, a to f, h, i, quotes and separators can belong to a value, so none may start a
        // command. Upper-case A to F stay allowed, because hexadecimal is lower case only.
        QByteArray const NotFirst("0123456789abcdefhi\",-.;[]");
        // The counter is an int because a char cannot reach 256 and the loop would not end.
        for (int B = 0; B < 256; ++B)
        {
            char const C = static_cast<char>(B);
            bool const Expected = B >= 0x21 && B <= 0x7E && !NotFirst.contains(C);
            QVERIFY2(QVP::CharIsFirstCmdChar(C) == Expected, qPrintable(QString::number(B)));
            // The classic class is wider: 'a' or '[' passes here but not as a first character.
            bool const Classic = B >= 0x21 && B <= 0x7E && !(C >= '0' && C <= '9') && C != ',';
            QVERIFY2(QVP::CharIsClassicCmdChar(C) == Classic, qPrintable(QString::number(B)));
        }
        for (char C : QByteArray("gjABCDEF?!#&"))
            QVERIFY(QVP::CharIsFirstCmdChar(C));
    }

    void classes()
    {
        QVERIFY(QVP::CharIsStringSeparator('"'));
        QVERIFY(QVP::CharIsStringSeparator(QChar('"')));
        QVERIFY(!QVP::CharIsStringSeparator('\''));
        QVERIFY(QVP::CharIsIndexDelimiter(','));
        QVERIFY(QVP::CharIsHexaPrefix('h') && !QVP::CharIsHexaPrefix('H'));
        QVERIFY(QVP::CharIsIeeeFloatPrefix('i') && !QVP::CharIsIeeeFloatPrefix('I'));
        QVERIFY(QVP::CharIsHexadecimal('a') && QVP::CharIsHexadecimal('f'));
        // Only the letters a to f are in this class; '0' is not, so code reading hexadecimal must
        // accept digits separately.
        QVERIFY(!QVP::CharIsHexadecimal('A') && !QVP::CharIsHexadecimal('g') && !QVP::CharIsHexadecimal('0'));
        for (char C : QByteArray(";[]"))
            QVERIFY(QVP::CharIsArraySeparator(C));
        QVERIFY(QVP::CharIsSignedSeparator('-') && QVP::CharIsFloatSeparator('.'));
        // The space belongs to no class.
        char const Space = ' ';
        QVERIFY(!QVP::CharIsFirstCmdChar(Space) && !QVP::CharIsClassicCmdChar(Space) && !QVP::CharIsNumeric(Space) &&
                !QVP::CharIsHexadecimal(Space) && !QVP::CharIsArraySeparator(Space) && !QVP::CharIsPrintable(Space));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "NO_ERROR";
        QTest::newRow("1") << 1 << "E10";
        QTest::newRow("2") << 2 << "E11";
        QTest::newRow("3") << 3 << "E12";
        QTest::newRow("4") << 4 << "E13";
        // Codes outside 1 to 4 fall back to the text of code 0.
        QTest::newRow("5") << 5 << "NO_ERROR";
        QTest::newRow("-1") << -1 << "NO_ERROR";
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        // The two terminators differ, so the "\r\n" expected below shows that the first one ends
        // error replies.
        CLASS_QVP_TRANSCODER_DEVICE Codec({}, QVP::TERM_CR_LF, QVP::TERM_LF, false, true, false, false);
        QCOMPARE(Codec.GetErrorStringFromErrorCode(static_cast<QVP::T_ERRORCODE>(code)), text);
        QCOMPARE(Codec.GetErrorString(static_cast<QVP::T_ERRORCODE>(code)), text + "\r\n");
    }

    void structReader()
    {
        // The template's values only give types: int, string, list of unsigned, float.
        QList<QVariant> const Template{QVariant(0), QVariant(QString()), QVariant(QList<QVariant>{QVariant(0u)}),
                                       QVariant(0.0)};
        // The string holds ';' and ']' to show that separators inside quotes end nothing.
        QByteArray const Text("[-1;\"a;]b\";[2];1.5]");
        int End = 0;
        QVariant Value;
        QVP::T_ERRORCODE Error = QVP::NO_ERROR;
        QVERIFY(QVP::DecodeStructData(Text, 0, Text.size(), &End, &Value, Template, &Error));
        QCOMPARE(Repr(Value), QString("list:(i:-1,s:a;]b,list:(u:2),f:3fc00000)"));
        QCOMPARE(End, Text.size());
        // Two elements against a template of four must fail.
        QByteArray const Short("[1;\"a\"]");
        QVERIFY(!QVP::DecodeStructData(Short, 0, Short.size(), &End, &Value, Template, &Error));
        QCOMPARE(Error, QVP::E13);
        Error = QVP::NO_ERROR;
        QVERIFY(!QVP::DecodeStructData(Short, 0, 0, &End, &Value, Template, &Error));
        QCOMPARE(Error, QVP::E10);
    }
};

DRX_TEST(TestQvpLexical)
#include "tst_qvp_lexical.moc"
