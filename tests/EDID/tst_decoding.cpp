#include "drxtest.h"
#include "drxtraces.h"

#include "edid_fixture.h"
#include "edid_status.h"

#include "EDID/EDID_ClassBankManager.h"
#include "EDID/EDID_ClassEdidInRequestManager.h"
#include "EDID/EDID_ClassEdidMocRequestManager.h"
#include "EDID/EDID_ClassEdidOutputRequestManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

using namespace EdidTest;

namespace
{
// A user slot, an input without plug, a monitoring output and an output that
// no other test uses.
constexpr int Slot = 40;
constexpr int Input = 25;
constexpr int Moc = 1;
constexpr int Output = 23;

struct T_FACTORY
{
    int Slot;
    int SizeCode;
    char const *Hid;
    unsigned int Serial;
    char const *Product;
    char const *Pref;
    unsigned int Hash;
    struct
    {
        int Type;
        char const *Name;
        char const *Flags;
    } Blocks[2];
};

// What the decoding gives for every factory file (resources/media/QV_EDID).
T_FACTORY const Factories[] = {
    {100, 0, "ZQX100", 100, "DP 4K60", "3840x2160 60Hz", 0x4FF51F16, {{0, "", "000"}, {0, "", "000"}}},
    {101, 1, "ZQX101", 101, "HDMI 4K60", "3840x2160 60Hz", 0xDEC25013, {{1, "3840x2160 60Hz", "110"}, {0, "", "000"}}},
    {102, 0, "ZQX102", 102, "DP 4K60RB", "3840x2160 59.99Hz", 0x216C71B6, {{0, "", "000"}, {0, "", "000"}}},
    {103,
     1,
     "ZQX103",
     103,
     "HDMI 4K60RB",
     "3840x2160 59.99Hz",
     0xABD431E7,
     {{1, "3840x2160 59.99Hz", "110"}, {0, "", "000"}}},
    {104, 0, "ZQX104", 104, "DP 1080p60", "1920x1080 60Hz", 0xFD95D094, {{0, "", "000"}, {0, "", "000"}}},
    {105,
     1,
     "ZQX105",
     105,
     "HDMI 1080p60",
     "1920x1080 60Hz",
     0x3716DD02,
     {{1, "1920x1080 60Hz", "110"}, {0, "", "000"}}},
    {106, 0, "ZQX106", 106, "DP 4K50", "3840x2160 49.96Hz", 0x995ACBFD, {{0, "", "000"}, {0, "", "000"}}},
    {107,
     1,
     "ZQX107",
     107,
     "HDMI 4K50",
     "3840x2160 49.96Hz",
     0x4470DEC1,
     {{1, "3840x2160 50Hz", "110"}, {0, "", "000"}}},
    {108, 0, "ZQX108", 108, "DP 4K50RB", "3840x2160 49.97Hz", 0xD28A80E0, {{0, "", "000"}, {0, "", "000"}}},
    {109,
     1,
     "ZQX109",
     109,
     "HDMI 4K50RB",
     "3840x2160 49.97Hz",
     0xEFBE8021,
     {{1, "3840x2160 49.97Hz", "110"}, {0, "", "000"}}},
    {110, 0, "ZQX110", 110, "DP 1080p50", "1920x1080 50Hz", 0xE3CF2429, {{0, "", "000"}, {0, "", "000"}}},
    {111,
     1,
     "ZQX111",
     111,
     "HDMI 1080p50",
     "1920x1080 50Hz",
     0xBA65C58C,
     {{1, "1920x1080 50Hz", "110"}, {0, "", "000"}}},
    {112, 1, "ZQX112", 112, "DP 4K60HDR", "3840x2160 60Hz", 0xE6DA3A2D, {{1, "3840x2160 60Hz", "001"}, {0, "", "000"}}},
    {113,
     1,
     "ZQX113",
     113,
     "HDMI 4K60HDR",
     "3840x2160 60Hz",
     0x3F0DA0B4,
     {{1, "3840x2160 60Hz", "111"}, {0, "", "000"}}},
    {114,
     1,
     "ZQX114",
     114,
     "DP C4K50",
     "3840x2160 49.96Hz",
     0xEC35360A,
     {{6, "4096x2160 50Hz", "000"}, {0, "", "000"}}},
    {115,
     1,
     "ZQX115",
     115,
     "HDMI C4K50",
     "3840x2160 49.96Hz",
     0x6C77E369,
     {{1, "4096x2160 50Hz", "110"}, {0, "", "000"}}},
    {116, 1, "ZQX116", 116, "DP C4K60", "3840x2160 60Hz", 0x3752274A, {{6, "4096x2160 60Hz", "000"}, {0, "", "000"}}},
    {117,
     1,
     "ZQX117",
     117,
     "HDMI C4K60",
     "3840x2160 60Hz",
     0xC447454A,
     {{1, "4096x2160 59.94Hz", "110"}, {0, "", "000"}}},
    {118,
     2,
     "ZQX118",
     118,
     "DP C4K60HDR",
     "3840x2160 60Hz",
     0x1357DBB0,
     {{1, "4096x2160 59.94Hz", "001"}, {6, "4096x2160 60Hz", "000"}}},
    {119,
     1,
     "ZQX119",
     119,
     "HDMI C4K60HDR",
     "3840x2160 60Hz",
     0x7AC72F54,
     {{1, "4096x2160 59.94Hz", "111"}, {0, "", "000"}}},
    {120,
     1,
     "ZQX120",
     120,
     "HDMI 1080p120",
     "1920x1080 120Hz",
     0x473E8F6E,
     {{1, "1920x1080 120Hz", "110"}, {0, "", "000"}}},
    {121, 0, "ZQX121", 121, "DP 1080p120", "1920x1080 120Hz", 0x90981DA2, {{0, "", "000"}, {0, "", "000"}}},
};

QString ExpectedOf(T_FACTORY const &F)
{
    QString Available, Blocks[2];
    QStringList BlockTexts;
    for (auto const &B : F.Blocks)
    {
        Available += B.Type != 0 ? '1' : '0';
        BlockTexts << QString::number(B.Type) + ":" + B.Name + ":" + B.Flags;
    }
    return Expected(F.Pref, F.Hash, F.Product, F.Hid, F.Serial, Available + "0", Available + "0", BlockTexts);
}

// A valid base block (slot 105's) with a CTA-861 block built from a data-block
// collection and the byte 3 flags.
QByteArray WithCea(QByteArray const &Collection, unsigned char Flags)
{
    QByteArray Data = Factory(105).left(256);
    QByteArray Block(128, '\0');
    Block[0] = 0x02;
    Block[1] = 0x03;
    Block[2] = char(4 + Collection.size());
    Block[3] = char(Flags);
    Block.replace(4, Collection.size(), Collection);
    FixChecksum(Block);
    return Padded(Data.left(128) + Block, char(0xFF));
}

QList<T_HOLDER> const AllHolders{BANK, REQUEST, INPUT, MOC, OUTPUT};

int HolderOf(T_HOLDER Kind)
{
    switch (Kind)
    {
    case BANK:
        return Slot;
    case INPUT:
        return Input;
    case MOC:
        return Moc;
    case OUTPUT:
        return Output;
    case REQUEST:
        break;
    }
    return 0;
}
} // namespace

