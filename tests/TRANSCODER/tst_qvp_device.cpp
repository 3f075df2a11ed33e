/*
 * Drives the ASCII protocol from both ends. The device codec takes commands, with indexes and
 * value ahead of the code, and the controller codec takes answers, with the code first. Most tests
 * push bytes through Receive, which stores a block under a peer's key and decodes until nothing
 * complete is left, then compare events and error answer. Because unfinished bytes and the state
 * of a refused line stay with the key between calls, the order of the steps inside a test matters.
 */
#include "drxtest.h"

#include "qvp_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderController.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"

// Names the reception buffer used unless a test passes another key. It has to be registered with a
// codec before bytes are accepted under it.
static QString const KEY = QStringLiteral("127.0.0.1_5000");

// Collects what one block produced: whether it was accepted, the events of all its complete
// messages and the joined error answer.
struct Reception
{
    // Stays false when the key is not registered; an empty block under a registered key still
    // counts as taken.
    bool Taken = false;
    QList<EVT> Events;
    // Holds the error codes without the terminator at the end, unlike the answer from
    // DecodeFromString.
    QByteArray Answer;
};

// One block through the binding's sequence: take it, then decode until no
// complete message is left.
static Reception Receive(CLASS_VARS_TRANSCODER &Codec, QByteArray const &Block, QString const &Key = KEY)
{
    Reception R;
    // This call can already fill the answer, before any decoding, when a line grows over the
    // reception cap.
    R.Taken = Codec.NewDataReceived(Block, R.Answer, Key);
    if (R.Taken)
    {
        // Bounds the loop, so a Decode that kept returning true would end in a failed comparison
        // and not in an endless test.
        int Guard = 0;
        while (Codec.Decode(R.Events, R.Answer, Key) && ++Guard < 10000)
        {
        }
    }
    return R;
}

// Tests share no codec state: each one that decodes builds its own fixture and codec.
class TestQvpDevice : public QObject
{
    Q_OBJECT
private slots:
    // Each row is one line without its terminator. The answers follow a pattern: E10 when no
    // command can be recognised, E11 for an index that is malformed or out of range, E12 for the
    // wrong number of indexes and E13 for a value that is not accepted.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QByteArray>("answer");

