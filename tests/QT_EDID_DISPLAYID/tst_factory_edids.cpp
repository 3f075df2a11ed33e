/*
 * Checks the parser against edid-decode, an independent reader, on the EDID files kept in the
 * source tree. The data function cuts the first DisplayID block out of each file; the test runs
 * edid-decode on the same file, turns the parsed values into its wording and compares them with
 * its lines. It then saves the blocks, puts them back into the EDID and has edid-decode read the
 * result again. A second test builds its own EDID for a timing where the two readers give
 * different widths.
 */
#include "drxtest.h"
#include "drxtool.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayInterface.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassDisplayParametersBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassProductIdentificationBlock.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType1.h"
#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassVideoTimingBlockType3.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionDisplayID.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace
{
using Ext = CLASS_EXTENSION_DISPLAY_ID;

// Gives an empty string when the program is not on the search path; both tests check for that
// before they start it.
QString EdidDecode()
{
    return QStandardPaths::findExecutable("edid-decode");
}

// The lines edid-decode prints for the first DisplayID extension, without
// their indentation beyond the section's own.
QStringList DisplayIdSection(QString const &Program, QString const &File)
{
    QProcess process;
    process.start(Program, {File});
    // This also returns false when the program could not be started. After a timeout of 20 seconds
    // the process is killed and waited for, so that it isn't still running when QProcess is
    // destroyed. The caller sees an empty list in either case.
    if (!process.waitForFinished(20000))
    {
        process.kill();
        process.waitForFinished();
        return {};
    }
    QStringList const lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    QStringList section;
    bool inside = false;
    for (QString const &line : lines)
    {
        if (line.startsWith("Block ") && line.contains("DisplayID Extension Block"))
        {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        // The section's lines are indented, so the first line without a leading space, an empty
        // one included, ends it. Later DisplayID blocks are not read.
        if (!line.startsWith(' '))
            break;
        section.append(line);
    }
    return section;
}

// The first matching line wins. A missing key gives a null string, which QString treats as equal
// to an empty one, so an empty expected value also passes when the line is absent.
QString ValueOf(QStringList const &Lines, QString const &Key)
{
    for (QString const &line : Lines)
    {
        QString const t = line.trimmed();
        if (t.startsWith(Key + ":"))
            return t.mid(Key.size() + 1).trimmed();
    }
    return QString();
}

// Bit i stands for First + 2 x i bits per component: with First 6, bits 0, 1 and 2 give "6, 8,
// 10". Bits beyond the sixth are ignored.
QString BpcList(QBitArray const &Bits, int First)
{
    QStringList depths;
    for (int i = 0; i < Bits.size() && i < 6; ++i)
        if (Bits.testBit(i))
            depths.append(QString::number(First + 2 * i));
    return depths.join(", ");
}

// The texts must match edid-decode's wording exactly. A type without one gives its number, so a
// failed comparison shows which value is missing here.
QString ProductTypeName(Ext::T_PRODUCT_TYPE Type)
{
    switch (Type)
    {
    case Ext::PRODUCT_TYPE_STANDALONE_DISPLAY:
        return "Standalone display device";
    case Ext::PRODUCT_TYPE_TELEVISION_RECEIVER:
        return "Television receiver";
    default:
        return QString("type %1").arg(Type);
    }
}

QString InterfaceName(int Type)
{
    switch (Type)
    {
    case 10:
        return "DisplayPort";
    case 7:
        return "HDMI-A";
    case 8:
        return "HDMI-B";
    default:
        return QString("type %1").arg(Type);
    }
}

// Ratios are written in edid-decode's notation, so they can be compared with the fourth capture of
// the DTD line.
QString AspectName(int Aspect)
{
    switch (Aspect)
    {
    case FORMAT_ASP_RATIO_16_9:
        return "16:9";
    case FORMAT_ASP_RATIO_256_135:
        return "256:135";
    case FORMAT_ASP_RATIO_16_10:
        return "16:10";
    case FORMAT_ASP_RATIO_4_3:
        return "4:3";
    default:
        return QString("aspect %1").arg(Aspect);
    }
}
}

class TestDisplayIdFactoryEdids : public QObject
{
    Q_OBJECT
private slots:
    void matchesEdidDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("block");
        QDir const dir(QStringLiteral(DRX_SOURCE_DIR) + "/resources/media/QV_EDID");
        int found = 0;
        for (QString const &name : dir.entryList({"*.bin"}, QDir::Files, QDir::Name))
        {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray const bytes = f.readAll();
            // Byte 0 to 127 is the base EDID, so the search starts at 128 and goes on in whole
            // blocks; a shorter remainder at the end is left out.
            for (int b = 128; b + 128 <= bytes.size(); b += 128)
                if (static_cast<unsigned char>(bytes.at(b)) == 0x70)
                {
                    QTest::newRow(qPrintable(name)) << dir.filePath(name) << bytes.mid(b, 128);
                    ++found;
                    // One row per file, for its first DisplayID block, because DisplayIdSection
                    // reads the first one too.
                    break;
                }
        }
        // Guards against a wrong path or a directory without DisplayID files, where there would be
        // nothing to compare.
        QVERIFY(found > 0);
    }

    void matchesEdidDecode()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, block);
        QString const program = EdidDecode();
        if (program.isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QStringList const lines = DisplayIdSection(program, file);
        QVERIFY(!lines.isEmpty());

        Ext ext(block);
        QVERIFY(ext.IsValid());
        QCOMPARE(ext.GetExtensionVersionAndRevision().toString(), ValueOf(lines, "Version"));
        QCOMPARE(QString::number(ext.GetExtensionCount()), ValueOf(lines, "Extension Count"));
        QCOMPARE(ProductTypeName(ext.GetDisplayProductType()), ValueOf(lines, "Display Product Type"));
        // edid-decode prints "should be" next to a value it finds wrong, such as a checksum, so
        // its absence means that it accepts the section.
        QVERIFY(!lines.join('\n').contains("should be"));

        // A product identification block is optional: without one the loop checks nothing. The
        // parameters, timing and interface blocks below must each be there exactly once.
        for (auto *product :
             ext.GetDataBlocksOfTag<CLASS_PRODUCT_IDENTIFICATION_BLOCK>(Ext::DISPLAY_ID_PRODUCT_IDENTIFICATION))
        {
            QVERIFY(lines.join('\n').contains("PNP ID '" + product->GetVendorIdString() + "'"));
            QCOMPARE(QString::number(product->GetProductCode()), ValueOf(lines, "Product Code"));
            QCOMPARE(QString::number(product->GetSerialNumber()), ValueOf(lines, "Serial Number"));
            QCOMPARE(QString("%1, Week %2").arg(product->GetYearOfManufacture()).arg(product->GetWeekOfManufacture()),
                     ValueOf(lines, "Year of Manufacture"));
            QCOMPARE(product->GetProductIdString(), ValueOf(lines, "Product ID"));
        }

        auto const parameters =
            ext.GetDataBlocksOfTag<CLASS_DISPLAY_PARAMETERS_BLOCK>(Ext::DISPLAY_ID_DISPLAY_PARAMETERS);
        QCOMPARE(parameters.size(), 1);
        auto const p = parameters.at(0)->GetDisplayParametersDecoded();
        // The number of decimals follows edid-decode's output, since the comparison is between
        // texts: one for sizes, two for gamma and aspect ratio.
        QCOMPARE(QString("%1 mm x %2 mm").arg(p.horizontalImageSize, 0, 'f', 1).arg(p.verticalImageSize, 0, 'f', 1),
                 ValueOf(lines, "Image size"));
        QCOMPARE(QString("%1x%2").arg(p.horizontalPixelCount).arg(p.verticalPixelCount),
                 ValueOf(lines, "Display native pixel format"));
        QCOMPARE(QString::number(p.gamma, 'f', 2), ValueOf(lines, "Gamma"));
        QCOMPARE(QString::number(p.aspectRatio, 'f', 2), ValueOf(lines, "Aspect ratio"));
        QCOMPARE(QString::number(p.nativeColourDepth), ValueOf(lines, "Dynamic bpc native"));
        QCOMPARE(QString::number(p.overallColourDepth), ValueOf(lines, "Dynamic bpc overall"));
        QCOMPARE(p.featureFlags[2], lines.join('\n').contains("Fixed pixel format"));

        QString preferredLine;
        QString hLine;
        QString vLine;
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).trimmed().startsWith("DTD:") && i + 2 < lines.size())
            {
                preferredLine = lines.at(i);
                hLine = lines.at(i + 1);
                vLine = lines.at(i + 2);
                break;
            }
        QVERIFY(!preferredLine.isEmpty());
        // The captures are width, height, refresh rate in Hz, aspect ratio, line rate in kHz and
        // pixel clock in MHz.
        QRegularExpression const dtd(R"(DTD:\s+(\d+)x(\d+)\s+([\d.]+) Hz\s+(\S+)\s+([\d.]+) kHz\s+([\d.]+) MHz.*)");
        auto const m = dtd.match(preferredLine);
        QVERIFY(m.hasMatch());
        auto const timings =
            ext.GetDataBlocksOfTag<CLASS_VIDEO_TIMING_BLOCK_TYPE1>(Ext::DISPLAY_ID_TYPE_1_DETAILED_TIMING);
        QCOMPARE(timings.size(), 1);
        auto const t = timings.at(0)->GetListVideoTimingSimplified().at(0);
        QCOMPARE(t.preferred == 1, preferredLine.contains("preferred"));
        _FORMAT_PARAMETERS f;
        // Fills f from the same timing as t. The divisions below show its units: the vertical
        // frequency is in thousandths of a hertz, the horizontal frequency and pixel clock in
        // hertz.
        timings.at(0)->GetPreferredFormat(&f);
        QCOMPARE(QString::number(f.H_ACTIVE_PIXEL_PER_LINE), m.captured(1));
        QCOMPARE(QString::number(f.V_ACTIVE_LINES_ODD), m.captured(2));
        // Rates are compared as numbers with a tolerance, because the two sides may round their
        // last digit differently.
        QVERIFY(qAbs(f.VERTICAL_FREQ / 1000.0 - m.captured(3).toDouble()) < 0.001);
        QCOMPARE(AspectName(t.aspectRatio), m.captured(4));
        QVERIFY(qAbs(f.HORIZONTAL_FREQ / 1000.0 - m.captured(5).toDouble()) < 0.001);
        QVERIFY(qAbs(f.PIXEL_CLK / 1e6 - m.captured(6).toDouble()) < 0.000001);
        // simplified() reduces runs of spaces to one, so edid-decode's column alignment doesn't
        // matter.
        QCOMPARE(hLine.simplified(), QString("Hfront %1 Hsync %2 Hback %3 Hpol %4")
                                         .arg(t.hFrontPorch)
                                         .arg(t.hSync)
                                         .arg(t.hBackPorch)
                                         .arg(t.hSyncPositive ? "P" : "N"));
        QCOMPARE(vLine.simplified(), QString("Vfront %1 Vsync %2 Vback %3 Vpol %4")
                                         .arg(t.vFrontPorch)
                                         .arg(t.vSync)
                                         .arg(t.vBackPorch)
                                         .arg(t.vSyncPositive ? "P" : "N"));
        // Rounding the rate fits whole rates only; a fractional one appears with decimals in the
        // name, such as 59.93Hz, and would not match here.
        QCOMPARE(ext.GetPreferredFormatName(),
                 QString("%1x%2 %3Hz").arg(m.captured(1), m.captured(2)).arg(qRound(m.captured(3).toDouble())));

        auto const interfaces = ext.GetDataBlocksOfTag<CLASS_DISPLAY_INTERFACE>(Ext::DISPLAY_ID_DISPLAY_INTERFACE);
        QCOMPARE(interfaces.size(), 1);
        auto const i = interfaces.at(0)->GetDisplayInterfaceDecoded();
        QCOMPARE(InterfaceName(i.interfaceType), ValueOf(lines, "Interface Type"));
        QCOMPARE(QString::number(i.numberOfLinks), ValueOf(lines, "Number of Links"));
        QCOMPARE(i.interfaceVersion.toString(), ValueOf(lines, "Interface Standard Version"));
        QCOMPARE(BpcList(i.rgbColourDepth, 6), ValueOf(lines, "Supported bpc for RGB encoding"));
        QCOMPARE(BpcList(i.ycbcr444ColourDepth, 6), ValueOf(lines, "Supported bpc for YCbCr 4:4:4 encoding"));
        // The 4:2:2 list starts at 8 bits, where the RGB and 4:4:4 lists start at 6, so bit 0
        // means a different depth here.
        QCOMPARE(BpcList(i.ycbcr422ColourDepth, 8), ValueOf(lines, "Supported bpc for YCbCr 4:2:2 encoding"));
        QCOMPARE(i.contentProtection, 1);
        QCOMPARE("HDCP " + i.contentProtectionVersion.toString(), ValueOf(lines, "Supported Content Protection"));
        QCOMPARE(i.spreadSpectrumType == 0, ValueOf(lines, "Spread Spectrum") == "None");
        QVERIFY(!i.isHdmi);

        // Written back, the blocks keep their bytes, the byte count shrinks
        // to them and edid-decode reads the section as before.
        ext.SaveBlocks();
        QByteArray saved;
        ext.GetExtensionRawData(saved);
        // The 7 bytes taken off are the five header bytes and the two checksums, which leaves the
        // bytes of the blocks alone.
        int const used = ext.GetRealBlocksSize() - 7;
        QCOMPARE(static_cast<int>(static_cast<unsigned char>(saved.at(2))), used);
        // Holds only if the blocks stood back to back in their original order, with none that the
        // parser skips, since SaveBlocks writes just the ones it knows.
        QCOMPARE(saved.mid(5, used), block.mid(5, used));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray edid = original.readAll();
        // The block was cut from this file, so indexOf finds it. The length stays 128, and the
        // base EDID and other blocks are untouched.
        edid.replace(edid.indexOf(block), 128, saved);
        QString const path = DrxTest::TempDir() + "/saved.bin";
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(edid);
        // Closing writes out the buffered bytes before edid-decode opens the file.
        out.close();
        QStringList const reread = DisplayIdSection(program, path);
        QVERIFY(!reread.join('\n').contains("should be"));
        // A smaller byte count can change the checksums and the place of the section checksum, so
        // lines that mention them are left out; the others must be identical.
        auto const withoutChecksum = [](QStringList l) {
            l.erase(std::remove_if(l.begin(), l.end(), [](QString const &s) { return s.contains("Checksum"); }),
                    l.end());
            return l;
        };
        QCOMPARE(withoutChecksum(reread), withoutChecksum(lines));
    }

    // The Type III width is 8 x byte + 64 here; edid-decode reads (byte + 31) x 8.
    void type3WidthDiffersFromEdidDecode()
    {
        QString const program = EdidDecode();
        if (program.isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QFile base(QStringLiteral(DRX_SOURCE_DIR) + "/resources/media/QV_EDID/TRV_EDID_DISPLAYPORT_1080p60.bin");
        QVERIFY(base.open(QIODevice::ReadOnly));
        QByteArray edid = base.read(128);
        // Byte 126 of the base EDID is the number of extension blocks. Setting it to 1 announces
        // the block appended below and makes a new checksum in byte 127 necessary.
        edid[126] = 1;
        unsigned int sum = 0;
        for (int k = 0; k < 127; ++k)
            sum += static_cast<unsigned char>(edid.at(k));
        edid[127] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
        QByteArray ext(128, '\0');
        // One block of tag 05, revision 1 and three payload bytes. The width byte is e8, or 232,
        // and 3b, or 59, stands for 60 Hz.
        QByteArray const area = QByteArray::fromHex("05010384e83b");
        ext[0] = 0x70;
        ext[1] = 0x13;
        ext[2] = static_cast<char>(area.size());
        ext[3] = 3;
        for (int k = 0; k < area.size(); ++k)
            ext[5 + k] = area.at(k);
        sum = 0;
        for (int k = 1; k < 5 + area.size(); ++k)
            sum += static_cast<unsigned char>(ext.at(k));
        // The section checksum covers bytes 1 to 10 and goes to byte 11. It must be set before the
        // sum for byte 127, which includes it.
        ext[5 + area.size()] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
        sum = 0;
        for (int k = 0; k < 127; ++k)
            sum += static_cast<unsigned char>(ext.at(k));
        ext[127] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
        QString const path = DrxTest::TempDir() + "/type3.bin";
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(edid + ext);
        out.close();

        QStringList const lines = DisplayIdSection(program, path);
        QString cvt;
        // Without a CVT line cvt stays empty, and the match below fails instead of reading a wrong
        // line.
        for (QString const &line : lines)
            if (line.trimmed().startsWith("CVT:"))
                cvt = line;
        QRegularExpression const size(R"(CVT:\s+(\d+)x(\d+))");
        auto const m = size.match(cvt);
        QVERIFY(m.hasMatch());
        // edid-decode's 1864 is 8 x 233 for the width byte 232, while the parser gets 8 x 232 + 64
        // = 1920 below. The test fixes both numbers, so a change on either side shows up.
        QCOMPARE(m.captured(1), QString("1864"));

        Ext extension(ext);
        QVERIFY(extension.IsValid());
        auto const blocks =
            extension.GetDataBlocksOfTag<CLASS_VIDEO_TIMING_BLOCK_TYPE3>(Ext::DISPLAY_ID_TYPE_3_SHORT_TIMING);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.at(0)->GetListVideoTimingSimplified().at(0).hActive, 1920u);
        // The section has no type 1 block, so the name comes from the type 3 timing.
        QCOMPARE(extension.GetPreferredFormatName(), QString("1920x1080 60Hz"));
    }
};
DRX_TEST(TestDisplayIdFactoryEdids)

#include "tst_factory_edids.moc"
