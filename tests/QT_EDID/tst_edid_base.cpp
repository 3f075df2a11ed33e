/*
 * Checks how a 128-byte EDID base block and its extension blocks are parsed, edited and written
 * back. The tests start from the bytes of Base(), change a few of them, recompute the checksum
 * where the fault under test is not the checksum itself, and hand the result to the EDID class,
 * which validates on construction. Getters are then compared with values worked out by hand, and
 * setters are verified through the raw section or a second read, often with a checksum check after
 * the edits. Input that cannot be stored is expected to leave the previous contents in place. A
 * final randomised run calls the getters on noisy data, where the absence of bad reads matters
 * more than the results.
 */
#include "drxtest.h"
#include "edid_test_util.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace EdidTest;
typedef CLASS_EDID E;

namespace
{
// A valid base block: header, ZQX 0x0113, serial 0x71, week 12 of 2024,
// version 1.3, digital input, 70 x 39 cm, gamma 2.2, DTD 1080p60 at block 0,
// a range-limits descriptor at 1, the product name "TEST" at 2 and a dummy at 3.
QByteArray Base(int extensions = 0, int revision = 3)
{
    // The block starts at its full 128 bytes and each replace swaps a field for one of equal
    // length, so later offsets stay put. A literal of another length would shift the descriptors,
    // the count at 126 and the checksum at 127.
    QByteArray b(128, '\0');
    b.replace(0, 8, Hex("00ffffffffffff00"));
    // Manufacturer letters take five bits each with A = 1, most significant byte first: Z = 26, Q
    // = 17, X = 24 gives 0x6a38. Product code and serial are little-endian, so 13 01 reads 0x0113.
    // The year byte counts from 1990: 0x22 = 34 gives 2024.
    b.replace(8, 10, Hex("6a38 1301 71000000 0c22"));
    b[18] = 1;
    b[19] = static_cast<char>(revision);
    // 0x80 marks a digital input, 0x46 and 0x27 are 70 and 39 cm, and gamma is (0x78 + 100) / 100
    // = 2.2. The feature byte 0x0a is checked again in inputDefinition().
    b.replace(20, 5, Hex("80 46 27 78 0a"));
    b.replace(25, 10, Hex("0f91ae5243b0260f5054"));
    b.replace(35, 3, Hex("210800"));
    // Two bytes per timing. The width is (first byte + 31) * 8, so 0xd1 = 209 gives 1920. The top
    // two bits of the second byte choose the aspect ratio and the low six bits add to 60 Hz. A
    // pair 01 01 marks an unused slot, here slots 6 and 7.
    b.replace(38, 16, Hex("81c0 8100 8180 9500 b300 d1c0 0101 0101"));
    b.replace(54, 18, Dtd1080p60());
    b.replace(72, 18, Hex("000000fd00183d1b873c000a202020202020"));
    b.replace(90, 18, Hex("000000fc0054455354 0a2020202020202020"));
    b.replace(108, 18, Hex("000000100000000000000000000000000000"));
    b[126] = static_cast<char>(extensions);
    // Has to come last, because the checksum covers the bytes set above, including the extension
    // count.
    FixChecksum(b);
    return b;
}
} // namespace

class TestEdidBase : public QObject
{
    Q_OBJECT
private slots:
    // The columns are the input bytes, the expected validity, the error text and the extension
    // count. A refused EDID reports -1 as its count, which keeps it distinct from a valid one
    // without extensions.
    void validation_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("extensions");
        QTest::newRow("base only") << Base() << true << QString() << 0;
        // 384 bytes make three whole blocks of filler. With a count of 0 they add no extension and
        // no error, unlike the CEA block in the last row, which is counted despite the same 0.
        QTest::newRow("0xFF filling, count 0") << Base() + QByteArray(384, '\xff') << true << QString() << 0;
        QByteArray version = Base();
        // Two faults at once, with the checksum left stale. The version message is the one
        // expected, which pins the order of the checks: version first, then header.
        version[18] = 0;
        version[0] = 0x11;
        QTest::newRow("version before header")
            << version << false << QString("This version revision isn't supported.") << -1;
        QByteArray revision = Base();
        revision[19] = static_cast<char>(0xFF);
        // Recomputing the checksum leaves the revision as the single fault.
        FixChecksum(revision);
        QTest::newRow("revision 0xFF") << revision << false << QString("This version revision isn't supported.") << -1;
        QByteArray header = Base();
        // The checksum is not recomputed, so it is off by one as well. Expecting the header
        // message fixes the header check ahead of the checksum check.
        header[7] = 1;
        QTest::newRow("header") << header << false << QString("Mandatory Header is incorrect.") << -1;
        QByteArray sum = Base();
        sum[127] = static_cast<char>(sum.at(127) + 1);
        QTest::newRow("checksum") << sum << false << QString("Checksum incorrect.") << -1;
        // 100 bytes are less than one block. The missing length is reported through the header
        // message, not through a text of its own.
        QTest::newRow("short data") << Base().left(100) << false << QString("Mandatory Header is incorrect.") << -1;

