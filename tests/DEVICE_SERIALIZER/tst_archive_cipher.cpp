// The in-process archive cipher against the openssl tool, both ways, its
// failures, and the key taken from the settings.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace ArchiveTest;

namespace
{
// The generator is seeded from the size, so one size gives the same bytes in each run and a
// failure can be repeated. Size 0 gives an empty array.
QByteArray Noise(int Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    QRandomGenerator Generator(quint32(Size) + 7);
    for (char &Byte : Data)
        Byte = char(Generator.bounded(256));
    return Data;
}

// Joins the key and IV in use with a slash, so that one comparison covers both.
QString Key()
{
    QString K, Iv;
    SERIALIZER_CommonFct_BuildArchiveKey(K, Iv);
    return K + "/" + Iv;
}

// Loads the key setting from a settings file holding Lines.
// A new file each time: QSettings caches INI files by path, size and
// modification time, so a same-size rewrite within a second reads stale.
QStringList LoadSetting(QTemporaryDir const &Dir, QByteArray const &Lines)
{
    static int Count = 0;
    QString const Path = Dir.filePath(QString("settings%1.ini").arg(Count++));
    DrxTest::WriteFile(Path, "[General]\nPORT=3000\n" + Lines);
    return DrxTest::ErrorTraces([&] { SERIALIZER_CommonFct_LoadArchiveKey(Path); });
}
}

// Qt Test runs the slots in the order declared. The key is kept between calls, so the slot that
// changes it comes last and the others run with the built-in key.
class TestArchiveCipher : public QObject
{
    Q_OBJECT
private slots:
    void matchesTheTool_data();
    void matchesTheTool();
    void failuresLeaveTheOutput();
    void keyFromTheSettings();
};

void TestArchiveCipher::matchesTheTool_data()
{
    QTest::addColumn<int>("Size");
    // The sizes lie on and beside the 16-byte cipher block and 64 KiB, with the empty file and one
    // of several such stretches.
    for (int Size : {0, 1, 15, 16, 17, 65535, 65536, 65537, 300001})
        QTest::newRow(qPrintable(QString::number(Size))) << Size;
}

void TestArchiveCipher::matchesTheTool()
{
    QFETCH(int, Size);
    QTemporaryDir Dir;
    QByteArray const Clear = Noise(Size);
    DrxTest::WriteFile(Dir.filePath("clear"), Clear);

    QVERIFY(SERIALIZER_CommonFct_EncryptArchive(Dir.filePath("clear"), Dir.filePath("ours"), true));
    QVERIFY(OpenSsl(true, Dir.filePath("clear"), Dir.filePath("tool")));
    QByteArray const Ours = DrxTest::ReadFile(Dir.filePath("ours"));
    // Padding adds 1 to 16 bytes, so a full last block still grows by one: 0 gives 16, 15 gives 16
    // and 16 gives 32.
    QCOMPARE(Ours.size(), (Size / 16 + 1) * 16);
    QCOMPARE(Ours, DrxTest::ReadFile(Dir.filePath("tool")));

    // The tool reads what we wrote, and we read what the tool wrote.
    QVERIFY(OpenSsl(false, Dir.filePath("ours"), Dir.filePath("by-tool")));
    QCOMPARE(DrxTest::ReadFile(Dir.filePath("by-tool")), Clear);
    // The clear file is the first argument in both directions, so when decrypting the output comes
    // first and the input second.
    QVERIFY(SERIALIZER_CommonFct_EncryptArchive(Dir.filePath("by-us"), Dir.filePath("tool"), false));
    QCOMPARE(DrxTest::ReadFile(Dir.filePath("by-us")), Clear);
}

