#include "qvb_fixture.h"

using namespace QvbTest;

namespace
{
QByteArray const ReadCrc = Hex("817E1401 0400 0C69 051027 05 F230");
QByteArray const ReadNoCrc = Hex("817E1400 0400 3C5E 051027 05 0000");
QString const Key = "127.0.0.1_4000";
} // namespace

class TestQvbFraming : public QObject
{
    Q_OBJECT
    Vars V;

    QStringList Errors() { return ErrorTraces::Instance().Take(); }

private slots:
    void initTestCase() { Errors(); }
    void init() { Errors(); }

    void exampleFrames_data()
    {
        QTest::addColumn<bool>("crc");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("with payload CRC") << true << ReadCrc;
        QTest::newRow("without payload CRC") << false << ReadNoCrc;
    }
    void exampleFrames()
    {
        QFETCH(bool, crc);
        QFETCH(QByteArray, frame);
        std::unique_ptr<QVB> Qvb = V.Transcoder(true, false, crc);
        QByteArray Out;
        Qvb->Encode(Event(1, V.ById(ID_INT), 5), Out);
        QCOMPARE(Out.toHex(' '), frame.toHex(' '));
        QCOMPARE(Frame(Hex("05102705"), crc), frame);

        // Either transcoder decodes either form.
        std::unique_ptr<QVB> Other = V.Transcoder(true, false, !crc);
        Other->RegisterBufferKey(Key);
        QByteArray Answer;
        QVERIFY(Other->NewDataReceived(frame, Answer, Key));
        QList<EVT> Events;
        QVERIFY(!Other->Decode(Events, Answer, Key));
        QCOMPARE(EventTexts(Events), QStringList{"READ_IDX 10000 5"});
        QVERIFY(Answer.isEmpty());
        QVERIFY(!Other->IsDataRemaining());
        QCOMPARE(Errors(), QStringList());
    }

