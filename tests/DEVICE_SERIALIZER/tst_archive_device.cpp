// The configuration archives of the real draxim, driven over QVP: outside and
// bank exports checked with unzip, zipnote and openssl, bank slots across a
// restart, the slot copy and reset, the hardware-information file with and
// without the hardware tools, and the stills of an export imported by
// another device.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

using namespace ArchiveTest;

namespace
{
using DrxTest::Quoted;
using DrxTest::UntilFinal;
using DrxTest::Values;

// Relative to the session folder. An empty export path means this folder, and other relative paths
// start from it.
QString const BUNDLE = "QV_APPS/webapp-bundle/";
// The second run's key and IV, which differ from the built-in pair. Joined without a separator
// they form the 96-digit setting value.
char const OTHER_KEY[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
char const OTHER_IV[] = "0f0e0d0c0b0a09080706050403020100";

// Searches from the end because a code can be sent several times during a request. Without a match
// it returns an empty array, which then fails the caller's comparison.
QByteArray Last(QList<QByteArray> const &Lines, QByteArray const &Code)
{
    for (int I = Lines.size() - 1; I >= 0; --I)
        if (Lines.at(I).startsWith(Code))
            return Lines.at(I);
    return QByteArray();
}

// The name of the last archive written (a name equal to the previous one is not sent again).
QString ExportedName(DrxTest::Device &D)
{
    return Quoted(D.Ask("CEedn", "CEedn"), "CEedn");
}

// Writes the export request and returns every CE line up to the final status.
QList<QByteArray> Export(DrxTest::Device &D, QByteArray const &Mask = "1")
{
    // The mask goes in front of the command as a decimal number, one bit per module. 1 asks for
    // bit 0 alone.
    D.Send(Mask + "CEerq");
    return UntilFinal(D, "CE", "CErqs");
}

// A missing or malformed file gives an empty object, whose values read as 0, false or an empty
// string. A check that expects one of these needs another check that the file exists.
QJsonObject ReadJson(QString const &Path)
{
    return QJsonDocument::fromJson(DrxTest::ReadFile(Path)).object();
}

// The archive comment as stored, from the end-of-central-directory record.
QByteArray ZipComment(QString const &Archive)
{
    QByteArray const Data = DrxTest::ReadFile(Archive);
    // The record ends the zip, so the search runs backwards. The length 4 is given explicitly to
    // take exactly the signature bytes.
    int const End = Data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (End < 0 || End + 22 > Data.size())
        return QByteArray();
    // The fixed part of the record is 22 bytes, and its last two hold the comment length, low byte
    // first: 0x2C 0x01 means 300. The uchar casts keep bytes from 0x80 up from turning negative,
    // and the shift binds tighter than the OR.
    int const Size = uchar(Data.at(End + 20)) | uchar(Data.at(End + 21)) << 8;
    return Data.mid(End + 22, Size);
}

// Opens a .qvc archive: its single member, its comment and the inner zip
// decrypted with the key; the inner zip's entry list, its content unpacked
// into Work + "/inner/".
struct T_OPENED
{
    QStringList Members;
    QJsonObject Comment;
    QByteArray RawComment;
    // Stays -1 when the archive doesn't have exactly one member, so it can't be mistaken for an
    // empty one.
    qint64 EncryptedSize = -1;
    QStringList Inner;
};

// Works in two layers: the outer zip is unpacked to get the encrypted member, which is decrypted
// to inner.zip and unpacked in turn. A failing layer leaves the later fields at their defaults, so
// callers can also use an empty Inner to show that a key doesn't fit. Give each call its own Work
// folder, since files of an earlier unpacking are not removed.
T_OPENED Open(QString const &Archive, QString const &Work, QString const &Key = DEFAULT_KEY,
              QString const &Iv = DEFAULT_IV)
{
    T_OPENED Opened;
    Opened.Members = QString::fromUtf8(Run("unzip", {"-Z1", Archive}).Output).split('\n', Qt::SkipEmptyParts);
    Opened.RawComment = ZipComment(Archive);
    Opened.Comment = QJsonDocument::fromJson(Opened.RawComment).object();
    if (Opened.Members.size() != 1)
        return Opened;
    QDir().mkpath(Work);
    Run("unzip", {"-o", "-q", Archive, "-d", Work});
    QString const Encrypted = Work + "/" + Opened.Members.first();
    Opened.EncryptedSize = QFileInfo(Encrypted).size();
    // This runs the real openssl from the test's own PATH, not the fake one in the device's tool
    // folder, so it doesn't leave the marker.
    if (OpenSsl(false, Encrypted, Work + "/inner.zip", Key, Iv))
    {
        // The list has one name per line, and folders appear as entries of their own ending in a
        // slash.
        Opened.Inner =
            QString::fromUtf8(Run("unzip", {"-Z1", Work + "/inner.zip"}).Output).split('\n', Qt::SkipEmptyParts);
        Run("unzip", {"-o", "-q", Work + "/inner.zip", "-d", Work + "/inner"});
    }
    return Opened;
}

QProcessEnvironment Environment(ToolFolder const &Tools)
{
    // Only the copy handed to the device gets the reduced PATH. The test process keeps its own and
    // can still run unzip and openssl.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("PATH", Tools.Path());
    return Env;
}

// The usage counters as the device keeps them.
QByteArray CounterFile(int Time, int Cycles)
{
    // The first arg call replaces both %1 markers, so the total time and the screen time get the
    // same value. The second fills in the cycles.
    return QString("[General]\nDEVICE_COUNTER_TIME_TOTAL=%1\nDEVICE_COUNTER_SCREEN_TIME=%1\n"
                   "DEVICE_COUNTER_CYCLES_TOTAL=%2\n")
        .arg(Time)
        .arg(Cycles)
        .toUtf8();
}

// A picture of noise: as incompressible as a still of the library gets.
QByteArray NoisePicture(int Width, int Height, quint32 Seed)
{
    // Four bytes per pixel, so each row takes exactly Width random 32-bit values, alpha included.
    // The fixed seed gives the same picture in each run.
    QImage Image(Width, Height, QImage::Format_ARGB32);
    QRandomGenerator Generator(Seed);
    for (int Y = 0; Y < Height; ++Y)
        Generator.fillRange(reinterpret_cast<quint32 *>(Image.scanLine(Y)), Width);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    // PNG is lossless and can't shrink noise much, so the file size stays close to width x height
    // x 4.
    Image.save(&Buffer, "PNG");
    return Bytes;
}

// Takes the six number groups, from year to second, out of an archive name. Any ending such as
// "(1).qvc" is ignored, and a name without a stamp gives an empty string.
QString Stamp(QString const &Name)
{
    QRegularExpressionMatch const Match = QRegularExpression("(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})").match(Name);
    return Match.captured(1);
}
}

// Each slot makes its own sessions and work folder, so neither depends on what the other leaves
// behind.
class TestArchiveDevice : public QObject
{
    Q_OBJECT
private slots:
    void exportsBankSlotsAndHardwareFile();
    void stillsRoundTrip();
};

// One session is used by two device runs. The first has no hardware tools and uses the built-in
// key, and it leaves slot 0 filled and slot 1 empty for the second, which gets the tools, LUT
// files and a key of its own. The steps build on each other: paths, source and slot set by one
// command stay in force for later exports.
void TestArchiveDevice::exportsBankSlotsAndHardwareFile()
{
    QTemporaryDir Work;
    ToolFolder Tools(Work.filePath("bin"));
    QString const Marker = Work.filePath("openssl-started");
    // The device finds only this openssl on its PATH, so the marker file appears if it ever starts
    // the tool instead of encrypting in its own process.
    AddFakeOpenSsl(Tools, Marker);
    DrxTest::Session S;
    QString const Counters = "QV_INTERNAL/DeviceCounter/";
    // Current and backup hold the same counts, 1000 for the times and 40 cycles, so the archived
    // values can be told from counters that started at zero.
    DrxTest::WriteFile(S.FilePath(Counters + "DeviceCounterCurrent.ini"), CounterFile(1000, 40));
    DrxTest::WriteFile(S.FilePath(Counters + "DeviceCounterCurrentBackup.ini"), CounterFile(1000, 40));
    // A temporary file a write of the counters left behind: the export copies the counter files alone.
    DrxTest::WriteFile(S.FilePath(Counters + "DeviceCounterCurrent.ini.Xa3kQz"), "[Gen");

    QString Serial;
    QString SlotArchive;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        Serial = Quoted(D.Ask("DIdsn", "DIdsn"), "DIdsn");
        // Drops the five-letter code. The version keeps its quotes, as the bank answers below
        // repeat it quoted. The comparison with the archive comment strips them.
        QByteArray const Updater = D.Ask("VEupd", "VEupd").mid(5);
        QByteArray const VerVar = D.Ask("VEvar", "VEvar").mid(5);

        // Outside export into the web application's folder.
        D.Send("\"\"CEpah");
        // Source 0 exports to a folder, source 1 to a bank slot.
        D.Send("0CEsrc");
        QList<QByteArray> const Lines = Export(D);
        // The status goes to 1 when the request is taken and to 2 when it succeeds. A refused
        // export ends with 4 instead.
        QCOMPARE(Values(Lines, "CErqs"), QList<int>({1, 2}));
        // The whole progress sequence is compared, so a skipped, repeated or reordered step fails.
        // A bank export has one step more, 5, after the first.
        QCOMPARE(Values(Lines, "CEepr"), QList<int>({1, 10, 20, 25, 30, 35, 40, 60, 70, 80, 95, 100}));
        QString const Name = ExportedName(D);
        QCOMPARE(Quoted(Last(Lines, "CEedn"), "CEedn"), Name);
        // The serial number is escaped because it is put into a pattern, where its characters
        // could have a meaning of their own.
        QVERIFY2(QRegularExpression("^CSL_CONFIG_" + QRegularExpression::escape(Serial) +
                                    "_\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.qvc$")
                     .match(Name)
                     .hasMatch(),
                 qPrintable(Name));
        QString const Archive = S.FilePath(BUNDLE + Name);
        QVERIFY(QFileInfo(Archive).isFile());

        T_OPENED const Opened = Open(Archive, Work.filePath("open1"));
        QCOMPARE(Opened.Members.size(), 1);
        QVERIFY2(QRegularExpression("^[0-9a-f]{1,8}$").match(Opened.Members.first()).hasMatch(),
                 qPrintable(Opened.Members.first()));
        // zip stores the comment lines with CR LF.
        QVERIFY(Opened.RawComment.contains("\r\n"));
        QCOMPARE(Opened.Comment.value("General").toObject().value("ExportStandard").toString(), QString("01.00.01"));
        QCOMPARE(Opened.Comment.value("Platform").toObject().value("PlatformName").toString(), QString("TRV"));
        QCOMPARE(Opened.Comment.value("Platform").toObject().value("VersionExport").toString(), QString("01.00.01"));
        // The request asked for bit 0 only, yet LOGS is listed: an export to a folder adds the
        // logs by itself. The bank export below, with the same mask, lists nothing.
        QCOMPARE(Opened.Comment.value("Modules").toObject().value("ModulesList").toArray(), QJsonArray({"LOGS"}));
        QJsonObject const Item = Opened.Comment.value("DeviceItem").toObject();
        QCOMPARE(Item.value("Label").toString(), QString(""));
        // The archive name, its comment and the hardware file inside must carry one and the same
        // stamp, even when the export runs over a change of second.
        QCOMPARE(Item.value("Timestamp").toString(), Stamp(Name));
        QCOMPARE(Item.value("Version").toString().toUtf8(), Updater.mid(1, Updater.size() - 2));
        QCOMPARE(QByteArray::number(Item.value("VerVar").toInt()), VerVar);
        // The cipher pads to whole 16-byte blocks, so any other size means a cut or unencrypted
        // member.
        QVERIFY(Opened.EncryptedSize > 0 && Opened.EncryptedSize % 16 == 0);
        for (QString const &Entry :
             {QString("package.json"), QString("VARS/GENERAL.json"), QString("VARS/DEVICE_INFO.json"),
              QString("VARS/INDEXES/ENUMERATIONS.json"), QString("VARS/INDEXES/DIMENSIONS.json"),
              QString("VARS/INDEXES/INDEXES.json"), "CSL_" + Serial + "_" + Stamp(Name) + ".json",
              QString("DEVICE_COUNTERS/DeviceCounterCurrent.ini")})
            QVERIFY2(Opened.Inner.contains(Entry), qPrintable(Entry + " in " + Opened.Inner.join(' ')));
        // The pattern asks for something after the slash, so the folder's own entry doesn't count
        // as a log.
        QVERIFY(Opened.Inner.filter(QRegularExpression("^LOGS/.+")).size() >= 1);
        QVERIFY(!Opened.Inner.contains("VARS/PRESET_BANK.json"));
        // The usage counters as the device holds them: this start counted one cycle.
        {
            QSettings const Archived(Work.filePath("open1/inner/DEVICE_COUNTERS/DeviceCounterCurrent.ini"),
                                     QSettings::IniFormat);
            // 40 cycles were written before the start, and this start adds one.
            QCOMPARE(Archived.value("DEVICE_COUNTER_CYCLES_TOTAL").toInt(), 41);
            int const Time = Archived.value("DEVICE_COUNTER_TIME_TOTAL").toInt();
            // (a minute or two may have been counted on a loaded machine)
            QVERIFY2(Time >= 1000 && Time <= 1002, qPrintable(QString::number(Time)));
            QVERIFY(Opened.Inner.contains("DEVICE_COUNTERS/DeviceCounterCurrentBackup.ini"));
            // The final dot leaves out the folder's own entry. The leftover .Xa3kQz file would add
            // one to the count if it were copied.
            QCOMPARE(Opened.Inner.filter(QRegularExpression("^DEVICE_COUNTERS/.")).size(), 3);
        }
        // Nothing of the export's work folders is left.
        for (char const *Folder :
             {"QV_TEMP/SERIALIZER/EXPORT/DATA", "QV_TEMP/SERIALIZER/EXPORT/FLOP", "tmp/EXPORT/FLIP"})
            QVERIFY2(!QFileInfo::exists(S.FilePath(Folder)), qPrintable(Folder));

        // Every client write over QVP carries the source tag of the web
        // application, so each export removes the archive the previous one
        // wrote: the folder never holds more than the last one.
        QList<QByteArray> const Second = Export(D);
        QCOMPARE(Values(Second, "CErqs"), QList<int>({1, 2}));
        QString const SecondName = ExportedName(D);
        QVERIFY(QFileInfo(S.FilePath(BUNDLE + SecondName)).isFile());
        QCOMPARE(Values(Export(D), "CErqs"), QList<int>({1, 2}));
        QString const ThirdName = ExportedName(D);
        QVERIFY(QFileInfo(S.FilePath(BUNDLE + ThirdName)).isFile());
        // Three exports have succeeded, and only the last archive may remain.
        QCOMPARE(QDir(S.FilePath(BUNDLE)).entryList({"*.qvc"}, QDir::Files), QStringList({ThirdName}));

        // A folder that does not exist.
        D.Send("\"nosuch\"CEpah");
        // The request is taken and then refused, and the progress stays at its first step, 1.
        QList<QByteArray> const Refused = Export(D);
        QCOMPARE(Values(Refused, "CErqs"), QList<int>({1, 4}));
        QCOMPARE(D.Ask("CEepr", "CEepr"), QByteArray("CEepr1"));
        // A relative folder that climbs out of the web application's folder.
        QDir().mkpath(S.FilePath("outside"));
        // Two levels up from QV_APPS/webapp-bundle is the session folder, so the path leads to the
        // folder just made. As that folder exists, the refusal can only come from the climb, and
        // the folder must stay empty.
        D.Send("\"../../outside\"CEpah");
        QCOMPARE(Values(Export(D), "CErqs"), QList<int>({1, 4}));
        QVERIFY(QDir(S.FilePath("outside")).isEmpty());

        // A name taken in the destination: every name of the coming minute is
        // there, so the export gets the next free one.
        QDir().mkpath(S.FilePath(BUNDLE + "same"));
        QDateTime const Now = QDateTime::currentDateTime();
        // Takes the names from 5 seconds before now to 89 after, so the export meets a taken one
        // whichever second it picks.
        for (int Second = -5; Second < 90; ++Second)
            DrxTest::WriteFile(S.FilePath(BUNDLE + "same/CSL_CONFIG_" + Serial + "_" +
                                          Now.addSecs(Second).toString("yyyy_MM_dd_HH_mm_ss") + ".qvc"),
                               "taken");
        D.Send("\"same\"CEpah");
        QCOMPARE(Values(Export(D), "CErqs"), QList<int>({1, 2}));
        QString const Taken = ExportedName(D);
        QVERIFY2(Taken.endsWith("(1).qvc"), qPrintable(Taken));
        // "(1).qvc" has 7 characters. Without them and with the extension put back, this is the
        // name that was taken, and its file must not have been overwritten.
        QCOMPARE(DrxTest::ReadFile(S.FilePath(BUNDLE + "same/" + Taken.chopped(7) + ".qvc")), QByteArray("taken"));
        QVERIFY(Open(S.FilePath(BUNDLE + "same/" + Taken), Work.filePath("open-same")).Inner.contains("package.json"));

        // Export into bank slot 0.
        D.Send("1CEsrc");
        D.Send("0CEslt");
        QList<QByteArray> const Bank = Export(D);
        QCOMPARE(Values(Bank, "CErqs"), QList<int>({1, 2}));
        QCOMPARE(Values(Bank, "CEepr"), QList<int>({1, 5, 10, 20, 25, 30, 35, 40, 60, 70, 80, 95, 100}));
        // The slot holds exactly one file, whose name is needed below for the copy.
        QStringList const SlotFiles = QDir(S.FilePath("QV_USER_LIB/CONFIG_BANK/SLOT_0")).entryList(QDir::Files);
        QCOMPARE(SlotFiles.size(), 1);
        QVERIFY(SlotFiles.first().endsWith(".qvc"));
        SlotArchive = SlotFiles.first();
        QCOMPARE(D.Ask("0,CBsta", "CBsta"), QByteArray("CBsta0,1"));
        // The slot reports the version and variable version of the device that wrote it, here the
        // same device, so its own answers serve as the expected values.
        QCOMPARE(D.Ask("0,CBupd", "CBupd"), "CBupd0," + Updater);
        QCOMPARE(D.Ask("0,CBvva", "CBvva"), "CBvva0," + VerVar);
        T_OPENED const InSlot =
            Open(S.FilePath("QV_USER_LIB/CONFIG_BANK/SLOT_0/" + SlotArchive), Work.filePath("open2"));
        // Only the requested module: no logs are forced into a bank export.
        QCOMPARE(InSlot.Comment.value("Modules").toObject().value("ModulesList").toArray(), QJsonArray());
        QVERIFY(InSlot.Inner.contains("VARS/GENERAL.json"));
        QVERIFY(InSlot.Inner.filter(QRegularExpression("^LOGS/")).isEmpty());

        // Copy of slot 0 out, beside two files of its name.
        QString const Stem = SlotArchive.chopped(4);
        DrxTest::WriteFile(S.FilePath(BUNDLE + "copies/" + SlotArchive), "taken");
        // With the plain name and "(1)" both taken, the copy has to go on to "(2)". Finding one
        // free name by a single retry isn't enough.
        DrxTest::WriteFile(S.FilePath(BUNDLE + "copies/" + Stem + "(1).qvc"), "taken");
        D.Send("0,\"copies\"CBepa");
        D.Send("0,1CBerq");
        QList<QByteArray> const Copy = UntilFinal(D, "CB", "CBest0,");
        // 2 is a finished copy. The empty slot 1 below ends with 3.
        QCOMPARE(Last(Copy, "CBest0,"), QByteArray("CBest0,2"));
        QCOMPARE(Quoted(Last(Copy, "CBedn0,"), "CBedn0,"), Stem + "(2).qvc");
        // The copy must match the slot's archive byte for byte, and the taken file must keep its
        // content.
        QCOMPARE(DrxTest::ReadFile(S.FilePath(BUNDLE + "copies/" + Stem + "(2).qvc")),
                 DrxTest::ReadFile(S.FilePath("QV_USER_LIB/CONFIG_BANK/SLOT_0/" + SlotArchive)));
        QCOMPARE(DrxTest::ReadFile(S.FilePath(BUNDLE + "copies/" + SlotArchive)), QByteArray("taken"));
        // Slot 1 is empty.
        D.Send("1,1CBerq");
        QCOMPARE(Last(UntilFinal(D, "CB", "CBest1,"), "CBest1,"), QByteArray("CBest1,3"));

        // Slot 1 filled, then emptied by a reset request.
        D.Send("1CEslt");
        // The source is still the bank from the slot 0 export, so only the slot number had to
        // change.
        QCOMPARE(Values(Export(D), "CErqs"), QList<int>({1, 2}));
        QCOMPARE(D.Ask("1,CBsta", "CBsta"), QByteArray("CBsta1,1"));
        D.Send("1,0CBsrr");
        // The status goes to empty first, the slot's details after it.
        QVERIFY(DrxTest::WaitFor([&] { return D.Ask("1,CBsta", "CBsta") == "CBsta1,0"; }, 20000));
        // Checked without waiting: the folder must be gone by the time the status reads empty. The
        // slot's details may follow later, so they are polled.
        QVERIFY(!QFileInfo::exists(S.FilePath("QV_USER_LIB/CONFIG_BANK/SLOT_1")));
        QVERIFY(DrxTest::WaitFor([&] { return D.Ask("1,CBupd", "CBupd") == "CBupd1,\"\""; }, 20000));
        // Resetting slot 1 must leave slot 0 as it was, since the second run reads it again.
        QCOMPARE(D.Ask("0,CBsta", "CBsta"), QByteArray("CBsta0,1"));

        // Hardware file without udevadm and dmidecode.
        D.Send("\"\"HXpat");
        D.Send("1HXreq");
        QList<QByteArray> const Hardware = UntilFinal(D, "HX", "HXsta");
        // Missing tools don't fail the request. It ends with 2 like a full one, and the serial
        // numbers stay blank. A missing folder does fail it, with 3.
        QCOMPARE(Values(Hardware, "HXsta"), QList<int>({1, 2}));
        QString const HardwareName = Quoted(Last(Hardware, "HXfil"), "HXfil");
        QVERIFY2(QRegularExpression("^CSL_" + QRegularExpression::escape(Serial) +
                                    "_\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.json$")
                     .match(HardwareName)
                     .hasMatch(),
                 qPrintable(HardwareName));
        QJsonObject const Description = ReadJson(S.FilePath(BUNDLE + HardwareName));
        QJsonArray const Ssd = Description.value("SSD").toArray();
        QCOMPARE(Ssd.first().toObject().value("name").toString(), QString("MOC_SSD"));
        QCOMPARE(Ssd.first().toObject().value("serial").toString(), QString(""));
        for (QJsonValue const Entry : Ssd)
            QCOMPARE(Entry.toObject().value("serial").toString(), QString(""));
        // The labels and their uneven spaces belong to the expected text. Without dmidecode only
        // the values between them are missing.
        QCOMPARE(Description.value("CXP").toArray().first().toObject().value("serial").toString(),
                 QString("CXP Manufacturer:  ;  CXP Product Name:   ; CXP Version:  ;  CXP S/N:  ; SKU Number: "));
        // The default cards: three input cards in slot order, their boards by card and position.
        QJsonArray const Inputs = Description.value("CSL_IN").toArray();
        QCOMPARE(Inputs.size(), 3);
        for (int I = 0; I < 3; ++I)
            QCOMPARE(Inputs.at(I).toObject().value("index").toString(), QString::number(I + 1));
        QStringList HdmiIndexes;
        for (QJsonValue const Entry : Description.value("CSL_FE_HDMI").toArray())
            HdmiIndexes << Entry.toObject().value("index").toString();
        // The index is the card, then the position on it: two HDMI boards on card 1 and one on
        // card 2, in that order.
        QCOMPARE(HdmiIndexes, QStringList({"1-1", "1-2", "2-1"}));
        // The file is written in spite of the missing tools, so the error trace has to tell why
        // its serials are blank.
        QVERIFY(S.ErrorTrace().contains("Unable to execute the udevadm info command"));
        QVERIFY(S.ErrorTrace().contains("Unable to retrieve the SkuNumber"));
        // A folder that does not exist.
        D.Send("\"nosuch\"HXpat");
        D.Send("1HXreq");
        QCOMPARE(Values(UntilFinal(D, "HX", "HXsta"), "HXsta"), QList<int>({1, 3}));

        QCOMPARE(D.Shutdown(), 0);
    }
    // Checked after the shutdown, so it covers each export of the first run.
    QVERIFY2(!QFileInfo::exists(Marker), "the openssl tool was started");
    QVERIFY(!S.ErrorTrace().contains(DEFAULT_KEY));

