#include "drxtest.h"
#include "edid_test_util.h"

#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"

#include <QRandomGenerator>

using namespace EdidTest;
typedef CLASS_EXTENSION_CEA_861 CEA;

Q_DECLARE_METATYPE(CLASS_ABSTRACT_EXTENSION::T_EXTENSION_ERROR)

class TestCea861Block : public QObject
{
    Q_OBJECT
private slots:
    void validity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("error");
        QByteArray const good = CeaBlock(Hex("4190"));
        QTest::newRow("valid") << good << true << 0;
        QTest::newRow("129 bytes") << (good + QByteArray(1, '\0')) << false << 0;
        QTest::newRow("127 bytes") << good.left(127) << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QByteArray tag = good;
        tag[0] = 0x70;
        FixChecksum(tag);
        QTest::newRow("tag") << tag << false << 2;
        QByteArray revision = good;
        revision[1] = 2; // checksum now wrong as well: the revision is tested first
        QTest::newRow("revision before checksum") << revision << false << 3;
        QByteArray sum = good;
        sum[127] = static_cast<char>(sum.at(127) + 1);
        QTest::newRow("checksum") << sum << false << 1;
    }
    void validity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(int, error);
        CEA cea(bytes);
        QCOMPARE(cea.IsValid(), valid);
        QCOMPARE(static_cast<int>(cea.GetErrorType()), error);
        QCOMPARE(cea.GetExtensionType(), CLASS_ABSTRACT_EXTENSION::EXTENSION_TYPE_CEA_861);
        QCOMPARE(cea.GetChecksum(), valid ? static_cast<unsigned char>(bytes.at(127)) : -1);
        QCOMPARE(cea.GetRevisionNumber(), valid ? 3 : -1);
        QCOMPARE(cea.GetDtdOffset(), valid ? 6 : -1);
        CEA::T_MONITOR_SUPPORT support;
        support.nativeDtdCount = 9;
        QCOMPARE(cea.GetMonitorSupport(support), valid);
        QCOMPARE(support.nativeDtdCount, valid ? 0 : 9);
    }

    void checksumKeepsConstructionValue()
    {
        QByteArray const bytes = CeaBlock(QByteArray());
        CEA cea(bytes);
        CEA::T_VIDEO_DESCRIPTOR d;
        d.vic = 16;
        QVERIFY(cea.SetVideoData({d}));
        QByteArray edited;
        cea.GetExtensionRawData(edited);
        QVERIFY(edited.at(127) != bytes.at(127));
        QCOMPARE(cea.GetChecksum(), static_cast<int>(static_cast<unsigned char>(bytes.at(127))));
        QVERIFY(cea.VerifyExtension());
    }

    void monitorSupport()
    {
        CEA cea(CeaBlock(QByteArray(), {}, 0xF2));
        CEA::T_MONITOR_SUPPORT s;
        QVERIFY(cea.GetMonitorSupport(s));
        QVERIFY(s.underscan && s.basicAudio && s.ycbcr444 && s.ycbcr422);
        QCOMPARE(s.nativeDtdCount, 2);
        QCOMPARE(cea.GetNumberOfNativeDetailedTiming(), 2);
    }

    void dtdCount_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QByteArray six(128, '\0');
        six[0] = 2;
        six[1] = 3;
        six[2] = 4;
        for (int k = 0; k < 6; ++k)
            six.replace(4 + 18 * k, 18, Dtd1080p60());
        FixChecksum(six);
        QTest::newRow("six from byte 4") << six << 6;
        QByteArray zero = six;
        zero[2] = 0; // offset 0: counted from byte 4
        FixChecksum(zero);
        QTest::newRow("offset 0") << zero << 6;
        QTest::newRow("zero clock ends the count")
            << CeaBlock(QByteArray(), {Dtd1080p60(), QByteArray(18, '\0'), Dtd720p60()}) << 1;
        QTest::newRow("none") << CeaBlock(Hex("4190")) << 0;
        QByteArray high = CeaBlock(QByteArray());
        high[2] = static_cast<char>(200); // past the block: nothing
        FixChecksum(high);
        QTest::newRow("offset above 127") << high << 0;
        QByteArray late = CeaBlock(QByteArray(100, '\0'));
        late.replace(104, 18, Dtd720p60()); // the last position a DTD may start at is 110
        FixChecksum(late);
        QTest::newRow("last position 110") << late << 1;
    }
    void dtdCount()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        CEA cea(bytes);
        QVERIFY(cea.IsValid());
        QCOMPARE(cea.GetNumberOfDtdBlocks(), count);
        QList<_DETAILED_TIMING> timings;
        QCOMPARE(cea.GetDetailedTimingDescriptor(timings), count > 0);
        QCOMPARE(timings.size(), count);
    }

    void dtdDecoding()
    {
        CEA cea(CeaBlock(Hex("4190"), {Dtd1080p60(), Dtd720p60()}));
        QList<_DETAILED_TIMING> timings;
        QVERIFY(cea.GetDetailedTimingDescriptor(timings));
        QCOMPARE(timings.size(), 2);
        _DETAILED_TIMING const &t = timings.at(0);
        QCOMPARE(t.hImageSize, quint16(708));
        QCOMPARE(t.vImageSize, quint16(398));
        QCOMPARE(t.hBlanking, quint16(280));
        QCOMPARE(t.vBlanking, quint16(45));
        QCOMPARE(t.syncType, 3);
        QCOMPARE(t.stereo, 0);
        QVERIFY(!t.interlaced);
        _FORMAT_PARAMETERS const &f = t.format;
        QCOMPARE(f.PIXEL_CLK, quint64(148500000));
        QCOMPARE(f.H_ACTIVE_PIXEL_PER_LINE, quint16(1920));
        QCOMPARE(f.V_ACTIVE_LINES_ODD, quint16(1080));
        QCOMPARE(f.H_FRONT_PORCH, quint16(88));
        QCOMPARE(f.H_SYNC, quint16(44));
        QCOMPARE(f.H_BACK_PORCH, quint16(148));
        QCOMPARE(f.V_FRONT_PORCH_ODD, quint16(4));
        QCOMPARE(f.V_SYNC, quint8(5));
        QCOMPARE(f.V_BACK_PORCH_ODD, quint16(36));
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, quint16(2200));
        QCOMPARE(f.TOTAL_LINES, quint16(1125));
        QCOMPARE(f.HORIZONTAL_FREQ, quint32(67500));
        QCOMPARE(f.VERTICAL_FREQ, quint32(60000));
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(f.SCAN_TYPE, FORMAT_SCAN_TYPE_PROGRESSIVE);
        QCOMPARE(f.FORMAT_TYPE, FORMAT_TYPE_COMPUTER);
        QCOMPARE(f.FORMAT_INDEX, quint8(255));
        QCOMPARE(f.V_SYNC_POL, quint8(1));
        QCOMPARE(f.H_SYNC_POL, quint8(1));
        QCOMPARE(f.PIXEL_REPEAT_COEFF, quint8(1));
        QVERIFY(f.NAME.isEmpty());
        QCOMPARE(timings.at(1).format.V_ACTIVE_LINES_ODD, quint16(720));

        // The list is appended to.
        CEA none(CeaBlock(Hex("4190")));
        QVERIFY(none.GetDetailedTimingDescriptor(timings)); // true: the list already held records
        QCOMPARE(timings.size(), 2);
        QList<_DETAILED_TIMING> empty;
        QVERIFY(!none.GetDetailedTimingDescriptor(empty));
    }

    // The frame rate is clock x 1000 / (Ht x Vt).
    void dtdFrameRate_data()
    {
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("rate");
        QTest::newRow("148.5 MHz") << 14850 << 60000;
        QTest::newRow("148.35 MHz") << 14835 << 59939;
        QTest::newRow("27 MHz 858x525") << -2700 << 59940;
    }
    void dtdFrameRate()
    {
        QFETCH(int, clock);
        QFETCH(int, rate);
        QByteArray dtd = Dtd1080p60();
        if (clock < 0)
        {
            // 720x480: Ha 720, Hb 138, Va 480, Vb 45
            dtd = Hex("8c0ad08a20e02d10103e9600000000000018");
            clock = -clock;
        }
        dtd[0] = static_cast<char>(clock & 0xFF);
        dtd[1] = static_cast<char>(clock >> 8);
        CEA cea(CeaBlock(QByteArray(), {dtd}));
        QList<_DETAILED_TIMING> timings;
        QVERIFY(cea.GetDetailedTimingDescriptor(timings));
        QCOMPARE(timings.first().format.VERTICAL_FREQ, quint32(rate));
    }

    void tagWalk()
    {
        // video, video, HDMI VSDB, HDMI Forum VSDB, other VSDB, audio
        QByteArray const collection = Hex("421090 4104 65030c001000 65d85dc40178 63112233 23090707");
        CEA cea(CeaBlock(collection));
        int position = -5;
        int length = -5;
        QVERIFY(cea.IsBlockWithTagPresent(CEA::CEA_TAG_VIDEO, position, length, -1, 0));
        QCOMPARE(position, 1);
        QCOMPARE(length, 2);
        QVERIFY(cea.IsBlockWithTagPresent(CEA::CEA_TAG_VIDEO, position, length, -1, 1));
        QCOMPARE(position, 4);
        QCOMPARE(length, 1);
        QVERIFY(!cea.IsBlockWithTagPresent(CEA::CEA_TAG_VIDEO, position, length, -1, 2));
        QCOMPARE(length, 1); // the last matching block's length
        // Generic vendor-specific walk skips HDMI and HDMI Forum blocks.
        QVERIFY(cea.IsBlockWithTagPresent(CEA::CEA_TAG_VENDOR_SPECIFIC, position, length, -1, 0));
        QCOMPARE(position, 18);
        QCOMPARE(length, 3);
        QVERIFY(cea.IsBlockWithTagPresent(CEA::CEA_TAG_VENDOR_SPECIFIC, position, length, 0x000C03, 0));
        QCOMPARE(position, 6);
        QVERIFY(cea.IsBlockWithTagPresent(CEA::CEA_TAG_VENDOR_SPECIFIC, position, length, 0xC45DD8, 0));
        QCOMPARE(position, 12);
        QVERIFY(cea.VendorSpecificBlockIsPresent(0xC45DD8));
        QVERIFY(!cea.VendorSpecificBlockIsPresent(0x123456));
        QVERIFY(cea.BlockIsPresent(CEA::CEA_TAG_AUDIO, CEA::CEA_EXT_VIDEO_CAPABILITY));
        QVERIFY(!cea.BlockIsPresent(CEA::CEA_TAG_SPEAKER_ALLOCATION, CEA::CEA_EXT_VIDEO_CAPABILITY));
    }

    // Every walk stops at the same bound: the DTD offset, or a block that runs past it.
    void walkBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("blocks");
        QByteArray zero = CeaBlock(Hex("4190"));
        zero[2] = 0;
        FixChecksum(zero);
        QTest::newRow("offset 0") << zero << 1 << 0;
        QTest::newRow("offset 4") << CeaBlock(QByteArray()) << 1 << 0;
        // A block whose length runs past the DTD offset is not taken.
        QTest::newRow("runs past offset") << CeaBlock(Hex("4510")) << 1 << 0;
        QByteArray full(128, '\0');
        full[0] = 2;
        full[1] = 3;
        full[2] = static_cast<char>(255);
        full[4] = 0x3F; // audio header, 31 bytes
        full[36] = 0x5F; // video header at 36, 31 bytes: 37..67
        full[68] = 0x5F; // 69..99
        full[100] = 0x7F; // a vendor block that would run to 131
        full[101] = 0x03;
        full[102] = 0x0C;
        FixChecksum(full);
        QTest::newRow("offset 255, last block past 126") << full << 97 << 3;
    }
    void walkBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, position);
        QFETCH(int, blocks);
        CEA cea(bytes);
        QVERIFY(cea.IsValid());
        int p = -1;
        int l = -1;
        int found = 0;
        while (cea.IsBlockWithTagPresent(CEA::CEA_TAG_VIDEO, p, l, -1, found))
            ++found;
        QCOMPARE(p, position);
        p = -1;
        QVERIFY(!cea.IsBlockWithExtendedTagPresent(CEA::CEA_EXT_COLORIMETRY, p, l, 0));
        QCOMPARE(p, position);
        QList<CEA::T_CEA_DATA_BLOCK_TAG> tags;
        QList<int> details;
        cea.GetBlocksPresent(tags, details);
        QCOMPARE(tags.size(), blocks);
        QVERIFY(!cea.VendorSpecificBlockIsPresent(0x000C03));
        QVERIFY(!cea.HasHDMI());
    }

    void extendedWalk()
    {
        // video capability (code 0), colorimetry (5), code 16 (not in the table)
        CEA cea(CeaBlock(Hex("e2003f e305c180 e21001")));
        int p = 0;
        int l = 0;
        QVERIFY(cea.IsBlockWithExtendedTagPresent(CEA::CEA_EXT_COLORIMETRY, p, l, 0));
        QCOMPARE(p, 4);
        QCOMPARE(l, 3);
        // A key outside the table looks for code 0.
        QVERIFY(cea.IsBlockWithExtendedTagPresent(static_cast<CEA::T_CEA_DATA_BLOCK_EXTENDED>(40), p, l, 0));
        QCOMPARE(p, 1);
        QCOMPARE(CEA::ExtendedTagCode(CEA::CEA_EXT_INFOFRAME), 32);
    }

    void blocksPresent()
    {
        QList<CEA::T_CEA_DATA_BLOCK_TAG> tags;
        QList<int> details;
        CEA cea(CeaBlock(Hex("4190 e305c180 65030c001000 e21001 c0 4110")));
        cea.GetBlocksPresent(tags, details);
        QCOMPARE(tags, (QList<CEA::T_CEA_DATA_BLOCK_TAG>{CEA::CEA_TAG_VIDEO, CEA::CEA_TAG_EXTENDED,
                                                         CEA::CEA_TAG_VENDOR_SPECIFIC, CEA::CEA_TAG_EXTENDED}));
        QCOMPARE(details, (QList<int>{0, 4, 1, 0}));
        // Not cleared: a second call appends.
        cea.GetBlocksPresent(tags, details);
        QCOMPARE(tags.size(), 8);

        CEA invalid(CeaBlock(Hex("4190")).left(100));
        QList<CEA::T_CEA_DATA_BLOCK_TAG> none;
        QList<int> noDetails;
        invalid.GetBlocksPresent(none, noDetails);
        QVERIFY(none.isEmpty());
    }

    void invalidBlockGetters()
    {
        QByteArray bytes = CeaBlock(Hex("4190 e305c180"), {Dtd1080p60()});
        bytes[127] = static_cast<char>(bytes.at(127) ^ 1);
        CEA cea(bytes);
        QVERIFY(!cea.IsValid());
        int p = 0;
        int l = 0;
        QVERIFY(!cea.IsBlockWithTagPresent(CEA::CEA_TAG_VIDEO, p, l, -1, 0));
        QVERIFY(!cea.IsBlockWithExtendedTagPresent(CEA::CEA_EXT_COLORIMETRY, p, l, 0));
        QVERIFY(cea.GetVideoData(0).isEmpty());
        QVERIFY(!cea.HasHDMI());
        QVERIFY(cea.GetPreferredFormatName().isEmpty());
        QList<_DETAILED_TIMING> t;
        QVERIFY(!cea.GetDetailedTimingDescriptor(t));
        // Edits of an invalid block are refused.
        QVERIFY(!cea.SetVideoData({}));
        QVERIFY(!cea.SetDetailedTimingDescriptor(_DETAILED_TIMING()));
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(out, bytes);
    }

    void saveDataBlockMovesDtds()
    {
        QByteArray bytes = CeaBlock(QByteArray(16, '\0'), {Dtd1080p60(), Dtd720p60()});
        QCOMPARE(static_cast<int>(bytes.at(2)), 20);
        CEA cea(bytes);
        QCOMPARE(cea.GetNumberOfDtdBlocks(), 2);
        QCOMPARE(cea.GetRealBlocksSize(), 5);
        unsigned char const block[3] = {0x42, 0x10, 0x04};
        QVERIFY(cea.SaveDataBlock(3, block));
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(out.size(), 128);
        QCOMPARE(out.mid(20, 3), Hex("421004"));
        QCOMPARE(out.mid(23, 18), Dtd1080p60());
        QCOMPARE(out.mid(41, 18), Dtd720p60());
        QCOMPARE(static_cast<int>(out.at(2)), 23);
        QCOMPARE(cea.GetNumberOfDtdBlocks(), 2);
        QCOMPARE(cea.GetRealBlocksSize(), 8);
        QVERIFY(!cea.VerifyExtension()); // SaveDataBlock leaves the checksum to the caller
        cea.UpdateChecksum();
        QVERIFY(cea.VerifyExtension());
    }

    void saveDataBlockRefusals_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("extension");
        QByteArray const room = CeaBlock(QByteArray(), {Dtd1080p60()});
        QTest::newRow("header length disagrees") << Hex("4310") << room;
        QTest::newRow("empty") << QByteArray() << room;
        QByteArray tooLong(33, '\0');
        tooLong[0] = 0x5F;
        QTest::newRow("33 bytes") << tooLong << room;
        // 6 DTDs from byte 4 fill the block up to byte 111; 16 more bytes would reach 127.
        QByteArray six(128, '\0');
        six[0] = 2;
        six[1] = 3;
        six[2] = 4;
        for (int k = 0; k < 6; ++k)
            six.replace(4 + 18 * k, 18, Dtd720p60());
        FixChecksum(six);
        QByteArray sixteen(16, '\x01');
        sixteen[0] = 0x4F;
        QTest::newRow("past byte 126") << sixteen << six;
        QByteArray low = CeaBlock(QByteArray());
        low[2] = 2;
        FixChecksum(low);
        QTest::newRow("offset below 4") << Hex("4110") << low;
    }
    void saveDataBlockRefusals()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, extension);
        CEA cea(extension);
        QVERIFY(cea.IsValid());
        QVERIFY(!cea.SaveDataBlock(block.size(), reinterpret_cast<unsigned char const *>(block.constData())));
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(out, extension);
        QCOMPARE(cea.GetRealBlocksSize(), 5);
    }

    void fifteenBytesStillFit()
    {
        QByteArray six(128, '\0');
        six[0] = 2;
        six[1] = 3;
        six[2] = 4;
        for (int k = 0; k < 6; ++k)
            six.replace(4 + 18 * k, 18, Dtd720p60());
        FixChecksum(six);
        CEA cea(six);
        QByteArray fifteen(15, '\x02');
        fifteen[0] = 0x4E;
        QVERIFY(cea.SaveDataBlock(15, reinterpret_cast<unsigned char const *>(fifteen.constData())));
        cea.UpdateChecksum();
        QCOMPARE(cea.GetVideoData(0).size(), 14);
        QList<_DETAILED_TIMING> t;
        QVERIFY(cea.GetDetailedTimingDescriptor(t));
        QCOMPARE(t.size(), 6);
        QCOMPARE(t.last().format.V_ACTIVE_LINES_ODD, quint16(720));
    }

    void settersAppend()
    {
        CEA cea(CeaBlock(QByteArray(), {Dtd1080p60()}));
        CEA::T_VIDEO_DESCRIPTOR a;
        a.vic = 16;
        a.native = true;
        CEA::T_VIDEO_DESCRIPTOR b;
        b.vic = 4;
        QVERIFY(cea.SetVideoData({a}));
        QVERIFY(cea.SetVideoData({b, a}));
        QVERIFY(cea.VerifyExtension());
        QList<CEA::T_VIDEO_DESCRIPTOR> const first = cea.GetVideoData(0);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.at(0).vic, 16);
        QVERIFY(first.at(0).native);
        QCOMPARE(cea.GetVideoData(1).size(), 2);
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(out.mid(4, 5), Hex("4190 420490"));
        QList<_DETAILED_TIMING> t;
        QVERIFY(cea.GetDetailedTimingDescriptor(t));
        QCOMPARE(t.first().format.PIXEL_CLK, quint64(148500000));
    }

    void headerSetters()
    {
        CEA cea(CeaBlock(QByteArray()));
        cea.SetRevisionNumber(0x103);
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(static_cast<int>(out.at(1)), 3);
        CEA::T_MONITOR_SUPPORT s;
        s.basicAudio = true;
        s.nativeDtdCount = 17;
        cea.SetMonitorSupport(s);
        cea.GetExtensionRawData(out);
        QCOMPARE(static_cast<unsigned char>(out.at(3)), static_cast<unsigned char>(0x41));
        cea.SetNumberOfNativeDetailedTiming(2);
        cea.GetExtensionRawData(out);
        QCOMPARE(static_cast<unsigned char>(out.at(3)), static_cast<unsigned char>(0x42));
        QVERIFY(cea.VerifyExtension());
        cea.SetDtdOffset(10);
        QVERIFY(!cea.VerifyExtension());
        QCOMPARE(static_cast<int>(cea.GetErrorType()), 1);
        QVERIFY(cea.IsValid());
        cea.UpdateChecksum();
        QVERIFY(cea.VerifyExtension());
    }

    void setDetailedTiming()
    {
        CEA source(CeaBlock(QByteArray(), {Dtd1080p60()}));
        QList<_DETAILED_TIMING> t;
        QVERIFY(source.GetDetailedTimingDescriptor(t));
        _DETAILED_TIMING timing = t.first();
        timing.hBlanking = 1; // blanking is rebuilt from porches and sync
        timing.vBlanking = 1;

        CEA cea(CeaBlock(Hex("4190")));
        QVERIFY(cea.SetDetailedTimingDescriptor(timing));
        QCOMPARE(cea.GetNumberOfDtdBlocks(), 1);
        QCOMPARE(cea.GetRealBlocksSize(), 23);
        QVERIFY(cea.VerifyExtension());
        QByteArray out;
        cea.GetExtensionRawData(out);
        QCOMPARE(out.mid(6, 18), Dtd1080p60());
        // Six fit after a 2-byte collection; the seventh would pass byte 126.
        for (int k = 1; k < 6; ++k)
            QVERIFY(cea.SetDetailedTimingDescriptor(timing));
        QVERIFY(!cea.SetDetailedTimingDescriptor(timing));
        QCOMPARE(cea.GetNumberOfDtdBlocks(), 6);
        QVERIFY(cea.VerifyExtension());
    }

    // Random bytes, valid checksum: every getter stays inside the block (the
    // AddressSanitizer configuration checks the reads).
    void randomBlocksStayInBounds()
    {
        QRandomGenerator random(12345);
        for (int round = 0; round < 3000; ++round)
        {
            QByteArray bytes(128, '\0');
            for (int i = 0; i < 128; ++i)
                bytes[i] = static_cast<char>(random.bounded(256));
            bytes[0] = 2;
            bytes[1] = 3;
            if (round % 3 == 0)
                bytes[2] = static_cast<char>(random.bounded(130));
            FixChecksum(bytes);
            CEA cea(bytes);
            QVERIFY(cea.IsValid());
            QList<_DETAILED_TIMING> t;
            cea.GetDetailedTimingDescriptor(t);
            QList<CEA::T_CEA_DATA_BLOCK_TAG> tags;
            QList<int> details;
            cea.GetBlocksPresent(tags, details);
            for (int occurrence = 0; occurrence < 2; ++occurrence)
            {
                cea.GetVideoData(occurrence);
                CEA::T_VIDEO_CAPABILITY vc;
                cea.GetVideoCapability(vc, occurrence);
                CEA::T_COLORIMETRY c;
                cea.GetColorimetry(c, occurrence);
                cea.GetYCbCR420VideoData(occurrence);
                cea.GetYCbCr420CapabilityMap(occurrence);
                QList<int> refs;
                QBitArray bits;
                cea.GetVideoFormatPreference(refs, bits, occurrence);
                cea.GetAudioData(occurrence);
                CEA::T_SPEAKER_ALLOCATION sa;
                cea.GetSpeakerAllocation(sa, occurrence);
                CEA::T_ROOM_CONFIGURATION rc;
                cea.GetRoomConfiguration(rc, occurrence);
                cea.GetSpeakerLocationDescriptors(occurrence);
                CEA::T_VESA_DDDB_V1_DECODED dd;
                cea.GetVesaDisplayDeviceDataBlock(dd, occurrence);
                CEA::T_DISPLAY_TRANSFER_CARACTERISTICS tc;
                cea.GetVesaDisplayTransferCaracteristics(tc, occurrence);
                CEA::T_VENDOR_SPECIFIC vs;
                cea.GetVendorSpecific(vs, occurrence);
                cea.GetVendorSpecificVideo(vs, occurrence);
                cea.GetVendorSpecificAudio(vs, occurrence);
                CEA::T_HDMI_14_B_GENERAL_DATA h;
                cea.GetHdmi14BGeneralVendorSpecific(h, occurrence);
                CEA::T_HDMI_FORUM_VS_DATA hf;
                cea.GetHdmiForumVendorSpecific(hf, occurrence);
                CEA::T_HDR_STATIC_METADATA hs;
                cea.GetHdrStaticMetadata(hs, occurrence);
                QList<CEA::T_HDR_DYNAMIC_METADATA> hd;
                cea.GetHdrDynamicMetadata(hd, occurrence);
                CEA::T_INFOFRAME_DATA inf;
                cea.GetInfoframeData(inf, occurrence);
            }
            cea.GetPreferredFormatName();
            cea.HasHDMI();
            cea.HasInfoFrameDataBlock();
            cea.HasVesaVTBExtDataBlock();
            // Edits never leave the block and keep it summing to 0.
            CEA::T_AUDIO_BLOCK audio;
            audio.format = 1;
            cea.SetAudioData({audio});
            cea.SetDetailedTimingDescriptor(t.isEmpty() ? _DETAILED_TIMING() : t.first());
            QVERIFY(cea.VerifyExtension());
        }
    }
};
DRX_TEST(TestCea861Block)

#include "tst_cea861_block.moc"