    // Each case feeds the blocks one by one, decoding after each, and checks
    // the events, what the buffer keeps and the traces.
    void streams_data()
    {
        QTest::addColumn<QList<QByteArray>>("blocks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QStringList>("traces");

        QByteArray const Write = Frame(Hex("00112706FEFFFFFF"));
        QByteArray const ReadAll = Frame(Hex("021027"), false);
        QByteArray const Partial = Frame(Hex("0510270A")).left(11);

        QTest::newRow("two frames and a partial one")
            << QList<QByteArray>{ReadCrc + Write + Partial}
            << QStringList{"READ_IDX 10000 5", "WRITE_IDX 10001 0 int:-2"} << Partial << QStringList();
        QTest::newRow("partial frame completed later")
            << QList<QByteArray>{ReadCrc + Partial, Frame(Hex("0510270A")).mid(11)}
            << QStringList{"READ_IDX 10000 5", "READ_IDX 10000 10"} << QByteArray() << QStringList();
        QList<QByteArray> Bytes;
        for (char Byte : Write)
            Bytes << QByteArray(1, Byte);
        QTest::newRow("one byte at a time")
            << Bytes << QStringList{"WRITE_IDX 10001 0 int:-2"} << QByteArray() << QStringList();
        QTest::newRow("noise before the frame") << QList<QByteArray>{Hex("00 81 00 7E 7E 14") + ReadNoCrc}
                                                << QStringList{"READ_IDX 10000 5"} << QByteArray() << QStringList();
        QTest::newRow("noise between frames")
            << QList<QByteArray>{ReadCrc + Hex("55AA81") + ReadAll}
            << QStringList{"READ_IDX 10000 5", "READ_ALL 10000 0"} << QByteArray() << QStringList();
        QTest::newRow("synchronisation word split over two blocks")
            << QList<QByteArray>{Hex("010203") + ReadCrc.left(1), ReadCrc.mid(1)} << QStringList{"READ_IDX 10000 5"}
            << QByteArray() << QStringList();
        QTest::newRow("seven bytes wait")
            << QList<QByteArray>{ReadCrc.left(7)} << QStringList() << ReadCrc.left(7) << QStringList();
        QTest::newRow("payload not arrived")
            << QList<QByteArray>{ReadCrc.left(13)} << QStringList() << ReadCrc.left(13) << QStringList();
        QTest::newRow("lone 0x81 kept") << QList<QByteArray>{Hex("81")} << QStringList() << Hex("81") << QStringList();
        QTest::newRow("noise keeps its last byte")
            << QList<QByteArray>{Hex("0102030405")} << QStringList() << Hex("05") << QStringList();
        QTest::newRow("byte-swapped word is noise")
            << QList<QByteArray>{Hex("7E81147E")} << QStringList() << Hex("7E") << QStringList();

        QByteArray BadHeader = ReadCrc;
        BadHeader[6] = static_cast<char>(BadHeader[6] ^ 1);
        QTest::newRow("wrong header CRC drops what follows")
            << QList<QByteArray>{BadHeader + ReadCrc + ReadNoCrc} << QStringList() << QByteArray()
            << QStringList{"DecodeFromBuffer CRC does not match the header"};
        QTest::newRow("valid frame before a bad header")
            << QList<QByteArray>{ReadNoCrc + BadHeader + ReadCrc} << QStringList{"READ_IDX 10000 5"} << QByteArray()
            << QStringList{"DecodeFromBuffer CRC does not match the header"};
        QTest::newRow("reception goes on after an emptied buffer")
            << QList<QByteArray>{BadHeader, ReadNoCrc} << QStringList{"READ_IDX 10000 5"} << QByteArray()
            << QStringList{"DecodeFromBuffer CRC does not match the header"};

        QByteArray BadProtocol = ReadCrc;
        BadProtocol[2] = 0x15;
        QTest::newRow("protocol id") << QList<QByteArray>{BadProtocol + ReadCrc} << QStringList() << QByteArray()
                                     << QStringList{"DecodeFromBuffer Invalid protocol id"};
        QTest::newRow("protocol id checked once 8 bytes are there")
            << QList<QByteArray>{BadProtocol.left(7)} << QStringList() << BadProtocol.left(7) << QStringList();
        QByteArray Flags2 = ReadCrc;
        Flags2[3] = 0x02;
        QTest::newRow("flags 2") << QList<QByteArray>{Flags2} << QStringList() << QByteArray()
                                 << QStringList{"DecodeFromBuffer Reserved bits are not 0"};
        QByteArray Flags81 = ReadCrc;
        Flags81[3] = static_cast<char>(0x81);
        QTest::newRow("flags 0x81") << QList<QByteArray>{Flags81} << QStringList() << QByteArray()
                                    << QStringList{"DecodeFromBuffer Reserved bits are not 0"};

        QByteArray BadData = ReadCrc;
        BadData[13] = 0x31;
        QTest::newRow("wrong payload CRC") << QList<QByteArray>{BadData + ReadCrc} << QStringList() << QByteArray()
                                           << QStringList{"DecodeFromBuffer CRC does not match the data"};
        QByteArray NotZero = ReadNoCrc;
        NotZero[12] = 0x01;
        QTest::newRow("payload CRC without the flag")
            << QList<QByteArray>{NotZero} << QStringList() << QByteArray()
            << QStringList{"DecodeFromBuffer CRC should be 0 (CRC not enabled)"};
        QTest::newRow("right CRC without the flag still refused")
            << QList<QByteArray>{Hex("817E1400 0400 3C5E 051027 05 F230")} << QStringList() << QByteArray()
            << QStringList{"DecodeFromBuffer CRC should be 0 (CRC not enabled)"};

        QTest::newRow("payload refused empties the buffer")
            << QList<QByteArray>{Frame(Hex("01FFFF")) + ReadCrc} << QStringList() << QByteArray()
            << QStringList{"DecodeFromBuffer VarObj not found"};
        QTest::newRow("empty payload refused") << QList<QByteArray>{Frame(QByteArray()) + ReadCrc} << QStringList()
                                               << QByteArray() << QStringList{"DecodeFromBuffer Insufficient size"};
        QTest::newRow("payload errors between good frames")
            << QList<QByteArray>{ReadCrc, Frame(Hex("001027 0B")), ReadNoCrc}
            << QStringList{"READ_IDX 10000 5", "READ_IDX 10000 5"} << QByteArray()
            << QStringList{"DecodeFromBuffer Not implemented"};
        QTest::newRow("false synchronisation word in noise")
            << QList<QByteArray>{Hex("817E00") + ReadCrc} << QStringList() << QByteArray()
            << QStringList{"DecodeFromBuffer Invalid protocol id"};
    }
    void streams()
    {
        QFETCH(QList<QByteArray>, blocks);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, kept);
        QFETCH(QStringList, traces);
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        Qvb->RegisterBufferKey(Key);
        QList<EVT> Events;
        for (QByteArray const &Block : blocks)
        {
            QByteArray Answer;
            QVERIFY(Qvb->NewDataReceived(Block, Answer, Key));
            QVERIFY(!Qvb->Decode(Events, Answer, Key));
            QVERIFY(Answer.isEmpty());
        }
        QCOMPARE(EventTexts(Events), events);
        QCOMPARE(Qvb->GetBufferContent(Key).toHex(' '), kept.toHex(' '));
        QCOMPARE(Qvb->IsDataRemaining(), !kept.isEmpty());
        QCOMPARE(Errors(), traces);
    }

