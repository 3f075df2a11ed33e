/*
 * Checks which error messages the library traces for faulty EDID data and refused edits, by
 * reading them back from the trace file. initTestCase() starts tracing into a temporary folder and
 * has to run before Traces() is of use. The tests pass a piece of code to Traces(), which puts a
 * marker message before and after it, waits for the second marker to show up in the file and
 * returns the messages in between. Number, order and wording are then compared, so an added or
 * reworded message breaks a test.
 */
#include "drxtest.h"
#include "edid_test_util.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"
#include "QT_TRACES/TRACES_Interface.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using namespace EdidTest;
typedef CLASS_EDID E;
typedef CLASS_EXTENSION_CEA_861 CEA;

// The error trace lines the library writes, read back from the trace files.
class TestEdidTraces : public QObject
{
    Q_OBJECT
    QTemporaryDir root;
    QThread traceThread;
    QString folder;
    // Never reset, so that each marker is unique in a file that keeps the lines of earlier calls.
    int marks = 0;

    // Reads the file behind the link afresh at each call. If it cannot be opened yet, the empty
    // text makes the loop in Traces() try again.
    QString ErrorText() const
    {
        QFile file(QFileInfo(folder + "/CURRENT_ERROR.lnk").symLinkTarget());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The messages (text after the line prefix) traced while running f.
    QStringList Traces(std::function<void()> const &f)
    {
        QString const before = "@@mark " + QString::number(marks++);
        QString const after = "@@mark " + QString::number(marks++);
        QvTracesLevelError(before);
        f();
        QvTracesLevelError(after);
        QElapsedTimer timer;
        timer.start();
        QString text;
        // Messages may reach the file later than the call that traces them, so the closing marker
        // shows that those before it have arrived. After 5 seconds the lines found so far are
        // used.
        while (!(text = ErrorText()).contains(after) && timer.elapsed() < 5000)
            QTest::qWait(5);
        QStringList lines;
        bool inside = false;
        for (QString const &line : text.split('\n'))
        {
            // Keeps everything after the first [M]. A line without that separator gives an empty
            // message and is dropped.
            QString const message = line.section("[M]", 1);
            if (message == before)
                inside = true;
            else if (message == after)
                break;
            else if (inside && !message.isEmpty())
                lines.append(message);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        traceThread.setObjectName("THREAD_TRACES");
        traceThread.start();
        // Repeats the folder and name given to QvTracesInit below, because ErrorText() looks for
        // the link there; change both together.
        folder = root.path() + "/QV_TRACES/EDIDTEST";
        QVERIFY(QDir().mkpath(folder));
        QvTracesInit("EDIDTEST", "label", QDir(root.path() + "/QV_TRACES"), &traceThread, nullptr, nullptr, 0, nullptr);
        QvTracesStart(false);
        QVERIFY(Traces([] {}).isEmpty());
    }

    void cleanupTestCase()
    {
        // Tracing stops before its thread does, and wait() is needed because a QThread must not be
        // destroyed while it runs.
        QvTracesStop();
        traceThread.quit();
        traceThread.wait();
    }

    void invalidExtension()
    {
        QByteArray bytes = CeaBlock(Hex("4110"));
        // Byte 127 is the checksum; one more than the right value makes the sum of the block
        // wrong.
        bytes[127] = static_cast<char>(bytes.at(127) + 1);
        CEA *cea = nullptr;
        QStringList lines = Traces([&] { cea = new CEA(bytes); });
        QCOMPARE(lines.size(), 1);
        QVERIFY2(
            QRegularExpression("^MODULES/QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861 GetDtdOffset\\(\\) Line \\d+ "
                               "Invalid block\\.$")
                .match(lines.first())
                .hasMatch(),
            qPrintable(lines.first()));
        lines = Traces([&] { cea->GetChecksum(); });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith("MODULES/QT_EDID/EXTENSIONS/EDID_ClassAbstractExtension GetChecksum() Line "));
        lines = Traces([&] {
            cea->HasHDMI();
            cea->GetVideoData(0);
        });
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).contains(" HasHDMI() Line ") && lines.at(0).endsWith(" Invalid block."));
        QVERIFY(lines.at(1).contains(" IsBlockWithTagPresent() Line "));
        delete cea;
    }

    void dataBlockTraces()
    {
        // The header 0x42 holds tag 2, video, in its top three bits and length 2 in the lower
        // five. Of the VICs 16 and 255, the second alone is traced.
        QStringList lines = Traces([] { CEA(CeaBlock(Hex("42 10ff"))).GetVideoData(0); });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(" ComputeVideoDescriptorFromRawData() Line ") &&
                lines.first().endsWith(" Unknown VIC 255"));
        // With four bytes of block header, 0x43 is byte 4 and 0xe4 is byte 8. Its extended tag is
        // byte 9, the references follow, and the refused 0 is thus at 12.
        lines = Traces([] {
            QList<int> references;
            QBitArray bits;
            CEA(CeaBlock(Hex("43100405 e40d108100")))
                .GetVideoFormatPreference(references, bits, 0); // SVRs at bytes 10-12
        });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(" Format video identification code reserved by CEA: 0 at octet: 12"));
        lines = Traces([] { CEA(CeaBlock(Hex("e20dfd"))).GetPreferredFormatName(); });
        QCOMPARE(lines.size(), 1);
        QVERIFY(
            lines.first().endsWith(" Format unsupported by Quorvane. format video identification: 253 at octet: 6"));
        // The first byte, 0x7f, has audio format code 15, which moves the type to the top five
        // bits of the third byte: 0x38 >> 3 is 7.
        lines = Traces([] { CEA(CeaBlock(Hex("23 7f7f38"))).GetAudioData(0); });
        QCOMPARE(lines.size(), 1);
        // The line number is taken from the message itself, so library edits that shift lines do
        // not break the test.
        QVERIFY(lines.first().endsWith(" GetAudioData() Line " + lines.first().section(" Line ", 1).section(' ', 0, 0) +
                                       " Unkwown extension audio type code"));
        lines = Traces([] {
            CEA::T_ROOM_CONFIGURATION room;
            CEA(CeaBlock(Hex("eb13 80 000000 000000 404040"))).GetRoomConfiguration(room, 0);
        });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith("Wrong value for Display bit, must be at false"));
        // The last byte counts in steps of 5 MHz: 0x45 is 69, and 345 MHz exceeds 340.
        lines = Traces([] {
            CEA::T_HDMI_14_B_GENERAL_DATA h;
            CEA(CeaBlock(Hex("67030c0010007845"))).GetHdmi14BGeneralVendorSpecific(h, 0);
        });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(" HDMI VSDB Max TMDS rate is > 340."));
    }

    // After the header and the OUI d85dc4 come the version, the rate in 5 MHz steps, a flag byte
    // and a byte with the FRL rate in its high four bits. Blocks of length 7 (0x67) end there and
    // give no VRR messages; length 10 (0x6a) adds the VRR bytes.
    void hdmiForumPlausibility_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("fine") << Hex("6a d85dc4 01 78 80 00 3f 50 78") << QStringList();
        QTest::newRow("TMDS 340") << Hex("67 d85dc4 01 44 80 00")
                                  << QStringList{"Max TMDS rate is > 0 and <=340 or >600."};
        // 0x79 is 121, so the rate is 605 MHz. Messages are listed in the order they are traced,
        // version before rate.
        QTest::newRow("TMDS 605, version 2")
            << Hex("67 d85dc4 02 79 80 00")
            << QStringList{"Version should be 1.", "Max TMDS rate is > 0 and <=340 or >600."};
        QTest::newRow("FRL 1 at 295") << Hex("67 d85dc4 01 3b 80 10")
                                      << QStringList{"Max TMDS rate is > 0 and <=340 or >600.",
                                                     "Max Fixed Rate Link is 1, but Max TMDS rate < 300."};
        QTest::newRow("FRL 7") << Hex("67 d85dc4 01 78 80 70") << QStringList{"Unknown Max FRL rate : 7"};
        QTest::newRow("FRL 3 at 595") << Hex("67 d85dc4 01 77 80 30")
                                      << QStringList{"Max Fixed Rate Link is >= 2, but Max TMDS rate < 600."};
        QTest::newRow("VRR 0 and 0") << Hex("6a d85dc4 01 78 80 00 00 00 00") << QStringList{"VRRmax < 100."};
        QTest::newRow("VRR 0 and 120") << Hex("6a d85dc4 01 78 80 00 00 00 78")
                                       << QStringList{"VRRmin == 0, but VRRmax isn't."};
        QTest::newRow("VRR 49") << Hex("6a d85dc4 01 78 80 00 00 31 32")
                                << QStringList{"VRRmin > 48.", "VRRmax < 100."};
        // 0x79 holds 9 slices in its low four bits and rate 7 in its high four. The VRR values 16
        // and 120 cause no message.
        QTest::newRow("DSC slices 9, FRL 7")
            << Hex("6d d85dc4 01 78 80 00 00 10 78 00 79 00")
            << QStringList{"Unknown DSC Max Slices :9", "Unknown DSC Max Fixed Rate Link :7"};
    }
    void hdmiForumPlausibility()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, messages);
        QStringList const lines = Traces([&] {
            CEA::T_HDMI_FORUM_VS_DATA forum;
            CEA(CeaBlock(block)).GetHdmiForumVendorSpecific(forum, 0);
        });
        QCOMPARE(lines.size(), messages.size());
        for (int i = 0; i < lines.size(); ++i)
        {
            QVERIFY2(lines.at(i).contains(" GetHdmiForumVendorSpecific() Line "), qPrintable(lines.at(i)));
            QVERIFY2(lines.at(i).endsWith(" " + messages.at(i)), qPrintable(lines.at(i)));
        }
    }

    void refusedEditsAreTraced()
    {
        QStringList lines = Traces([] {
            CEA cea(CeaBlock(QByteArray()));
            QList<CEA::T_VIDEO_DESCRIPTOR> many;
            // The length field has five bits, so at most 31 one-byte descriptors fit, and 32 is
            // the first count refused.
            for (int i = 0; i < 32; ++i)
                many.append(CEA::T_VIDEO_DESCRIPTOR());
            cea.SetVideoData(many);
        });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(" SetVideoData() Line ") && lines.first().contains("exceeds 31 bytes"));
    }

    void edidTraces()
    {
        QByteArray base;
        QFile file(SourceDir() + "/resources/media/QV_EDID/TRV_EDID_DISPLAYPORT_1080p60.bin");
        QVERIFY(file.open(QIODevice::ReadOnly));
        base = file.readAll();
        QCOMPARE(base.size(), 128);
        // Trailing 0xff blocks trace nothing while byte 126, the extension count, is as in the
        // file. With a count of 1, the same three blocks give a single message.
        QStringList lines = Traces([&] { E edid(base + QByteArray(384, '\xff')); });
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        QByteArray counted = base;
        counted[126] = 1;
        FixChecksum(counted);
        lines = Traces([&] { E edid(counted + QByteArray(384, '\xff')); });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith("MODULES/QT_EDID/EDID_Class CLASS_EDID() Line "));
        QVERIFY(lines.first().endsWith(" Unsupported extension yet (code 0x7)"));
        QByteArray map(128, '\0');
        map[0] = static_cast<char>(0xF0);
        lines = Traces([&] { E edid(base + map + map + map); });
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith("Unsupported extension yet (BLOCK_MAP, code 0x5)"));
        QVERIFY(lines.at(2).endsWith("Maximum number of bloc map in EDID exceeded"));
        QByteArray noTiming = base;
        // Puts a product name descriptor over the first descriptor. It has the same 18 bytes, so
        // later offsets hold, and the zeros where a timing has its clock mark it as no timing.
        noTiming.replace(54, 18, Hex("000000fc0054455354 0a2020202020202020"));
        FixChecksum(noTiming);
        lines = Traces([&] { E edid(noTiming); });
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith("The block at: 0 is not a detailled timing descriptor"));
        QVERIFY(lines.at(1).endsWith("Unable to get the preferred detailled timing"));

        E edid(base);
        lines = Traces([&] {
            QString text;
            edid.GetDisplayProductName(text, E::DESCRIPTOR_BLOCK_0);
            edid.GetDisplayProductName(text, E::DESCRIPTOR_BLOCK_2);
            edid.SetProductSerialNumber("xyz");
            edid.SetProductId("12");
            E::T_STANDARD_TIMINGS_PARAMETERS t;
            // The eight standard timings are numbered from 0, so 8 is the first index past the
            // end.
            edid.GetStandardTimingParameters(t, static_cast<E::T_STANDARD_TIMING_INDEX>(8));
        });
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).endsWith(" GetDisplayProductName() Line " +
                                     lines.at(0).section(" Line ", 1).section(' ', 0, 0) +
                                     " Wrong value for the flag head and reserved bytes"));
        QVERIFY2(lines.at(1).endsWith("Wrong number data type tag for product name: FD"), qPrintable(lines.at(1)));
        QVERIFY(lines.at(2).contains(" SetProductSerialNumber() Line "));
        QVERIFY(lines.at(3).endsWith("The product ID must be composed of four hexadecimal characters"));
        QVERIFY(lines.at(4).endsWith("Unknown standard timing index: 8"));

        // 100 bytes are less than one 128-byte block. Two getters run on it, yet one line is
        // expected.
        E invalid(base.left(100));
        lines = Traces([&] {
            invalid.GetProductSerialNumber();
            invalid.GetManufacturerId();
        });
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(" Invalid EDID"));
    }
};
DRX_TEST(TestEdidTraces)

#include "tst_edid_traces.moc"
