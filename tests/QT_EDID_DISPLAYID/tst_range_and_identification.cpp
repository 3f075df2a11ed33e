/*
 * Checks the DisplayID classes for the timing range, the VESA and CEA timing lists, product
 * identification, text and vendor data. Blocks are built from fixed payloads, decoded, written
 * back and compared with the original bytes; edited values are checked in the raw bytes or by
 * reading the saved block with a new object. Setters change the values held by the object, and the
 * write-back call is what carries them into the data block, so it has to come before GetDataBlock.
 * How each class treats short payloads, text that is too long and foreign tags is pinned down as
 * well.
 */
#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassCeaTimingStandard.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassProductIdentificationBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassSerialNumberAndGeneralPurposeAscii.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVendorSpecificData.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVesaTimingStandard.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingRange.h"

namespace
{
// Puts tag, revision and a one-byte payload length before the payload. Payloads must not exceed
// 255 bytes, or the length would no longer match.
QByteArray Block(char Tag, QByteArray const &Payload, char Revision = 0)
{
    QByteArray b;
    b.append(Tag);
    b.append(Revision);
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

// Fifteen bytes, low byte first: two 3-byte clocks, the horizontal minimum and maximum, a 2-byte
// blanking, the same three fields for vertical, and the flag byte at 14.
QByteArray const RangePayload = QByteArray::fromHex("e80300 60ea00 1e 5a 5000 18 78 1e00 c0");
// Offsets used by the tests below: vendor at 0, product code at 3, serial number at 5, week at 9,
// year at 10, string length at 11 and the text from 12 on.
QByteArray const ProductPayload = QByteArray::fromHex("414243 3412 2a000000 0a 19 04 54455354");
}

class TestDisplayIdRangeAndIdentification : public QObject
{
    Q_OBJECT
private slots:
    // Stored clocks are (MHz x 100) - 1.
    void rangeDecodes()
    {
        CLASS_VIDEO_TIMING_RANGE block(Block(0x09, RangePayload));
        auto const d = block.GetVideoTimingRangeLimitsDecoded();
        // Bytes e8 03 00 are 1000, and (1000 + 1) / 100 gives 10.01; 60 ea 00 is 60000 and gives
        // 600.01.
        QCOMPARE(d.minPixelClock, 10.01);
        QCOMPARE(d.maxPixelClock, 600.01);
        QCOMPARE(d.minHFrequency, 30u);
        QCOMPARE(d.maxHFrequency, 90u);
        QCOMPARE(d.minHBlanking, 80u);
        QCOMPARE(d.minVFrequency, 24u);
        QCOMPARE(d.maxVFrequency, 120u);
        QCOMPARE(d.minVBlanking, 30u);
        QCOMPARE(d.flagBit4, static_cast<unsigned char>(0));
        QCOMPARE(d.flagBit5, static_cast<unsigned char>(0));
        // The flag byte c0 has bits 6 and 7 set and bits 4 and 5 clear.
        QCOMPARE(d.flagBit6, static_cast<unsigned char>(1));
        QCOMPARE(d.flagBit7, static_cast<unsigned char>(1));
        block.SaveVideoTimingRangeLimits();
        QCOMPARE(block.GetDataBlock(), Block(0x09, RangePayload));
    }

    void rangeWrongLength()
    {
        CLASS_VIDEO_TIMING_RANGE block(Block(0x09, RangePayload.left(14)));
        QVERIFY(block.IsBlockValid());
        auto const d = block.GetVideoTimingRangeLimitsDecoded();
        // One missing byte of fifteen is enough to leave every checked field at 0, although the
        // block counts as valid. A clock of 0.0 shows that nothing was decoded, because a stored 0
        // would read as 0.01.
        QCOMPARE(d.minPixelClock, 0.0);
        QCOMPARE(d.maxPixelClock, 0.0);
        QCOMPARE(d.maxVFrequency, 0u);
    }