    void decodeFromBuffer()
    {
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        QList<EVT> Events;
        QByteArray Buffer = ReadCrc + ReadNoCrc.left(3);
        QVERIFY(Qvb->DecodeFromBuffer(Events, Buffer));
        QCOMPARE(Buffer, ReadNoCrc.left(3));
        QVERIFY(!Qvb->DecodeFromBuffer(Events, Buffer));
        QCOMPARE(Buffer, ReadNoCrc.left(3));
        QCOMPARE(EventTexts(Events), QStringList{"READ_IDX 10000 5"});
    }

    void capacity()
    {
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        Qvb->RegisterBufferKey(Key);
        QByteArray Answer;
        QByteArray const Start = Hex("817E1401 FFFF") + QByteArray(59994, 'x');
        QVERIFY(Qvb->NewDataReceived(Start, Answer, Key));
        QCOMPARE(Qvb->GetBufferContent(Key).size(), 60000);
        QVERIFY(!Qvb->NewDataReceived(QByteArray(80000, 'y'), Answer, Key));
        QVERIFY(Qvb->GetBufferContent(Key).isEmpty());
        QVERIFY(!Qvb->IsDataRemaining());
        QVERIFY(Answer.isEmpty());

        QVERIFY(Qvb->NewDataReceived(Start, Answer, Key));
        QVERIFY(Qvb->NewDataReceived(QByteArray(131072 - 60000, 'z'), Answer, Key));
        QCOMPARE(Qvb->GetBufferContent(Key).size(), 131072);
        QVERIFY(!Qvb->NewDataReceived(QByteArray(1, 'z'), Answer, Key));
        QVERIFY(Qvb->GetBufferContent(Key).isEmpty());
        QCOMPARE(Errors(), QStringList());
    }

    void largestFrame()
    {
        // A 65535-byte payload: a text write of 65529 bytes.
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        QByteArray const Text(65529, 'a');
        QByteArray const Payload = Hex("001327 0A") + Le16(65529) + Text;
        QCOMPARE(Payload.size(), 65535);
        QByteArray Out;
        Qvb->Encode(Event(0, V.ById(ID_STRING), 0, QString::fromLatin1(Text)), Out);
        QCOMPARE(Out.size(), 65545);
        QCOMPARE(Out, Frame(Payload));
        Qvb->RegisterBufferKey(Key);
        QByteArray Answer;
        QVERIFY(Qvb->NewDataReceived(Out + Out.left(20), Answer, Key));
        QList<EVT> Events;
        QVERIFY(!Qvb->Decode(Events, Answer, Key));
        QCOMPARE(Events.size(), 1);
        QCOMPARE(Events.at(0).Value.toString().size(), 65529);
        QCOMPARE(Qvb->GetBufferContent(Key), Out.left(20));
        QCOMPARE(Errors(), QStringList());
    }

    void peers()
    {
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        QByteArray Answer;
        QList<EVT> Events;
        QVERIFY(!Qvb->IsDataRemaining());

        // Empty data is accepted even for an unknown key.
        QVERIFY(Qvb->NewDataReceived(QByteArray(), Answer, "nobody"));
        QCOMPARE(Errors(), QStringList());
        QVERIFY(!Qvb->NewDataReceived(ReadCrc, Answer, "nobody"));
        QVERIFY(!Qvb->Decode(Events, Answer, "nobody"));
        QCOMPARE(Errors(), (QStringList{"NewDataReceived Buffer key (nobody) is not register inside NotTreatedBuffer!",
                                        "Decode Buffer key (nobody) is not register inside NotTreatedBuffer!"}));
        QVERIFY(Events.isEmpty());

        // Halves of frames from two peers never mix.
        Qvb->RegisterBufferKey("a");
        Qvb->RegisterBufferKey("b");
        QByteArray const Other = Frame(Hex("01112700"));
        QVERIFY(Qvb->NewDataReceived(ReadCrc.left(9), Answer, "a"));
        QVERIFY(!Qvb->Decode(Events, Answer, "a"));
        QVERIFY(Qvb->IsDataRemaining());
        QVERIFY(Qvb->NewDataReceived(Other.left(4), Answer, "b"));
        QVERIFY(!Qvb->Decode(Events, Answer, "b"));
        QVERIFY(Qvb->NewDataReceived(ReadCrc.mid(9), Answer, "a"));
        QVERIFY(!Qvb->Decode(Events, Answer, "a"));
        QCOMPARE(EventTexts(Events), QStringList{"READ_IDX 10000 5"});
        QVERIFY(Qvb->IsDataRemaining());
        QVERIFY(Qvb->NewDataReceived(Other.mid(4), Answer, "b"));
        QVERIFY(!Qvb->Decode(Events, Answer, "b"));
        QCOMPARE(EventTexts(Events), (QStringList{"READ_IDX 10000 5", "READ_IDX 10001 0"}));
        QVERIFY(!Qvb->IsDataRemaining());

        // A second registration starts from an empty buffer; unknown keys are ignored.
        QVERIFY(Qvb->NewDataReceived(ReadCrc.left(5), Answer, "a"));
        QVERIFY(Qvb->IsDataRemaining());
        Qvb->RegisterBufferKey("a");
        QVERIFY(!Qvb->IsDataRemaining());
        QVERIFY(Qvb->NewDataReceived(ReadCrc.left(5), Answer, "a"));
        Qvb->UnregisterBufferKey("unknown");
        QVERIFY(Qvb->IsDataRemaining());
        Qvb->UnregisterBufferKey("a");
        QVERIFY(!Qvb->IsDataRemaining());
        QVERIFY(!Qvb->NewDataReceived(ReadCrc, Answer, "a"));
        QVERIFY(Answer.isEmpty());
        QCOMPARE(Errors(), QStringList{"NewDataReceived Buffer key (a) is not register inside NotTreatedBuffer!"});
    }

