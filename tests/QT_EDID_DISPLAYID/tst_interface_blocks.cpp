/*
 * Feeds hand-built bytes to the DisplayID classes for the stereo, power sequencing, transfer
 * characteristics and tiled display blocks, and checks both directions of the conversion. The
 * usual path is: construct from a whole block, compare the decoded struct with known numbers, call
 * the save method, then compare the resulting block with the input bytes. Edits go through a copy
 * of the decoded struct that is changed, handed back with a setter and then encoded or saved.
 * Wrong tags, payloads cut short and sizes that point past the end are covered too. The slots
 * share nothing but constant input, so their order does not matter.
 */
#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayIdTiledDisplayTopology.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassInterfacePowerSequencing.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassStereoDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassTransferCharacteristics.h"

namespace
{
// Builds the three header bytes (tag, revision, payload length) and puts them before the payload.
// The length is cast to one byte, so a payload has to stay at 255 bytes or fewer for the header to
// match it. Expected results are built with the same helper, which means a round-trip comparison
// also covers the header.
QByteArray Block(char Tag, QByteArray const &Payload, char Revision = 0)
{
    QByteArray b;
    b.append(Tag);
    b.append(Revision);
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

// The payload has 22 bytes, with multi-byte numbers stored low byte first: one flag byte, three
// bytes of tile counts and locations, two 16-bit sizes at 4 to 7, the multiplier at 8, four bezel
// bytes at 9 to 12, the vendor at 13 to 15, the product at 16 and 17 and the serial number at 18
// to 21. The tests below patch bytes by these offsets, and fromHex skips the spaces.
QByteArray const TiledPayload = QByteArray::fromHex("d6 11 10 00 ff0e 6f08 02 01020304 5a5158 3412 78563412");
}

class TestDisplayIdInterfaceBlocks : public QObject
{
    Q_OBJECT
private slots:
    void stereoMethods_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("polarity");
        QTest::addColumn<int>("mirroring");
        QTest::addColumn<int>("views");
        // The first payload byte is the length of the method part, counted from the byte after it;
        // the second is the method code. Here 02 covers code 00 and its parameter 01, whose bit 0
        // is the polarity.
        QTest::newRow("field sequential") << QByteArray::fromHex("020001") << 0 << 1 << 0 << 0;
        // Polarity and mirroring share the parameter byte: 05 is binary 101, so bit 0 gives
        // polarity 1 and bits 1 and 2 give mirroring 2.
        QTest::newRow("dual interface") << QByteArray::fromHex("020305") << 3 << 1 << 2 << 0;
        // For method 4 the first parameter is the view count, 3 here. The last byte, 02, has no
        // column of its own but still has to survive the save.
        QTest::newRow("multi-view") << QByteArray::fromHex("03040302") << 4 << 0 << 0 << 3;
    }
    void stereoMethods()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, method);
        QFETCH(int, polarity);
        QFETCH(int, mirroring);
        QFETCH(int, views);
        // Revision byte 0x01 has its top two bits clear, which is why no timing codes are expected
        // after the method part.
        CLASS_STEREO_DISPlAY_INTERFACE block(Block(0x10, payload, 0x01));
        QVERIFY(block.IsBlockValid());
        auto const d = block.GetDecodedStereoDisplayInterface();
        QCOMPARE(d.methodCode, method);
        QCOMPARE(d.polarity, polarity);
        QCOMPARE(d.mirroring, mirroring);
        QCOMPARE(d.viewCount, views);
        QVERIFY(!d.timingCodesPresent);
        block.SaveStereoDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x10, payload, 0x01));
    }

    void stereoInterleaved()
    {
        // Length 09 covers the method code 02 plus the eight bytes of the pattern, so the pattern
        // is expected back without the code byte in front.
        QByteArray const payload = QByteArray::fromHex("09020102030405060708");
        CLASS_STEREO_DISPlAY_INTERFACE block(Block(0x10, payload));
        QCOMPARE(block.GetDecodedStereoDisplayInterface().interleavePattern, QByteArray::fromHex("0102030405060708"));
        block.SaveStereoDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x10, payload));
    }

    void stereoTimingGroups()
    {
        // Timing support 1: a group of two codes, then a group of one.
        QByteArray const payload = QByteArray::fromHex("020001 421020 0130");
        CLASS_STEREO_DISPlAY_INTERFACE block(Block(0x10, payload, 0x41));
        auto const d = block.GetDecodedStereoDisplayInterface();
        // The support code sits in the top two bits of the revision byte: 0x41 gives 1, while 0x81
        // further down gives 2.
        QCOMPARE(d.timingSupport, 1);
        QVERIFY(d.timingCodesPresent);
        // Each group header packs the type into its top bits and the number of codes into its low
        // bits: 0x42 is type 1 with two codes, 0x01 is type 0 with one. The next header is found
        // by stepping over the codes, so a wrong count would shift every later group.
        QCOMPARE(d.timingCodeTypes, (QList<int>{1, 0}));
        QCOMPARE(d.timingCodeCounts, (QList<int>{2, 1}));
        QCOMPARE(d.timingCodes, (QList<QList<int>>{{0x10, 0x20}, {0x30}}));
        block.SaveStereoDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x10, payload, 0x41));

        // Support code 2: no groups read.
        CLASS_STEREO_DISPlAY_INTERFACE none(Block(0x10, payload, static_cast<char>(0x81)));
        QVERIFY(none.GetTimingCodesHeaders().isEmpty());
        QVERIFY(!none.GetDecodedStereoDisplayInterface().timingCodesPresent);
    }

    void stereoShortGroup()
    {
        // The header announces five codes; only two are there.
        QByteArray const payload = QByteArray::fromHex("020001 05aabb");
        CLASS_STEREO_DISPlAY_INTERFACE block(Block(0x10, payload, 0x40));
        QCOMPARE(block.GetTimingCodesData().size(), 1);
        // The short group is kept with the codes that exist. Its header must still be written back
        // as 05, not corrected to 2, or the comparison after the save fails.
        QCOMPARE(block.GetTimingCodesData().at(0), QByteArray::fromHex("aabb"));
        block.SaveStereoDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x10, payload, 0x40));

        // A method length covering the payload leaves no groups.
        CLASS_STEREO_DISPlAY_INTERFACE longMethod(Block(0x10, QByteArray::fromHex("060001 05aabb"), 0x40));
        // The method part claims six bytes after its length byte, but only five follow, so 05 is
        // not taken for a group header.
        QVERIFY(longMethod.GetTimingCodesHeaders().isEmpty());
    }

    void stereoUnknownMethod()
    {
        // Method code 0xFF has no decoding here, and the length 07 announces more than the single
        // byte present. Saving must return such a block unchanged, so that data which is not
        // understood is not lost.
        CLASS_STEREO_DISPlAY_INTERFACE block(Block(0x10, QByteArray::fromHex("07ff")));
        block.SaveStereoDisplayInterface();
        QCOMPARE(block.GetDataBlock(), Block(0x10, QByteArray::fromHex("07ff")));
        CLASS_STEREO_DISPlAY_INTERFACE wrong(Block(0x11, QByteArray::fromHex("020001")));
        QVERIFY(!wrong.IsBlockValid());
        CLASS_STEREO_DISPlAY_INTERFACE def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x10));
        QCOMPARE(def.GetBlockRevision(), static_cast<unsigned char>(1));
    }

    void powerSequencing()
    {
        // The units differ by field. The first byte holds two values: the high nibble in tenths of
        // a millisecond (15 gives 1.5) and the low nibble in steps of 2 ms (5 gives 10). The next
        // two bytes count steps of 2 ms (63 gives 126), and the last three count steps of 10 ms
        // (127 gives 1270).
        QByteArray const payload = QByteArray::fromHex("f5 3f 01 7f 02 3f");
        CLASS_INTERFACE_POWER_SEQUENCING block(Block(0x0D, payload));
        auto d = block.GetDecodedInterfacePowerSequencing();
        QCOMPARE(d.t1MinimumMs, 1.5f);
        QCOMPARE(d.t1MaximumMs, 10);
        QCOMPARE(d.t2Ms, 126);
        QCOMPARE(d.t3Ms, 2);
        QCOMPARE(d.t4Ms, 1270);
        QCOMPARE(d.t5Ms, 20);
        QCOMPARE(d.t6Ms, 630);
        block.SavePowerSequencing();
        QCOMPARE(block.GetDataBlock(), Block(0x0D, payload));

        // Both values lie between two steps and must come out as the lower one: 1275 / 10 gives
        // 127 and 127 / 2 gives 63. These are also the largest values that fit into 7 and 6 bits,
        // so rounding up would overflow the fields.
        d.t4Ms = 1275;
        d.t2Ms = 127;
        block.SetDecodedInterfacePowerSequencing(d);
        block.EncodeInterfacePowerSequencingBlock();
        QCOMPARE(block.GetInterfacePowerSequencing().bytes[3], static_cast<unsigned char>(127));
        QCOMPARE(block.GetInterfacePowerSequencing().bytes[1], static_cast<unsigned char>(63));

        // Bits outside the fields are lost.
        CLASS_INTERFACE_POWER_SEQUENCING extra(Block(0x0D, QByteArray::fromHex("00c0c080c0c0")));
        // The set bits are those above the 6-bit fields, and bit 7 above the 7-bit field in byte
        // 3. After the save all six bytes are zero.
        extra.SavePowerSequencing();
        QCOMPARE(extra.GetDataBlock(), Block(0x0D, QByteArray(6, '\0')));

        CLASS_INTERFACE_POWER_SEQUENCING shortBlock(Block(0x0D, payload.left(5)));
        // Validity does not depend on the payload having its full six bytes. A caller therefore
        // can't take a valid block as proof that the decoded times were present.
        QVERIFY(shortBlock.IsBlockValid());
        QCOMPARE(shortBlock.GetDecodedInterfacePowerSequencing().t6Ms, 0);
        CLASS_INTERFACE_POWER_SEQUENCING wrong(Block(0x0E, payload));
        QVERIFY(!wrong.IsBlockValid());
    }

    void powerSequencingT1RoundTrips()
    {
        // The high nibble is decoded to a float in tenths, and most tenths have no exact float
        // value. Encoding that merely cut off the fraction could come out one step low, so all
        // sixteen values are tried.
        for (int v = 0; v < 16; ++v)
        {
            QByteArray payload(6, '\0');
            payload[0] = static_cast<char>(v << 4);
            CLASS_INTERFACE_POWER_SEQUENCING block(Block(0x0D, payload));
            block.SavePowerSequencing();
            QCOMPARE(block.GetDataBlock(), Block(0x0D, payload));
        }
    }

    void transferPlain()
    {
        // After the leading information byte, each entry starts with a size that counts itself: 03
        // means two data bytes, 01 means none and 02 means one. An entry without data still has to
        // appear in the lists, as an empty array.
        QByteArray const payload = QByteArray::fromHex("00 03aabb 01 02cc");
        CLASS_TRANSFER_CHARACTERISTICS block(Block(0x0E, payload, 0x01));
        auto const d = block.GetTransferCharacteristicsDecoded();
        QCOMPARE(d.entrySizes, (QList<int>{2, 0, 1}));
        QCOMPARE(d.plainEntries,
                 (QList<QByteArray>{QByteArray::fromHex("aabb"), QByteArray(), QByteArray::fromHex("cc")}));
        block.SaveTransferCharacteristics();
        QCOMPARE(block.GetDataBlock(), Block(0x0E, payload, 0x01));
        // A second save must give the same bytes, which would fail if saving appended to the
        // earlier output.
        block.SaveTransferCharacteristics();
        QCOMPARE(block.GetDataBlock(), Block(0x0E, payload, 0x01));

        CLASS_TRANSFER_CHARACTERISTICS infoOnly(Block(0x0E, QByteArray::fromHex("c3")));
        QVERIFY(infoOnly.GetTransferCharacteristicsDecoded().entrySizes.isEmpty());
        infoOnly.SaveTransferCharacteristics();
        QCOMPARE(infoOnly.GetDataBlock(), Block(0x0E, QByteArray::fromHex("c3")));
    }

    void transferFiveSamples()
    {
        // Bit 5 of the information byte selects five-sample mode. In this mode the size byte does
        // not count itself: 05 is followed by five samples, so a group takes six bytes.
        QByteArray const payload = QByteArray::fromHex("20 050102030405 050a0b0c0d0e");
        CLASS_TRANSFER_CHARACTERISTICS block(Block(0x0E, payload));
        auto const d = block.GetTransferCharacteristicsDecoded();
        QVERIFY(d.fiveSampleMode);
        QCOMPARE(d.entrySizes, (QList<int>{5, 5}));
        QCOMPARE(d.sampleGroups.size(), 2);
        QCOMPARE(d.sampleGroups.at(1).samples[4], static_cast<unsigned char>(0x0e));
        block.SaveTransferCharacteristics();
        QCOMPARE(block.GetDataBlock(), Block(0x0E, payload));

        CLASS_TRANSFER_CHARACTERISTICS bad(Block(0x0E, QByteArray::fromHex("20 050102030405 04")));
        auto const b = bad.GetTransferCharacteristicsDecoded();
        // A size other than 5 is still recorded, but it yields no sample group. The two lists can
        // thus differ in length, and an index into one need not be valid in the other.
        QCOMPARE(b.entrySizes, (QList<int>{5, 4}));
        QCOMPARE(b.sampleGroups.size(), 1);
    }

    void transferBoundedWalk_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Sizes count themselves in this mode, so a size of 0 would leave the walk on the same
        // byte for ever unless it stops there.
        QTest::newRow("zero size") << QByteArray::fromHex("00 00 0102");
        QTest::newRow("past the end") << QByteArray::fromHex("00 09aabb");
        // 0x80 is 128 when unsigned but negative in a signed char, where it could pass a plain
        // upper bound check or move the walk backwards.
        QTest::newRow("high size") << QByteArray::fromHex("00 8001");
        QTest::newRow("five past the end") << QByteArray::fromHex("20 050102");
    }
    void transferBoundedWalk()
    {
        QFETCH(QByteArray, payload);
        CLASS_TRANSFER_CHARACTERISTICS block(Block(0x0E, payload));
        auto const d = block.GetTransferCharacteristicsDecoded();
        QVERIFY(d.plainEntries.isEmpty());
        QVERIFY(d.sampleGroups.isEmpty());
    }

    void transferRevisionBits()
    {
        CLASS_TRANSFER_CHARACTERISTICS block(Block(0x0E, QByteArray::fromHex("00"), static_cast<char>(0xA9)));
        auto d = block.GetTransferCharacteristicsDecoded();
        QCOMPARE(d.revisionHighBits, 0x0A);
        d.revisionHighBits = 3;
        block.SetTransferCharacteristicsDecoded(d);
        block.SaveTransferCharacteristics();
        // The new high nibble 3 replaces 0xA. The low nibble goes from 9 to 1: its lowest bit is
        // kept and bit 3 is not carried over.
        QCOMPARE(static_cast<unsigned char>(block.GetDataBlock().at(1)), static_cast<unsigned char>(0x31));
        CLASS_TRANSFER_CHARACTERISTICS def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x0E));
    }

    void tiledDecodes()
    {
        // The flag byte d6 is binary 11010110: bits 7 and 6 are the two flags, bits 4 and 3 give 2
        // and the low three bits give 6. Counts, locations and sizes are stored minus one, so 0x11
        // gives 2 by 2 tiles, 0x10 gives location 2, 1 and 0x0EFF (3839) gives a width of 3840.
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY block(Block(0x12, TiledPayload));
        auto const d = block.GetTiledDisplaySimplified();
        QVERIFY(d.singleEnclosure);
        QVERIFY(d.bezelInformation);
        QCOMPARE(d.multipleTileBehaviour, 2);
        QCOMPARE(d.singleTileBehaviour, 6);
        QCOMPARE(d.horizontalTileCount, 2);
        QCOMPARE(d.verticalTileCount, 2);
        QCOMPARE(d.horizontalTileLocation, 2);
        QCOMPARE(d.verticalTileLocation, 1);
        QCOMPARE(d.tileWidth, 3840);
        QCOMPARE(d.tileHeight, 2160);
        QCOMPARE(d.pixelMultiplier, static_cast<unsigned char>(2));
        QCOMPARE(d.topBezel, static_cast<unsigned char>(1));
        QCOMPARE(d.leftBezel, static_cast<unsigned char>(4));
        QCOMPARE(d.vendorId, QString("ZQX"));
        QCOMPARE(d.productId, 0x1234);
        QCOMPARE(d.serialNumber, 0x12345678u);
        block.SaveTiledDisplayData();
        QCOMPARE(block.GetDataBlock(), Block(0x12, TiledPayload));
    }

    void tiledLimits()
    {
        // Tile counts and locations have six bits: four in bytes 1 and 2, and the upper two in
        // byte 3. With all bits set the stored 63 decodes to 64, and the stored size 65535 decodes
        // to 65536, which needs more than 16 bits in the decoded struct.
        QByteArray payload(22, '\0');
        payload[1] = static_cast<char>(0xFF);
        payload[2] = static_cast<char>(0xFF);
        payload[3] = static_cast<char>(0xFF);
        payload[4] = payload[5] = payload[6] = payload[7] = static_cast<char>(0xFF);
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY block(Block(0x12, payload));
        auto d = block.GetTiledDisplaySimplified();
        QCOMPARE(d.horizontalTileCount, 64);
        QCOMPARE(d.verticalTileLocation, 64);
        QCOMPARE(d.tileWidth, 65536);

        // Values out of range wrap instead of being clamped. Count 0 is stored as -1 cut to six
        // bits, 63, and reads as 64; count 65 is stored as 64 cut to 0 and reads as 1. Height 0
        // reads as 65536 in the same way, and the product keeps its low 16 bits.
        d.horizontalTileCount = 0;
        d.verticalTileCount = 65;
        d.tileHeight = 0;
        d.vendorId = QString();
        d.productId = 0x12345;
        block.SetDecodedTiledDisplay(d);
        block.SaveTiledDisplayData();
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY reread(block.GetDataBlock());
        auto const r = reread.GetTiledDisplaySimplified();
        QCOMPARE(r.horizontalTileCount, 64);
        QCOMPARE(r.verticalTileCount, 1);
        QCOMPARE(r.tileHeight, 65536);
        QCOMPARE(r.vendorId, QString("   "));
        QCOMPARE(r.productId, 0x2345);
    }

    void tiledBezelsAndCut()
    {
        QByteArray payload = TiledPayload;
        payload[0] = static_cast<char>(0xA0); // bezel flag clear, reserved bit 5 set
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY block(Block(0x12, payload));
        auto d = block.GetTiledDisplaySimplified();
        QCOMPARE(d.pixelMultiplier, static_cast<unsigned char>(2));
        QCOMPARE(d.topBezel, static_cast<unsigned char>(0));
        // The accented letter takes two bytes in UTF-8, so this text has four bytes for a
        // three-byte field. The cut is made by bytes, and the Z is dropped.
        d.vendorId = QString::fromUtf8("A\xc3\xa9Z");
        block.SetDecodedTiledDisplay(d);
        block.SaveTiledDisplayData();
        QByteArray const saved = block.GetDataBlock();
        // Index 3 is the first byte after the header. Bit 5 was set on input and is not written
        // back.
        QCOMPARE(static_cast<unsigned char>(saved.at(3)), static_cast<unsigned char>(0x80));
        // The multiplier was still decoded as 2, yet with the bezel flag clear it is saved as 0.
        QCOMPARE(saved.at(3 + 8), '\0');
        QCOMPARE(saved.mid(3 + 13, 3), QByteArray("A\xc3\xa9"));

        payload[0] = 0x40;
        payload[8] = 0;
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY noMultiplier(Block(0x12, payload));
        // Here the flag is set and the raw top bezel is 1, but a multiplier of 0 also makes the
        // decoded bezel 0.
        QCOMPARE(noMultiplier.GetTiledDisplaySimplified().topBezel, static_cast<unsigned char>(0));
    }

    void tiledInvalid()
    {
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY wrong(Block(0x13, TiledPayload));
        QVERIFY(!wrong.IsBlockValid());
        // A wrong tag leaves the count at 0, a value that decoding can't produce because of the
        // added one. The block below, one byte short, gives 1 instead, as stored zeros would.
        QCOMPARE(wrong.GetTiledDisplaySimplified().horizontalTileCount, 0);
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY shortBlock(Block(0x12, TiledPayload.left(21)));
        QVERIFY(shortBlock.IsBlockValid());
        auto const d = shortBlock.GetTiledDisplaySimplified();
        QCOMPARE(d.horizontalTileCount, 1);
        QCOMPARE(d.horizontalTileLocation, 1);
        QCOMPARE(d.tileWidth, 1);
        QVERIFY(d.vendorId.isEmpty());
        QVERIFY(!d.bezelInformation);
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x12));
    }
};
DRX_TEST(TestDisplayIdInterfaceBlocks)

#include "tst_interface_blocks.moc"