    void rangeEncoding()
    {
        // The last byte, 0f, sets only the low four bits, which have no decoded flag. They must
        // still be there after encoding, while the four flags above them are written from the
        // struct.
        CLASS_VIDEO_TIMING_RANGE block(Block(0x09, QByteArray::fromHex("000000000000000000000000 00000f")));
        auto d = block.GetVideoTimingRangeLimitsDecoded();
        d.maxPixelClock = 148.5;
        d.flagBit4 = d.flagBit5 = d.flagBit6 = d.flagBit7 = 0;
        block.SetVideoTimingRangeLimitsDecoded(d);
        block.EncodeVideoTimingRangeLimits();
        auto const raw = block.GetVideoTimingRangeLimits();
        // 148.5 MHz times 100 is 14850, minus one is 14849. The product is a floating-point
        // number, so an encoder that cuts it too low would miss this value by one.
        QCOMPARE(raw.bytes[3] | (raw.bytes[4] << 8) | (raw.bytes[5] << 16), 14849);
        QCOMPARE(raw.bytes[14], static_cast<unsigned char>(0x0F));

        CLASS_VIDEO_TIMING_RANGE def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x09));
    }

    void vesaBits()
    {
        // The payload 01 80 covers sixteen formats, eight per byte with the lowest bit first: bit
        // 0 of byte 0 is format 0, and bit 7 of byte 1 is format 15. The list is filled by the
        // constructor, without a call to FindSupportedFormat.
        CLASS_VESA_TIMING_STANDARD block(QByteArray::fromHex("0700020180"));
        QBitArray const bits = block.GetSupportedFormat();
        QCOMPARE(bits.size(), 16);
        QCOMPARE(bits.count(true), 2);
        QVERIFY(bits.testBit(0));
        QVERIFY(bits.testBit(15));
        block.SaveVesaTimingData();
        QCOMPARE(block.GetDataBlock(), QByteArray::fromHex("0700020180"));

        CLASS_VESA_TIMING_STANDARD def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x07));
        QVERIFY(def.GetSupportedFormat().isEmpty());
        // With no payload, another search must leave the list empty rather than give it a fixed
        // size.
        def.FindSupportedFormat();
        QVERIFY(def.GetSupportedFormat().isEmpty());
    }

    void ceaBits()
    {
        // Byte k has just bit k set, so the expected positions are 8k + k: 0, 9, 18 and so on up
        // to 63. A reversed bit order or swapped bytes would move them.
        QByteArray const payload = QByteArray::fromHex("0102040810204080");
        CLASS_CEA_TIMING_STANDARD block(Block(0x08, payload));
        block.FindSupportedFormat();
        QBitArray const bits = block.GetSupportedFormat();
        QCOMPARE(bits.size(), 64);
        for (int k = 0; k < 8; ++k)
            QVERIFY(bits.testBit(8 * k + k));
        QCOMPARE(bits.count(true), 8);
        block.SaveDataBlock();
        QCOMPARE(block.GetDataBlock().size(), 11);
        QCOMPARE(block.GetDataBlock(), Block(0x08, payload));

        CLASS_CEA_TIMING_STANDARD def;
        // Unlike the other defaults here, this one has tag 0 until it is saved, although its list
        // already has 64 entries. Saving sets the tag to 0x08.
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0));
        QCOMPARE(def.GetSupportedFormat().size(), 64);
        // Twenty formats need 20 / 8 rounded up, which is three bytes. The last byte carries the
        // remaining four bits in its low half, giving 0f.
        QBitArray twenty(20);
        twenty.fill(true);
        def.SetSupportedFormat(twenty);
        def.SaveDataBlock();
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x08));
        QCOMPARE(def.GetDataBlock(), QByteArray::fromHex("080003ffff0f"));
    }

    void productDecodes()
    {
        CLASS_PRODUCT_IDENTIFICATION_BLOCK block(Block(0x00, ProductPayload));
        QCOMPARE(block.GetVendorIdString(), QString("ABC"));
        QCOMPARE(block.GetProductCode(), static_cast<unsigned short>(0x1234));
        QCOMPARE(block.GetSerialNumber(), 42u);
        QCOMPARE(block.GetWeekOfManufacture(), 10);
        // The year byte counts from 2000: 0x19 is 25.
        QCOMPARE(block.GetYearOfManufacture(), 2025);
        QCOMPARE(block.GetProductIdString(), QString("TEST"));
        // Unedited, the write-back gives the bytes it was read from.
        block.SetProductIdentification();
        QCOMPARE(block.GetDataBlock(), Block(0x00, ProductPayload));

        QByteArray noString = ProductPayload;
        // The length byte decides: the four text bytes are still in the payload but are not read.
        noString[11] = 0;
        CLASS_PRODUCT_IDENTIFICATION_BLOCK empty(Block(0x00, noString));
        QVERIFY(empty.GetProductIdString().isEmpty());

        QByteArray zeroVendor = ProductPayload;
        zeroVendor[1] = 0;
        CLASS_PRODUCT_IDENTIFICATION_BLOCK zero(Block(0x00, zeroVendor));
        // A zero byte does not end the vendor text. It keeps three characters, so that it can be
        // mapped back to the three stored bytes.
        QCOMPARE(zero.GetVendorIdString().size(), 3);
        QCOMPARE(zero.GetVendorIdString().at(1), QChar(0));
    }

    void productShortPayload()
    {
        // The string length runs past the block: missing bytes read as 0,
        // and the text ends at the first zero byte.
        QByteArray payload = ProductPayload.left(13);
        // Thirteen bytes hold the twelve fixed ones and the T, while the length byte still says 4.
        CLASS_PRODUCT_IDENTIFICATION_BLOCK block(Block(0x00, payload));
        QCOMPARE(block.GetProductIdString(), QString("T"));
        CLASS_PRODUCT_IDENTIFICATION_BLOCK tiny(Block(0x00, ProductPayload.left(4)));
        // Only the low byte of the product code is present, so 0x1234 becomes 0x34.
        QCOMPARE(tiny.GetProductCode(), static_cast<unsigned short>(0x34));
        QCOMPARE(tiny.GetSerialNumber(), 0u);
    }

    void productSetters()
    {
        CLASS_PRODUCT_IDENTIFICATION_BLOCK block(Block(0x00, ProductPayload));
        // 1999 lies one below the base year, and -1 cut to a byte is 0xFF. Reading it back further
        // down therefore gives 2000 + 255 = 2255.
        block.SetYearOfManufacture(1999);
        QCOMPARE(block.GetProductIdentification().bytes[10], static_cast<unsigned char>(0xFF));
        block.SetVendorID("VWXYZ");
        auto raw = block.GetProductIdentification();
        QCOMPARE(QByteArray(reinterpret_cast<char const *>(raw.bytes), 3), QByteArray("VWX"));
        // The five letters are cut to three. This byte and the next check belong to the product
        // code and serial number, and they show that the extra letters did not run into the
        // following fields.
        QCOMPARE(raw.bytes[3], static_cast<unsigned char>(0x34));
        QCOMPARE(raw.bytes[5], static_cast<unsigned char>(42));

        block.SetProductIdString("PANEL1");
        QCOMPARE(block.GetProductIdentification().bytes[11], static_cast<unsigned char>(6));
        block.SetProductIdentification();
        // Twelve fixed bytes plus six of text make 18, and the header brings the block to 21. The
        // text therefore starts at 3 + 12 = 15.
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(18));
        QCOMPARE(block.GetDataBlock().size(), 21);
        QCOMPARE(block.GetDataBlock().at(0), '\0');
        QCOMPARE(block.GetDataBlock().at(1), '\0');
        QCOMPARE(block.GetDataBlock().mid(15), QByteArray("PANEL1"));

        CLASS_PRODUCT_IDENTIFICATION_BLOCK reread(block.GetDataBlock());
        QCOMPARE(reread.GetYearOfManufacture(), 2255);
        QCOMPARE(reread.GetVendorIdString(), QString("VWX"));

        // A null string must shrink the block again: the length byte becomes 0 and the payload
        // goes back to its twelve fixed bytes, with nothing left of the earlier text.
        block.SetProductIdString(QString());
        QCOMPARE(block.GetProductIdentification().bytes[11], static_cast<unsigned char>(0));
        block.SetProductIdentification();
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(12));
    }

    // The length byte counts UTF-8 bytes, so it matches the bytes after it.
    void productNonAsciiString()
    {
        CLASS_PRODUCT_IDENTIFICATION_BLOCK block;
        // The literal is split because a hex escape takes every hex digit that follows, and the c
        // of the next part would be read as one. The five characters make six bytes.
        block.SetProductIdString(QString::fromUtf8("\xc3\xa9"
                                                   "cran"));
        QCOMPARE(block.GetProductIdentification().bytes[11], static_cast<unsigned char>(6));
        block.SetProductIdentification();
        CLASS_PRODUCT_IDENTIFICATION_BLOCK reread(block.GetDataBlock());
        QCOMPARE(reread.GetProductIdString(), QString::fromUtf8("\xc3\xa9"
                                                                "cran"));

        // The payload length is a single byte, so 300 letters are cut to 255 - 12 = 243. The whole
        // block then has 258 bytes.
        block.SetProductIdString(QString(300, QChar('A')));
        block.SetProductIdentification();
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(255));
        QCOMPARE(block.GetDataBlock().size(), 258);
    }

    void textBlocks()
    {
        // The size is passed explicitly, as the literal would otherwise end at its zero byte. The
        // decoded text stops at that byte while the raw characters keep all seven, and saving
        // writes the decoded text, so XY is gone afterwards.
        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII serial(Block(0x0A, QByteArray("SN12\0XY", 7)));
        QVERIFY(serial.IsBlockValid());
        QVERIFY(serial.IsSerialNumber());
        QCOMPARE(serial.GetStringDecoded(), QString("SN12"));
        QCOMPARE(serial.GetPrintableCharacters(), QByteArray("SN12\0XY", 7));
        serial.SaveStringCharacters();
        QCOMPARE(serial.GetDataBlock(), Block(0x0A, "SN12"));

        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII text(Block(0x0B, "hello"));
        QVERIFY(!text.IsSerialNumber());
        text.SaveStringCharacters();
        QCOMPARE(text.GetDataBlock(), Block(0x0B, "hello"));
        text.SetDecodedString(QString());
        text.SaveStringCharacters();
        // An emptied text still gives a block: a header with length 0.
        QCOMPARE(text.GetDataBlock(), Block(0x0B, QByteArray()));

        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII bad(Block(0x0A, "\xff\xfe"));
        // Neither byte can occur in UTF-8, so each becomes a replacement character. The raw bytes
        // stay available through GetPrintableCharacters.
        QCOMPARE(bad.GetStringDecoded(), QString(2, QChar(0xFFFD)));
        QCOMPARE(bad.GetPrintableCharacters(), QByteArray("\xff\xfe"));

        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII wrong(Block(0x7F, "abc"));
        QVERIFY(!wrong.IsBlockValid());
        QVERIFY(wrong.GetPrintableCharacters().isEmpty());
        QVERIFY(wrong.GetStringDecoded().isEmpty());

        // The flag picks the tag: true gives the serial number block 0x0A, false the general text
        // block 0x0B.
        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII def(true);
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x0A));
        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII def2(false);
        QCOMPARE(def2.GetBlockTag(), static_cast<unsigned char>(0x0B));

        // 256 bytes are one more than the length byte can state. No block is produced at all, in
        // contrast to the product string above, which is cut to fit.
        def.SetDecodedString(QString(256, QChar('x')));
        def.SaveStringCharacters();
        QVERIFY(def.GetDataBlock().isEmpty());
    }

    void vendorSpecific()
    {
        // The payload includes ff and a final 00, bytes that a detour through text would change or
        // cut off. The unedited save must return them exactly.
        QByteArray const payload = QByteArray::fromHex("5a51580102ff00");
        CLASS_VENDOR_SPECIFIC_DATA block(Block(0x7F, payload, 0x09));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetPrintableCharacters(), payload);
        // Unedited, the payload goes back as read.
        block.SaveStringCharacters();
        QCOMPARE(block.GetDataBlock(), Block(0x7F, payload, 0x09));

        // For this class the string is hex digits, not text. The space is ignored, so the four
        // bytes 5a 51 58 aa are stored, and revision byte 0x09 is kept.
        block.SetDecodedString("5a5158 aa");
        block.SaveStringCharacters();
        QCOMPARE(block.GetDataBlock(), Block(0x7F, QByteArray::fromHex("5a5158aa"), 0x09));

        // Tag 0x0A is valid for the text class above but is refused here, and the payload is then
        // not exposed.
        CLASS_VENDOR_SPECIFIC_DATA wrong(Block(0x0A, payload));
        QVERIFY(!wrong.IsBlockValid());
        QVERIFY(wrong.GetPrintableCharacters().isEmpty());

        CLASS_VENDOR_SPECIFIC_DATA def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x7F));
        QCOMPARE(def.GetBlockRevision(), static_cast<unsigned char>(1));
        QCOMPARE(def.GetBlockReserved(), static_cast<unsigned char>(16));
    }
};
DRX_TEST(TestDisplayIdRangeAndIdentification)

#include "tst_range_and_identification.moc"