Q_DECLARE_METATYPE(EdidTest::T_HOLDER)

// The decoding of EDID bytes into the status of every kind of holder.
class TestEdidDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartUp(); }

    void factoryFiles_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(sizeof(Factories) / sizeof(Factories[0])); ++i)
            QTest::newRow(QByteArray::number(Factories[i].Slot)) << i;
    }
    // Every factory file in every kind of holder gives the table's status.
    void factoryFiles()
    {
        QFETCH(int, index);
        T_FACTORY const &F = Factories[index];
        QByteArray const Data = Padded(Factory(F.Slot), char(0xFF));
        for (T_HOLDER Kind : AllHolders)
        {
            QVERIFY(Decode(Kind, Data, HolderOf(Kind), F.SizeCode));
            QCOMPARE(Status(Kind, HolderOf(Kind)), ExpectedOf(F));
        }
        QVERIFY(xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), Slot));
        QCOMPARE(xEDID_BANK_REQ_CHECK_STATUS_Desc->LinearGetVarSignedValue(Int(), 0), 1);
        QVERIFY(xEDID_IN_VALIDITY_Desc->LinearGetBoolValue(Int(), Input));
        // The bank slot decoded at start-up from its file says the same.
        QCOMPARE(Status(BANK, F.Slot), ExpectedOf(F));
    }

    // The size code says how much is hashed: 256 bytes, or all 512 with the padding,
    // whose 0xFF blocks add no extension.
    void sizeCodeSelectsTheHashedBytes_data()
    {
        QTest::addColumn<int>("sizeCode");
        QTest::addColumn<unsigned int>("hash");
        QTest::addColumn<QString>("available");
        QTest::newRow("256 bytes") << 1 << 0xDEC25013u << "100";
        QTest::newRow("512 bytes") << 3 << 3835710496u << "100";
        QTest::newRow("128 bytes") << 0 << 3123251647u << "000";
    }
    void sizeCodeSelectsTheHashedBytes()
    {
        QFETCH(int, sizeCode);
        QFETCH(unsigned int, hash);
        QFETCH(QString, available);
        QByteArray const Data = Padded(Factory(101), char(0xFF));
        Decode(BANK, Data, Slot, sizeCode);
        QStringList const Items = Status(BANK, Slot).split('|');
        QCOMPARE(Items.at(1).toUInt(), hash);
        QCOMPARE(Items.at(5), available);
    }

    // An extension block with a wrong checksum is listed but not valid and says nothing.
    void badExtensionChecksum()
    {
        QByteArray Data = Padded(Factory(101), char(0xFF));
        Data[255] = char(Data.at(255) + 1);
        for (T_HOLDER Kind : AllHolders)
        {
            QVERIFY(Decode(Kind, Data, HolderOf(Kind), 1));
            QStringList const Items = Status(Kind, HolderOf(Kind)).split('|');
            QCOMPARE(Items.mid(5), QStringList({"100", "000", "1::000", "0::000", "0::000"}));
            QCOMPARE(Items.at(0), QString("3840x2160 60Hz"));
        }
    }

    // A block map takes no block number: CEA-861 is BLOCK_1, DisplayID BLOCK_2.
    void blockMapIsSkipped()
    {
        QByteArray const File = Factory(118);
        QByteArray Map(128, '\0');
        Map[0] = char(0xF0);
        FixChecksum(Map);
        QByteArray Data = File.left(256) + Map + File.mid(256, 128);
        Data[126] = 3;
        FixChecksum(Data);
        Decode(BANK, Data, Slot, 3);
        QStringList const Items = Status(BANK, Slot).split('|');
        QCOMPARE(Items.at(5), QString("110"));
        QCOMPARE(Items.at(6), QString("110"));
        QCOMPARE(Items.at(7), QString("1:4096x2160 59.94Hz:001"));
        QCOMPARE(Items.at(8), QString("6:4096x2160 60Hz:000"));
        QCOMPARE(Items.at(9), QString("0::000"));
    }

    void ceaCapabilities_data()
    {
        QTest::addColumn<QByteArray>("collection");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        QByteArray const GammaOnly = QByteArray::fromHex("e3060101");
        QByteArray const Pq = QByteArray::fromHex("e3060501");
        QByteArray const Hlg = QByteArray::fromHex("e3060901");
        QByteArray const Dynamic = QByteArray::fromHex("e50703010001");
        QByteArray const Audio = QByteArray::fromHex("23090707");
        QByteArray const Hdmi = QByteArray::fromHex("65030c001000");
        QTest::newRow("gamma-only static block, dynamic block") << GammaOnly + Dynamic << 0 << "000";
        QTest::newRow("dynamic block alone") << Dynamic << 0 << "001";
        QTest::newRow("static ST 2084") << Pq << 0 << "001";
        QTest::newRow("static HLG") << Hlg << 0 << "001";
        QTest::newRow("audio block without basic audio") << Audio << 0x00 << "000";
        QTest::newRow("basic audio") << Audio << 0x40 << "010";
        QTest::newRow("HDMI vendor block") << Hdmi << 0 << "100";
    }
    // HDMI, audio and HDR of a CTA-861 extension, as "HDMI audio HDR".
    void ceaCapabilities()
    {
        QFETCH(QByteArray, collection);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        Decode(BANK, WithCea(collection, static_cast<unsigned char>(flags)), Slot, 1);
        QCOMPARE(Status(BANK, Slot).split('|').at(7), "1::" + expected);
    }

    void displayIdCapabilities_data()
    {
        QTest::addColumn<int>("interfaceByte");
        QTest::addColumn<int>("featureByte");
        QTest::addColumn<bool>("ctaAudio");
        QTest::addColumn<QString>("expected");
        QTest::newRow("factory") << 0xA4 << 0x04 << false << "000";
        QTest::newRow("HDMI-B interface, CTA block with audio") << 0x84 << 0x04 << true << "110";
        QTest::newRow("HDMI-A interface") << 0x74 << 0x04 << false << "100";
        QTest::newRow("display parameters audio flag") << 0xA4 << 0x84 << false << "010";
    }
    // HDMI and audio of a DisplayID extension; never HDR.
    void displayIdCapabilities()
    {
        QFETCH(int, interfaceByte);
        QFETCH(int, featureByte);
        QFETCH(bool, ctaAudio);
        QFETCH(QString, expected);
        // Slot 116's DisplayID block: display parameters feature byte at 167,
        // display interface payload at 197, zero padding from 207.
        QByteArray Data = Factory(116);
        Data[167] = char(featureByte);
        Data[197] = char(interfaceByte);
        if (ctaAudio)
            Data.replace(207, 7, QByteArray::fromHex("81000423090707"));
        FixChecksum(Data, 128);
        Decode(BANK, Padded(Data, char(0xFF)), Slot, 1);
        QCOMPARE(Status(BANK, Slot).split('|').at(7), "6:4096x2160 60Hz:" + expected);
    }

    void unusablePreferredTiming_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::newRow("display descriptor first") << QByteArray::fromHex("000000100000000000000000000000000000");
        QTest::newRow("zero active width") << QByteArray::fromHex("023a001801382d40582c4500c48e2100001e");
        QTest::newRow("zero active height") << QByteArray::fromHex("023a801871002d00582c4500c48e2100001e");
    }
    // A valid EDID whose first timing cannot be used is named "0x0 0Hz" and still counts as valid.
    void unusablePreferredTiming()
    {
        QFETCH(QByteArray, descriptor);
        QByteArray Data = Factory(104);
        Data.replace(54, 18, descriptor);
        FixChecksum(Data);
        QVERIFY(Decode(REQUEST, Padded(Data, 0), 0, 0));
        QCOMPARE(xEDID_BANK_REQ_CHECK_STATUS_Desc->LinearGetVarSignedValue(Int(), 0), 3);
        QCOMPARE(xEDID_BANK_REQ_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 0), QString("0x0 0Hz"));
        Decode(BANK, Padded(Data, 0), Slot, 0);
        QCOMPARE(xEDID_BANK_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), Slot), QString("0x0 0Hz"));
        QVERIFY(xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), Slot));
    }

    // Identity: serial bytes 0F 00 00 00 give 15; a base block without a product
    // name descriptor clears the name shown before.
    void identity()
    {
        Decode(BANK, Padded(Factory(104), char(0xFF)), Slot, 0);
        QCOMPARE(xEDID_BANK_PRODUCT_NAME_Desc->LinearGetString(Int(), Slot), QString("DP 1080p60"));
        QByteArray Data = Factory(104);
        Data.replace(12, 4, QByteArray::fromHex("0f000000"));
        for (int i = 54; i < 126; i += 18)
            if (Data.mid(i, 4) == QByteArray::fromHex("000000fc"))
                Data.replace(i, 18, QByteArray::fromHex("000000100000000000000000000000000000"));
        FixChecksum(Data);
        Decode(BANK, Padded(Data, char(0xFF)), Slot, 0);
        QStringList const Items = Status(BANK, Slot).split('|');
        QCOMPARE(Items.at(4), QString("15"));
        QCOMPARE(Items.at(2), QString());
        QCOMPARE(Items.at(3), QString("ZQX104"));
    }

    void invalidEdid_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("sizeCode");
        QByteArray const Valid = Padded(Factory(105), char(0xFF));
        QByteArray Header = Valid;
        Header[1] = 0x00;
        QByteArray Checksum = Valid;
        Checksum[127] = char(Checksum.at(127) + 1);
        QByteArray Version = Valid;
        Version[18] = 0;
        FixChecksum(Version);
        QTest::newRow("wrong header") << Header << 1;
        QTest::newRow("wrong checksum") << Checksum << 1;
        QTest::newRow("version 0") << Version << 1;
        QTest::newRow("cleared slot") << QByteArray(512, char(0xFF)) << 1;
        QTest::newRow("zero bytes") << QByteArray(512, '\0') << 1;
        QTest::newRow("size code 4") << Valid << 4;
        QTest::newRow("size code -1") << Valid << -1;
        QTest::newRow("fewer than 128 bytes") << Valid.left(100) << 0;
    }
    // An invalid EDID puts every status item back to its default; the bank also
    // loses its label and availability, the editing area its label, the input
    // its validity (its label stays).
    void invalidEdid()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, sizeCode);
        QByteArray const Valid = Padded(Factory(105), char(0xFF));
        for (T_HOLDER Kind : AllHolders)
            Decode(Kind, Valid, HolderOf(Kind), 1);
        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), "Mine", Slot);
        xEDID_BANK_REQ_LABEL_Desc->LinearSetString(Ext(), "Area", 0);
        xEDID_IN_LABEL_Desc->LinearSetString(Int(), "Input", Input);

        for (T_HOLDER Kind : AllHolders)
        {
            bool const Result = Decode(Kind, data, HolderOf(Kind), sizeCode);
            if (Kind == REQUEST)
                QVERIFY(!Result);
            QCOMPARE(Status(Kind, HolderOf(Kind)), Empty());
        }
        QVERIFY(!xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), Slot));
        QCOMPARE(xEDID_BANK_LABEL_Desc->LinearGetString(Int(), Slot), QString());
        QCOMPARE(xEDID_BANK_REQ_CHECK_STATUS_Desc->LinearGetVarSignedValue(Int(), 0), 2);
        QCOMPARE(xEDID_BANK_REQ_LABEL_Desc->LinearGetString(Int(), 0), QString());
        QVERIFY(!xEDID_IN_VALIDITY_Desc->LinearGetBoolValue(Int(), Input));
        QCOMPARE(xEDID_IN_LABEL_Desc->LinearGetString(Int(), Input), QString("Input"));
    }

    // Decoding the same EDID again announces no change.
    void sameEdidTwiceIsQuiet()
    {
        QList<CLASS_VARS *> Watched;
        Watched << xEDID_BANK_PREF_FORMAT_NAME_Desc << xEDID_BANK_HASHCODE_Desc << xEDID_BANK_PRODUCT_NAME_Desc
                << xEDID_BANK_HID_Desc << xEDID_BANK_SERIALNUM_Desc << xEDID_BANK_EXTENSION_AVAILABLE_Desc
                << xEDID_BANK_EXTENSION_VALIDITY_Desc << xEDID_BANK_EXTENSION_TYPE_Desc
                << xEDID_BANK_EXT_PREF_FORMAT_NAME_Desc << xEDID_BANK_IS_HDMI_COMPAT_Desc
                << xEDID_BANK_IS_AUDIO_COMPAT_Desc << xEDID_BANK_IS_HDR_COMPAT_Desc << xEDID_BANK_WAS_SETTED_Desc
                << xEDID_BANK_LABEL_Desc;
        QByteArray const Data = Padded(Factory(118), char(0xFF));
        Decode(BANK, Data, Slot, 2);
        int Changes = 0;
        QList<QMetaObject::Connection> Connections;
        for (CLASS_VARS *Var : Watched)
            Connections << QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, [&Changes] { ++Changes; });
        Decode(BANK, Data, Slot, 2);
        for (auto const &C : Connections)
            QObject::disconnect(C);
        QCOMPARE(Changes, 0);
    }

    void holderOutOfRange_data()
    {
        QTest::addColumn<T_HOLDER>("kind");
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("plug");
        QTest::addColumn<QString>("index");
        QTest::newRow("slot 122") << BANK << 122 << 0 << "IDX_EDID_BANK_SLOT";
        QTest::newRow("slot -1") << BANK << -1 << 0 << "IDX_EDID_BANK_SLOT";
        QTest::newRow("input 32") << INPUT << 32 << 0 << "IDX_INPUT_PLUG";
        QTest::newRow("input plug 1") << INPUT << 0 << 1 << "IDX_INPUT_PLUG";
        QTest::newRow("monitoring output 2") << MOC << 2 << 0 << "IDX_MOC_OUTPUT_PLUG";
        QTest::newRow("output 24") << OUTPUT << 24 << 0 << "IDX_OUTPUT_PLUG";
        QTest::newRow("output plug 1") << OUTPUT << 0 << 1 << "IDX_OUTPUT_PLUG";
    }
    // A holder outside its index writes nothing; the index traces the refusal.
    void holderOutOfRange()
    {
        QFETCH(T_HOLDER, kind);
        QFETCH(int, holder);
        QFETCH(int, plug);
        QFETCH(QString, index);
        int Changes = 0;
        QList<QMetaObject::Connection> Connections;
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
            if (Var->GetVarName().startsWith("xEDID_"))
                Connections << QObject::connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, [&Changes] { ++Changes; });
        QByteArray const Data = Padded(Factory(113), char(0xFF));
        QStringList const Traces = DrxTest::ErrorTraces([&] {
            if (kind == BANK)
                EdidBank_UpdateSlotInfo(Data, holder, 1);
            else if (kind == INPUT)
                EdidIn_UpdatePlugInfo(Data, holder, plug, 1);
            else if (kind == MOC)
                EdidMoc_UpdatePlugInfo(Data, holder, plug, 1);
            else
                EdidOut_UpdatePlugInfo(Data, holder, plug, 1);
        });
        for (auto const &C : Connections)
            QObject::disconnect(C);
        QCOMPARE(Changes, 0);
        QCOMPARE(Traces.size(), 1);
        QVERIFY2(Traces.first().endsWith("Index error for " + index), qPrintable(Traces.first()));
    }
};

DRX_TEST(TestEdidDecoding)

#include "tst_decoding.moc"