        // A damaged extension does not make the EDID invalid: the base block stays usable, the
        // extension is still counted, and its error is passed up with the name of the extension
        // kind in front.
        QByteArray badCea = CeaBlock(Hex("4110"));
        badCea[127] = static_cast<char>(badCea.at(127) + 1);
        QTest::newRow("CEA with wrong checksum")
            << Base(1) + badCea << true << QString("CEA Extension. Checksum incorrect.") << 1;
        QByteArray displayId(128, '\0');
        displayId[0] = 0x70;
        displayId[1] = 0x13;
        displayId[127] = 1; // wrong block checksum
        QTest::newRow("last invalid extension wins")
            << Base(2) + badCea + displayId << true << QString("Display Id Extension. Checksum incorrect.") << 2;
        // The checksum is redone after the change, so the message can come only from revision 2.
        QByteArray rev2 = CeaBlock(QByteArray());
        rev2[1] = 2;
        FixChecksum(rev2);
        QTest::newRow("CEA revision 2") << Base(1) + rev2 << true
                                        << QString("CEA Extension. This version revision isn't supported.") << 1;
        // Block maps are handled more strictly than damaged extensions: three 0xF0 blocks make the
        // whole EDID invalid, and the error text stays empty.
        QByteArray map(128, '\0');
        map[0] = static_cast<char>(0xF0);
        QTest::newRow("third block map") << Base(3) + map + map + map << false << QString() << -1;
        // A CTA block is kept whatever byte 126 says.
        QTest::newRow("CEA beyond the count") << Base(0) + CeaBlock(QByteArray()) << true << QString() << 1;
    }
    void validation()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        QFETCH(int, extensions);
        E edid(data);
        QCOMPARE(edid.IsValid(), valid);
        QCOMPARE(edid.GetErrorString(), error);
        QCOMPARE(edid.GetExtensionsCount(), extensions);
    }

    void extensionLists()
    {
        QByteArray displayId(128, '\0');
        displayId[0] = 0x70;
        displayId[1] = 0x13;
        FixChecksum(displayId);
        // One block of each kind, so the combined list has two entries while the list for each
        // kind has one.
        E edid(Base(2) + CeaBlock(Hex("4110")) + displayId);
        QVERIFY(edid.IsValid());
        QCOMPARE(edid.GetAllExtensions().size(), 2);
        QCOMPARE(edid.GetCeaExtensions().size(), 1);
        QCOMPARE(edid.GetDisplayIDExtensions().size(), 1);
        QVERIFY(edid.GetCeaExtensions().first()->IsValid());
        // A full 128-byte block is required. One byte less gives -1 instead of a count, even
        // though byte 126 is present.
        QCOMPARE(E::GetExtensionsExpectedCount(Base().left(127)), -1);
        QByteArray count = Base();
        // The count must be read as unsigned: 0x81 is 129, whereas a signed char would give -127.
        count[126] = static_cast<char>(0x81);
        QCOMPARE(E::GetExtensionsExpectedCount(count), 129);
        // 258 does not fit in a byte. Byte 126 holds 2 afterwards, which is 258 modulo 256, and
        // the checksum still matches.
        edid.SetExtensionsFlag(258);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<int>(out.at(126)), 2);
        QVERIFY(edid.ChecksumIsValid());
        // An EDID that was refused can still be queried: its lists are empty.
        E invalid(Base().left(64));
        QVERIFY(invalid.GetCeaExtensions().isEmpty());
    }

    void checksums()
    {
        E edid(Base());
        // Base() has already stored a checksum in byte 127, so the value computed by the class
        // must agree with one obtained independently of it.
        QCOMPARE(edid.ComputeEdidChecksum(), static_cast<unsigned char>(Base().at(127)));
        QVERIFY(edid.ChecksumIsValid());
    }

    void helpers()
    {
        // Bits are packed least significant first and the last byte is filled up with zeros. Ten
        // bits need two bytes, and bit 9 becomes bit 1 of the second one, hence 00 02.
        QBitArray ten(10);
        ten.setBit(9);
        QCOMPARE(EdidHelpers_TranslateQBitArrayToQByteArray(ten).toHex(), QByteArray("0002"));
        QByteArray const two = Hex("a503");
        QCOMPARE(EdidHelpers_TranslateQBitArrayToQByteArray(EdidHelpers_TranslateQByteArrayToQBitArray(two)), two);
        QVERIFY(EdidHelpers_TranslateQByteArrayToQBitArray(QByteArray()).isEmpty());
        // The byte counts in steps of 1/64: 0x40 is 64 steps, so 1.0. In the other direction 0.99
        // * 64 = 63.36 is stored as 63.
        QCOMPARE(DecodeUnsigned8BitsToDouble(0xC0), -1.0);
        QCOMPARE(DecodeUnsigned8BitsToDouble(0x40), 1.0);
        QCOMPARE(DecodeDoubleToUnsignedChar(-1.0), static_cast<unsigned char>(0xC0));
        QCOMPARE(DecodeDoubleToUnsignedChar(0.99), static_cast<unsigned char>(63));
        // A coordinate has ten bits: the byte supplies the upper eight and the other arguments the
        // two lower ones, higher bit first. 0xA0 * 4 + 2 = 642, divided by 1024.
        QCOMPARE(EdidHelpers_GetChromaticityCoordinate(0xA0, 1, 0), 642.0 / 1024);
    }

    // Rates are in thousandths of a hertz. A whole number of hertz is shown without decimals,
    // anything else with two decimals that are cut off, not rounded: 23976 gives 23.97 and 60005
    // gives 60.00.
    void formatName_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("name");
        QTest::newRow("60") << 60000 << QString("1920x1080 60Hz");
        QTest::newRow("59.94") << 59940 << QString("1920x1080 59.94Hz");
        QTest::newRow("60.005") << 60005 << QString("1920x1080 60.00Hz");
        QTest::newRow("23.976") << 23976 << QString("1920x1080 23.97Hz");
    }
    void formatName()
    {
        QFETCH(int, rate);
        QFETCH(QString, name);
        _FORMAT_PARAMETERS f;
        f.H_ACTIVE_PIXEL_PER_LINE = 1920;
        f.V_ACTIVE_LINES_ODD = 1080;
        f.VERTICAL_FREQ = static_cast<quint32>(rate);
        QCOMPARE(EdidHelpers_GetFormatNameString(f), name);
    }

    // The derived fields follow from the descriptor: 148500000 / 2200 = 67500 Hz for the line rate
    // and 67500 / 1125 = 60 Hz for the frame rate, which is kept in thousandths as 60000. The name
    // joins the manufacturer letters and the product code in hexadecimal without its leading zero.
    void preferredFormat()
    {
        E edid(Base());
        _FORMAT_PARAMETERS const &f = edid.GetPreferredFormat();
        QCOMPARE(f.PIXEL_CLK, quint64(148500000));
        QCOMPARE(f.TOTAL_PIXELS_PER_LINE, quint16(2200));
        QCOMPARE(f.TOTAL_LINES, quint16(1125));
        QCOMPARE(f.H_BACK_PORCH, quint16(148));
        QCOMPARE(f.V_BACK_PORCH_ODD, quint16(36));
        QCOMPARE(f.HORIZONTAL_FREQ, quint32(67500));
        QCOMPARE(f.VERTICAL_FREQ, quint32(60000));
        QCOMPARE(f.ASPECT_RATIO, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(f.NAME, QString("ZQX113_PREFERRED"));
        QCOMPARE(edid.GetPreferredFormatName(), QString("1920x1080 60Hz"));
        QVERIFY(edid.CheckPrefFormatValidity());
        _DETAILED_TIMING t;
        QVERIFY(edid.GetDetailledTimingDescriptor(t, E::DESCRIPTOR_BLOCK_0));
        QCOMPARE(t.syncType, 3);
        // Block 1 holds the range limits, so reading it as a timing has to fail.
        QVERIFY(!edid.GetDetailledTimingDescriptor(t, E::DESCRIPTOR_BLOCK_1));

        // Descriptor 0 not a timing: valid EDID, all-zero preferred format.
        QByteArray noTiming = Base();
        noTiming.replace(54, 18, Hex("000000fc0054455354 0a2020202020202020"));
        FixChecksum(noTiming);
        E other(noTiming);
        QVERIFY(other.IsValid());
        QVERIFY(!other.CheckPrefFormatValidity());
        QCOMPARE(other.GetPreferredFormat().PIXEL_CLK, quint64(0));

        // For a refused EDID the preferred format is zeroed and its name is empty, so a caller
        // gets defaults and not leftovers.
        E invalid(Base().left(64));
        QVERIFY(invalid.GetPreferredFormatName().isEmpty());
        QCOMPARE(invalid.GetPreferredFormat().H_ACTIVE_PIXEL_PER_LINE, quint16(0));

        QByteArray tiny = Base();
        // The pixel clock is little-endian in units of 10 kHz, so 01 00 is the smallest clock that
        // is not zero. It is enough for the preferred format to count as valid.
        tiny.replace(54, 2, Hex("0100"));
        FixChecksum(tiny);
        QVERIFY(E(tiny).CheckPrefFormatValidity());
        QByteArray clock = Base();
        // The low clock byte is zero but the high one is not: 0x0a00 = 2560, times 10 kHz = 25.6
        // MHz. A block is a display descriptor only when both bytes are zero, so testing the first
        // byte alone would misread this timing.
        clock.replace(54, 2, Hex("000a"));
        FixChecksum(clock);
        E c(clock);
        QVERIFY(c.IsBlockDescriptorDetailedTiming(E::DESCRIPTOR_BLOCK_0));
        E::T_18_BLOCK_DESCRIPTOR_TYPE type = E::DESCRIPTOR_DUMMY;
        // For a timing the call returns false but still writes its output, replacing the DUMMY
        // preset with OTHER.
        QVERIFY(!c.GetBlockDescriptorType(E::DESCRIPTOR_BLOCK_0, type));
        QCOMPARE(type, E::DESCRIPTOR_OTHER);
        QCOMPARE(c.GetPreferredFormat().PIXEL_CLK, quint64(25600000));
    }

    void descriptorKinds()
    {
        QByteArray b = Base();
        // Blocks 1 and 3 become product names next to the one Base() has in block 2. The index
        // list must return them all, in block order.
        b.replace(72, 18, Hex("000000fc0041420a20202020202020202020"));
        b.replace(108, 18, Hex("000000fc0043440a20202020202020202020"));
        FixChecksum(b);
        E edid(b);
        QCOMPARE(edid.GetBlockDescriptorIndex(E::DESCRIPTOR_PRODUCT_NAME),
                 (QList<E::T_18_BYTES_DESCRIPTOR_BLOCK>{E::DESCRIPTOR_BLOCK_1, E::DESCRIPTOR_BLOCK_2,
                                                        E::DESCRIPTOR_BLOCK_3}));
        // Asking for DESCRIPTOR_OTHER gives all four blocks, although three of them are product
        // names, so it does not work as a filter for unknown kinds.
        QCOMPARE(edid.GetBlockDescriptorIndex(E::DESCRIPTOR_OTHER).size(), 4);
        // Preset to a different kind, so that the comparison below proves the call wrote its
        // output.
        E::T_18_BLOCK_DESCRIPTOR_TYPE type = E::DESCRIPTOR_OTHER;
        QVERIFY(E(Base()).GetBlockDescriptorType(E::DESCRIPTOR_BLOCK_3, type));
        QCOMPARE(type, E::DESCRIPTOR_DUMMY);
    }

    void detailedTimingRoundTrip()
    {
        E edid(Base());
        _DETAILED_TIMING t = edid.ComputeDetailledTiming(E::DESCRIPTOR_BLOCK_0);
        // The stored clock counts 10 kHz units: 148519999 / 10000 is cut to 14851, which reads
        // back as 148510000.
        t.format.PIXEL_CLK = 148519999; // rounded down to 10 kHz
        // 1023 and, below, 4095 are the largest values for the 10-bit front porch and the 12-bit
        // image size. Both are split over two bytes, so full values show that the upper bits are
        // kept and do not spill into neighbouring fields.
        t.format.H_FRONT_PORCH = 1023;
        t.hImageSize = 4095;
        t.stereo = 5;
        // Block 2 held the product name; writing a timing there replaces the descriptor kind as
        // well as its contents.
        edid.SetDetailledTimingDescriptor(t, E::DESCRIPTOR_BLOCK_2);
        QVERIFY(edid.ChecksumIsValid());
        _DETAILED_TIMING const back = edid.ComputeDetailledTiming(E::DESCRIPTOR_BLOCK_2);
        QCOMPARE(back.format.PIXEL_CLK, quint64(148510000));
        QCOMPARE(back.format.H_FRONT_PORCH, quint16(1023));
        QCOMPARE(back.format.H_SYNC, t.format.H_SYNC);
        QCOMPARE(back.format.H_BACK_PORCH, t.format.H_BACK_PORCH);
        QCOMPARE(back.format.V_BACK_PORCH_ODD, t.format.V_BACK_PORCH_ODD);
        QCOMPARE(back.hImageSize, quint16(4095));
        QCOMPARE(back.stereo, 5);
        QCOMPARE(back.format.V_SYNC_POL, quint8(1));
        // The preferred timing stays as constructed.
        QCOMPARE(edid.GetPreferredFormat().PIXEL_CLK, quint64(148500000));
    }

    void identity()
    {
        E edid(Base());
        QCOMPARE(edid.GetManufacturerId(), QString("ZQX"));
        QCOMPARE(edid.GetProductId(), QString("113"));
        QCOMPARE(edid.GetProductSerialNumber(), QString("71"));
        // Lower case is accepted and stored as capitals: H = 8, I = 9, J = 10 in five bits each
        // give 0x212a.
        edid.SetManufacturerId("hij");
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(out.mid(8, 2).toHex(), QByteArray("212a"));
        QCOMPARE(edid.GetManufacturerId(), QString("HIJ"));
        QVERIFY(edid.ChecksumIsValid());
        // The identifier needs exactly three letters. Two or four are ignored and HIJ stays.
        edid.SetManufacturerId("AB");
        edid.SetManufacturerId("ABCD");
        QCOMPARE(edid.GetManufacturerId(), QString("HIJ"));
        // The text is read as hexadecimal and printed without leading zeros, so four digits go in
        // and two come back. Text that is not hexadecimal, such as GHIJ below, changes nothing.
        edid.SetProductId("0012");
        QCOMPARE(edid.GetProductId(), QString("12"));
        edid.SetProductId("12");
        edid.SetProductId("GHIJ");
        QCOMPARE(edid.GetProductId(), QString("12"));
        // The serial number refuses text that is not hexadecimal.
        edid.SetProductSerialNumber("1");
        QCOMPARE(edid.GetProductSerialNumber(), QString("1"));
        // Three refusals in a row: letters outside hexadecimal, nine digits where 32 bits hold
        // eight, and an empty text. The earlier value 1 has to survive them.
        edid.SetProductSerialNumber("xyz");
        edid.SetProductSerialNumber("123456789");
        edid.SetProductSerialNumber("");
        QCOMPARE(edid.GetProductSerialNumber(), QString("1"));
        edid.SetProductSerialNumber("DeadBeef");
        QCOMPARE(edid.GetProductSerialNumber(), QString("DEADBEEF"));
        QVERIFY(edid.ChecksumIsValid());
        QByteArray zero = Base();
        // Letters are decoded by adding the five-bit value to the character before A, so zeros
        // give @@@ and not an empty text.
        zero[8] = 0;
        zero[9] = 0;
        FixChecksum(zero);
        QCOMPARE(E(zero).GetManufacturerId(), QString("@@@"));
        E invalid(Base().left(10));
        QVERIFY(invalid.GetManufacturerId().isEmpty());
        QVERIFY(invalid.GetProductId().isEmpty());
        // Setters on a refused EDID do nothing. The raw section still has bytes 10 and 11, beyond
        // the ten bytes passed in, and they stay zero.
        invalid.SetProductId("1234");
        QByteArray raw;
        invalid.GetEdidBaseSectionRawData(raw);
        QCOMPARE(raw.mid(10, 2), QByteArray(2, '\0'));
    }

    void manufactureDate()
    {
        QByteArray b = Base();
        E edid(b);
        E::_MANUFACTURE_DATA d = edid.GetWeekAndYearOfManufactureOrModelYear();
        QCOMPARE(d.kind, E::MANUFACTURE_WEEK_AND_YEAR);
        QCOMPARE(d.week, 12);
        QCOMPARE(d.year, 2024);
        // Byte 16 is the week. 55 is out of range and makes the kind an error, yet the year is
        // still decoded. 0xFF is not a week but a flag saying that the year byte is a model year.
        b[16] = 55;
        FixChecksum(b);
        d = E(b).GetWeekAndYearOfManufactureOrModelYear();
        QCOMPARE(d.kind, E::MANUFACTURE_ERROR);
        QCOMPARE(d.year, 2024);
        b[16] = static_cast<char>(0xFF);
        FixChecksum(b);
        QCOMPARE(E(b).GetWeekAndYearOfManufactureOrModelYear().kind, E::MANUFACTURE_MODEL_YEAR);
        E::_MANUFACTURE_DATA w;
        w.kind = E::MANUFACTURE_WEEK_AND_YEAR;
        // Week 0 is accepted. The year is stored as its distance from 1990 in one byte, so 1989
        // becomes -1, wraps to 255 and reads back as 1990 + 255 = 2245. That odd year then serves
        // as a marker for the refused writes below.
        w.week = 0;
        w.year = 1989;
        edid.SetWeekAndYearOfManufactureOrModelYear(w);
        QCOMPARE(edid.GetWeekAndYearOfManufactureOrModelYear().year, 2245);
        w.week = 55;
        w.year = 2023;
        edid.SetWeekAndYearOfManufactureOrModelYear(w);
        QCOMPARE(edid.GetWeekAndYearOfManufactureOrModelYear().year, 2245);
        w.week = -1;
        edid.SetWeekAndYearOfManufactureOrModelYear(w);
        // For a model year the week must be exactly 0xFF. With week 3 nothing is written; with
        // 0xFF the year 2023 finally replaces 2245.
        w.kind = E::MANUFACTURE_MODEL_YEAR;
        w.week = 3;
        edid.SetWeekAndYearOfManufactureOrModelYear(w);
        QCOMPARE(edid.GetWeekAndYearOfManufactureOrModelYear().year, 2245);
        w.week = 0xFF;
        edid.SetWeekAndYearOfManufactureOrModelYear(w);
        QCOMPARE(edid.GetWeekAndYearOfManufactureOrModelYear().year, 2023);
        QVERIFY(edid.ChecksumIsValid());
    }

    // Versions 1.0 to 1.4 can be set. A missing minor number counts as 0 and a third number is
    // dropped. 1.5, 2.0 and an empty version are refused.
    void version_data()
    {
        QTest::addColumn<QVersionNumber>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1") << QVersionNumber(1) << true;
        QTest::newRow("1.0") << QVersionNumber(1, 0) << true;
        QTest::newRow("1.4") << QVersionNumber(1, 4) << true;
        QTest::newRow("1.4.9") << QVersionNumber(1, 4, 9) << true;
        QTest::newRow("1.5") << QVersionNumber(1, 5) << false;
        QTest::newRow("2.0") << QVersionNumber(2, 0) << false;
        QTest::newRow("empty") << QVersionNumber() << false;
    }
    void version()
    {
        QFETCH(QVersionNumber, version);
        QFETCH(bool, accepted);
        E edid(Base());
        QCOMPARE(edid.GetVersionAndRevision(), QVersionNumber(1, 3));
        edid.SetVersionAndRevision(version);
        // A refused version leaves the 1.3 of Base() in place, so the expected value depends on
        // the accepted column.
        QVersionNumber const expected =
            accepted ? QVersionNumber(1, version.segmentCount() > 1 ? version.segmentAt(1) : 0) : QVersionNumber(1, 3);
        QCOMPARE(edid.GetVersionAndRevision(), expected);
        QVERIFY(edid.ChecksumIsValid());
    }

    void inputDefinition()
    {
        E edid(Base());
        E::_ANALOG_VIDEO_INPUT_DEFINITION analog;
        QVERIFY(!edid.GetAnalogVideoInputDefinition(analog));
        E::_DIGITAL_VIDEO_INPUT_DEFINITION digital;
        digital.colorBitDepth = E::COLOR_DEPTH_8;
        digital.interface = E::DIGITAL_INTERFACE_DISPLAYPORT;
        digital.dfpCompatible = true;
        // Colour depth and interface are stored from revision 4 on. Revision 3 keeps just the
        // digital bit and the DFP bit, 0x80 + 0x01 = 0x81, while revision 4 below gives 0x80 +
        // 0x20 for 8 bits + 0x05 for DisplayPort = 0xA5.
        edid.SetDigitalVideoInputDefinition(digital);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<unsigned char>(out.at(20)), static_cast<unsigned char>(0x81)); // revision 3
        E rev4(Base(0, 4));
        rev4.SetDigitalVideoInputDefinition(digital);
        rev4.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<unsigned char>(out.at(20)), static_cast<unsigned char>(0xA5));
        E::_DIGITAL_VIDEO_INPUT_DEFINITION back;
        QVERIFY(rev4.GetDigitalVideoInputDefinition(back));
        QCOMPARE(back.interface, E::DIGITAL_INTERFACE_DISPLAYPORT);

        QByteArray a = Base();
        // 0x1E is 0001 1110: bit 7 clear means analog, bits 6-5 are 00 for the 0.700/0.300 level,
        // bit 4 is the setup, bits 3 to 1 are the three sync flags and bit 0, serration, is clear.
        a[20] = 0x1E;
        FixChecksum(a);
        E analogEdid(a);
        QVERIFY(analogEdid.GetAnalogVideoInputDefinition(analog));
        QCOMPARE(analog.signalLevel, E::SIGNAL_LEVEL_0700_0300);
        QCOMPARE(analog.videoSetup, 1);
        QVERIFY(analog.separateSyncs && analog.compositeSyncOnHorizontal && analog.compositeSyncOnGreen &&
                !analog.serration);
        // Switching the interface does not reset the definition: the remaining bits of 0x1E are
        // read with their digital meaning. Bits 6-4 are 001, so 6 bits per colour, and the low
        // four bits are 14, which is no known interface.
        analogEdid.SetInterfaceDigital(true);
        QVERIFY(analogEdid.GetDigitalVideoInputDefinition(back));
        QCOMPARE(back.colorBitDepth, E::COLOR_DEPTH_6);
        QCOMPARE(back.interface, E::DIGITAL_INTERFACE_OTHER);
        QVERIFY(back.dfpCompatible);
        E::_SUPPORTED_FEATURES f;
        QVERIFY(analogEdid.GetFeatureSupport(f));
        // Bits 4-3 of byte 24 mean a colour encoding on a digital input and a display type on an
        // analog one. The field that does not apply gets a neutral value: MONOCHROME here, NONE
        // for the encoding once the input is analog again.
        QCOMPARE(f.displayType, E::DISPLAY_TYPE_MONOCHROME);
        analogEdid.SetInterfaceDigital(false);
        QVERIFY(analogEdid.GetFeatureSupport(f));
        QCOMPARE(f.colorEncoding, E::COLOR_ENCODING_NONE);
        QCOMPARE(f.displayType, E::DISPLAY_TYPE_RGB);
        f.displayType = E::DISPLAY_TYPE_RGB;
        f.standby = true;
        analogEdid.SetFeatureSupport(f);
        analogEdid.GetEdidBaseSectionRawData(out);
        // Standby is bit 7, added to the 0x0a from Base(); the other feature bits must survive the
        // round trip.
        QCOMPARE(static_cast<unsigned char>(out.at(24)), static_cast<unsigned char>(0x8A));
        QVERIFY(analogEdid.ChecksumIsValid());
    }

    void screenAndGamma()
    {
        E edid(Base());
        QSize size;
        QVERIFY(edid.GetHorizontalAndVerticalScreenSize(size));
        QCOMPARE(size, QSize(70, 39));
        float ratio = 0;
        // Bytes 21 and 22 hold either a size or a ratio, so while a size is stored there is no
        // ratio to return, and the other way round below.
        QVERIFY(!edid.GetAspectRatio(ratio));
        // A landscape ratio is stored as ratio * 100 - 99 with the fraction cut: 177.78 - 99 gives
        // 78, which reads back as (78 + 99) / 100 = 1.77 and not 1.78.
        edid.SetAspectRatio(16.0f / 9.0f, true);
        QCOMPARE(edid.GetScreenInfoType(), E::SCREEN_INFO_LANDSCAPE_RATIO);
        QVERIFY(edid.GetAspectRatio(ratio));
        QCOMPARE(ratio, 1.77f);
        QVERIFY(!edid.GetHorizontalAndVerticalScreenSize(size));
        // Portrait uses byte 22 and the inverse ratio: 100 / 0.5625 - 99 = 78.78, again cut to 78.
        edid.SetAspectRatio(9.0f / 16.0f, false);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<int>(out.at(22)), 78);
        QCOMPARE(edid.GetScreenInfoType(), E::SCREEN_INFO_PORTRAIT_RATIO);
        edid.SetAspectRatio(0.0f, false); // does not fit: stored as 0, no crash
        edid.SetHorizontalAndVerticalScreenSize(QSize(0, 0));
        QCOMPARE(edid.GetScreenInfoType(), E::SCREEN_INFO_UNDEFINED);
        float gamma = 0;
        QVERIFY(edid.GetGammaValue(gamma));
        QCOMPARE(gamma, 2.2f);
        // Stored as 129, not 130: 2.3f lies slightly below 2.3 and the conversion cuts the
        // fraction.
        edid.SetGammaValue(2.3f);
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<int>(static_cast<unsigned char>(out.at(23))), 129);
        // 3.55 falls at the upper end of the byte, where 255 means that no gamma is given here.
        // Depending on float rounding the byte is 255 or just under it, so both outcomes are
        // accepted.
        edid.SetGammaValue(2.55f + 1.0f);
        QVERIFY(!edid.GetGammaValue(gamma) || gamma > 3.0f);
        QVERIFY(edid.ChecksumIsValid());
        QCOMPARE(E(Base().left(3)).GetScreenInfoType(), E::SCREEN_INFO_ERROR);
    }

    void chromaticityAndTimings()
    {
        E edid(Base());
        E::_DISPLAY_CHROMACITY_COORDINATES c;
        QVERIFY(edid.GetDisplayChromacityCoordinates(c));
        QCOMPARE(c.whiteX, 0x140 / 1024.0);
        c.whiteX = 0.3125;
        // Ten bits reach up to 1023, so 1.0, which would be 1024, is stored as 1023. The negative
        // value in redY ends at 1023 too, not at 0.
        c.redX = 1.0;
        c.redY = -0.1;
        edid.SetDisplayChromacityCoordinates(c);
        E::_DISPLAY_CHROMACITY_COORDINATES back;
        QVERIFY(edid.GetDisplayChromacityCoordinates(back));
        QCOMPARE(back.whiteX, 0.3125);
        QCOMPARE(back.redX, 1023.0 / 1024);
        QCOMPARE(back.redY, 1023.0 / 1024);
        QCOMPARE(back.blueY, c.blueY);

        // Byte 35 is 0x21: bit 5 stands for 640x480 at 60 Hz, and bit 7, for 720x400 at 70 Hz, is
        // clear.
        QVERIFY(edid.IsEstablishedTimingSetted(E::ESTABLISHED_640x480_60));
        QVERIFY(!edid.IsEstablishedTimingSetted(E::ESTABLISHED_720x400_70));
        edid.SetEstablishedTiming(E::ESTABLISHED_720x400_70, true);
        QVERIFY(edid.IsEstablishedTimingSetted(E::ESTABLISHED_720x400_70));
        edid.SetEstablishedTiming(E::ESTABLISHED_720x400_70, false);
        QVERIFY(!edid.IsEstablishedTimingSetted(E::ESTABLISHED_720x400_70));
        // An index beyond the enumeration answers false and is not turned into a bit position.
        QVERIFY(!edid.IsEstablishedTimingSetted(static_cast<E::T_ESTABLISHED_TIMINGS_I_II>(17)));
        QVERIFY(edid.ChecksumIsValid());

        E::T_STANDARD_TIMINGS_PARAMETERS t;
        QVERIFY(edid.GetStandardTimingParameters(t, E::STANDARD_TIMING_5));
        QVERIFY(t.used);
        QCOMPARE(t.horizontalActivePixels, 1920u);
        QCOMPARE(t.verticalActiveLines, 1080u);
        QCOMPARE(t.refreshRate, 60u);
        QCOMPARE(t.aspectRatio, FORMAT_ASP_RATIO_16_9);
        QVERIFY(edid.GetStandardTimingParameters(t, E::STANDARD_TIMING_2));
        QCOMPARE(t.verticalActiveLines, 1024u);
        QCOMPARE(t.aspectRatio, FORMAT_ASP_RATIO_5_4);
        // An unused slot still returns true with its width decoded, (1 + 31) * 8 = 256. Callers
        // have to look at the used flag, not at the return value.
        QVERIFY(edid.GetStandardTimingParameters(t, E::STANDARD_TIMING_7));
        QVERIFY(!t.used);
        QCOMPARE(t.horizontalActivePixels, 256u);
        QCOMPARE(t.refreshRate, 60u);
        QVERIFY(!ComputeStandardTiming(0x01, 1, 1).used);
        QVERIFY(!ComputeStandardTiming(0x00, 1, 1).used);
        // 77 is a marker: a refused index must leave the caller's structure untouched.
        t.horizontalActivePixels = 77;
        QVERIFY(!edid.GetStandardTimingParameters(t, static_cast<E::T_STANDARD_TIMING_INDEX>(8)));
        QCOMPARE(t.horizontalActivePixels, 77u);

        E::T_STANDARD_TIMINGS_PARAMETERS w;
        w.used = true;
        w.horizontalActivePixels = 1920;
        w.refreshRate = 60;
        w.aspectRatio = FORMAT_ASP_RATIO_16_9;
        edid.SetStandardTimingParameters(w, E::STANDARD_TIMING_0);
        w.aspectRatio = FORMAT_ASP_RATIO_15_9;
        edid.SetStandardTimingParameters(w, E::STANDARD_TIMING_1);
        w.used = false;
        edid.SetStandardTimingParameters(w, E::STANDARD_TIMING_2);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        // 1920 / 8 - 31 = 209 = 0xd1, and 0xc0 is 16:9 at 60 Hz. 15:9 has no code in the two ratio
        // bits and is written as 00. An unused timing is written as 01 01, whatever its other
        // fields say.
        QCOMPARE(out.mid(38, 6).toHex(), QByteArray("d1c0d1000101"));
        QVERIFY(edid.ChecksumIsValid());
    }

    void textDescriptors()
    {
        QByteArray b = Base();
        b.replace(72, 18, Hex("000000ff00414243 0a20202020202020 2020"));
        // Leading spaces are dropped and the text ends at the 0x00, so DEFG behind it must not
        // appear.
        b.replace(108, 18, Hex("000000fe00 2020414243 0044454647 20202020"));
        FixChecksum(b);
        E edid(b);
        QString text;
        QVERIFY(edid.GetDisplayProductSerialNumber(text, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(text, QString("ABC"));
        QVERIFY(edid.GetAlphanumericDataStringDescriptor(text, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(text, QString("ABC"));
        // The product name getter appends to the caller's string, unlike the other two text
        // getters, which replace it. Clear the string before using it again.
        text = "x";
        QVERIFY(edid.GetDisplayProductName(text, E::DESCRIPTOR_BLOCK_2));
        QCOMPARE(text, QString("xTEST"));
        // On a block of another kind the getter returns false and leaves the string as it was.
        QVERIFY(!edid.GetDisplayProductName(text, E::DESCRIPTOR_BLOCK_1));
        QVERIFY(!edid.GetDisplayProductName(text, E::DESCRIPTOR_BLOCK_0));
        QCOMPARE(text, QString("xTEST"));

        // Latin-1, ending at 0x0A or 0x00.
        b.replace(90, 18, Hex("000000fc00 41e9 00 4243 0a 202020202020 20"));
        FixChecksum(b);
        QString name;
        QVERIFY(E(b).GetDisplayProductName(name, E::DESCRIPTOR_BLOCK_2));
        QCOMPARE(name, QString::fromLatin1("A\xe9"));
        // Thirteen characters fill the descriptor and leave no room for a terminator, so reading
        // has to stop at the end of the block by itself.
        b.replace(90, 18, Hex("000000fc00 41424344454647484950515253"));
        FixChecksum(b);
        name.clear();
        QVERIFY(E(b).GetDisplayProductName(name, E::DESCRIPTOR_BLOCK_2));
        QCOMPARE(name.size(), 13);

        edid.SetDisplayProductName(QString("ABCDEFGHIJKL"), E::DESCRIPTOR_BLOCK_0);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        // Block 0 turns from a timing into a name. Twelve characters leave room for the closing
        // 0x0A. Byte 58 is copied from the output itself, so its value is not part of the check.
        QCOMPARE(out.mid(54, 18).toHex(),
                 (Hex("000000fc") + QByteArray(1, out.at(58)) + QByteArray("ABCDEFGHIJKL\n")).toHex());
        edid.SetDisplayProductName(QString("ABCDEFGHIJKLMN"), E::DESCRIPTOR_BLOCK_0);
        edid.SetDisplayProductName(QString::fromLatin1("Caf\xe9"), E::DESCRIPTOR_BLOCK_2);
        name.clear();
        QVERIFY(edid.GetDisplayProductName(name, E::DESCRIPTOR_BLOCK_2));
        QCOMPARE(name, QString::fromLatin1("Caf\xe9"));
        edid.SetDisplayProductSerialNumber("ABC", E::DESCRIPTOR_BLOCK_1);
        edid.GetEdidBaseSectionRawData(out);
        // The text begins at 72 + 5 = 77. The serial number is padded with spaces up to 13 bytes
        // and gets no 0x0A, so the padding comes back when it is read below.
        QCOMPARE(out.mid(77, 13), QByteArray("ABC          "));
        // Fourteen characters are too long. The refusal must come before the descriptor tag is
        // changed, as the block still has to read as a serial number.
        edid.SetAlphanumericDataStringDescriptor(QString(14, 'a'), E::DESCRIPTOR_BLOCK_1);
        QVERIFY(edid.GetDisplayProductSerialNumber(text, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(text, QString("ABC          "));
        QVERIFY(edid.ChecksumIsValid());

        QVERIFY(edid.GetDummyDescriptor(text, E::DESCRIPTOR_BLOCK_3) == false);
        E dummy(Base());
        QVERIFY(dummy.GetDummyDescriptor(text, E::DESCRIPTOR_BLOCK_3));
        // The 13 data bytes are exposed as hexadecimal text, two digits each. Shorter text is
        // filled up with zeros at the end, and 27 digits are refused.
        QCOMPARE(text, QString(26, '0'));
        dummy.SetDummyDescriptor("abcd", E::DESCRIPTOR_BLOCK_3);
        QVERIFY(dummy.GetDummyDescriptor(text, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(text, QString("abcd") + QString(22, '0'));
        dummy.SetDummyDescriptor(QString(27, '1'), E::DESCRIPTOR_BLOCK_3);
        QVERIFY(dummy.GetDummyDescriptor(text, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(text.left(4), QString("abcd"));
    }

    void colourDescriptors()
    {
        E edid(Base());
        QList<E::_COLOR_POINT> points;
        E::_COLOR_POINT p;
        p.WhitePointIndex = 1;
        p.WhiteX = 1.0;
        // Half a step is rounded up to 1/1024, whereas the gamma is cut: 1.15f lies just below
        // 1.15 and comes back as 1.14.
        p.WhiteY = 0.5 / 1024;
        p.Gamma = 1.15f;
        // The descriptor has two slots and the setter wants a list of exactly that size. One point
        // is refused and the range limits stay.
        edid.SetColorPoint({p}, E::DESCRIPTOR_BLOCK_1);
        QVERIFY(!edid.GetColorPoint(points, E::DESCRIPTOR_BLOCK_1)); // still range limits
        // The default-constructed second point fills its slot but counts as unused, so reading
        // returns one point.
        edid.SetColorPoint({p, E::_COLOR_POINT()}, E::DESCRIPTOR_BLOCK_1);
        QVERIFY(edid.GetColorPoint(points, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.at(0).WhiteX, 1023.0 / 1024);
        QCOMPARE(points.at(0).WhiteY, 1.0 / 1024);
        QCOMPARE(points.at(0).Gamma, 1.14f);
        E::_COLOR_MANAGEMENT m;
        m.RedA3 = 0x1234;
        m.BlueA2 = 0xFFFF;
        edid.SetColorManagementData(m, E::DESCRIPTOR_BLOCK_3);
        E::_COLOR_MANAGEMENT back;
        QVERIFY(edid.GetColorManagementData(back, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(back.RedA3, quint16(0x1234));
        QCOMPARE(back.BlueA2, quint16(0xFFFF));
        QVERIFY(edid.ChecksumIsValid());
    }

    void timingDescriptors()
    {
        QByteArray b = Base(0, 4);
        // The fifth byte carries offsets for rates beyond 255: 0x0a is binary 1010, adding 255 to
        // the maximum vertical rate, 10 + 255 = 265, and to the horizontal one, 20 + 255 = 275.
        // The clock byte counts 10 MHz steps, 0x3c = 60 giving 600.
        b.replace(72, 18, Hex("000000fd0a 00 0a 00 14 3c 00 0a202020202020"));
        FixChecksum(b);
        E edid(b);
        E::_RANGE_LIMITS r;
        QVERIFY(edid.GetDisplayRangeLimits(r, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(r.MaxVerticalRate, quint16(265));
        QCOMPARE(r.MaxHorizontalRate, quint16(275));
        QCOMPARE(r.MaxPixelClock, quint16(600));
        QByteArray b3 = b;
        b3[19] = 3;
        FixChecksum(b3);
        // Revision 3 has no such offsets, so the same bytes read as plain 10.
        QVERIFY(E(b3).GetDisplayRangeLimits(r, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(r.MaxVerticalRate, quint16(10));
        // Written to the revision 4 EDID, 300 is stored as 45 plus the offset bit and reads back
        // whole. The clock 165 is cut to 16 steps of 10 MHz.
        r.MaxVerticalRate = 300;
        r.MaxPixelClock = 165;
        edid.SetDisplayRangeLimits(r, E::DESCRIPTOR_BLOCK_1);
        QByteArray out;
        edid.GetEdidBaseSectionRawData(out);
        QCOMPARE(static_cast<int>(out.at(72 + 6)), 45);
        QCOMPARE(static_cast<int>(out.at(72 + 9)), 16);
        QVERIFY(edid.GetDisplayRangeLimits(r, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(r.MaxVerticalRate, quint16(300));

        // CVT variant in revision 4.
        QByteArray cvt = Base(0, 4);
        cvt.replace(72, 18, Hex("000000fd00 183d1b87 3c 04 41 03ff 98 a0 f0 3c"));
        FixChecksum(cvt);
        E::_RANGE_LIMITS c;
        // Preset because the bytes carry a reserved code for the preferred ratio, 0xa0 having 101
        // in its top three bits. Such a code must leave the field alone, so 21:9 is expected to
        // survive.
        c.CvtPreferredAspectRatio = FORMAT_ASP_RATIO_21_9;
        QVERIFY(E(cvt).GetDisplayRangeLimits(c, E::DESCRIPTOR_BLOCK_1));
        QCOMPARE(c.TimingSupport, E::RANGE_CVT);
        // The pixel limit has ten bits in units of 8: the low two bits of 0x03 and then 0xff make
        // 1023, times 8 = 8184.
        QCOMPARE(c.CvtMaxActivePixels, quint16(8184));
        QCOMPARE(c.CvtPreferredAspectRatio, FORMAT_ASP_RATIO_21_9);
        QCOMPARE(c.CvtVersionMajor, quint16(4));

        QList<E::T_STANDARD_TIMINGS_PARAMETERS> st;
        E::T_STANDARD_TIMINGS_PARAMETERS unused;
        // The descriptor has room for six timings and the setter accepts no other number. With
        // five the block stays a dummy, so the read fails.
        edid.SetAdditionnalStandardTimings({unused, unused, unused, unused, unused}, E::DESCRIPTOR_BLOCK_3);
        QVERIFY(!edid.GetAdditionnalStandardTimings(st, E::DESCRIPTOR_BLOCK_3));
        edid.SetAdditionnalStandardTimings({unused, unused, unused, unused, unused, unused}, E::DESCRIPTOR_BLOCK_3);
        QVERIFY(edid.GetAdditionnalStandardTimings(st, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(st.size(), 6);
        QVERIFY(!st.at(0).used);

        QList<E::_CVT_INFOS> codes;
        QByteArray cv = Base();
        // The line count has twelve bits: 0x1b plus the upper four bits of 0x24 give 0x21b = 539,
        // and (539 + 1) * 2 = 1080. Bits 3-2 of 0x24 are 01, for 16:9.
        cv.replace(108, 18, Hex("000000f80001 1b2429 000000 000000 000000"));
        FixChecksum(cv);
        E cvtEdid(cv);
        QVERIFY(cvtEdid.GetCvt3ByteCodeDescriptor(codes, E::DESCRIPTOR_BLOCK_3));
        // The second read shows that the codes are appended to the list: four per call, counting
        // the zeroed ones, make eight.
        QVERIFY(cvtEdid.GetCvt3ByteCodeDescriptor(codes, E::DESCRIPTOR_BLOCK_3));
        QCOMPARE(codes.size(), 8);
        QCOMPARE(codes.at(0).AddressableLines, quint16(1080));
        QCOMPARE(codes.at(0).AspectRatio, FORMAT_ASP_RATIO_16_9);
        QCOMPARE(codes.at(0).PreferredVerticalRate, 1u);
        // Rates are numbered from the most significant of the five low bits: 0x29 ends in 01001,
        // so entries 1 and 4 are set.
        QVERIFY(codes.at(0).SupportedRates.testBit(1) && codes.at(0).SupportedRates.testBit(4));
        cvtEdid.SetCvt3ByteCodeDescriptor(codes.mid(0, 4), E::DESCRIPTOR_BLOCK_3);
        cvtEdid.GetEdidBaseSectionRawData(out);
        QCOMPARE(out.mid(108 + 6, 3).toHex(), QByteArray("1b2429"));

        // The first and the last of the 44 bits are set, so that a shift or a lost end of the
        // range would show. An array of 43 bits is refused.
        QBitArray bits(44);
        bits.setBit(0);
        bits.setBit(43);
        cvtEdid.SetEstablishedTimings3(QBitArray(43), E::DESCRIPTOR_BLOCK_2);
        cvtEdid.SetEstablishedTimings3(bits, E::DESCRIPTOR_BLOCK_2);
        QBitArray back;
        QVERIFY(cvtEdid.GetEstablishedTimings3(back, E::DESCRIPTOR_BLOCK_2));
        QCOMPARE(back, bits);
        QVERIFY(cvtEdid.ChecksumIsValid());
    }

    void modifyPreferredFormat()
    {
        E edid(Base());
        _FORMAT_PARAMETERS f = edid.GetPreferredFormat();
        QByteArray data = Base(1) + CeaBlock(Hex("4110"));
        QByteArray const before = data;
        // 4096 needs thirteen bits and the field has twelve. The function edits the array in
        // place, so a refusal must happen before the first byte is written.
        f.H_ACTIVE_PIXEL_PER_LINE = 4096;
        QVERIFY(!E::ModifyPreferedFormat(f, data));
        QCOMPARE(data, before);
        f.H_ACTIVE_PIXEL_PER_LINE = 1920;
        // 655360000 / 10000 = 65536 is one more than 16 bits can hold; the next value, 655350000,
        // is the largest that fits and is stored as ff ff.
        f.PIXEL_CLK = 655360000;
        QVERIFY(!E::ModifyPreferedFormat(f, data));
        QCOMPARE(data, before);
        f.PIXEL_CLK = 655350000;
        f.ASPECT_RATIO = FORMAT_ASP_RATIO_NONE;
        f.H_ACTIVE_PIXEL_PER_LINE = 1000; // 1000x1080: no known ratio
        QVERIFY(E::ModifyPreferedFormat(f, data));
        QCOMPARE(data.mid(54, 2).toHex(), QByteArray("ffff"));
        // The image size follows the screen size, 70 x 39 cm.
        QCOMPARE(data.mid(54 + 12, 3).toHex(), QByteArray("bc8621"));
        // The edit is confined to the base block; the extension has to stay identical.
        QCOMPARE(data.mid(128), before.mid(128));
        QVERIFY(E(data).ChecksumIsValid());
        // Without a screen size: 200 mm high, 355 mm wide for an unknown ratio.
        QByteArray ratio = Base();
        // A zero height makes byte 21 an aspect ratio and not a width. The 355 mm come from 200 *
        // 16 / 9, cut; 355 is 0x163 and 200 is 0xc8, hence 63 c8 10.
        ratio[21] = 0x4F;
        ratio[22] = 0;
        FixChecksum(ratio);
        QVERIFY(E::ModifyPreferedFormat(f, ratio));
        QCOMPARE(ratio.mid(54 + 12, 3).toHex(), QByteArray("63c810"));
        QCOMPARE(data.mid(128), before.mid(128));
        QVERIFY(E(data).ChecksumIsValid());
        QByteArray shortData = Base().left(64);
        QVERIFY(!E::ModifyPreferedFormat(f, shortData));
        QCOMPARE(shortData, Base().left(64));
    }
    // Random descriptors and extension blocks: nothing reads outside the data
    // (the AddressSanitizer configuration checks the reads).
    void randomEdidsStayInBounds()
    {
        // The fixed seed repeats the same sequence on each run, so a failing round can be
        // reproduced.
        QRandomGenerator random(777);
        for (int round = 0; round < 1500; ++round)
        {
            int const blocks = 1 + random.bounded(4);
            QByteArray data = Base(blocks - 1, random.bounded(2) ? 3 : 4);
            // Bytes 54 to 125 are the four descriptors. Changing about a third of them keeps many
            // tags and lengths plausible, so the decoders get beyond their first check. The header
            // and version stay valid.
            for (int i = 54; i < 126; ++i)
                if (random.bounded(3) == 0)
                    data[i] = static_cast<char>(random.bounded(256));
            // Two zero bytes make a block a display descriptor. Forcing this about half of the
            // time reaches the text, colour and timing decoders, which would otherwise mostly see
            // detailed timings.
            for (int b = 0; b < 4; ++b)
                if (random.bounded(2))
                    data[54 + 18 * b] = data[55 + 18 * b] = 0; // display descriptor
            FixChecksum(data);
            for (int k = 1; k < blocks; ++k)
            {
                QByteArray block(128, '\0');
                for (int i = 0; i < 128; ++i)
                    block[i] = static_cast<char>(random.bounded(256));
                // A third of the blocks are tagged as CEA, a third as DisplayID and the rest at
                // random. CEA blocks get revision 3, as revision 2 would be refused, and the
                // checksum is redone so that the random contents are actually parsed.
                int const kind = random.bounded(3);
                block[0] = static_cast<char>(kind == 0 ? 0x02 : kind == 1 ? 0x70 : random.bounded(256));
                if (kind == 0)
                    block[1] = 3;
                FixChecksum(block);
                data += block;
            }
            data += QByteArray(random.bounded(100), '\x5a'); // a partial block is ignored
            E edid(data);
            // Random extension tags may lead to a refusal. Either outcome is fine, but a refused
            // EDID must report -1.
            QVERIFY(edid.IsValid() || edid.GetExtensionsCount() == -1);
            for (int b = 0; b < 4; ++b)
            {
                E::T_18_BYTES_DESCRIPTOR_BLOCK const block = static_cast<E::T_18_BYTES_DESCRIPTOR_BLOCK>(b);
                QString text;
                // The return values are ignored on purpose: each getter is tried on each block
                // whatever its kind, and most calls are expected to fail.
                edid.GetDisplayProductName(text, block);
                edid.GetDisplayProductSerialNumber(text, block);
                edid.GetAlphanumericDataStringDescriptor(text, block);
                edid.GetDummyDescriptor(text, block);
                QList<E::_COLOR_POINT> points;
                edid.GetColorPoint(points, block);
                E::_COLOR_MANAGEMENT management;
                edid.GetColorManagementData(management, block);
                E::_RANGE_LIMITS limits;
                edid.GetDisplayRangeLimits(limits, block);
                QList<E::T_STANDARD_TIMINGS_PARAMETERS> timings;
                edid.GetAdditionnalStandardTimings(timings, block);
                QList<E::_CVT_INFOS> codes;
                edid.GetCvt3ByteCodeDescriptor(codes, block);
                QBitArray bits;
                edid.GetEstablishedTimings3(bits, block);
                _DETAILED_TIMING timing;
                edid.GetDetailledTimingDescriptor(timing, block);
            }
            for (CLASS_EXTENSION_CEA_861 *cea : edid.GetCeaExtensions())
            {
                cea->GetPreferredFormatName();
                cea->HasHDMI();
                cea->GetAudioData(0);
            }
            for (CLASS_EXTENSION_DISPLAY_ID *displayId : edid.GetDisplayIDExtensions())
                displayId->GetPreferredFormatName();
            edid.GetPreferredFormatName();
            // The function modifies its argument, so it works on a copy. Accepted or refused, it
            // may not change the length, even with a partial block at the end.
            QByteArray copy = data;
            E::ModifyPreferedFormat(edid.GetPreferredFormat(), copy);
            QCOMPARE(copy.size(), data.size());
        }
    }
};
DRX_TEST(TestEdidBase)

#include "tst_edid_base.moc"
