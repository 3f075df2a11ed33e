/*
 * Runs the DisplayID block classes and the extension class on pseudo-random bytes to show that
 * they cope with any header and length. Bytes supplies a repeatable stream, Exercise passes one
 * array through every block class in turn, and the first test calls it for many tags and sizes.
 * The second test works on whole extensions, mixing lookups with edits on one object before saving
 * it. The block test compares no values: finishing without a crash or a failed assertion is its
 * result. The extension test also checks the size of the saved data and the length byte in it.
 */
#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAdditionalCeaDataBlocks.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassCeaTimingStandard.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassColorCharacteristics.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayDeviceBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayIdTiledDisplayTopology.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassInterfacePowerSequencing.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassProductIdentificationBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassSerialNumberAndGeneralPurposeAscii.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassStereoDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassTransferCharacteristics.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVendorSpecificData.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVesaTimingStandard.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType1.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType2.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType3.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType4.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType5.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType6.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingRange.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

namespace
{
// Deterministic byte source.
class Bytes
{
public:
    // The seed fixes the whole stream, so a failing round comes back in the next run. An added or
    // removed draw changes all the bytes after it.
    explicit Bytes(quint32 Seed) : state(Seed) {}
    unsigned char Next()
    {
        // A linear congruential step that relies on quint32 wrapping modulo 2^32. The low bits of
        // such a generator repeat after short periods, so the top byte is returned.
        state = state * 1664525u + 1013904223u;
        return static_cast<unsigned char>(state >> 24);
    }
    QByteArray Take(int Count)
    {
        QByteArray b(Count, '\0');
        for (int i = 0; i < Count; ++i)
            b[i] = static_cast<char>(Next());
        return b;
    }

private:
    quint32 state;
};

// Builds every block class over the bytes and runs its decode, encode and
// write-back; the bytes may announce more payload than they hold.
void Exercise(QByteArray const &B)
{
    // Receives the output of the GetPreferredFormat calls below; its contents are never looked at.
    // The inner scopes give each class a fresh object over the same bytes, so nothing written by
    // one class reaches the next.
    _FORMAT_PARAMETERS f;
    {
        CLASS_PRODUCT_IDENTIFICATION_BLOCK b(B);
        // The first write-back runs on the data as read. The second follows a change of the
        // string, so the block also has to be rebuilt with a text length that did not come from
        // the input.
        b.SetProductIdentification();
        b.SetProductIdString("x");
        b.SetProductIdentification();
    }
    {
        CLASS_DISPLAY_PARAMETERS_BLOCK b(B);
        b.SaveDisplayParameters();
    }
    {
        CLASS_COLOR_CHARACTERISTICS b(B);
        b.DecodeColorCharacteristics();
        b.SaveColorCharacteristics();
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE1 b(B);
        b.GetPreferredFormat(&f);
        b.SaveVideoTiming();
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE2 b(B);
        b.GetPreferredFormat(&f);
        b.SaveVideoTiming();
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE3 b(B);
        b.GetPreferredFormat(&f);
        b.SaveVideoTiming();
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE4 b(B);
        // This class is driven through its list setter rather than a save call: the list it
        // decoded is handed straight back, which runs decoding and encoding without any edit.
        b.SetListVideoTiming(b.GetListVideoTiming());
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE5 b(B);
        b.GetPreferredFormat(&f);
        b.SaveVideoTiming();
    }
    {
        CLASS_VIDEO_TIMING_BLOCK_TYPE6 b(B);
        b.GetPreferredFormat(&f);
        b.SaveVideoTiming();
    }
    {
        CLASS_VESA_TIMING_STANDARD b(B);
        b.SaveVesaTimingData();
        CLASS_CEA_TIMING_STANDARD c(B);
        c.SaveDataBlock();
        CLASS_VIDEO_TIMING_RANGE r(B);
        r.SaveVideoTimingRangeLimits();
    }
    {
        CLASS_SERIAL_NUMBER_AND_GENERAL_PURPOSE_ASCII s(B);
        s.SaveStringCharacters();
        CLASS_VENDOR_SPECIFIC_DATA v(B);
        v.SaveStringCharacters();
    }
    {
        CLASS_DISPLAY_DEVICE_BLOCK d(B);
        d.SaveDisplayDeviceData();
        CLASS_DISPLAY_INTERFACE i(B);
        i.SaveDisplayInterface();
    }
    {
        CLASS_INTERFACE_POWER_SEQUENCING p(B);
        p.SavePowerSequencing();
        CLASS_TRANSFER_CHARACTERISTICS t(B);
        t.SaveTransferCharacteristics();
    }
    {
        CLASS_STEREO_DISPlAY_INTERFACE s(B);
        s.SaveStereoDisplayInterface();
        CLASS_DISPLAYID_TILED_DISPLAY_TOPOLOGY t(B);
        t.SaveTiledDisplayData();
    }
    {
        CLASS_ADDITIONAL_CEA_DATA_BLOCKS a(B);
        // The answer is ignored; the call is there to make the class search the random payload
        // before it is saved.
        a.IsAudioSupported();
        a.SaveConfiguration();
    }
}
}

