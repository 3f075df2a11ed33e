/*
 * Checks decoding and encoding of the data blocks in an EDID CEA-861 extension, comparing both
 * directions with hand-written block bytes. For decoding, a collection goes through CeaBlock into
 * a CEA object, and a getter picks a block by its kind and zero-based occurrence. For encoding,
 * Appended runs a setter on an empty collection and hands back just the bytes it added, or a text
 * marker if the setter refused. Several tests pass one result structure to successive getters, so
 * the order of those calls decides which fields must be overwritten and which must survive.
 */
#include "drxtest.h"
#include "edid_test_util.h"

#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"

#include <cmath>

using namespace EdidTest;
typedef CLASS_EXTENSION_CEA_861 CEA;

namespace
{
// The block bytes appended by a setter on an empty collection.
template <typename Setter> QByteArray Appended(Setter setter)
{
    // With no blocks at the start, everything found before the DTD offset afterwards was put there
    // by the setter.
    CEA cea(CeaBlock(QByteArray()));
    // An empty array would look like a setter that succeeded without adding anything, hence a text
    // marker for refusal.
    if (!setter(cea))
        return QByteArray("refused");
    QByteArray out;
    cea.GetExtensionRawData(out);
    // Byte comparisons made through this helper also cover the checksum: a setter that adds the
    // right block but leaves the checksum stale ends in a mismatch against this marker.
    if (!cea.VerifyExtension())
        return QByteArray("bad checksum");
    // Byte 2 is the offset of the first DTD and so also the end of the collection, which begins at
    // byte 4. After a setter adds three bytes it reads 7, giving mid(4, 3).
    return out.mid(4, static_cast<unsigned char>(out.at(2)) - 4);
}

// Builds an expected flag set. QBitArray equality includes the length, so Bits(8, {0, 2}) and
// Bits(9, {0, 2}) differ and the size is part of what gets checked. Positions must be below size.
QBitArray Bits(int size, QList<int> const &set)
{
    QBitArray bits(size);
    for (int i : set)
        bits.setBit(i);
    return bits;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name then runs once per row. As Q_OBJECT sits in a .cpp file, the moc output has to be
// included at the end, or the meta-object code would be missing at link time.
class TestCea861DataBlocks : public QObject
{
    Q_OBJECT
private slots:
    // ------------------------------------------------------------ video
    void shortVideoDescriptors()
    {
        // A block header keeps the tag in its top three bits and the payload length in the low
        // five: 0x45 is tag 2 with 5 bytes. Four descriptors come out of those five bytes because
        // 0x80 carries no usable VIC and is dropped.
        CEA cea(CeaBlock(Hex("45 1090c180ff")));
        QList<CEA::T_VIDEO_DESCRIPTOR> const d = cea.GetVideoData(0);
        QCOMPARE(d.size(), 4);
        QCOMPARE(d.at(0).vic, 16);
        QVERIFY(!d.at(0).native);
        QCOMPARE(d.at(0).format.H_ACTIVE_PIXEL_PER_LINE, quint16(1920));
        // 0x90 is the native flag 0x80 plus VIC 16, so it shares its VIC with the byte before it.
        QCOMPARE(d.at(1).vic, 16);
        QVERIFY(d.at(1).native);
        // From 193 up the whole byte is the VIC. Masking off the top bit of 0xC1 would wrongly
        // give a native VIC 65.
        QCOMPARE(d.at(2).vic, 193);
        QVERIFY(!d.at(2).native);
        // A VIC without a known timing still yields a descriptor, with a zero pixel clock and an
        // empty name, so callers have to check the format before using it.
        QCOMPARE(d.at(3).vic, 255);
        QCOMPARE(d.at(3).format.PIXEL_CLK, quint64(0));
        QVERIFY(d.at(3).format.NAME.isEmpty());
        QVERIFY(cea.GetVideoData(1).isEmpty());
    }

    void videoSetters_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("bytes");
        // An empty list is not refused: a bare header with length 0 is written.
        QTest::newRow("video, empty") << 0 << Hex("40");
        QTest::newRow("video") << 1 << Hex("42 9004");
        // Tag 7 marks an extended block whose first payload byte is the extended code. That byte
        // counts towards the length, so two descriptors make 0xE3 and not 0xE2.
        QTest::newRow("4:2:0 video") << 2 << Hex("e3 0e 9004");
        // Nine map bits need two bytes, lowest bit first: bits 0 and 2 give 05, bit 8 gives 01.
        QTest::newRow("capability map") << 3 << Hex("e3 0f 0501");
        // 0xB6 is 1 0 11 01 10: YC selectable, RGB not selectable, then the PT, IT and CE
        // behaviours 3, 1 and 2.
        QTest::newRow("video capability") << 4 << Hex("e2 00 b6");
        // xvYcc601 is bit 0 and bt2020Rgb bit 7 of the first byte; dciP3 is bit 7 of the second.
        QTest::newRow("colorimetry") << 5 << Hex("e3 05 8180");
    }
    void videoSetters()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, bytes);
        CEA::T_VIDEO_DESCRIPTOR a;
        a.vic = 16;
        a.native = true;
        CEA::T_VIDEO_DESCRIPTOR b;
        b.vic = 4;
        QList<CEA::T_VIDEO_DESCRIPTOR> const two{a, b};
        // The lambda passes on the setter's own result, so a refusal shows up as the hex of the
        // marker text, 72656675736564, instead of block bytes.
        QByteArray const got = Appended([&](CEA &cea) {
            switch (which)
            {
            case 0:
                return cea.SetVideoData({});
            case 1:
                return cea.SetVideoData(two);
            case 2:
                return cea.SetYCbCR420VideoData(two);
            case 3:
            {
                CEA::T_420_CAPABILITY_MAP map;
                map.capabilityBits = Bits(9, {0, 2, 8});
                return cea.SetYCbCr420CapabilityMap(map);
            }
            case 4:
            {
                CEA::T_VIDEO_CAPABILITY c;
                c.ycQuantizationSelectable = true;
                c.ptScanBehaviour = 3;
                c.itScanBehaviour = 1;
                c.ceScanBehaviour = 2;
                return cea.SetVideoCapability(c);
            }
            default:
            {
                CEA::T_COLORIMETRY c;
                c.xvYcc601 = true;
                c.bt2020Rgb = true;
                c.dciP3 = true;
                return cea.SetColorimetry(c);
            }
            }
        });
        QCOMPARE(got.toHex(), bytes.toHex());
    }

    void videoCapabilityAndColorimetry()
    {
        // Occurrences are counted per kind of block, not by position in the collection. That is
        // why index 0 finds all four blocks although they follow one another.
        CEA cea(CeaBlock(Hex("e200b6 e3058180 e30e9004 e20f05")));
        CEA::T_VIDEO_CAPABILITY vc;
        QVERIFY(cea.GetVideoCapability(vc, 0));
        QVERIFY(vc.ycQuantizationSelectable);
        QVERIFY(!vc.rgbQuantizationSelectable);
        QCOMPARE(vc.ptScanBehaviour, 3);
        QCOMPARE(vc.itScanBehaviour, 1);
        QCOMPARE(vc.ceScanBehaviour, 2);
        CEA::T_COLORIMETRY c;
        QVERIFY(cea.GetColorimetry(c, 0));
        QVERIFY(c.xvYcc601 && c.bt2020Rgb && c.dciP3);
        QVERIFY(!c.xvYcc709 && !c.sYcc601 && !c.opYcc601 && !c.opRgb && !c.bt2020Ycc && !c.bt2020cYcc);
        QVERIFY(!c.md0 && !c.md1 && !c.md2 && !c.md3);
        QVERIFY(!cea.GetColorimetry(c, 1));
        QList<CEA::T_VIDEO_DESCRIPTOR> const y420 = cea.GetYCbCR420VideoData(0);
        QCOMPARE(y420.size(), 2);
        QCOMPARE(y420.at(0).vic, 16);
        // The size of the map follows the payload: one byte gives 8 bits, even though the highest
        // set bit is 2.
        QCOMPARE(cea.GetYCbCr420CapabilityMap(0), Bits(8, {0, 2}));
        QVERIFY(cea.GetYCbCr420CapabilityMap(1).isEmpty());
        QVERIFY(!cea.HasVesaVTBExtDataBlock());
        // Presence alone is tested here, so a block of length 1 holding just the extended code 3
        // is enough.
        QVERIFY(CEA(CeaBlock(Hex("e103"))).HasVesaVTBExtDataBlock());
        QVERIFY(cea.GetVideoFormatYCBAndRGB(0).isEmpty());
    }

    void videoFormatPreference()
    {
        // Collection: video block (2 bytes) at 4-5, then the preference block
        // at 6: header, code 13 and SVRs at block bytes 8, 9, 10.
        CEA cea(CeaBlock(Hex("4110 e40d108100")));
        // The list starts out non-empty to show that references are appended: 0x81 adds DTD number
        // 1 after the existing 7.
        QList<int> references{7};
        QBitArray bits;
        QList<_FORMAT_PARAMETERS> const formats = cea.GetVideoFormatPreference(references, bits, 0);
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.at(0).VIC, quint16(16));
        QCOMPARE(references, (QList<int>{7, 1}));
        // One bit per preference byte, set where that byte refers to a DTD. 0x10 is a VIC and
        // stays clear, 0x81 is set, and the reserved 0x00 stays clear but keeps its place, so the
        // size is 3 with just one format and one reference.
        QCOMPARE(bits, Bits(3, {1}));
        QList<int> none;
        QBitArray untouched(5);
        // If the requested block does not exist, the bit array is left alone and not even resized.
        QVERIFY(cea.GetVideoFormatPreference(none, untouched, 1).isEmpty());
        QCOMPARE(untouched.size(), 5);
        // Reserved 192: nothing added.
        CEA reserved(CeaBlock(Hex("e20dc0")));
        QBitArray rb;
        QVERIFY(reserved.GetVideoFormatPreference(none, rb, 0).isEmpty());
        // The reserved byte adds neither a format nor a reference, yet still takes up one bit.
        QCOMPARE(rb.size(), 1);
        QVERIFY(none.isEmpty());
    }

    void preferredFormatName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // A DTD is no substitute for a preference block: without the block the name is empty,
        // although a DTD is there.
        QTest::newRow("no preference block") << CeaBlock(Hex("4110"), {Dtd1080p60()}) << QString();
        QTest::newRow("DTD reference, no DTD")
            << CeaBlock(Hex("e30d8110")) << QString("1920x1080 59.94Hz"); // the 1000/1001 row of VIC 16
        // 0x81 to 0x90 stand for DTD 1 to 16. 0x81 therefore selects the 720p DTD, and VIC 16
        // behind it is not reached.
        QTest::newRow("DTD reference with DTDs")
            << CeaBlock(Hex("e30d8110"), {Dtd720p60(), Dtd1080p60()}) << QString("1280x720 60Hz");
        QTest::newRow("second DTD named")
            << CeaBlock(Hex("e30d8210"), {Dtd720p60(), Dtd1080p60()}) << QString("1920x1080 60Hz");
        // 0x83 asks for a third DTD where there is one, so the search moves on to VIC 4.
        QTest::newRow("missing DTD passed over")
            << CeaBlock(Hex("e30d8304"), {Dtd1080p60()}) << QString("1280x720 59.94Hz");
        QTest::newRow("reserved first") << CeaBlock(Hex("e40d008110"), {Dtd720p60()}) << QString("1280x720 60Hz");
        QTest::newRow("only reserved") << CeaBlock(Hex("e30d00ff")) << QString();
        // 0xFD is VIC 253, which has no timing; it is skipped just as a missing DTD is.
        QTest::newRow("unknown VIC passed over") << CeaBlock(Hex("e30dfd04")) << QString("1280x720 59.94Hz");
        QTest::newRow("VIC 97") << CeaBlock(Hex("e20d61")) << QString("3840x2160 59.94Hz");
        QTest::newRow("empty preference") << CeaBlock(Hex("e10d")) << QString();
    }
    void preferredFormatName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QCOMPARE(CEA(bytes).GetPreferredFormatName(), name);
    }

    void setVideoFormatPreferences()
    {
        _FORMAT_PARAMETERS f16;
        f16.VIC = 16;
        _FORMAT_PARAMETERS f97;
        f97.VIC = 97;
        QList<_FORMAT_PARAMETERS> formats{f16, f97};
        QByteArray const got = Appended([&](CEA &cea) {
            // The bit array gives the order: a set bit takes the next DTD reference, a clear bit
            // the next format. References are brought into 1 to 16 first, so 0, 3 and 40 become
            // 0x81, 0x83 and 0x90, with VICs 16 and 97 (0x10 and 0x61) in between.
            return cea.SetVideoFormatPreferences(formats, {0, 3, 40}, Bits(5, {0, 2, 4}));
        });
        QCOMPARE(got.toHex(), Hex("e6 0d 81 10 83 61 90").toHex());
        // A shortfall in either list is refused.
        QCOMPARE(Appended([&](CEA &cea) {
                     // Two set bits need two references and there is one.
                     return cea.SetVideoFormatPreferences(formats, {1}, Bits(2, {0, 1}));
                 }),
                 QByteArray("refused"));
        // Three clear bits need three formats and there are two.
        QCOMPARE(Appended([&](CEA &cea) { return cea.SetVideoFormatPreferences(formats, {}, QBitArray(3)); }),
                 QByteArray("refused"));
    }

    // The length field has five bits, so a payload holds at most 31 bytes. A longer one has to be
    // refused outright, because its length would spill into the tag bits.
    void oversizedPayloadRefused()
    {
        QList<CEA::T_VIDEO_DESCRIPTOR> many;
        for (int i = 1; i <= 32; ++i)
        {
            CEA::T_VIDEO_DESCRIPTOR d;
            d.vic = i;
            many.append(d);
        }
        QCOMPARE(Appended([&](CEA &cea) { return cea.SetVideoData(many); }), QByteArray("refused"));
        many.removeLast();
        // 31 one-byte descriptors just fit; the result is 32 bytes with the header.
        QCOMPARE(Appended([&](CEA &cea) { return cea.SetVideoData(many); }).size(), 32);
        QList<CEA::T_AUDIO_BLOCK> audio;
        for (int i = 0; i < 11; ++i)
            audio.append(CEA::T_AUDIO_BLOCK());
        // Audio descriptors take three bytes: eleven need 33 and are refused, ten need 30 and give
        // 31 bytes with the header.
        QCOMPARE(Appended([&](CEA &cea) { return cea.SetAudioData(audio); }), QByteArray("refused"));
        audio.removeLast();
        QCOMPARE(Appended([&](CEA &cea) { return cea.SetAudioData(audio); }).size(), 31);
    }

    // ------------------------------------------------------------ audio
    void audioDescriptors_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QBitArray>("rates");
        QTest::addColumn<QBitArray>("sizes");
        QTest::addColumn<int>("maxBitRate");
        QTest::addColumn<int>("formatValue");
        QBitArray const all7 = Bits(7, {0, 1, 2, 3, 4, 5, 6});
        QBitArray const all3 = Bits(3, {0, 1, 2});
        // 0x09 is 0 0001 001: format 1 in bits 6-3 and channels minus one in bits 2-0, so 2
        // channels.
        QTest::newRow("L-PCM 2ch") << Hex("090707") << 1 << 2 << Bits(7, {0, 1, 2}) << all3 << 0 << 0;
        // For AC-3 the third byte is a bit rate in units of 8: 0x50 is 80, giving 640. The sample
        // sizes stay clear.
        QTest::newRow("AC-3 6ch") << Hex("150750") << 2 << 6 << Bits(7, {0, 1, 2}) << QBitArray(3) << 640 << 0;
        // Code 0 names no format, so the rate and size bits are ignored although they are set.
        QTest::newRow("code 0") << Hex("007f07") << 0 << 1 << QBitArray(7) << QBitArray(3) << 0 << 0;
        // Code 15 moves the format to the top five bits of the third byte; 0x6F holds 13 there,
        // reported as 23. The channel count gains two bits, bit 7 of the first byte worth 8 and
        // bit 7 of the second worth 16: 16 + 8 + 7 + 1 = 32.
        QTest::newRow("L-PCM 3D") << Hex("ffff6f") << 23 << 32 << all7 << all3 << 0 << 0;
        // Bit 7 of the rate byte is set but belongs to no rate, so seven rates come out. No
        // channel count is reported for this format, although the low bits of the first byte are
        // set.
        QTest::newRow("MPEG-H") << Hex("7fff5f") << 21 << 0 << all7 << QBitArray(3) << 0 << 7;
        // All rate bits are set in the input, yet only 1, 2, 4 and 6 are kept for AC-4.
        QTest::newRow("AC-4") << Hex("7fff67") << 22 << 0 << Bits(7, {1, 2, 4, 6}) << QBitArray(3) << 0 << 7;
        // Extended code 4 is reported as format 15, while 13 becomes 23, so the mapping is not one
        // fixed offset. Rates above bit 4 are dropped here.
        QTest::newRow("HE AAC") << Hex("7a7f26") << 15 << 3 << Bits(7, {0, 1, 2, 3, 4}) << QBitArray(3) << 0 << 0;
        QTest::newRow("DTS-HD") << Hex("5f7f01") << 11 << 8 << all7 << QBitArray(3) << 0 << 1;
    }
    void audioDescriptors()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(int, format);
        QFETCH(int, channels);
        QFETCH(QBitArray, rates);
        QFETCH(QBitArray, sizes);
        QFETCH(int, maxBitRate);
        QFETCH(int, formatValue);
        // 0x23 is tag 1 with length 3, so the block holds exactly one descriptor.
        CEA cea(CeaBlock(QByteArray(1, '\x23') + descriptor));
        QList<CEA::T_AUDIO_BLOCK> const list = cea.GetAudioData(0);
        QCOMPARE(list.size(), 1);
        CEA::T_AUDIO_BLOCK const &a = list.first();
        QCOMPARE(a.format, format);
        QCOMPARE(a.channelCount, channels);
        QCOMPARE(a.sampleRates, rates);
        QCOMPARE(a.sampleSizes, sizes);
        QCOMPARE(a.maxBitRate, maxBitRate);
        QCOMPARE(a.formatValue, formatValue);
        // Frame lengths come from the low bits of the third byte, here 0x26 with bits 1 and 2 set,
        // and are checked for this format alone.
        if (format == 15)
            QCOMPARE(a.frameLengths, Bits(2, {0, 1}));
    }

    void audioBlocks()
    {
        // DRA (extension type 7) is dropped; the other descriptors stay.
        CEA cea(CeaBlock(Hex("26 0907077f7f38 23150750 20")));
        // In 0x38 the top five bits are 7, the type that is dropped, so one of the two descriptors
        // remains.
        QList<CEA::T_AUDIO_BLOCK> const first = cea.GetAudioData(0);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.at(0).format, 1);
        QCOMPARE(cea.GetAudioData(1).size(), 1);
        QCOMPARE(cea.GetAudioData(1).at(0).format, 2);
        // An empty block and a missing block both give an empty list, so the result alone cannot
        // tell them apart.
        QVERIFY(cea.GetAudioData(2).isEmpty()); // found, but holds no descriptor
        QVERIFY(cea.GetAudioData(3).isEmpty());
        // A partial last descriptor is not decoded.
        QCOMPARE(CEA(CeaBlock(Hex("25 0907070907"))).GetAudioData(0).size(), 1);
    }

    void audioEncoding()
    {
        QCOMPARE(Appended([](CEA &cea) { return cea.SetAudioData({}); }).toHex(), QByteArray("20"));
        CEA::T_AUDIO_BLOCK ac3;
        ac3.format = 2;
        ac3.channelCount = 6;
        // Not a multiple of 8 on purpose: 100 / 8 is stored as 12 (0x0C) and reads back as 96.
        ac3.maxBitRate = 100;
        ac3.sampleRates = Bits(7, {0, 1, 2});
        CEA::T_AUDIO_BLOCK pcm3d;
        pcm3d.format = 23;
        pcm3d.channelCount = 20;
        pcm3d.sampleRates = Bits(7, {2});
        pcm3d.sampleSizes = Bits(3, {2});
        CEA::T_AUDIO_BLOCK dra;
        dra.format = 18;
        dra.channelCount = 2;
        QByteArray const bytes = Appended([&](CEA &cea) { return cea.SetAudioData({ac3, pcm3d, dra}); });
        // 20 channels are stored as 19, or 10011: the low bits 011 go into 0x7B, and the 16 goes
        // into bit 7 of the rate byte, making 0x84. The third descriptor has a format the encoder
        // does not write, so it becomes code 0 but still fills its three bytes, keeping its place
        // in the list.
        QCOMPARE(bytes.toHex(), Hex("29 15070c 7b846c 010000").toHex());
        CEA cea(CeaBlock(bytes));
        QList<CEA::T_AUDIO_BLOCK> const back = cea.GetAudioData(0);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0).maxBitRate, 96);
        QCOMPARE(back.at(1).format, 23);
        QCOMPARE(back.at(1).channelCount, 20);
        QCOMPARE(back.at(2).format, 0);

        // Appending keeps the earlier block first.
        CEA twice(CeaBlock(Hex("23090707")));
        QVERIFY(twice.SetAudioData({ac3}));
        QCOMPARE(twice.GetAudioData(0).at(0).format, 1);
        QCOMPARE(twice.GetAudioData(1).at(0).format, 2);
    }

    // ------------------------------------------------------------ speakers and room
    void speakerAllocation()
    {
        CEA cea(CeaBlock(Hex("834f0009")));
        CEA::T_SPEAKER_ALLOCATION s;
        QVERIFY(cea.GetSpeakerAllocation(s, 0));
        // 0x4F sets bits 0, 1, 2, 3 and 6 of the first byte, and 0x09 sets bits 0 and 3 of the
        // third. The second byte is 0.
        QVERIFY(s.flFr && s.lfe1 && s.fc && s.blBr && s.rlcRrc && s.tpBlTpBr && s.tpLsTpRs);
        QVERIFY(!s.bc && !s.flcFrc && !s.flwFrw && !s.tpFlTpFr && !s.lfe2 && !s.btFc && !s.btFlBtFr);
        QCOMPARE(Appended([&](CEA &c) { return c.SetSpeakerAllocation(s); }).toHex(), QByteArray("834f0009"));
        QVERIFY(!cea.GetSpeakerAllocation(s, 1));
        // A short payload reads only its own bytes.
        CEA shortBlock(CeaBlock(Hex("81ff 834f0009")));
        CEA::T_SPEAKER_ALLOCATION t;
        QVERIFY(shortBlock.GetSpeakerAllocation(t, 0));
        QVERIFY(t.flFr && t.flwFrw && !t.tpFlTpFr && !t.tpBlTpBr);
    }

    void roomConfiguration()
    {
        CEA::T_ROOM_CONFIGURATION room;
        // A value no decode below would produce, so the check after the refused call proves that
        // the structure was not touched.
        room.speakerCount = 99;
        // Bit 7 announces a display position, but bit 5, for location descriptors, is clear. The
        // getter refuses this combination; 0xA0 below has both bits and is accepted.
        QVERIFY(!CEA(CeaBlock(Hex("eb13 80 000000 000000 404040"))).GetRoomConfiguration(room, 0));
        QCOMPARE(room.speakerCount, 99);
        QVERIFY(CEA(CeaBlock(Hex("eb13 a0 050000 010203 40c000"))).GetRoomConfiguration(room, 0));
        QVERIFY(room.displayPresent && room.locationDescriptorsPresent && !room.speakerCountValid);
        QCOMPARE(room.speakerCount, 0);
        QCOMPARE(room.xMax, 1);
        QCOMPARE(room.zMax, 3);
        // Coordinates are signed bytes in units of 1/64: 0x40 is 64 / 64 = 1.0, and 0xC0 is -64 /
        // 64 = -1.0.
        QCOMPARE(room.displayX, 1.0f);
        QCOMPARE(room.displayY, -1.0f);
        QCOMPARE(room.speakers, Bits(20, {0, 2}));
        // 0x4A is the count flag 0x40 plus the count 10. The location and display flags are clear,
        // so the sizes 07 and positions 40 in the payload are reported as 0, replacing the values
        // of the previous decode.
        QVERIFY(CEA(CeaBlock(Hex("eb13 4a 000000 070707 404040"))).GetRoomConfiguration(room, 0));
        QVERIFY(room.speakerCountValid);
        QCOMPARE(room.speakerCount, 10);
        QCOMPARE(room.xMax, 0);
        QCOMPARE(room.displayX, 0.0f);
        // Encoding writes every field whatever the flags say.
        room.displayPresent = true;
        room.locationDescriptorsPresent = false;
        // Just the low byte is stored: 300 - 256 = 44, or 0x2C. Speaker bit 19 lands in the third
        // mask byte as 08.
        room.xMax = 300;
        room.displayX = -1.0f;
        room.speakers = Bits(20, {19});
        QCOMPARE(Appended([&](CEA &c) { return c.SetRoomConfiguration(room); }).toHex(),
                 Hex("eb13 ca 000008 2c0000 c00000").toHex());
    }

    void speakerLocations()
    {
        // Descriptors differ in length. Bit 6 of 0x41 says that three coordinate bytes follow,
        // making 5 bytes; 0x20 has the active bit 5 but not bit 6, so it takes 2. A wrong reading
        // of bit 6 would shift all later descriptors.
        CEA cea(CeaBlock(Hex("e814 4102 40c000 201f")));
        QList<CEA::T_SPEAKER_LOCATION> const list = cea.GetSpeakerLocationDescriptors(0);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).channelIndex, 1);
        QVERIFY(list.at(0).coordinatesPresent);
        QCOMPARE(list.at(0).speakerId, 2);
        QCOMPARE(list.at(0).x, 1.0f);
        QCOMPARE(list.at(0).y, -1.0f);
        QCOMPARE(list.at(0).z, 0.0f);
        QCOMPARE(list.at(1).channelIndex, 0);
        QVERIFY(list.at(1).active);
        // The stored identifier 0x1F is 31 but is reported as 28, so encoding the list again
        // writes 0x1C and not the original byte.
        QCOMPARE(list.at(1).speakerId, 28);
        QVERIFY(!list.at(1).coordinatesPresent);
        QVERIFY(CEA(CeaBlock(Hex("e114"))).GetSpeakerLocationDescriptors(0).isEmpty());
        // A descriptor cut by the block end is left out.
        QCOMPARE(CEA(CeaBlock(Hex("e514 4102 40c0"))).GetSpeakerLocationDescriptors(0).size(), 0);
        QList<CEA::T_SPEAKER_LOCATION> encode = list;
        // 33 & 0x1F is 1; with the active bit 0x20 that gives 0x21.
        encode[1].channelIndex = 33; // kept to five bits
        QCOMPARE(Appended([&](CEA &c) { return c.SetSpeakerLocationDescriptors(encode); }).toHex(),
                 Hex("e814 4102 40c000 211c").toHex());
    }

    // ------------------------------------------------------------ VESA
    void displayDeviceInterface_data()
    {
        QTest::addColumn<int>("byte2");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<int>("lanes");
        // With a high nibble of 0, the low nibble 2 is a subtype and there are no lanes.
        QTest::newRow("0x02") << 0x02 << 0 << 2 << 0;
        // The low nibble 5 is taken as a lane count instead, and the subtype becomes 4, as it does
        // for the non-zero types below.
        QTest::newRow("0x05") << 0x05 << 0 << 4 << 5;
        QTest::newRow("0x92") << 0x92 << 9 << 4 << 2;
        // A high nibble of 15 is reported as 14.
        QTest::newRow("0xF1") << 0xF1 << 14 << 4 << 1;
    }
    void displayDeviceInterface()
    {
        QFETCH(int, byte2);
        QFETCH(int, type);
        QFETCH(int, subtype);
        QFETCH(int, lanes);
        // 0xFF is tag 7 with length 31, the largest block: 32 bytes with header and extended code.
        // Zeros everywhere else let byte 2 alone decide the result.
        QByteArray block = Hex("ff02") + QByteArray(30, '\0');
        block[2] = static_cast<char>(byte2);
        CEA::T_VESA_DDDB_V1_DECODED d;
        QVERIFY(CEA(CeaBlock(block)).GetVesaDisplayDeviceDataBlock(d, 0));
        QCOMPARE(d.interfaceType, type);
        QCOMPARE(d.interfaceSubtype, subtype);
        QCOMPARE(d.laneCount, lanes);
    }

    void displayDevice()
    {
        //                 2  3  4  5  6  7  8  9  10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
        QByteArray const block =
            Hex("ff02 02 12 01 29 2c 800700 04 4e 7b 03 1e 1f d0 e0 85 45 3c 77 80 01 a0 50 00 00 00 00 8a 34");
        CEA cea(CeaBlock(block));
        CEA::T_VESA_DDDB_V1_DECODED d;
        QVERIFY(cea.GetVesaDisplayDeviceDataBlock(d, 0));
        QCOMPARE(d.interfaceVersion, QVersionNumber(1, 2));
        QCOMPARE(d.contentProtection, 1);
        // The two clocks share 10 bits plus 6: 0x29 >> 2 is 10, and the low two bits of 0x29 in
        // front of 0x2C give 0x12C, or 300.
        QCOMPARE(d.minClock, 10);
        QCOMPARE(d.maxClock, 300);
        QCOMPARE(d.nativeWidth, 0x780);
        QCOMPARE(d.nativeHeight, 0x400);
        // 0x4E is 78, read as 1 + 78 / 100.
        QCOMPARE(d.aspectRatio, 1.78f);
        // 0x7B is 01 11 10 11, four two-bit fields. The stored rotation 3 is reported as 0, while
        // the stored scan direction 3 comes through as 3.
        QCOMPARE(d.defaultOrientation, 1);
        QCOMPARE(d.rotationCapability, 0);
        QCOMPARE(d.zeroPixelLocation, 2);
        QCOMPARE(d.scanDirection, 3);
        QCOMPARE(d.subpixelLayout, 3);
        QCOMPARE(d.horizontalPitch, 0.30f);
        QCOMPARE(d.miscellaneousCode, 3);
        QVERIFY(d.miscellaneousBit4 && !d.miscellaneousBit3 && !d.miscellaneousBit5);
        QVERIFY(d.audioFlagBit7 && d.audioFlagBit6 && d.audioFlagBit5);
        // Bit 7 is the sign, set for positive, and the rest counts in steps of 2: 0x85 gives +10,
        // and 0x05 further down gives -10.
        QCOMPARE(d.audioDelay, short(10));
        QCOMPARE(d.frameRateConversion, 1);
        QCOMPARE(d.frameRateRange, 5);
        QCOMPARE(d.nativeFrameRate, 60);
        // Both colour depths are stored minus one, one per nibble: 0x77 is 8 and 8.
        QCOMPARE(d.interfaceColourDepth, 8);
        QCOMPARE(d.deviceColourDepth, 8);
        QCOMPARE(d.additionalPrimaryCount, 1);
        // Primaries have ten bits. The upper eight of x are 0xA0 and the lower two come from the
        // top of byte 22 (0x80, so 2): 160 * 4 + 2 = 642. For y it is 80 * 4 + 0 = 320.
        QCOMPARE(d.additionalPrimaries[0], 642.0 / 1024);
        QCOMPARE(d.additionalPrimaries[1], 320.0 / 1024);
        QCOMPARE(d.responseTimeFlag, 1);
        QCOMPARE(d.responseTime, 10);
        QCOMPARE(d.horizontalOverscan, 3);
        QCOMPARE(d.verticalOverscan, 4);
        QByteArray negative = block;
        negative[18] = 0x05;
        QVERIFY(CEA(CeaBlock(negative)).GetVesaDisplayDeviceDataBlock(d, 0));
        QCOMPARE(d.audioDelay, short(-10));

        // Encoding: only primary 1; stored 3 of rotation and scan has no key.
        QVERIFY(CEA(CeaBlock(block)).GetVesaDisplayDeviceDataBlock(d, 0));
        d.rotationCapability = 3;
        // The count says one additional primary, so this value for a second one must not reach the
        // output; bytes 26 to 29 are expected to be 0.
        d.additionalPrimaries[2] = 0.5;
        QByteArray const encoded = Appended([&](CEA &c) { return c.SetVesaDisplayDeviceDataBlock(d); });
        QCOMPARE(encoded.size(), 32);
        QCOMPARE(encoded.mid(2, 2).toHex(), QByteArray("0212"));
        QCOMPARE(encoded.mid(5, 2).toHex(), QByteArray("292c"));
        // 0x48 is 01 00 10 00: orientation 1 and zero pixel location 2 survive, and both fields
        // holding 3 are written as 0.
        QCOMPARE(static_cast<unsigned char>(encoded.at(12)), static_cast<unsigned char>(0x48));
        QCOMPARE(encoded.mid(18, 1).toHex(), QByteArray("85"));
        QCOMPARE(encoded.mid(21, 1).toHex(), QByteArray("77"));
        QCOMPARE(encoded.mid(22, 8).toHex(), QByteArray("8001a05000000000"));
        QCOMPARE(encoded.mid(30, 2).toHex(), QByteArray("8a34"));
        // A short block reads zeros past its end.
        CEA::T_VESA_DDDB_V1_DECODED s;
        // Length 3 covers the extended code and two bytes. The second of these, 0xFF, is the
        // version, major and minor in one nibble each.
        QVERIFY(CEA(CeaBlock(Hex("e30212ff"))).GetVesaDisplayDeviceDataBlock(s, 0));
        QCOMPARE(s.interfaceVersion, QVersionNumber(15, 15));
        QCOMPARE(s.verticalOverscan, 0);
    }

    void transferCharacteristic()
    {
        CEA cea(CeaBlock(Hex("a3 450a05 a0 a4 01010203")));
        CEA::T_DISPLAY_TRANSFER_CARACTERISTICS t;
        QVERIFY(cea.GetVesaDisplayTransferCaracteristics(t, 0));
        QCOMPARE(t.curveType, 1);
        // 0x45 packs curve type 1 into its top two bits and 5 into the rest; 5 * 0.098 = 0.49.
        QCOMPARE(t.firstLuminance, 0.49f);
        // The length counts the header byte, so three payload bytes give 4 and the empty block
        // below gives 1.
        QCOMPARE(t.blockLength, 4);
        // The further bytes are steps to be summed, starting from zero and not from the first
        // luminance: 10 gives 0.98, then 10 + 5 = 15 gives 1.47.
        QCOMPARE(t.luminances, (QList<float>{0.98f, 1.47f}));
        QByteArray const encoded = Appended([&](CEA &c) { return c.SetVesaDisplayTransferCaracteristics(t); });
        // The encoder fills the block up to its full 31 payload bytes, so the header is 0xBF
        // whatever length was decoded.
        QCOMPARE(encoded.toHex(), (Hex("bf 450a05") + QByteArray(28, '\0')).toHex());
        CEA::T_DISPLAY_TRANSFER_CARACTERISTICS u;
        QVERIFY(cea.GetVesaDisplayTransferCaracteristics(u, 1));
        QCOMPARE(u.blockLength, 1);
        QVERIFY(u.luminances.isEmpty());
        CEA::T_DISPLAY_TRANSFER_CARACTERISTICS v;
        QVERIFY(cea.GetVesaDisplayTransferCaracteristics(v, 2));
        QCOMPARE(v.firstLuminance, 0.098f);
        QCOMPARE(v.luminances, (QList<float>{0.098f, 0.294f, 0.588f}));
        QCOMPARE(Appended([&](CEA &c) { return c.SetVesaDisplayTransferCaracteristics(v); }).mid(0, 5).toHex(),
                 QByteArray("bf00000203"));
        v.blockLength = 7; // more bytes than luminances
        QCOMPARE(Appended([&](CEA &c) { return c.SetVesaDisplayTransferCaracteristics(v); }), QByteArray("refused"));
        // 33 would exceed the 32 bytes that a block can have with its header.
        v.blockLength = 33;
        QCOMPARE(Appended([&](CEA &c) { return c.SetVesaDisplayTransferCaracteristics(v); }), QByteArray("refused"));
    }

    // ------------------------------------------------------------ vendor-specific
    void hasHdmi_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hdmi");
        QTest::newRow("HDMI block") << CeaBlock(Hex("4110 65030c001000")) << true;
        // Another vendor's block comes first, so the search cannot stop at the first
        // vendor-specific tag.
        QTest::newRow("Forum first, then HDMI") << CeaBlock(Hex("6bd85dc4017800000000000000 65030c001000")) << true;
        // A block of length 0 still takes up its header byte; the walk must step over it by one
        // and go on.
        QTest::newRow("zero-length block skipped") << CeaBlock(Hex("00 60 65030c001000")) << true;
        QTest::newRow("no vendor block") << CeaBlock(Hex("4110 00")) << false;
        QTest::newRow("other vendor only") << CeaBlock(Hex("63112233")) << false;
        // Two payload bytes cannot hold the three-byte identifier, even though they match its
        // beginning.
        QTest::newRow("identifier cut short") << CeaBlock(Hex("62030c")) << false;
        // The bytes of an HDMI block are placed inside a DTD. They lie behind the end of the
        // collection and must not be taken for a block.
        QTest::newRow("after the DTD offset")
            << CeaBlock(Hex("4110"), {Hex("65030c001000") + QByteArray(12, '\0')}) << false;
    }
    void hasHdmi()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hdmi);
        QCOMPARE(CEA(bytes).HasHDMI(), hdmi);
    }

    void genericVendorBlocks()
    {
        CEA cea(CeaBlock(Hex("65030c001000 63112233 66aabbccddeeff e5011a2b3c4d e411a1b2c3")));
        CEA::T_VENDOR_SPECIFIC v;
        // Filled beforehand to show that a block without payload clears what was there.
        v.payload = "old";
        QVERIFY(cea.GetVendorSpecific(v, 0));
        // Index 0 is the second vendor block in the collection, as the HDMI block is left out of
        // the count. Identifiers are stored low byte first, so 11 22 33 reads as 0x332211.
        QCOMPARE(v.ieeeIdentifier, 0x332211u);
        QVERIFY(v.payload.isEmpty());
        QVERIFY(cea.GetVendorSpecific(v, 1));
        QCOMPARE(v.ieeeIdentifier, 0xCCBBAAu);
        QCOMPARE(v.payload.toHex(), QByteArray("ddeeff"));
        QVERIFY(!cea.GetVendorSpecific(v, 2));
        QVERIFY(cea.GetVendorSpecificVideo(v, 0));
        QCOMPARE(v.ieeeIdentifier, 0x3C2B1Au);
        QCOMPARE(v.payload.toHex(), QByteArray("4d"));
        QVERIFY(cea.GetVendorSpecificAudio(v, 0));
        QCOMPARE(v.ieeeIdentifier, 0xC3B2A1u);
        QVERIFY(v.payload.isEmpty());
        CEA::T_VENDOR_SPECIFIC w;
        w.ieeeIdentifier = 0x123456;
        w.payload = Hex("01");
        QCOMPARE(Appended([&](CEA &c) { return c.SetVendorSpecific(w); }).toHex(), QByteArray("6456341201"));
        QCOMPARE(Appended([&](CEA &c) { return c.SetVendorSpecificVideo(w); }).toHex(), QByteArray("e50156341201"));
        QCOMPARE(Appended([&](CEA &c) { return c.SetVendorSpecificAudio(w); }).toHex(), QByteArray("e51156341201"));
    }

    void hdmi14bDecode()
    {
        CEA::T_HDMI_14_B_GENERAL_DATA h;
        // These two flags are set first, and the same structure is then decoded into repeatedly.
        // The calls must keep this order, since later checks rely on what earlier blocks left
        // behind.
        h.dc48Bit = true;
        h.cnc2 = true;
        QVERIFY(CEA(CeaBlock(Hex("65030c001200"))).GetHdmi14BGeneralVendorSpecific(h, 0));
        QCOMPARE(h.ieeeIdentifier, 0x000C03u);
        QCOMPARE(h.physicalAddressA, quint8(1));
        QCOMPARE(h.physicalAddressB, quint8(2));
        QVERIFY(h.dc48Bit); // untouched by a 5-byte block
        QVERIFY(CEA(CeaBlock(Hex("66030c00100038"))).GetHdmi14BGeneralVendorSpecific(h, 0));
        // 0x38 sets bits 5, 4 and 3. Now that the flag byte is present, its clear bit 6 also
        // resets dc48Bit.
        QVERIFY(h.dc36Bit && h.dc30Bit && h.dcY444 && !h.dc48Bit);
        QCOMPARE(h.maxTmdsClock, 0);
        QVERIFY(CEA(CeaBlock(Hex("67030c0010007845"))).GetHdmi14BGeneralVendorSpecific(h, 0));
        // The clock is stored in units of 5: 0x45 is 69, giving 345.
        QCOMPARE(h.maxTmdsClock, 345);
        QVERIFY(CEA(CeaBlock(Hex("68030c001000783c00"))).GetHdmi14BGeneralVendorSpecific(h, 0));
        QVERIFY(h.cnc2); // byte 7 bits 3-0 clear: kept
        QVERIFY(!CEA(CeaBlock(Hex("63112233"))).GetHdmi14BGeneralVendorSpecific(h, 0));

        // Latencies, HDMI video, VICs, structure-all, mask and entries.
        CEA::T_HDMI_14_B_GENERAL_DATA full;
        QByteArray const block = Hex("78 030c00 1000 78 3c e0 0b 0b 15 15 c0 48 01 02 01 41 fff0 0850 1a00");
        QCOMPARE(block.size(), 25);
        QVERIFY(CEA(CeaBlock(block)).GetHdmi14BGeneralVendorSpecific(full, 0));
        QVERIFY(full.latencyFieldsPresent && full.interlacedLatencyFieldsPresent && full.hdmiVideoPresent);
        // Latencies are stored as value / 2 + 1: 0x0B gives (11 - 1) * 2 = 20, and 0x15 gives (21
        // - 1) * 2 = 40.
        QCOMPARE(full.videoLatency, 20);
        QCOMPARE(full.interlacedAudioLatency, 40);
        QVERIFY(full.threeDPresent);
        // 0xC0 holds the 3D flag in bit 7 and 2 in bits 6-5, which means that both a structure
        // word and a mask follow.
        QCOMPARE(full.threeDMultiPresent, 2);
        // 0x48 is 010 01000: two VICs and eight bytes of 3D data.
        QCOMPARE(full.hdmiVicLength, 2);
        QCOMPARE(full.hdmiVics, (QList<int>{1, 2}));
        QCOMPARE(full.threeDStructureAll, Bits(9, {0, 6, 8}));
        QCOMPARE(full.threeDMask, Bits(16, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        // Counts the entry bytes alone: of the eight 3D bytes, two are the structure word and two
        // the mask. The encoder has to add those four back to produce 0x48 again.
        QCOMPARE(full.hdmi3DLength, 4);
        QCOMPARE(full.threeDEntries.size(), 2);
        QCOMPARE(full.threeDEntries.at(0).vicOrder, 0);
        // Entries whose structure is 8 or more carry a second byte with the detail in its high
        // nibble: 08 50 is structure 8 with detail 5. Lower structures take one byte.
        QCOMPARE(full.threeDEntries.at(0).structure, 8);
        QCOMPARE(full.threeDEntries.at(0).detail, 5);
        QCOMPARE(full.threeDEntries.at(1).vicOrder, 1);
        QCOMPARE(full.threeDEntries.at(1).structure, 10);
        QCOMPARE(full.threeDEntries.at(1).detail, 0);
        // The encoder writes the same bytes back.
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdmi14BGeneralVendorSpecific(full); }).toHex(), block.toHex());

        // Multi-present 3: everything goes to entries; a block cut short ends the decode.
        CEA::T_HDMI_14_B_GENERAL_DATA three;
        QVERIFY(CEA(CeaBlock(Hex("6c 030c00 1000 00 00 20 60 02 0010"))).GetHdmi14BGeneralVendorSpecific(three, 0));
        // 0x60 is multi-present 3 without the 3D flag, and 0x02 announces two bytes. Both have a
        // structure below 8, so they form two entries.
        QCOMPARE(three.threeDEntries.size(), 2);
        CEA::T_HDMI_14_B_GENERAL_DATA cut;
        QVERIFY(CEA(CeaBlock(Hex("69 030c00 1000 00 00 a0 0b"))).GetHdmi14BGeneralVendorSpecific(cut, 0));
        QVERIFY(cut.latencyFieldsPresent);
        // One latency byte is there but its partner is missing, so not even the first is used; the
        // flag itself has already been set.
        QCOMPARE(cut.videoLatency, 0);
    }

    void hdmi14bEncode()
    {
        CEA::T_HDMI_14_B_GENERAL_DATA h;
        h.ieeeIdentifier = 0x000C03;
        h.physicalAddressA = 1;
        // Without optional fields the block stops after the physical address, at 5 payload bytes.
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdmi14BGeneralVendorSpecific(h); }).toHex(),
                 QByteArray("65030c001000"));
        // Fields are positional, so writing the clock (300 / 5 = 60, 0x3C) forces the flag byte
        // before it to be written as 00.
        h.maxTmdsClock = 300;
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdmi14BGeneralVendorSpecific(h); }).toHex(),
                 QByteArray("67030c0010000"
                            "03c"));
        h.hdmiVideoPresent = true;
        h.hdmiVicLength = 2;
        h.hdmiVics = {1};
        // The length promises two VICs but the list holds one.
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdmi14BGeneralVendorSpecific(h); }), QByteArray("refused"));
    }

    void hdmiForum_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("vrrFlags");
        QTest::addColumn<bool>("vrrRange");
        QTest::addColumn<bool>("dsc");
        QTest::newRow("7 bytes") << Hex("67 d85dc4 01 78 80 00") << false << false << false;
        QTest::newRow("8 bytes") << Hex("68 d85dc4 01 78 80 00 3f") << true << false << false;
        QTest::newRow("9 bytes") << Hex("69 d85dc4 01 78 80 00 3f 50") << true << true << false;
        QTest::newRow("10 bytes") << Hex("6a d85dc4 01 78 80 00 3f 50 78") << true << true << false;
        QTest::newRow("11 bytes") << Hex("6b d85dc4 01 78 80 00 3f 50 78 cf") << true << true << true;
    }
    void hdmiForum()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, vrrFlags);
        QFETCH(bool, vrrRange);
        QFETCH(bool, dsc);
        CEA::T_HDMI_FORUM_VS_DATA f;
        CEA cea(CeaBlock(block));
        QVERIFY(cea.VendorSpecificBlockIsPresent(0xC45DD8));
        cea.GetHdmiForumVendorSpecific(f, 0);
        QCOMPARE(f.ieeeIdentifier, 0xC45DD8u);
        QCOMPARE(f.version, 1);
        QCOMPARE(f.maxTmdsCharacterRate, 600);
        // 0x80 sets bit 7 alone; the maximum rate is 0x78, or 120 * 5 = 600.
        QCOMPARE(f.featureFlags, Bits(8, {7}));
        QCOMPARE(f.vrrFlagsPresent, vrrFlags);
        QCOMPARE(f.vrrRangePresent, vrrRange);
        QCOMPARE(f.dscPresent, dsc);
        if (vrrFlags)
            QCOMPARE(f.vrrFlags, Bits(8, {0, 1, 2, 3, 4, 5}));
        if (vrrRange)
        {
            QCOMPARE(f.vrrMin, 16);
            // The top two bits of 0x50 are bits 9-8 of the maximum. Without the next byte that
            // leaves 0x100; with 0x78 it is 0x178. The size includes the header, so more than 10
            // means at least 10 payload bytes.
            QCOMPARE(f.vrrMax, block.size() > 10 ? 0x178 : 0x100);
        }
        if (dsc)
        {
            QCOMPARE(f.dscFlags, Bits(8, {0, 1, 2, 3, 6, 7}));
            // The chunk byte is missing and counts as 0; the value is stored minus one in units of
            // 1024, so the result is (0 + 1) * 1024.
            QCOMPARE(f.dscTotalChunkBytes, 1024);
        }
    }

    void hdmiForumEncode()
    {
        CEA::T_HDMI_FORUM_VS_DATA f;
        f.ieeeIdentifier = 0xC45DD8;
        f.version = 1;
        f.maxTmdsCharacterRate = 600;
        f.featureFlags = Bits(8, {7, 5});
        f.maxFrlRate = 3;
        f.formatFlags = Bits(4, {3});
        f.vrrRangePresent = true; // ignored without the VRR flags
        // 0xA0 is feature bits 7 and 5. 0x38 holds FRL rate 3 in the high nibble and the format
        // flags in the low one.
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdmiForumVendorSpecific(f); }).toHex(),
                 QByteArray("67d85dc40178a038"));
        f.vrrFlagsPresent = true;
        f.vrrMin = 48;
        f.vrrMax = 0x178;
        f.dscPresent = true;
        f.dscTotalChunkBytes = 65536;
        f.dscMaxSlices = 2;
        QByteArray const bytes = Appended([&](CEA &c) { return c.SetHdmiForumVendorSpecific(f); });
        // 0x70 joins the upper bits of 0x178 (01) to the minimum 48 (110000), and 0x78 follows.
        // 65536 becomes 65536 / 1024 - 1 = 63, or 0x3F.
        QCOMPARE(bytes.toHex(), QByteArray("6dd85dc40178a03800707800023f"));
        CEA::T_HDMI_FORUM_VS_DATA back;
        CEA(CeaBlock(bytes)).GetHdmiForumVendorSpecific(back, 0);
        QCOMPARE(back.dscTotalChunkBytes, 65536);
        QCOMPARE(back.vrrMax, 0x178);
        QCOMPARE(back.vrrMin, 48);
    }

    // ------------------------------------------------------------ HDR and InfoFrame
    void hdrStatic_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("maxPresent");
        QTest::addColumn<bool>("averagePresent");
        QTest::addColumn<bool>("minPresent");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<float>("average");
        QTest::addColumn<float>("minimum");
        QTest::newRow("length 3") << Hex("e3 06 0d 01") << false << false << false << 0.0f << 0.0f << 0.0f;
        // The code 0x20 is 32, giving 50 * 2^(32 / 32) = 100; code 0 gives 50.
        QTest::newRow("length 5") << Hex("e5 06 0d 01 20 00") << true << true << false << 100.0f << 50.0f << 0.0f;
        // The minimum is relative to the maximum: code 255 means one hundredth of it, here 100 /
        // 100 = 1.
        QTest::newRow("length 6, min 255")
            << Hex("e6 06 0d 01 20 00 ff") << true << true << true << 100.0f << 50.0f << 1.0f;
        QTest::newRow("length 6, min 0") << Hex("e6 06 0d 01 ff 00 00") << true << true << true
                                         << static_cast<float>(50.0 * std::pow(2.0, 255 / 32.0)) << 50.0f << 0.0f;
        QTest::newRow("length 1") << Hex("e1 06") << false << false << false << 0.0f << 0.0f << 0.0f;
    }
    void hdrStatic()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, maxPresent);
        QFETCH(bool, averagePresent);
        QFETCH(bool, minPresent);
        QFETCH(float, maximum);
        QFETCH(float, average);
        QFETCH(float, minimum);
        CEA::T_HDR_STATIC_METADATA m;
        // Bit 6 is set in advance and expected to survive, because the getter only adds EOTF bits.
        // The luminance 7, by contrast, must be reset to 0 if the block has no value for it.
        m.eotf.setBit(6);
        m.maxLuminance = 7;
        QVERIFY(CEA(CeaBlock(block)).GetHdrStaticMetadata(m, 0));
        QCOMPARE(m.eotf, block.size() > 2 ? Bits(8, {0, 2, 3, 6}) : Bits(8, {6}));
        QCOMPARE(m.staticMetadataType1, block.size() > 3);
        QCOMPARE(m.maxLuminancePresent, maxPresent);
        QCOMPARE(m.maxFrameAverageLuminancePresent, averagePresent);
        QCOMPARE(m.minLuminancePresent, minPresent);
        QCOMPARE(m.maxLuminance, maximum);
        QCOMPARE(m.maxFrameAverageLuminance, average);
        QCOMPARE(m.minLuminance, minimum);
        // Ties the formula used for the expected value to a fixed number, so an error in the
        // formula itself would not go unnoticed.
        QVERIFY(qAbs(50.0 * std::pow(2.0, 255 / 32.0) - 12525.7) < 0.1);
    }

    void hdrStaticEncode()
    {
        CEA::T_HDR_STATIC_METADATA m;
        m.eotf = Bits(8, {0, 2});
        m.staticMetadataType1 = true;
        m.maxLuminancePresent = true;
        m.maxLuminance = 100;
        m.maxFrameAverageLuminancePresent = true;
        m.maxFrameAverageLuminance = 50;
        m.minLuminance = 1;
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdrStaticMetadata(m); }).toHex(), QByteArray("e60605012000ff"));
        // Luminances are positional: with no maximum, a 0 must hold its place so that the average
        // stays in the next byte. The minimum, which depends on the maximum, is no longer written.
        m.maxLuminancePresent = false; // average present: EOTF, SM, 0, average
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdrStaticMetadata(m); }).toHex(), QByteArray("e50605010000"));
        m.maxFrameAverageLuminancePresent = false;
        m.maxLuminance = 0; // no sensible code: written as 0, no crash
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdrStaticMetadata(m); }).toHex(), QByteArray("e3060501"));
    }

    void hdrDynamic()
    {
        CEA cea(CeaBlock(Hex("ed 07 02 0300 03 0400 07 05 0500 01 aa  e1 07")));
        QList<CEA::T_HDR_DYNAMIC_METADATA> list;
        QVERIFY(cea.GetHdrDynamicMetadata(list, 0));
        QCOMPARE(list.size(), 3);
        // An entry is a length, a type with its low byte first, then the rest; the length does not
        // count itself. Type 3 has length 2 and so no version byte, which leaves the version at 0.
        QCOMPARE(list.at(0).type, 3);
        QCOMPARE(list.at(0).version, quint8(0));
        QVERIFY(list.at(0).payload.isEmpty());
        QCOMPARE(list.at(1).type, 4);
        QCOMPARE(list.at(1).version, quint8(7));
        QVERIFY(list.at(1).payload.isEmpty());
        // The stored type is 5, which is reported as 0. The declared length 5 is kept, although
        // just one payload byte remains in the block.
        QCOMPARE(list.at(2).type, 0);
        QCOMPARE(list.at(2).length, 5);
        QCOMPARE(list.at(2).payload.toHex(), QByteArray("aa")); // cut at the block end
        QList<CEA::T_HDR_DYNAMIC_METADATA> second;
        QVERIFY(cea.GetHdrDynamicMetadata(second, 1));
        QVERIFY(second.isEmpty());
        QVERIFY(!cea.GetHdrDynamicMetadata(second, 2));
        QList<CEA::T_HDR_DYNAMIC_METADATA> encode = list.mid(0, 2);
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdrDynamicMetadata(encode); }).toHex(),
                 QByteArray("e80702030003040007"));
        QCOMPARE(Appended([&](CEA &c) { return c.SetHdrDynamicMetadata({}); }).toHex(), QByteArray("e107"));
    }

    void hdrStatusRule()
    {
        // The HDR flag: ST 2084 or HLG in the first static block, else a dynamic block.
        auto hdr = [](QByteArray const &collection) {
            CEA cea(CeaBlock(collection));
            CEA::T_HDR_STATIC_METADATA m;
            // A static block decides alone once it exists. In the first case its EOTF bits 2 and 3
            // are clear, so the dynamic block after it no longer matters.
            if (cea.GetHdrStaticMetadata(m, 0))
                return m.eotf.testBit(2) || m.eotf.testBit(3);
            QList<CEA::T_HDR_DYNAMIC_METADATA> d;
            return cea.GetHdrDynamicMetadata(d, 0);
        };
        QVERIFY(!hdr(Hex("e3060101 e107")));
        QVERIFY(hdr(Hex("e107")));
        QVERIFY(hdr(Hex("e3060801")));
    }

    void infoFrame()
    {
        // processing header: 1 payload byte; descriptors: VSIF with identifier
        // and 1 byte, type 2 with no payload.
        CEA cea(CeaBlock(Hex("ea 20 20 05 aa 21 030c00 bb 02")));
        QVERIFY(cea.HasInfoFrameDataBlock());
        CEA::T_INFOFRAME_DATA d;
        // Both fields are filled beforehand to show the difference: the processing payload is
        // appended to, while the type list is replaced.
        d.processingPayload = "x";
        d.infoFrameTypes = {9};
        cea.GetInfoframeData(d, 0);
        QCOMPARE(d.processingDescriptorValue, 5);
        QCOMPARE(d.processingPayload, QByteArray("x") + Hex("aa"));
        QCOMPARE(d.infoFrameTypes, (QList<int>{1, 2}));
        QCOMPARE(d.payloadLengths, (QList<int>{1, 0}));
        // The identifier is stored low byte first but handed out high byte first. Its three bytes
        // are not included in the length, which is 1 here for bb alone.
        QCOMPARE(d.vendorIdentifiers.at(0).toHex(), QByteArray("000c03"));
        QVERIFY(d.vendorIdentifiers.at(1).isEmpty());
        QCOMPARE(d.payloads.at(0).toHex(), QByteArray("bb"));
        QVERIFY(d.payloads.at(1).isEmpty());
        CEA::T_INFOFRAME_DATA e = d;
        // The payload still begins with the x set above and has to be reset, or that byte would be
        // encoded too.
        e.processingPayload = Hex("aa");
        QCOMPARE(Appended([&](CEA &c) { return c.SetInfoFrameData(e); }).toHex(), QByteArray("ea202005aa21030c00bb02"));
        // The lists are parallel, one entry per InfoFrame; once one of them is shorter, the setter
        // refuses.
        e.payloadLengths.removeLast();
        QCOMPARE(Appended([&](CEA &c) { return c.SetInfoFrameData(e); }), QByteArray("refused"));
        // A type-1 header with fewer than 4 bytes left is a plain descriptor.
        CEA::T_INFOFRAME_DATA f;
        // Only 0x03 follows the header 0x21, too little for an identifier, so that byte becomes
        // the payload and the identifier stays empty.
        CEA(CeaBlock(Hex("e5 20 00 00 21 03"))).GetInfoframeData(f, 0);
        QCOMPARE(f.infoFrameTypes, (QList<int>{1}));
        QVERIFY(f.vendorIdentifiers.at(0).isEmpty());
        QCOMPARE(f.payloads.at(0).toHex(), QByteArray("03"));
        QVERIFY(!CEA(CeaBlock(Hex("4110"))).HasInfoFrameDataBlock());
    }
};
DRX_TEST(TestCea861DataBlocks)

#include "tst_cea861_datablocks.moc"