    // Second run: the slots are read again, the hardware tools answer, and
    // the archive key comes from the settings.
    AddFakeHardwareTools(Tools);
    // Placed before the second start, so the full export has web settings to carry.
    DrxTest::WriteFile(S.FilePath("QV_USER_INTERNAL/WebApp/settings.json"), "{}");
    // A conversion LUT with its rewritten copy and a correction LUT, read by the libraries at start.
    QString const Luts = "QV_USER_LIB/LutLibrary/";
    // The LUT file is named after its hash. The INFO_ file beside it gives the slot, 2 here and 17
    // for the correction LUT, and these numbers come back as keys in the exported lists.
    DrxTest::WriteFile(S.FilePath(Luts + "Conv/convhash"), "conversion table");
    // The INFO file says Modified=true, so this second table belongs to the same LUT and has to
    // travel with it.
    DrxTest::WriteFile(S.FilePath(Luts + "Conv/convhash_Modified"), "rewritten table");
    DrxTest::WriteFile(S.FilePath(Luts + "Conv/INFO_convhash"),
                       "[General]\nName=a.cube\nVersion=1\nModified=true\nSlot=2\nLabel=lab\nDescription=desc\n"
                       "[Input_Space]\nColorSpace=RGB_FULL_SCALE\nHdr_Type=HDR10\nNit_Level=1000_NITS\n"
                       "[Output_Space]\nColorSpace=RGB_2020_LIMITED_SCALE\nHdr_Type=SDR\nNit_Level=100_NITS\n");
    DrxTest::WriteFile(S.FilePath(Luts + "Corr/corrhash"), "correction table");
    DrxTest::WriteFile(S.FilePath(Luts + "Corr/INFO_corrhash"),
                       "[General]\nName=c.cube\nVersion=1\nModified=false\nSlot=17\nLabel=l\nDescription=d\n"
                       "ColorSpace=RGB_FULL_SCALE\n");
    // Must be set before the device starts, as this run is to take its key from the settings.
    S.SetSetting("CONFIG_ARCHIVE/ARCHIVE_KEY", QString(OTHER_KEY) + OTHER_IV);
    {
        DrxTest::Device D;
        QVERIFY(D.Start(S, Environment(Tools)));
        QVERIFY(D.WaitReady());
        // Polled for up to 20 seconds, because the slots are read again after a start and the
        // answer may come after the device is ready.
        QVERIFY(DrxTest::WaitFor([&] { return D.Ask("0,CBsta", "CBsta") == "CBsta0,1"; }, 20000));
        QCOMPARE(D.Ask("1,CBsta", "CBsta"), QByteArray("CBsta1,0"));
        QVERIFY(!Quoted(D.Ask("0,CBbst", "CBbst"), "CBbst0,").isEmpty());

        D.Send("\"\"HXpat");
        D.Send("1HXreq");
        QList<QByteArray> const Hardware = UntilFinal(D, "HX", "HXsta");
        QCOMPARE(Values(Hardware, "HXsta"), QList<int>({1, 2}));
        QJsonObject const Description = ReadJson(S.FilePath(BUNDLE + Quoted(Last(Hardware, "HXfil"), "HXfil")));
        QJsonArray const Ssd = Description.value("SSD").toArray();
        QCOMPARE(Ssd.at(0).toObject().value("serial").toString(), QString("P/N: SSDMODEL ; S/N: SER123"));
        // Board 0 of the MOC is plugged in the default cards: its SSD is queried on /dev/sdb.
        QCOMPARE(Ssd.size(), 2);
        QCOMPARE(Ssd.at(1).toObject().value("name").toString(), QString("MOC_HDMI_SSD"));
        QCOMPARE(Ssd.at(1).toObject().value("serial").toString(), QString("P/N: OTHER ; S/N: 777"));
        // The same text as in the first run, now with the values from the fake dmidecode filled
        // in.
        QCOMPARE(Description.value("CXP").toArray().first().toObject().value("serial").toString(),
                 QString("CXP Manufacturer: Example Corp ;  CXP Product Name: CXP 9  ; CXP Version: beta ;  CXP S/N: "
                         "SN42 ; SKU Number: SKU-7"));

        // Source and folder are set again, so this export doesn't rest on what the new device
        // process starts with.
        D.Send("0CEsrc");
        D.Send("\"\"CEpah");
        QList<QByteArray> const Lines = Export(D);
        QCOMPARE(Values(Lines, "CErqs"), QList<int>({1, 2}));
        QString const Archive = S.FilePath(BUNDLE + ExportedName(D));
        // The same archive is opened with both keys. It must open with the one from the settings,
        // and with the built-in one Inner stays empty, which shows that the setting was really
        // used.
        QVERIFY(Open(Archive, Work.filePath("open3"), OTHER_KEY, OTHER_IV).Inner.contains("package.json"));
        QVERIFY(Open(Archive, Work.filePath("open4")).Inner.isEmpty());

        // Every module: the libraries and web settings come through their links as real content.
        QList<QByteArray> const Everything = Export(D, "524287");
        QCOMPARE(Values(Everything, "CErqs"), QList<int>({1, 2}));
        T_OPENED const All = Open(S.FilePath(BUNDLE + ExportedName(D)), Work.filePath("open5"), OTHER_KEY, OTHER_IV);
        for (QString const &Entry :
             {QString("FRAMES/frameslist.json"), QString("LUTS/lutsConvlist.json"), QString("LUTS/lutsCorrlist.json"),
              QString("LUTS/lutsKeyerlist.json"), QString("WebApp/settings.json"), QString("VARS/PRESET_BANK.json"),
              QString("VARS/HDR_INFO_BANK.json")})
            QVERIFY2(All.Inner.contains(Entry), qPrintable(Entry + " in " + All.Inner.join(' ')));
        // The test puts no stills in this session, so the folder's own entry, with its closing
        // slash, is what shows that the library was taken along.
        QVERIFY(All.Inner.contains("FRAMES/FrameLibrary/"));
        // The LUT libraries: their lists and, through the links, the LUT files themselves.
        QString const Inner = Work.filePath("open5/inner/");
        QJsonObject const ConvList = ReadJson(Inner + "LUTS/lutsConvlist.json");
        QCOMPARE(ConvList.value("FileVersion_major").toInt(), 2);
        QCOMPARE(ConvList.value("FileVersion_minor").toInt(), 0);
        QCOMPARE(ConvList.value("RelativePath").toString(), QString("Conv"));
        QCOMPARE(ConvList.value("Count_LutInLibrary").toInt(), 1);
        // The whole object is compared, so an extra slot fails as well as a missing one. The slot
        // number is the key, as a string.
        QCOMPARE(ConvList.value("LutInLibrary").toObject(),
                 QJsonObject({{"2", QJsonObject({{"HashName", "convhash"}, {"Modified", true}})}}));
        QJsonObject const CorrList = ReadJson(Inner + "LUTS/lutsCorrlist.json");
        QCOMPARE(CorrList.value("RelativePath").toString(), QString("Corr"));
        QCOMPARE(CorrList.value("LutInLibrary").toObject(),
                 QJsonObject({{"17", QJsonObject({{"HashName", "corrhash"}, {"Modified", false}})}}));
        // An empty library still gets its list. ReadJson would give 0 for a missing file too, so
        // this counts only together with the entry check above.
        QCOMPARE(ReadJson(Inner + "LUTS/lutsKeyerlist.json").value("Count_LutInLibrary").toInt(), 0);
        QCOMPARE(DrxTest::ReadFile(Inner + "LUTS/Conv/convhash"), QByteArray("conversion table"));
        QCOMPARE(DrxTest::ReadFile(Inner + "LUTS/Conv/convhash_Modified"), QByteArray("rewritten table"));
        QCOMPARE(DrxTest::ReadFile(Inner + "LUTS/Corr/corrhash"), QByteArray("correction table"));
        QVERIFY(QFileInfo(Inner + "LUTS/Conv/INFO_convhash").isFile());
        // Had the archive stored the link itself, unzip would have made a link here and the reads
        // above could have followed it to the session's own files.
        QVERIFY(!QFileInfo(Inner + "LUTS/Conv").isSymLink());
        QCOMPARE(DrxTest::ReadFile(Inner + "WebApp/settings.json"), QByteArray("{}"));
        QJsonArray const Modules = All.Comment.value("Modules").toObject().value("ModulesList").toArray();
        // 19 bits were set, but bit 0 adds no name to the list, as the bank export with mask 1
        // shows, which leaves 18.
        QCOMPARE(Modules.size(), 18);
        QVERIFY(Modules.contains("LUT_BANK") && Modules.contains("WEBAPP_SETTINGS"));
        QCOMPARE(D.Shutdown(), 0);
    }
    QVERIFY(!QFileInfo::exists(Marker));
    // Both traces are searched, so the key from the settings must not appear in an error or in an
    // ordinary message.
    QVERIFY(!S.ErrorTrace().contains(OTHER_KEY));
    QVERIFY(!S.InfoTrace().contains(OTHER_KEY));
}