class TestDisplayIdMalformedInput : public QObject
{
    Q_OBJECT
private slots:
    // Every class reads only the bytes it is given, whatever their header says.
    void blocksStayInBounds()
    {
        // Exercise gives each tag to every class, so a class meets its own tag as well as foreign
        // ones. With 22 tags, 40 rounds and two arrays per round, this makes 1760 calls.
        QList<unsigned char> const tags = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                           0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x7F, 0x81};
        Bytes source(12345);
        for (unsigned char tag : tags)
        {
            for (int round = 0; round < 40; ++round)
            {
                // Every third round draws 0 to 7 bytes, so that empty arrays and incomplete
                // headers turn up often; the other rounds draw 0 to 39. The length byte stays
                // random here and may announce far more than the array holds.
                int const size = round % 3 == 0 ? source.Next() % 8 : source.Next() % 40;
                QByteArray b = source.Take(size);
                // The size can be 0, and writing to index 0 of an empty array would be out of
                // range.
                if (!b.isEmpty())
                    b[0] = static_cast<char>(tag);
                Exercise(b);
                // Headers with their payload present, with varied revision bits.
                QByteArray whole = source.Take(3 + source.Next() % 60);
                // With at least three bytes drawn, the header is complete. Setting byte 2 to the
                // size minus 3 makes the length true, so the classes get past their length checks
                // into the decoding of random payloads of 0 to 59 bytes. Byte 1 is left random to
                // vary the revision.
                whole[0] = static_cast<char>(tag);
                whole[2] = static_cast<char>(whole.size() - 3);
                Exercise(whole);
            }
        }
        // Getting here is the result. A stray access would show as a crash, or as a failed index
        // assertion in builds that have Qt's assertions enabled.
        QVERIFY(true);
    }

    void extensionsStayInBounds()
    {
        Bytes source(777);
        for (int round = 0; round < 300; ++round)
        {
            // Six of the 300 rounds pass 60 bytes instead of 128. The size check at the end
            // expects 128 for these as well.
            QByteArray b = source.Take(round % 50 == 0 ? 60 : 128);
            b[0] = 0x70;
            CLASS_EXTENSION_DISPLAY_ID ext(b);
            ext.GetPresentBlocks();
            ext.GetPreferredFormatName();
            // The range 0 to 129 goes past the last index of a 128-byte extension, so positions
            // just outside it are tried too.
            int offset = source.Next() % 130;
            int length = 0;
            ext.IsBlockPresent(CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_VENDOR_SPECIFIC, offset, length);
            QList<int> offsets;
            QList<int> lengths;
            ext.IsMultipleBlocksPresent(CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_TYPE_1_DETAILED_TIMING, offsets,
                                        lengths);
            // From here on the calls change the extension. They run on one object without a
            // reload, so each one meets the layout left by the previous one, and the lookups above
            // have already seen the untouched bytes.
            ext.MoveDataToCreateSpace(source.Next() % 20, source.Next() % 130);
            ext.CreateNewBlock(CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_VENDOR_SPECIFIC, 1, source.Next() % 40, offset);
            ext.IsDataInBlockSetable(CLASS_EXTENSION_DISPLAY_ID::DISPLAY_ID_DISPLAY_PARAMETERS, true, 0, 15, offset);
            ext.SaveBlocks();
            QByteArray raw;
            ext.GetExtensionRawData(raw);
            QCOMPARE(raw.size(), 128);
            // The length byte is compared as unsigned, since a value of 128 or more would be
            // negative in a signed char and pass the limit. Extensions without any listed block
            // are left out of this check.
            if (!ext.GetListOfAllBlocks().isEmpty())
                QVERIFY(static_cast<unsigned char>(raw.at(2)) <= 121);
        }
    }
};
DRX_TEST(TestDisplayIdMalformedInput)

#include "tst_malformed_input.moc"
