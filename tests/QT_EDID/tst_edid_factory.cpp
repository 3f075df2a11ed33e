/*
 * Compares the library's EDID reading and writing with the edid-decode program and with fixed
 * values. The factory test parses the .bin files of the media folder, runs edid-decode on the same
 * files and checks identity, preferred timing and CTA-861 facts against the report text. The
 * rewrite test puts another preferred format into a stock EDID, parses the new bytes and hands
 * them to edid-decode through a temporary file. The hex test builds its records by hand. Checks
 * that need only the library come first, so they run without edid-decode too.
 */
#include "drxtest.h"
#include "drxtool.h"
#include "edid_test_util.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace EdidTest;
typedef CLASS_EDID E;
typedef CLASS_EXTENSION_CEA_861 CEA;

namespace
{
QString const EDID_DIR = QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID");

QString EdidDecode()
{
    return QStandardPaths::findExecutable("edid-decode");
}

// Runs edid-decode on a file; its report, or an empty text on failure.
QString Decode(QString const &path, QStringList const &options, int *exitCode = nullptr)
{
    QProcess process;
    process.start(EdidDecode(), options + QStringList{path});
    // False means that the program did not start or that 20 seconds ran out. The exit code is not
    // written on this path, so the caller keeps its preset value.
    if (!process.waitForFinished(20000))
    {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Cuts one block out of a report, from the first occurrence of start to the next line of dashes,
// or to the end when none follows. The CTA-861 checks take an empty result as "no such block".
QString Section(QString const &report, QString const &start)
{
    int const from = report.indexOf(start);
    if (from < 0)
        return QString();
    int const to = report.indexOf("----------------", from);
    return report.mid(from, to < 0 ? -1 : to - from);
}

// Gives group 1 of the first match, or an empty text. A number that the report lacks therefore
// becomes 0 after toUInt().
QString Capture(QString const &text, QString const &pattern)
{
    QRegularExpressionMatch const m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// "3840x2160   60.000000 Hz" as this library names it.
QString NameOf(QString const &size, double hertz)
{
    _FORMAT_PARAMETERS f;
    QStringList const wh = size.split('x');
    f.H_ACTIVE_PIXEL_PER_LINE = static_cast<quint16>(wh.value(0).toUInt());
    f.V_ACTIVE_LINES_ODD = static_cast<quint16>(wh.value(1).toUInt());
    // The frequency is held in millihertz. Adding 0.5 rounds instead of cutting off, so 59.940060
    // Hz becomes 59940.
    f.VERTICAL_FREQ = static_cast<quint32>(hertz * 1000.0 + 0.5);
    return EdidHelpers_GetFormatNameString(f);
}
} // namespace

class TestEdidFactory : public QObject
{
    Q_OBJECT
private slots:
    void factoryEdids_data()
    {
        QTest::addColumn<QString>("path");
        QStringList const files = QDir(EDID_DIR).entryList({"*.bin"}, QDir::Files, QDir::Name);
        // Guards against a missing or incomplete folder, which would otherwise just give fewer
        // rows. Adding or removing a .bin file means changing this number.
        QCOMPARE(files.size(), 22);
        for (QString const &file : files)
            QTest::newRow(file.toLatin1().constData()) << EDID_DIR + "/" + file;
    }
    void factoryEdids()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const data = file.readAll();
        E edid(data);
        QVERIFY(edid.IsValid());
        QVERIFY2(edid.GetErrorString().isEmpty(), qPrintable(edid.GetErrorString()));
        QVERIFY(edid.CheckPrefFormatValidity());
        for (CLASS_ABSTRACT_EXTENSION const *extension : edid.GetAllExtensions())
            QVERIFY(extension->IsValid());

        if (EdidDecode().isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QString const report = Decode(path, {});
        QVERIFY(!report.isEmpty());
        // Cut out first because an extension can carry timings of its own, while the patterns
        // below should match in the base block.
        QString const base = Section(report, "Block 0, Base EDID:");

        // Identity.
        QCOMPARE(edid.GetManufacturerId(), Capture(base, "Manufacturer: (\\S+)"));
        // The library returns hexadecimal text and the report prints decimal, so both sides become
        // numbers: "000A" equals "10".
        QCOMPARE(edid.GetProductId().toUInt(nullptr, 16), Capture(base, "Model: (\\d+)").toUInt());
        QCOMPARE(edid.GetProductSerialNumber().toUInt(nullptr, 16), Capture(base, "Serial Number: (\\d+)").toUInt());
        QList<E::T_18_BYTES_DESCRIPTOR_BLOCK> const names = edid.GetBlockDescriptorIndex(E::DESCRIPTOR_PRODUCT_NAME);
        QCOMPARE(names.size(), 1);
        QString name;
        QVERIFY(edid.GetDisplayProductName(name, names.first()));
        QCOMPARE(name, Capture(base, "Display Product Name: '([^']*)'"));

        // Preferred timing.
        QRegularExpressionMatch const dtd =
            QRegularExpression("DTD 1:\\s+(\\d+x\\d+)\\s+([\\d.]+) Hz.*?([\\d.]+) MHz").match(base);
        // The dot does not match a line break, so the clock stays near its own timing. The lazy
        // part skips figures such as the kHz rate until a number is followed by MHz.
        QVERIFY(dtd.hasMatch());
        _FORMAT_PARAMETERS const &preferred = edid.GetPreferredFormat();
        QCOMPARE(QString("%1x%2").arg(preferred.H_ACTIVE_PIXEL_PER_LINE).arg(preferred.V_ACTIVE_LINES_ODD),
                 dtd.captured(1));
        QCOMPARE(preferred.PIXEL_CLK, static_cast<quint64>(dtd.captured(3).toDouble() * 1e6 + 0.5));
        // Both sides are in millihertz. A reported 59.940060 Hz is 59940.06, which a whole number
        // can only approach, so a difference below one unit passes.
        QVERIFY(qAbs(static_cast<double>(preferred.VERTICAL_FREQ) - dtd.captured(2).toDouble() * 1000.0) < 1.0);
        QCOMPARE(edid.GetPreferredFormatName(), NameOf(dtd.captured(1), dtd.captured(2).toDouble()));

        // CTA-861 facts.
        QString const cta = Section(report, "CTA-861 Extension Block");
        QList<CEA *> const ceas = edid.GetCeaExtensions();
        QCOMPARE(ceas.size(), cta.isEmpty() ? 0 : 1);
        if (cta.isEmpty())
            return;
        CEA *cea = ceas.first();
        CEA::T_MONITOR_SUPPORT support;
        QVERIFY(cea->GetMonitorSupport(support));
        QCOMPARE(support.basicAudio, cta.contains("Basic audio support"));
        QCOMPARE(!cea->GetAudioData(0).isEmpty(), cta.contains("Audio Data Block:"));
        QCOMPARE(cea->HasHDMI(), cta.contains("Vendor-Specific Data Block (HDMI), OUI 00-0C-03"));
        // The text of the block ends at the next line indented by exactly two spaces, where
        // another data block starts, or at the end.
        QString const hdrStatic = Capture(cta, "HDR Static Metadata Data Block:([\\s\\S]*?)(?:\\n  \\S|$)");
        CEA::T_HDR_STATIC_METADATA metadata;
        bool hdr = false;
        if (cea->GetHdrStaticMetadata(metadata, 0))
        {
            QVERIFY(cta.contains("HDR Static Metadata Data Block:"));
            // Bits 2 and 3 are matched with the report's SMPTE ST2084 and Hybrid Log-Gamma lines.
            // A static block with neither counts as no HDR, even beside a dynamic block.
            hdr = metadata.eotf.testBit(2) || metadata.eotf.testBit(3);
        }
        else
        {
            QList<CEA::T_HDR_DYNAMIC_METADATA> dynamic;
            hdr = cea->GetHdrDynamicMetadata(dynamic, 0);
        }
        QCOMPARE(hdr, hdrStatic.contains("SMPTE ST2084") || hdrStatic.contains("Hybrid Log-Gamma") ||
                          (hdrStatic.isEmpty() && cta.contains("HDR Dynamic Metadata Data Block")));

        // The preferred format of the extension: the first preference entry.
        QString const preference = Capture(cta, "Video Format Preference Data Block:\\n\\s+([^\\n]+)");
        if (preference.isEmpty())
        {
            QVERIFY(cea->GetPreferredFormatName().isEmpty());
            return;
        }
        QRegularExpressionMatch const entry =
            QRegularExpression("^(?:DTD\\s+(\\d+)|VIC\\s+\\d+:\\s+(\\d+x\\d+)\\s+([\\d.]+) Hz)").match(preference);
        QVERIFY(entry.hasMatch());
        if (!entry.captured(1).isEmpty())
        {
            // The whole report is searched, since the numbered timing may stand in the base block.
            // The colon after the number keeps DTD 1 from matching DTD 10.
            QRegularExpressionMatch const referenced =
                QRegularExpression("DTD " + entry.captured(1) + ":\\s+(\\d+x\\d+)\\s+([\\d.]+) Hz").match(report);
            QVERIFY(referenced.hasMatch());
            QCOMPARE(cea->GetPreferredFormatName(), NameOf(referenced.captured(1), referenced.captured(2).toDouble()));
        }
        else
        {
            // A VIC with a 1000/1001 row is named at that rate (the table's lookup).
            double const hertz = entry.captured(3).toDouble();
            // For a 60.000000 Hz entry, the name may be the one for 60000 or 59940 millihertz, as
            // 60 / 1.001 is about 59.94006.
            QString const name = cea->GetPreferredFormatName();
            QVERIFY2(name == NameOf(entry.captured(2), hertz) || name == NameOf(entry.captured(2), hertz / 1.001),
                     qPrintable(name));
        }
    }

    void rewrittenEdidsPassCheck_data()
    {
        QTest::addColumn<int>("vic");
        QTest::addColumn<bool>("interlaced");
        QTest::newRow("VIC 5, 1080i") << 5 << true;
        QTest::newRow("VIC 20, 1080i 50") << 20 << true;
        QTest::newRow("VIC 4, 720p") << 4 << false;
        QTest::newRow("VIC 31, 1080p 50") << 31 << false;
    }
    void rewrittenEdidsPassCheck()
    {
        QFETCH(int, vic);
        QFETCH(bool, interlaced);
        QFile file(EDID_DIR + "/TRV_EDID_HDMI_1080p60.bin");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray data = file.readAll();
        QByteArray const original = data;
        bool found = false;
        _FORMAT_PARAMETERS const format = CEA861GetFormatParametersWithVIC(static_cast<unsigned short>(vic), &found);
        QVERIFY(found);
        // Edits data in place, hence the copy in original: from byte 128 on, the extension must
        // come out as it went in.
        QVERIFY(E::ModifyPreferedFormat(format, data));
        QCOMPARE(data.mid(128), original.mid(128));
        E edid(data);
        QVERIFY(edid.IsValid());
        _FORMAT_PARAMETERS const &written = edid.GetPreferredFormat();
        QCOMPARE(written.H_ACTIVE_PIXEL_PER_LINE, format.H_ACTIVE_PIXEL_PER_LINE);
        QCOMPARE(FormatIsInterlaced(written.SCAN_TYPE), interlaced);
        // A detailed timing stores its clock in steps of 10 kHz, so the remainder is lost:
        // 74175824 Hz would read back as 74170000.
        QCOMPARE(written.PIXEL_CLK, format.PIXEL_CLK / 10000 * 10000);
        QCOMPARE(written.H_FRONT_PORCH, format.H_FRONT_PORCH);
        QCOMPARE(written.H_SYNC, format.H_SYNC);
        if (interlaced)
        {
            // One field: 540 active lines, 22 blanking lines, 2 + 5 + 15.
            QCOMPARE(written.V_ACTIVE_LINES_ODD, quint16(540));
            QCOMPARE(written.TOTAL_LINES, quint16(562));
            QCOMPARE(written.V_FRONT_PORCH_ODD, quint16(2));
            QCOMPARE(written.V_SYNC, quint8(5));
            QCOMPARE(written.V_BACK_PORCH_ODD, quint16(15));
        }
        else
        {
            QCOMPARE(written.V_ACTIVE_LINES_ODD, format.V_ACTIVE_LINES_ODD);
            QCOMPARE(written.TOTAL_LINES, format.TOTAL_LINES);
        }
        if (EdidDecode().isEmpty())
            DRX_MISSING_TOOL("edid-decode", "edid-decode is not installed");
        QTemporaryDir dir(DrxTest::TempDir() + "/edidXXXXXX");
        QVERIFY(dir.isValid());
        QFile out(dir.filePath("edid.bin"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        // Stays -1 if Decode gives up, so the check for exit code 0 cannot pass by accident.
        int exitCode = -1;
        QString const report = Decode(out.fileName(), {"--check"}, &exitCode);
        QString const failures = report.mid(qMax(0, report.indexOf("Failures:")));
        if (interlaced)
        {
            // The base block is sound; the extension still calls its first
            // timing native, and a native interlaced timing alone is reported.
            QVERIFY2(!failures.contains("Block 0"), qPrintable(failures));
            QVERIFY2(
                report.contains("EDID conformity: PASS") ||
                    failures.contains("A native interlaced timing is present, but not a native progressive timing."),
                qPrintable(failures));
        }
        else
        {
            QVERIFY2(exitCode == 0 && report.contains("EDID conformity: PASS"), qPrintable(failures));
        }
        QVERIFY(report.contains(interlaced ? "1920x1080i" : QString::number(format.H_ACTIVE_PIXEL_PER_LINE)));
    }

    void hexRecords()
    {
        QFile file(EDID_DIR + "/TRV_EDID_HDMI_4K60.bin");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const data = file.readAll();
        // Builds one hex record line: byte count, 16-bit address, type, data and checksum. The end
        // record has no data and type 1, so its bytes sum to 1 and the line is :00000001FF.
        auto record = [](QByteArray const &bytes, int address, int type) {
            QByteArray r;
            r.append(static_cast<char>(bytes.size()));
            r.append(static_cast<char>(address >> 8));
            r.append(static_cast<char>(address & 0xFF));
            r.append(static_cast<char>(type));
            r.append(bytes);
            unsigned int sum = 0;
            for (char c : r)
                sum += static_cast<unsigned char>(c);
            // Makes the bytes of the record sum to 0 modulo 256. The outer mask turns 256 into 0
            // when they already do.
            r.append(static_cast<char>((256 - (sum & 0xFF)) & 0xFF));
            return ":" + r.toHex().toUpper() + "\n";
        };
        QTemporaryDir dir(DrxTest::TempDir() + "/hexXXXXXX");
        QString const path = dir.filePath("edid.hex");
        // A failing QVERIFY returns from this lambda, not from the test, but the failure is still
        // recorded.
        auto write = [&](QByteArray const &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // The third record lies past the two 128-byte blocks. The result must still equal data, so
        // its 16 bytes may not be appended.
        QByteArray const good = record(data.left(128), 0, 0) + record(data.mid(128, 128), 128, 0) +
                                record(data.left(16), 256, 0) + record(QByteArray(), 0, 1);
        write(good);
        QCOMPARE(ParseEdidHexFormat(path), data);
        // A record that is not a data record is not taken.
        write(record(data.left(128), 0, 0) + record(data.mid(128, 128), 128, 4));
        QCOMPARE(ParseEdidHexFormat(path), data.left(128));
        // A bad checksum refuses the file.
        QByteArray bad = good;
        // After the colon and eight header digits, index 20 is the low digit of data byte 5. The
        // digit changes whatever it was, so the byte sum no longer fits the stored checksum.
        bad[20] = bad.at(20) == 'A' ? 'B' : 'A';
        write(bad);
        QVERIFY(ParseEdidHexFormat(path).isEmpty());
        QVERIFY(ParseEdidHexFormat(dir.filePath("missing.hex")).isEmpty());
    }
};
DRX_TEST(TestEdidFactory)

#include "tst_edid_factory.moc"