// Device A exports its stills, device B imports them and is then started again to show that they
// are kept. The files are compared between the two sessions, and the slots and hashes are asked of
// the restarted device.
void TestArchiveDevice::stillsRoundTrip()
{
    QTemporaryDir Work;
    ToolFolder Tools(Work.filePath("bin"));
    QString const Library = "QV_USER_LIB/Frame/FrameLibrary/";
    QString const Icons = "QV_USER_LIB/Frame/IconFrameLibrary/";
    // Stills below and above the archive writer's 1 MiB buffer.
    struct T_STILL
    {
        int Slot;
        QString Hash;
        QByteArray Picture;
    };
    // Slots 1, 2 and 7 leave a gap, so an import that numbered the stills afresh would be noticed.
    // At four bytes a pixel the pictures hold about 4.8 KB, 1.29 MB and 240 KB before PNG.
    QList<T_STILL> const Stills{{1, "still-small", NoisePicture(40, 30, 1)},
                                {2, "still-large", NoisePicture(620, 520, 2)},
                                {7, "still-medium", NoisePicture(300, 200, 3)}};
    DrxTest::Session A;
    for (T_STILL const &Still : Stills)
    {
        // Only the picture and its INFO file are written. The icons compared later have to be made
        // by device A.
        DrxTest::WriteFile(A.FilePath(Library + Still.Hash), Still.Picture);
        DrxTest::WriteFile(A.FilePath(Library + "INFO_" + Still.Hash),
                           "[General]\nName=" + Still.Hash.toUtf8() + ".png\nSlot=" + QByteArray::number(Still.Slot) +
                               "\n");
    }
    // Makes sure that the large still really exceeds 1 MiB as a PNG. Otherwise the case above the
    // buffer size would go untested without a sign.
    QVERIFY(Stills.at(1).Picture.size() > (1 << 20));
    QString Name;
    {
        DrxTest::Device D;
        QVERIFY(D.Start(A, Environment(Tools)));
        QVERIFY(D.WaitReady());
        // Waits until each slot reports its still as valid, because an export started earlier
        // could miss stills not yet loaded.
        for (T_STILL const &Still : Stills)
            QVERIFY(D.WaitAnswer(QByteArray::number(Still.Slot) + ",SLval",
                                 "SLval" + QByteArray::number(Still.Slot) + ",1"));
        D.Send("\"\"CEpah");
        D.Send("0CEsrc");
        // The stills' settings and library.
        QCOMPARE(Values(Export(D, "384"), "CErqs"), QList<int>({1, 2}));
        Name = ExportedName(D);
        QCOMPARE(D.Shutdown(), 0);
    }
    QString const Archive = A.FilePath(BUNDLE + Name);
    T_OPENED const Opened = Open(Archive, Work.filePath("open"));
    QCOMPARE(Opened.Members.size(), 1);
    // unzip -t reads each entry and checks its checksum, which the name list alone wouldn't do.
    QCOMPARE(Run("unzip", {"-tq", Work.filePath("open/inner.zip")}).ExitCode, 0);
    // The stills stored as they are, the settings deflated.
    QMap<QString, T_LISTED> const Inner = Listing(Work.filePath("open/inner.zip"));
    // An entry that is missing from the listing gives an empty method, so these lines check
    // presence as well as storage.
    for (T_STILL const &Still : Stills)
    {
        QCOMPARE(Inner.value("FRAMES/FrameLibrary/" + Still.Hash).Method, QString("stor"));
        QCOMPARE(Inner.value("FRAMES/IconFrameLibrary/" + Still.Hash).Method, QString("stor"));
    }
    QString const Settings = Inner.value("VARS/STILL.json").Method;
    // The listing has several names for deflate, such as "defN", so only the common beginning is
    // compared.
    QVERIFY2(Settings.startsWith("def"), qPrintable(Settings));

    // Another device takes the stills from the archive.
    DrxTest::Session B;
    // QFile::copy makes no folders, so the bundle folder has to exist in the new session already.
    QVERIFY(QFile::copy(Archive, B.FilePath(BUNDLE + Name)));
    {
        DrxTest::Device D;
        QVERIFY(D.Start(B, Environment(Tools)));
        QVERIFY(D.WaitReady());
        // Slot 1 is empty before the import, so what is found there later must have come from the
        // archive.
        QCOMPARE(D.Ask("1,SLval", "SLval"), QByteArray("SLval1,0"));
        D.Send("\"" + Name.toUtf8() + "\"CIpat");
        D.Send("0CIsrc");
        // The import has two stages, each with its own status: first the archive is extracted,
        // then the modules in the mask are loaded. The load must wait until the extraction has
        // ended with 2.
        D.Send("1CIext");
        QCOMPARE(Values(UntilFinal(D, "CI", "CIest"), "CIest"), QList<int>({1, 2}));
        D.Send("256CIltd");
        QCOMPARE(Values(UntilFinal(D, "CIlds", "CIlds"), "CIlds"), QList<int>({1, 2}));
        // After the load the device exits by itself with code 1, whereas a requested shutdown
        // gives 0. It needs no Shutdown here, and the result is seen by starting it again.
        QCOMPARE(D.WaitExit(60000), 1);
    }
    for (T_STILL const &Still : Stills)
    {
        // A plain comparison with the hash as message, so a failure names the still instead of
        // printing picture bytes.
        QVERIFY2(DrxTest::ReadFile(B.FilePath(Library + Still.Hash)) == Still.Picture, qPrintable(Still.Hash));
        // Compared with A's file as it stands after A's run, not with the text written above, so
        // changes made by the device are carried over too.
        QCOMPARE(DrxTest::ReadFile(B.FilePath(Library + "INFO_" + Still.Hash)),
                 DrxTest::ReadFile(A.FilePath(Library + "INFO_" + Still.Hash)));
        QCOMPARE(DrxTest::ReadFile(B.FilePath(Icons + Still.Hash)), DrxTest::ReadFile(A.FilePath(Icons + Still.Hash)));
    }
    {
        DrxTest::Device D;
        QVERIFY(D.Start(B, Environment(Tools)));
        QVERIFY(D.WaitReady());
        for (T_STILL const &Still : Stills)
        {
            QByteArray const Slot = QByteArray::number(Still.Slot);
            // The restarted device must load the imported stills from its library into the same
            // slots, each with the hash it had on device A.
            QVERIFY(D.WaitAnswer(Slot + ",SLval", "SLval" + Slot + ",1"));
            QCOMPARE(D.Ask(Slot + ",SLhsn", "SLhsn"), "SLhsn" + Slot + ",\"" + Still.Hash.toUtf8() + "\"");
        }
        QCOMPARE(D.Shutdown(), 0);
    }
}

DRX_TEST(TestArchiveDevice)
#include "tst_archive_device.moc"
