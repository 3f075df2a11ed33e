#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassColorCharacteristics.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayDeviceBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"

namespace
{
QByteArray Block(char Tag, QByteArray const &Payload, char Revision = 0)
{
    QByteArray b;
    b.append(Tag);
    b.append(Revision);
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

QByteArray Raw(unsigned char const *Bytes, int Size)
{
    return QByteArray(reinterpret_cast<char const *>(Bytes), Size);
}

QByteArray const ParametersPayload = QByteArray::fromHex("58025201800738048078 4e77");
QByteArray const InterfacePayload = QByteArray::fromHex("72140600000114450000");
QByteArray const DevicePayload = QByteArray::fromHex("15fc 8007 3804 4e b6 05 19 19 08 8a");
}

class TestDisplayIdDisplayBlocks : public QObject
{
    Q_OBJECT
private slots:
    void parametersDecode()
    {
        CLASS_DISPLAY_PARAMETERS_BLOCK block(Block(0x01, ParametersPayload));
        auto const d = block.GetDisplayParametersDecoded();
        QCOMPARE(d.horizontalImageSize, 60.0f);
        QCOMPARE(d.verticalImageSize, 33.8f);
        QCOMPARE(d.horizontalPixelCount, 1920);
        QCOMPARE(d.verticalPixelCount, 1080);
        for (int i = 0; i < 7; ++i)
            QVERIFY(!d.featureFlags[i]);
        QVERIFY(d.featureFlags[7]);
        QCOMPARE(d.gamma, 2.2);
        QCOMPARE(d.aspectRatio, 1.78);
        QCOMPARE(d.overallColourDepth, 8);
        QCOMPARE(d.nativeColourDepth, 8);
        // Image sizes decode as tenths of a millimetre and round-trip.
        block.SaveDisplayParameters();
        QCOMPARE(block.GetDataBlock(), Block(0x01, ParametersPayload));
    }

    void parametersWrongLength()
    {
        CLASS_DISPLAY_PARAMETERS_BLOCK block(Block(0x01, ParametersPayload.left(11)));
        auto const d = block.GetDisplayParametersDecoded();
        QCOMPARE(d.gamma, 1.0);
        QCOMPARE(d.aspectRatio, 1.0);
        QCOMPARE(d.overallColourDepth, 1);
        QCOMPARE(d.nativeColourDepth, 1);
        QCOMPARE(d.horizontalImageSize, 0.0f);
        QVERIFY(!d.featureFlags[7]);
    }

    void parametersGamma_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("encoded");
        QTest::newRow("13 truncates to 12") << 13 << 12;
        QTest::newRow("120") << 120 << 120;
    }
    void parametersGamma()
    {
        QFETCH(int, stored);
        QFETCH(int, encoded);
        QByteArray payload = ParametersPayload;
        payload[9] = static_cast<char>(stored);
        CLASS_DISPLAY_PARAMETERS_BLOCK block(Block(0x01, payload));
        auto const raw = block.EncodeDisplayParameters(block.GetDisplayParametersDecoded());
        QCOMPARE(static_cast<int>(raw.bytes[9]), encoded);
        QCOMPARE(Raw(raw.bytes, 4), ParametersPayload.left(4));
    }