    void decodeFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("spaced") << "81 7E 14 00 04 00 3C 5E 05 10 27 05 00 00" << true
                                << QStringList{"READ_IDX 10000 5"};
        QTest::newRow("packed") << "817E140004003C5E0510270500 00" << true << QStringList{"READ_IDX 10000 5"};
        QTest::newRow("spaces anywhere") << " 8 17E1 40 00400 3c5e 0510 27050000 " << true
                                         << QStringList{"READ_IDX 10000 5"};
        QTest::newRow("two frames and noise") << "00 817E140004003C5E05102705 0000 817E1401 0400 0C69 051027 05 F230 81"
                                              << true << (QStringList{"READ_IDX 10000 5", "READ_IDX 10000 5"});
        QTest::newRow("incomplete frame") << "81 7E 14 00 04 00 3C 5E 05 10 27" << true << QStringList();
        QTest::newRow("invalid pairs give 0")
            << "zz 81 7E 14 00 04 00 3C 5E 05 10 27 05 00 0g" << true << QStringList{"READ_IDX 10000 5"};
        QTest::newRow("single last digit")
            << "81 7E 14 00 04 00 3C 5E 05 10 27 05 00 0" << true << QStringList{"READ_IDX 10000 5"};
        QTest::newRow("one bad byte") << "q" << true << QStringList();
        QTest::newRow("empty") << "" << false << QStringList();
        QTest::newRow("only spaces") << "   " << false << QStringList();
    }
    void decodeFromString()
    {
        QFETCH(QString, text);
        QFETCH(bool, result);
        QFETCH(QStringList, events);
        std::unique_ptr<QVB> Qvb = V.Transcoder();
        Qvb->RegisterBufferKey(Key);
        QByteArray Answer;
        QList<EVT> Events;
        QCOMPARE(Qvb->DecodeFromString(text, Events, Answer), result);
        QCOMPARE(EventTexts(Events), events);
        QVERIFY(Answer.isEmpty());
        QVERIFY(!Qvb->IsDataRemaining());
        QCOMPARE(Errors(), QStringList());
    }

    void variableTable()
    {
        // The variable entered last under a CommID stays.
        CLASS_VARS_SIGNED<int> Twin(1, ID_INT, "T", "G", "S", "xTWIN", 0, 0, 1, 0, true, nullptr, nullptr, "", "", 0, 0,
                                    "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD");
        QList<CLASS_VARS *> Second{&Twin};
        QList<QList<CLASS_VARS *> *> Lists{&V.List, &Second};
        QVB Qvb(Lists, true, false, false, false);
        QCOMPARE(Qvb.GetVarByCommID(ID_INT), static_cast<CLASS_VARS *>(&Twin));
        QCOMPARE(Qvb.GetVarByCommID(ID_INT2), V.ById(ID_INT2));
        QVERIFY(Qvb.GetEncodeTerm().isEmpty());
        QVERIFY(Qvb.GetDecodeTerm().isEmpty());
        QList<QList<CLASS_VARS *> *> Reversed{&Second, &V.List};
        Qvb.SetVarsTableList(Reversed);
        QCOMPARE(Qvb.GetVarByCommID(ID_INT), V.ById(ID_INT));
        Qvb.SetVarsTableList(QList<QList<CLASS_VARS *> *>{&Second});
        QCOMPARE(Qvb.GetVarByCommID(ID_INT2), static_cast<CLASS_VARS *>(nullptr));
    }
};

DRX_TEST(TestQvbFraming)
#include "tst_qvb_framing.moc"