        // Command framing, codes and indexes (the value texts of every kind:
        // tests/VARS_FORMS). Variable without index
        QTest::newRow("read") << QByteArray("SYrdy") << "R xREADY 0" << QByteArray();
        QTest::newRow("write 1") << QByteArray("1SYrdy") << "W xREADY 0 b:1" << QByteArray();
        // The comma makes the 1 an index, and this variable has none.
        QTest::newRow("index on plain variable") << QByteArray("1,SYrdy") << "" << QByteArray("E12");
        QTest::newRow("leading comma") << QByteArray(",1SYrdy") << "" << QByteArray("E10");
        // Code matching
        QTest::newRow("two bare codes") << QByteArray("SYrdy?") << "R xREADY 0 | R xDEV 0" << QByteArray();
        QTest::newRow("shorter code") << QByteArray("SYr") << "R xSHORT 0" << QByteArray();
        // "SYrdy" does not match here but the shorter "SYr" does, so 5 goes to Short. The
        // remaining "dQ" starts no code and gives E10; the write already decoded is kept.
        QTest::newRow("longest prefix") << QByteArray("5SYrdQ") << "W xSHORT 0 u:5" << QByteArray("E10");
        QTest::newRow("rest not a command") << QByteArray("SYrd") << "R xSHORT 0" << QByteArray("E10");
        QTest::newRow("no matching code") << QByteArray("ZZzzz") << "" << QByteArray("E10");
        QTest::newRow("digits only") << QByteArray("12345") << "" << QByteArray("E10");
        QTest::newRow("good then unknown") << QByteArray("1SYrdyZZzzz") << "W xREADY 0 b:1" << QByteArray("E10");
        // 2 is no bool, so the second command fails. The third is valid by itself but is not run,
        // as a failure ends the line.
        QTest::newRow("failure drops the rest")
            << QByteArray("1SYrdy2SYrdy0SYrdy") << "W xREADY 0 b:1" << QByteArray("E13");
        // With a line feed as terminator, the carriage return is left over after the read and is
        // treated as an unknown command.
        QTest::newRow("cr at end") << QByteArray("SYrdy\r") << "R xREADY 0" << QByteArray("E10");
        // The space stands where a value is expected, so the code is found and the value refused:
        // E13, not E10.
        QTest::newRow("space is no code") << QByteArray(" SYrdy") << "" << QByteArray("E13");
        // Two dimensions 1..4 x 1..8
        QTest::newRow("2d read") << QByteArray("1,2,GRtwo") << "R xGRID 1" << QByteArray();
        // The last number before the code, with no comma behind it, is the value; those with a
        // comma are indexes. Row 1 and column 2 give (1 - 1) * 8 + (2 - 1) = 1.
        QTest::newRow("2d write") << QByteArray("1,2,5GRtwo") << "W xGRID 1 u:5" << QByteArray();
        QTest::newRow("2d last") << QByteArray("4,8,GRtwo") << "R xGRID 31" << QByteArray();
        // The prefix h marks a hexadecimal number, in indexes and value alike. h3 and h7 give 2 *
        // 8 + 6 = 22, and h64 is 100, the highest value allowed.
        QTest::newRow("2d hex") << QByteArray("h3,h7,h64GRtwo") << "W xGRID 22 u:100" << QByteArray();
        // Only the 1 counts as an index; the 2 has no comma after it and is taken as the value.
        QTest::newRow("2d one index") << QByteArray("1,2GRtwo") << "" << QByteArray("E12");
        QTest::newRow("2d three indexes") << QByteArray("1,2,3,5GRtwo") << "" << QByteArray("E12");
        // A bare code would mean all elements, which this codec has switched off; readAllFlag
        // covers the other setting.
        QTest::newRow("2d bare") << QByteArray("GRtwo") << "" << QByteArray("E12");
        QTest::newRow("2d value only") << QByteArray("5GRtwo") << "" << QByteArray("E12");
        QTest::newRow("2d above range") << QByteArray("5,1,GRtwo") << "" << QByteArray("E11");
        QTest::newRow("2d below range") << QByteArray("0,1,GRtwo") << "" << QByteArray("E11");
        // An empty place followed by a further index gives E11, while the next row, with the code
        // right after the two commas, gives E12.
        QTest::newRow("2d empty index") << QByteArray("1,,3,GRtwo") << "" << QByteArray("E11");
        QTest::newRow("2d comma pair") << QByteArray("1,,GRtwo") << "" << QByteArray("E12");
        // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. It must be refused
        // and not wrap around to a small number.
        QTest::newRow("2d huge index") << QByteArray("4294967296,1,GRtwo") << "" << QByteArray("E11");
        QTest::newRow("2d value over max") << QByteArray("1,2,101GRtwo") << "" << QByteArray("E13");
        QTest::newRow("2d leading comma") << QByteArray(",1,2,GRtwo") << "" << QByteArray("E10");
        // One dimension 1..32
        QTest::newRow("1d hex index") << QByteArray("h1f,LNone") << "R xLINE 30" << QByteArray();
        // h1f is 31, and with a lower bound of 1 that is element 30. The next rows go to the edge:
        // h20 is the last index and h21 is too high.
        QTest::newRow("1d hex write") << QByteArray("h1f,1LNone") << "W xLINE 30 b:1" << QByteArray();
        QTest::newRow("1d hex top") << QByteArray("h20,LNone") << "R xLINE 31" << QByteArray();
        QTest::newRow("1d hex out") << QByteArray("h21,LNone") << "" << QByteArray("E11");
        QTest::newRow("1d hex prefix alone") << QByteArray("h,LNone") << "" << QByteArray("E11");
        // Upper-case letters are not read as hexadecimal digits, with or without the prefix, so no
        // command is recognised.
        QTest::newRow("1d upper-case index") << QByteArray("A,LNone") << "" << QByteArray("E10");
        QTest::newRow("1d upper-case hex") << QByteArray("hA,LNone") << "" << QByteArray("E10");
        QTest::newRow("1d comma only") << QByteArray(",LNone") << "" << QByteArray("E10");
        // This dimension starts at 0, so index 0 is valid and addresses element 0.
        QTest::newRow("dim from 0") << QByteArray("0,1RWval") << "W xROW 0 u:1" << QByteArray();
        // Strings
        QTest::newRow("string comma") << QByteArray("\"a,b\"DVlab") << "W xLABEL 0 s:a,b" << QByteArray();
        // The escaped quote does not end the string, so the "SYrdy" behind it is text and no
        // command. The backslash is gone from the decoded value.
        QTest::newRow("string with code inside")
            << QByteArray("\"a\\\"SYrdy\"DVlab") << "W xLABEL 0 s:a\"SYrdy" << QByteArray();
        QTest::newRow("string then read") << QByteArray("\"x\"DVlab?") << "W xLABEL 0 s:x | R xDEV 0" << QByteArray();
        // Without a closing quote the string runs to the end of the line, so "DVlab" is not found
        // as a code.
        QTest::newRow("string unterminated") << QByteArray("\"abcDVlab") << "" << QByteArray("E10");
        QTest::newRow("string no code") << QByteArray("\"x\"") << "" << QByteArray("E10");
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, events);
        QFETCH(QByteArray, answer);
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);
        // The terminator is added here; without it the line would wait in the buffer and yield
        // nothing.
        Reception const R = Receive(Codec, line + '\n');
        QVERIFY(R.Taken);
        QCOMPARE(Repr(R.Events), events);
        QCOMPARE(R.Answer, answer);
    }

    // With the fourth argument true, a bare code on an indexed variable becomes one RN event at
    // index 0. A value without indexes, "5GRtwo", is still refused with E12.
    void readAllFlag()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, true, true, false, false);
        Codec.RegisterBufferKey(KEY);
        Reception const R = Receive(Codec, "GRtwo\n1,1,GRtwo5GRtwo\n");
        QCOMPARE(Repr(R.Events), QString("RN xGRID 0 | R xGRID 0"));
        QCOMPARE(R.Answer, QByteArray("E12"));
    }

    // The last argument suppresses the error codes and nothing else: the bad write is still
    // dropped and the good one before it kept.
    void silentErrors()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, true);
        Codec.RegisterBufferKey(KEY);
        Reception const R = Receive(Codec, "ZZ\n1SYrdy2SYrdy\n");
        QCOMPARE(Repr(R.Events), QString("W xREADY 0 b:1"));
        QCOMPARE(R.Answer, QByteArray());
    }

    // One codec runs through all the steps, so each step starts with whatever the one before left
    // in the buffer.
    void stream()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);

        // Empty lines and an empty block yield nothing.
        Reception R = Receive(Codec, "\n\n");
        QVERIFY(R.Taken);
        QVERIFY(R.Events.isEmpty());
        QVERIFY(R.Answer.isEmpty());
        R = Receive(Codec, QByteArray());
        QVERIFY(R.Taken);
        QVERIFY(R.Events.isEmpty());

        // Two failing lines in one reception: one answer holding both codes.
        R = Receive(Codec, "ZZ\n1,SYrdy\n");
        // The two codes follow each other directly, with no terminator between them.
        QCOMPARE(R.Answer, QByteArray("E10E12"));

        // A message split over receptions is decoded once complete.
        R = Receive(Codec, "1,2,");
        QVERIFY(R.Taken);
        QVERIFY(R.Events.isEmpty());
        R = Receive(Codec, "5GR");
        QVERIFY(R.Events.isEmpty());
        // The third block completes "1,2,5GRtwo" and leaves a fresh "SY" behind, which the last
        // block turns into "SYrdy".
        R = Receive(Codec, "two\n\nSYrdy\nSY");
        QCOMPARE(Repr(R.Events), QString("W xGRID 1 u:5 | R xREADY 0"));
        R = Receive(Codec, "rdy\n");
        QCOMPARE(Repr(R.Events), QString("R xREADY 0"));
    }

    // A long line is decoded a slice of its commands a call, in order: bytes
    // that come meanwhile wait behind the rest of the line, and a command
    // that fails in a later slice drops the rest of its line alone.
    void longLineInSlices()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);
        // Taken from the codec, so the counts below stay right if the slice size changes.
        int const Slice = CLASS_QVP_TRANSCODER_DEVICE::DECODE_SLICE;
        QByteArray Line;
        QStringList Expected;
        for (int Position = 0; Position < 3 * Slice + 5; ++Position)
        {
            // Values alternate, so a lost, repeated or swapped command changes the expected text.
            Line += Position % 2 == 0 ? "0SYrdy" : "1SYrdy";
            Expected << (Position % 2 == 0 ? "W xREADY 0 b:0" : "W xREADY 0 b:1");
        }
        QByteArray Answer;
        // Uses the codec directly, because Receive would decode everything at once. The "SY" at
        // the end stays open until more bytes arrive.
        QVERIFY(Codec.NewDataReceived(Line + "\nSY", Answer, KEY));
        QList<EVT> Events;
        QVERIFY(Codec.Decode(Events, Answer, KEY));
        QCOMPARE(Events.size(), Slice);
        QByteArray Failing;
        for (int Position = 0; Position < Slice + 2; ++Position)
            Failing += "SYrdy";
        // Sent while most of the long line is still undecoded. "rdy" completes the waiting "SY",
        // followed by a line that fails after Slice + 2 good commands and a last, valid line.
        QVERIFY(Codec.NewDataReceived("rdy\n" + Failing + "ZZzzz" + Failing + "\n1SYrdy\n", Answer, KEY));
        QList<int> Sizes;
        // Decode appends to Events, so the growth per call is the size of that slice.
        for (int Before = Events.size(); Codec.Decode(Events, Answer, KEY); Before = Events.size())
            Sizes << Events.size() - Before;
        // The long line has 2 * Slice + 5 commands left, then comes the completed read. The
        // failing line gives Slice and 2 events before its error, and the last line gives one; a
        // slice does not reach into the next line.
        QCOMPARE(Sizes, (QList<int>{Slice, Slice, 5, 1, Slice, 2, 1}));
        Expected << "R xREADY 0";
        for (int Position = 0; Position < Slice + 2; ++Position)
            Expected << "R xREADY 0";
        Expected << "W xREADY 0 b:1";
        QCOMPARE(Repr(Events), Expected.join(" | "));
        QCOMPARE(Answer, QByteArray("E10"));
    }

    // The halves of two lines arrive interleaved. With one shared buffer, the first line feed
    // would end "1SYDVlrdy" instead of "1SYrdy".
    void peersKeepTheirBytes()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        QString const Other("127.0.0.1_5001");
        Codec.RegisterBufferKey(KEY);
        Codec.RegisterBufferKey(Other);
        QVERIFY(Receive(Codec, "1SY", KEY).Events.isEmpty());
        QVERIFY(Receive(Codec, "DVl", Other).Events.isEmpty());
        QCOMPARE(Repr(Receive(Codec, "rdy\n", KEY).Events), QString("W xREADY 0 b:1"));
        QCOMPARE(Repr(Receive(Codec, "ab\n", Other).Events), QString("R xLABEL 0"));
    }

    void keys()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        QVERIFY(!Codec.IsDataRemaining());
        QByteArray Answer;
        // Without a registered key both calls return false and leave events and answer as they
        // were.
        QVERIFY(!Codec.NewDataReceived("SYrdy\n", Answer, KEY));
        QList<EVT> Events;
        QVERIFY(!Codec.Decode(Events, Answer, KEY));
        QVERIFY(Events.isEmpty());
        QVERIFY(Answer.isEmpty());

        Codec.RegisterBufferKey(KEY);
        // True although no byte has arrived yet: the result depends on a key being registered, not
        // on bytes waiting.
        QVERIFY(Codec.IsDataRemaining());
        // Left without a terminator on purpose. If it survived the next registration, a write
        // would be decoded ahead of the read.
        QVERIFY(Codec.NewDataReceived("1SYrdy", Answer, KEY));
        // A second registration starts from an empty buffer.
        Codec.RegisterBufferKey(KEY);
        QCOMPARE(Repr(Receive(Codec, "SYrdy\n").Events), QString("R xREADY 0"));
        Codec.UnregisterBufferKey(KEY);
        // Removing a key twice, or one that was not registered, must be harmless.
        Codec.UnregisterBufferKey(KEY);
        Codec.UnregisterBufferKey("never");
        QVERIFY(!Codec.IsDataRemaining());
    }

    void receptionCap()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);
        QByteArray Answer;
        // One byte below the cap, then exactly at it: neither gives an error yet.
        QVERIFY(Codec.NewDataReceived(QByteArray(QVP::RECEPTION_CAP - 1, 'x'), Answer, KEY));
        QVERIFY(Codec.NewDataReceived("x", Answer, KEY));
        QVERIFY(Answer.isEmpty());
        // One byte more without terminator: the line is refused whole, its
        // end too (the command before its terminator is not run).
        QVERIFY(Codec.NewDataReceived("x", Answer, KEY));
        QCOMPARE(Answer, QByteArray("E10"));
        // These bytes still belong to the refused line, so they are dropped without a second E10.
        // The line feed in the next block ends that state.
        Reception R = Receive(Codec, "1SYrdy");
        QVERIFY(R.Events.isEmpty() && R.Answer.isEmpty());
        R = Receive(Codec, "\nSYrdy\n");
        QCOMPARE(Repr(R.Events), QString("R xREADY 0"));
        QVERIFY(R.Answer.isEmpty());

        // Complete lines before and after a refused one are run; one E10 a refused line.
        QByteArray const Over(QVP::RECEPTION_CAP + 1, 'x');
        // Each refused line reports once, here with a terminator between the two codes.
        R = Receive(Codec, "1SYrdy\n" + Over + "\nSYrdy\n" + Over + "\n");
        QCOMPARE(Repr(R.Events), QString("W xREADY 0 b:1 | R xREADY 0"));
        QCOMPARE(R.Answer, QByteArray("E10\nE10"));
        R = Receive(Codec, "1SYrdy\n" + Over);
        QCOMPARE(Repr(R.Events), QString("W xREADY 0 b:1"));
        QCOMPARE(R.Answer, QByteArray("E10"));
        // The first "SYrdy" is the tail of the refused line and is lost with it, which is why one
        // read comes out and not two.
        R = Receive(Codec, "SYrdy\nSYrdy\n");
        QCOMPARE(Repr(R.Events), QString("R xREADY 0"));
        QVERIFY(R.Answer.isEmpty());

        // A remainder within the cap waits for its terminator.
        R = Receive(Codec, "SYrdy\n" + QByteArray(QVP::RECEPTION_CAP - 6, 'x'));
        QVERIFY(R.Answer.isEmpty());
        // The five characters bring the waiting line to one byte under the cap. It is decoded as
        // usual, and E10 comes from the unknown code at its start, which also drops the "SYrdy" at
        // its end.
        R = Receive(Codec, "SYrdy\n");
        QCOMPARE(R.Answer, QByteArray("E10"));
        QVERIFY(R.Events.isEmpty());
        // A line as long as the cap is taken.
        Receive(Codec, QByteArray(QVP::RECEPTION_CAP, 'x'));
        // The E10 here belongs to decoding: the line was accepted and its content matches no code.
        R = Receive(Codec, "\nSYrdy\n");
        QVERIFY(R.Taken);
        QCOMPARE(Repr(R.Events), QString("R xREADY 0"));
        QCOMPARE(R.Answer, QByteArray("E10"));
    }

    // Commands of one line over the cap, as a client writes them in blocks:
    // none is run, one E10, and the next line is.
    void overLongLineInBlocks_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("block");
        // 30000 commands of 6 bytes are 180000 bytes, spread over three blocks. Valid commands are
        // used so that any that slipped through would appear as events.
        QTest::newRow("30000 one-character writes") << QByteArray("1SYrdy") << 30000 << 65536;
        QTest::newRow("15000 label writes") << QByteArray("\"a label of the device\"SYrdy") << 15000 << 4096;
        QTest::newRow("one byte over, in blocks of 1000") << QByteArray("x") << QVP::RECEPTION_CAP + 1 << 1000;
    }
    void overLongLineInBlocks()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, count);
        QFETCH(int, block);
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);
        // The repeated commands have no terminator between them and form a single line; the read
        // after it shows that the codec recovers.
        QByteArray const Stream = command.repeated(count) + "\nSYrdy\n";
        Reception All;
        for (int At = 0; At < Stream.size(); At += block)
        {
            Reception const R = Receive(Codec, Stream.mid(At, block));
            All.Events += R.Events;
            // A line feed is added per reception that answered, so the final "E10\n" proves that
            // one reception alone reported the error.
            if (!R.Answer.isEmpty())
                All.Answer += R.Answer + "\n";
        }
        QCOMPARE(Repr(All.Events), QString("R xREADY 0"));
        QCOMPARE(All.Answer, QByteArray("E10\n"));
    }

    // A two-byte terminator split between two blocks ends a refused line.
    void overLongLineSplitTerminator()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_CR_LF, QVP::TERM_CR_LF, false, true, false, false);
        Codec.RegisterBufferKey(KEY);
        // The first half of the terminator ends this block. The codec has to remember it while
        // dropping the line, or the "\n" that follows would not end the refused line and the read
        // would be swallowed too.
        Reception R = Receive(Codec, QByteArray(QVP::RECEPTION_CAP + 1, 'x') + "\r");
        QCOMPARE(R.Answer, QByteArray("E10"));
        R = Receive(Codec, "\nSYrdy\r\n");
        QCOMPARE(Repr(R.Events), QString("R xREADY 0"));
        QVERIFY(R.Answer.isEmpty());
    }

    // Decodes a text in one go, with no key registered and no terminator needed.
    void decodeFromString()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false, false);
        QList<EVT> Events;
        QByteArray Answer;
        QVERIFY(Codec.DecodeFromString("SYrdy", Events, Answer));
        QCOMPARE(Repr(Events), QString("R xREADY 0"));
        Events.clear();
        // Line feeds inside the text are removed, not treated as the end of a message, so both
        // parts join to "1SYrdy".
        QVERIFY(Codec.DecodeFromString("1SY\nrdy\n", Events, Answer));
        QCOMPARE(Repr(Events), QString("W xREADY 0 b:1"));
        QVERIFY(Answer.isEmpty());
        Events.clear();
        // Returns false as soon as something fails, although the read before it is delivered. The
        // answer includes the terminator.
        QVERIFY(!Codec.DecodeFromString("SYrdyZZ", Events, Answer));
        QCOMPARE(Repr(Events), QString("R xREADY 0"));
        QCOMPARE(Answer, QByteArray("E10\n"));
        // A text that holds nothing but a terminator has no command and counts as failed.
        QVERIFY(!Codec.DecodeFromString("\n", Events, Answer));
    }

    void terminators_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cr lf") << 0 << QByteArray("\r\n");
        QTest::newRow("lf") << 1 << QByteArray("\n");
        // The length is passed because a zero byte would otherwise end the literal and leave an
        // empty array.
        QTest::newRow("nul") << 2 << QByteArray("\0", 1);
        QTest::newRow("lf nul") << 3 << QByteArray("\n\0", 2);
        // A number outside the four modes falls back to carriage return and line feed.
        QTest::newRow("other") << 7 << QByteArray("\r\n");
    }
    void terminators()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, bytes);
        QvpFixture F;
        QVP::T_TERM_MODE const Mode = static_cast<QVP::T_TERM_MODE>(mode);
        CLASS_QVP_TRANSCODER_DEVICE Codec(F.Lists, Mode, Mode, false, true, false, false);
        QCOMPARE(Codec.GetEncodeTerm(), bytes);
        QCOMPARE(Codec.GetDecodeTerm(), bytes);
        // Built with an explicit size, so that a zero byte in the terminator stays part of the
        // expected text.
        QCOMPARE(Codec.GetErrorString(QVP::E11), QString("E11") + QString::fromLatin1(bytes.constData(), bytes.size()));
        Codec.RegisterBufferKey(KEY);
        Reception const R = Receive(Codec, "1SYrdy" + bytes + "SYrdy" + bytes);
        QCOMPARE(Repr(R.Events), QString("W xREADY 0 b:1 | R xREADY 0"));
        EVT Event;
        Event.VarDesc = &F.Ready;
        Event.Value = true;
        QByteArray Out;
        Codec.Encode(Event, Out);
        // A device writes the code first and the value after it, the reverse of the commands it
        // receives.
        QCOMPARE(Out, "SYrdy1" + bytes);
    }

    // Lists are entered in the order given, so for a code used twice the variable of the last list
    // wins.
    void laterCodeReplacesEarlier()
    {
        QvpFixture F;
        CLASS_VARS_BOOL Twin(99, 99, "T", "G", "S", "xTWIN", 0, false, false, nullptr, nullptr, "SYrdy", "SYrdy", 0, 0,
                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL");
        QList<CLASS_VARS *> Second{&Twin};
        CLASS_QVP_TRANSCODER_DEVICE Codec({&F.External, &Second}, QVP::TERM_LF, QVP::TERM_LF, false, true, false,
                                          false);
        QCOMPARE(Codec.GetCodeTable().value("SYrdy"), static_cast<CLASS_VARS *>(&Twin));
    }

    void controller()
    {
        QvpFixture F;
        CLASS_QVP_TRANSCODER_CONTROLLER Codec(F.Lists, QVP::TERM_LF, QVP::TERM_LF, false, true, false);
        // The controller looks up incoming lines by the answer code. Row shows the difference, as
        // its two codes are not the same.
        QVERIFY(Codec.GetCodeTable().contains("RWrsp"));
        QVERIFY(!Codec.GetCodeTable().contains("RWval"));

        EVT Event;
        Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Event.VarDesc = &F.Row;
        Event.LinearIndex = 2;
        Event.Value = 7u;
        // Old content shows that Encode replaces the buffer and does not append to it.
        QByteArray Out("stale");
        Codec.Encode(Event, Out);
        QCOMPARE(Out, QByteArray("2,7RWval\n"));
        Event.EvtType = CLASS_VARS_TRANSCODER::READ_IDX;
        // The event still holds the value 7, but a read sends the index alone.
        Codec.Encode(Event, Out);
        QCOMPARE(Out, QByteArray("2,RWval\n"));
        // LinearIndex is still 2, but this variable has no index. The 2 in "2BFfld" is the value
        // of the bit field with bit 1 set; an index would be followed by a comma.
        Event.VarDesc = &F.Field;
        Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        QBitArray Bits(4);
        Bits.setBit(1);
        Event.Value = Bits;
        Codec.Encode(Event, Out);
        QCOMPARE(Out, QByteArray("2BFfld\n"));

        Codec.RegisterBufferKey(KEY);
        // Of these eight lines four give events. The error code, the unknown code, the bare
        // indexed variable and the value without a code are skipped, and the controller sends no
        // error back for them.
        Reception R = Receive(Codec, "RWrsp2,7\nE10\nSYrdy1\nSYrdy\nZZzzz\nGRtwo\ni3fc00000\nFLvali3fc00000\n");
        QCOMPARE(Repr(R.Events), QString("W xROW 2 u:7 | W xREADY 0 b:1 | R xREADY 0 | W xFLOAT 0 f:3fc00000"));
        QVERIFY(R.Answer.isEmpty());

        // With the read-all flag set, the bare "GRtwo" skipped above becomes an RN event. The
        // second line puts indexes and value behind the code: 4,8 is element 31.
        CLASS_QVP_TRANSCODER_CONTROLLER ReadAll(F.Lists, QVP::TERM_LF, QVP::TERM_LF, true, true, false);
        ReadAll.RegisterBufferKey(KEY);
        QCOMPARE(Repr(Receive(ReadAll, "GRtwo\nGRtwo4,8,100\n").Events), QString("RN xGRID 0 | W xGRID 31 u:100"));

        QList<EVT> Events;
        QByteArray Answer;
        QVERIFY(Codec.DecodeFromString("SYrdy0", Events, Answer));
        QCOMPARE(Repr(Events), QString("W xREADY 0 b:0"));
        // The bad value is reported through the return value alone, with the answer left empty.
        QVERIFY(!Codec.DecodeFromString("SYrdy2", Events, Answer));
        QVERIFY(Answer.isEmpty());

        QVERIFY(!Codec.Decode(Events, Answer, "unknown"));
    }
};

DRX_TEST(TestQvpDevice)
#include "tst_qvp_device.moc"