void TestArchiveCipher::failuresLeaveTheOutput()
{
    QTemporaryDir Dir;
    DrxTest::WriteFile(Dir.filePath("clear"), Noise(1000));
    // 64 and 32 hexadecimal digits make a 32-byte key and a 16-byte IV. Noise and keys are fixed,
    // so decrypting with the built-in key ends the same way in each run.
    QVERIFY(OpenSsl(true, Dir.filePath("clear"), Dir.filePath("other-key"), QString(64, 'a'), QString(32, 'b')));
    // 1000 bytes of clear data encrypt to 1008. Cut to 1000, the file ends in the middle of its
    // 63rd block.
    DrxTest::WriteFile(Dir.filePath("truncated"), DrxTest::ReadFile(Dir.filePath("other-key")).left(1000));

    struct T_CASE
    {
        char const *Input;
        bool Encrypt;
        char const *Message;
    };
    for (T_CASE const &Case :
         {T_CASE{"other-key", false, "Error process to decrypt"},
          T_CASE{"truncated", false, "Error process to decrypt"}, T_CASE{"missing", false, "Error process to decrypt"},
          T_CASE{"missing", true, "Error process to encrypt"}})
    {
        DrxTest::WriteFile(Dir.filePath("output"), "kept");
        // Starts as true, so only a call that reports failure passes the check.
        bool Ok = true;
        QStringList const Errors = DrxTest::ErrorTraces([&] {
            Ok = Case.Encrypt
                     ? SERIALIZER_CommonFct_EncryptArchive(Dir.filePath(Case.Input), Dir.filePath("output"), true)
                     : SERIALIZER_CommonFct_EncryptArchive(Dir.filePath("output"), Dir.filePath(Case.Input), false);
        });
        QVERIFY2(!Ok, Case.Input);
        QCOMPARE(Errors.filter(Case.Message).size(), 1);
        QCOMPARE(DrxTest::ReadFile(Dir.filePath("output")), QByteArray("kept"));
        // No half-written file beside it.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files).filter("output").size(), 1);
    }
}

void TestArchiveCipher::keyFromTheSettings()
{
    QTemporaryDir Dir;
    QString const Default = QString(DEFAULT_KEY) + "/" + DEFAULT_IV;
    QCOMPARE(Key(), Default);
    QCOMPARE(LoadSetting(Dir, "[CONFIG_ARCHIVE]\nOTHER=1\n"), QStringList());
    QCOMPARE(Key(), Default);

    // The setting is one value of 96 digits, 64 of key and then 32 of IV. Mixed case is accepted
    // and read back in lower case.
    QByteArray const Upper = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"
                             "0F0E0D0C0B0A09080706050403020100";
    QCOMPARE(LoadSetting(Dir, "[CONFIG_ARCHIVE]\nARCHIVE_KEY=" + Upper + "\n"), QStringList());
    QString const Other = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff/"
                          "0f0e0d0c0b0a09080706050403020100";
    QCOMPARE(Key(), Other);
    DrxTest::WriteFile(Dir.filePath("clear"), Noise(100));
    QVERIFY(SERIALIZER_CommonFct_EncryptArchive(Dir.filePath("clear"), Dir.filePath("ours"), true));
    QVERIFY(
        OpenSsl(false, Dir.filePath("ours"), Dir.filePath("back"), Other.section('/', 0, 0), Other.section('/', 1)));
    QCOMPARE(DrxTest::ReadFile(Dir.filePath("back")), DrxTest::ReadFile(Dir.filePath("clear")));

    // A malformed setting gives the built-in key; the trace never shows the value.
    for (QByteArray const &Bad : {Upper.left(95), Upper + "0", Upper.left(95) + "g", QByteArray()})
    {
        // The bad values are one digit short, one too long, of the right length with a
        // non-hexadecimal last digit, and empty.
        QStringList const Errors = LoadSetting(Dir, "[CONFIG_ARCHIVE]\nARCHIVE_KEY=" + Bad + "\n");
        QCOMPARE(Errors.filter("Invalid archive key setting, built-in key used").size(), 1);
        QVERIFY(!Errors.join('\n').contains("00112233"));
        QCOMPARE(Key(), Default);
        // Loads the valid key again, so the next bad value has to bring the built-in key back and
        // can't pass by finding it still there.
        QVERIFY(LoadSetting(Dir, "[CONFIG_ARCHIVE]\nARCHIVE_KEY=" + Upper + "\n").isEmpty());
    }
    // Without the setting, the built-in key again.
    QCOMPARE(LoadSetting(Dir, ""), QStringList());
    QCOMPARE(Key(), Default);
}

DRX_TEST(TestArchiveCipher)
#include "tst_archive_cipher.moc"