    void parametersDefault()
    {
        CLASS_DISPLAY_PARAMETERS_BLOCK block;
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x01));
        block.SaveDisplayParameters();
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(12));
    }

    void colourPoints()
    {
        QByteArray const payload = QByteArray::fromHex("118f22158f2215");
        CLASS_COLOR_CHARACTERISTICS block(Block(0x02, payload, 1));
        auto const d = block.GetColorCharacteristicsDecoded();
        QVERIFY(d.hasPrimaries);
        QCOMPARE(d.primaryCount, 1);
        QCOMPARE(d.whitePointCount, 1);
        QCOMPARE(d.primaries.size(), 1);
        QCOMPARE(d.whitePoints.size(), 1);
        // Coordinates are value / 4096.
        QCOMPARE(d.primaries.at(0).x, 655.0f / 4096.0f);
        QCOMPARE(d.primaries.at(0).y, 338.0f / 4096.0f);
        QCOMPARE(d.whitePoints.at(0).x, 655.0f / 4096.0f);
        block.SaveColorCharacteristics();
        QCOMPARE(block.GetDataBlock(), Block(0x02, payload, 1));
    }

    void colourCorrupt()
    {
        CLASS_COLOR_CHARACTERISTICS block(Block(0x02, QByteArray::fromHex("31000000111111")));
        auto const d = block.GetColorCharacteristicsDecoded();
        QCOMPARE(block.GetColorCharacteristics().size(), 2);
        QVERIFY(d.primaries.isEmpty());
        QVERIFY(d.whitePoints.isEmpty());
    }

    void colourSpace_data()
    {
        QTest::addColumn<char>("space");
        QTest::addColumn<int>("decoded");
        QTest::newRow("12 limited to 9") << '\x0c' << 9;
        QTest::newRow("negative") << '\x85' << -123;
        QTest::newRow("3") << '\x03' << 3;
    }
    void colourSpace()
    {
        QFETCH(char, space);
        QFETCH(int, decoded);
        QByteArray payload = QByteArray::fromHex("02") + QByteArray(1, space) + QByteArray::fromHex("8f22158f2215");
        CLASS_COLOR_CHARACTERISTICS block(Block(0x02, payload));
        auto const d = block.GetColorCharacteristicsDecoded();
        QCOMPARE(d.colourSpace, decoded);
        QCOMPARE(d.whitePoints.size(), 2);
        QCOMPARE(d.whitePoints.at(1).y, 338.0f / 4096.0f);
    }

    void colourShortPayloads()
    {
        CLASS_COLOR_CHARACTERISTICS three(Block(0x02, QByteArray::fromHex("108f22")));
        QCOMPARE(three.GetColorCharacteristics().size(), 0);
        CLASS_COLOR_CHARACTERISTICS four(Block(0x02, QByteArray::fromHex("108f2215")));
        QCOMPARE(four.GetColorCharacteristics().size(), 1);
        CLASS_COLOR_CHARACTERISTICS empty(Block(0x02, QByteArray()));
        QCOMPARE(empty.GetColorCharacteristicsInfo(), static_cast<unsigned char>(0));
    }

    void colourEncodeWithoutPrimaries()
    {
        CLASS_COLOR_CHARACTERISTICS block;
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x02));
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(1));
        CLASS_COLOR_CHARACTERISTICS::T_COLOR_CHARACTERISTICS_DECODED d;
        d.hasPrimaries = false;
        d.primaryCount = 3;
        d.colourSpace = 2;
        block.SetColorCharacteristicsDecoded(d);
        block.SaveColorCharacteristics();
        QCOMPARE(block.GetDataBlock(), QByteArray::fromHex("0201020002"));
    }

    void interfaceDecodes()
    {
        CLASS_DISPLAY_INTERFACE block(Block(0x0F, InterfacePayload));
        auto const d = block.GetDisplayInterfaceDecoded();
        QCOMPARE(d.interfaceType, 7);
        QVERIFY(d.isHdmi);
        QCOMPARE(d.numberOfLinks, 2);
        QCOMPARE(d.interfaceVersion, QVersionNumber(1, 4));
        QCOMPARE(d.rgbColourDepth.size(), 8);
        QVERIFY(d.rgbColourDepth.testBit(1));
        QVERIFY(d.rgbColourDepth.testBit(2));
        QCOMPARE(d.rgbColourDepth.count(true), 2);
        QCOMPARE(d.contentProtection, 1);
        QCOMPARE(d.contentProtectionVersion, QVersionNumber(1, 4));
        QCOMPARE(d.spreadSpectrumType, 1);
        QCOMPARE(d.spreadSpectrumPercentage, 0.5f);
        block.SaveDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x0F, InterfacePayload));
    }

    void interfaceSubtypes_data()
    {
        QTest::addColumn<char>("byte0");
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<bool>("hdmi");
        QTest::newRow("analog 5") << '\x05' << 5 << 3 << false;
        QTest::newRow("analog 1") << '\x01' << 1 << 1 << false;
        QTest::newRow("type 10") << '\xa2' << 2 << 0 << false;
        QTest::newRow("type 8") << '\x81' << 1 << 0 << true;
    }
    void interfaceSubtypes()
    {
        QFETCH(char, byte0);
        QFETCH(int, links);
        QFETCH(int, subtype);
        QFETCH(bool, hdmi);
        QByteArray payload = InterfacePayload;
        payload[0] = byte0;
        CLASS_DISPLAY_INTERFACE block(Block(0x0F, payload));
        auto const d = block.GetDisplayInterfaceDecoded();
        QCOMPARE(d.numberOfLinks, links);
        QCOMPARE(d.interfaceSubtype, subtype);
        QCOMPARE(d.isHdmi, hdmi);
    }

    void interfaceWrongLength()
    {
        CLASS_DISPLAY_INTERFACE block(Block(0x0F, InterfacePayload.left(9)));
        auto const d = block.GetDisplayInterfaceDecoded();
        QCOMPARE(d.interfaceType, 0);
        QVERIFY(!d.isHdmi);
        QCOMPARE(d.interfaceVersion, QVersionNumber(0, 0));
        QCOMPARE(d.rgbColourDepth, QBitArray(8));
        QCOMPARE(d.interfaceAttributes2, QBitArray(8));
    }

    void interfaceEncoding()
    {
        CLASS_DISPLAY_INTERFACE block;
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x0F));
        CLASS_DISPLAY_INTERFACE::T_DISPLAY_INTERFACE_DECODED d;
        d.interfaceVersion = QVersionNumber(1, 4, 2);
        d.numberOfLinks = 18;
        d.interfaceType = 1;
        QBitArray wide(12);
        wide.setBit(0);
        wide.setBit(9);
        d.rgbColourDepth = wide;
        block.SetDisplayInterfaceDecoded(d);
        auto const raw = block.EncodeDisplayInterface();
        QCOMPARE(Raw(raw.bytes, 10), QByteArray::fromHex("12140100000000000000"));
        d.interfaceVersion = QVersionNumber();
        d.rgbColourDepth = QBitArray();
        block.SetDisplayInterfaceDecoded(d);
        QCOMPARE(block.EncodeDisplayInterface().bytes[1], static_cast<unsigned char>(0));
    }

    void deviceCodes_data()
    {
        QTest::addColumn<char>("byte0");
        QTest::addColumn<int>("technology");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<char>("encoded");
        QTest::newRow("LCD 8") << '\x15' << 1 << 8 << '\x15';
        QTest::newRow("LCD 15") << '\x1f' << 1 << 12 << '\x1f';
        QTest::newRow("LCD unknown") << '\x19' << 1 << 15 << '\x10';
        QTest::newRow("no table") << '\x33' << 3 << 16 << '\x30';
        QTest::newRow("technology 13") << '\xd0' << 11 << 16 << '\xb0';
        QTest::newRow("CRT 2") << '\x02' << 0 << 2 << '\x02';
        QTest::newRow("plasma 1") << '\x21' << 2 << 14 << '\x21';
        QTest::newRow("technology 15") << '\xf0' << 12 << 16 << '\xf0';
    }
    void deviceCodes()
    {
        QFETCH(char, byte0);
        QFETCH(int, technology);
        QFETCH(int, subtype);
        QFETCH(char, encoded);
        QByteArray payload = DevicePayload;
        payload[0] = byte0;
        CLASS_DISPLAY_DEVICE_BLOCK block(Block(0x0C, payload));
        auto const d = block.GetDisplayDeviceDecoded();
        QCOMPARE(d.deviceTechnology, technology);
        QCOMPARE(d.deviceSubtype, subtype);
        block.EncodeDisplayDevice();
        QCOMPARE(static_cast<char>(block.GetDisplayDevice().bytes[0]), encoded);
    }

    void deviceFields()
    {
        QByteArray payload = DevicePayload;
        payload[1] = static_cast<char>(0xFE);
        CLASS_DISPLAY_DEVICE_BLOCK block(Block(0x0C, payload));
        auto d = block.GetDisplayDeviceDecoded();
        QCOMPARE(d.operatingMode, 14);
        QVERIFY(d.backlight);
        QVERIFY(d.intensity);
        QCOMPARE(d.nativeWidth, static_cast<unsigned short>(1920));
        QCOMPARE(d.nativeHeight, static_cast<unsigned short>(1080));
        QCOMPARE(d.aspectRatio, 1.78f);
        QCOMPARE(d.defaultOrientation, 2);
        QCOMPARE(d.rotationCapability, 1);
        QCOMPARE(d.zeroPixelLocation, 1);
        QCOMPARE(d.scanDirection, 2);
        QCOMPARE(d.subpixelLayout, 5);
        QCOMPARE(d.horizontalPitch, static_cast<double>(0.25f));
        QCOMPARE(d.colourDepth, 8);
        QVERIFY(d.responseTimeType);
        QCOMPARE(d.responseTime, 10);

        // Reserved bits of bytes 1 and 11 survive; rotation 45 keeps its bits.
        d.rotationCapability = 45;
        d.operatingMode = 3;
        block.SetDisplayDeviceDecoded(d);
        block.SaveDisplayDeviceData();
        QByteArray expected = payload;
        expected[1] = 0x3E;
        QCOMPARE(block.GetDataBlock(), Block(0x0C, expected));
    }

    void deviceLossyFields()
    {
        QByteArray payload = DevicePayload;
        payload[6] = 5;
        payload[8] = 0x20;
        payload[9] = 1;
        CLASS_DISPLAY_DEVICE_BLOCK block(Block(0x0C, payload));
        auto d = block.GetDisplayDeviceDecoded();
        QCOMPARE(d.subpixelLayout, 13);
        QCOMPARE(d.horizontalPitch, static_cast<double>(0.01f));
        block.EncodeDisplayDevice();
        auto const raw = block.GetDisplayDevice();
        QCOMPARE(raw.bytes[6], static_cast<unsigned char>(4));
        QCOMPARE(raw.bytes[8], static_cast<unsigned char>(0xFF));
        QCOMPARE(raw.bytes[9], static_cast<unsigned char>(0));
        QCOMPARE(raw.bytes[10], static_cast<unsigned char>(0x19));

        d.deviceTechnology = 5;
        d.deviceSubtype = 7;
        block.SetDisplayDeviceDecoded(d);
        block.EncodeDisplayDevice();
        QCOMPARE(block.GetDisplayDevice().bytes[0], static_cast<unsigned char>(0x50));
    }

    void deviceWrongLength()
    {
        CLASS_DISPLAY_DEVICE_BLOCK block(Block(0x0C, DevicePayload.left(12)));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetDisplayDeviceDecoded().nativeWidth, static_cast<unsigned short>(0));
        CLASS_DISPLAY_DEVICE_BLOCK def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x0C));
    }
};
DRX_TEST(TestDisplayIdDisplayBlocks)

#include "tst_display_blocks.moc"
