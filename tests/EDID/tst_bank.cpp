#include "drxtest.h"
#include "drxtraces.h"

#include "edid_fixture.h"
#include "edid_status.h"

#include "EDID/EDID_ClassBankManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace EdidTest;

namespace
{
QByteArray Data(int Slot)
{
    QByteArray Bytes;
    xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(Int(), Slot, Bytes);
    return Bytes;
}

int SizeCode(int Slot)
{
    return xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), Slot);
}

bool Available(int Slot)
{
    return xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), Slot);
}

QString Label(int Slot)
{
    return xEDID_BANK_LABEL_Desc->LinearGetString(Int(), Slot);
}

// A user slot filled as a save of the editing area leaves it.
void Fill(int Slot, int Factory, QString const &Name)
{
    xEDID_BANK_LABEL_Desc->LinearSetString(Int(), Name, Slot);
    xEDID_BANK_DATA_SIZE_Desc->LinearSetVarSigned(Int(), 1, Slot);
    xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), Padded(EdidTest::Factory(Factory), char(0xFF)), Slot);
    Run();
}

// Refresh of a bank manager of its own in Folder (the session folder when
// empty); the error lines it traced.
QStringList RefreshIn(QString const &Folder)
{
    QString const Previous = QDir::currentPath();
    if (!Folder.isEmpty())
        QDir::setCurrent(Folder);
    CLASS_EDID_BANK_MANAGER Manager;
    QStringList const Traces = DrxTest::ErrorTraces([&] { Manager.Refresh(); });
    QDir::setCurrent(Previous);
    return Traces;
}

// A session folder whose factory folder holds the delivered files, with the
// file of slot 101 replaced by Content.
QString FolderWith(QTemporaryDir const &Dir, QByteArray const &Content)
{
    QString const Media = Dir.path() + "/" + EdidBank_FactoryFolder;
    QDir().mkpath(Media);
    for (int Slot = 100; Slot <= 121; ++Slot)
    {
        QFile File(Media + EdidBank_FactoryFileName(unsigned(Slot)));
        File.open(QIODevice::WriteOnly);
        File.write(Slot == 101 ? Content : Factory(Slot));
    }
    return Dir.path();
}
} // namespace

// The 122-slot bank: factory slots at start-up, delete and delete-all.
class TestEdidBank : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartUp(); }
    void cleanup()
    {
        // The factory slots as the start-up left them.
        RefreshIn(QString());
        Run();
    }

    // After the start-up every factory slot holds its file and is protected and
    // available; every user slot is empty.
    void startUpState()
    {
        QCOMPARE(StartUp().Traces.filter("EDID/EDID_ClassBankManager"), QStringList());
        for (int Slot = 100; Slot <= 121; ++Slot)
        {
            QByteArray const File = Factory(Slot);
            QCOMPARE(Data(Slot), Padded(File, char(0xFF)));
            QCOMPARE(SizeCode(Slot), File.size() / 128 - 1);
            QVERIFY(xEDID_BANK_PROTECTED_Desc->LinearGetBoolValue(Int(), Slot));
            QVERIFY(Available(Slot));
            QCOMPARE(Label(Slot), QString());
        }
        for (int Slot : {0, 1, 57, 99})
        {
            QCOMPARE(Data(Slot), QByteArray(512, char(0xFF)));
            QCOMPARE(SizeCode(Slot), 1);
            QVERIFY(!Available(Slot));
            QVERIFY(!xEDID_BANK_PROTECTED_Desc->LinearGetBoolValue(Int(), Slot));
            QCOMPARE(Status(BANK, Slot), Empty());
        }
    }

    void factoryFileSizes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QByteArray const Hdmi = Factory(101);
        QTest::newRow("128 bytes") << Factory(104) << true;
        QTest::newRow("512 bytes") << Hdmi + QByteArray(256, '\x5A') << true;
        QTest::newRow("200 bytes") << Hdmi.left(200) << false;
        QTest::newRow("0 bytes") << QByteArray() << false;
        QTest::newRow("513 bytes") << Hdmi + QByteArray(257, '\0') << false;
        QTest::newRow("100000 bytes") << Hdmi + QByteArray(100000 - 256, '\0') << false;
    }
    // A file of 1 to 4 blocks is padded with 0xFF and gets its size code; any
    // other length is traced and leaves the slot as it was, still protected.
    void factoryFileSizes()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QTemporaryDir Dir;
        QStringList const Traces = RefreshIn(FolderWith(Dir, content));
        Run();
        QString const Path = EdidBank_FactoryFolder + "TRV_EDID_HDMI_4K60.bin";
        QByteArray const Before = Padded(Factory(101), char(0xFF));
        if (loaded)
        {
            QCOMPARE(Traces, QStringList());
            QCOMPARE(Data(101), Padded(content, char(0xFF)));
            QCOMPARE(SizeCode(101), content.size() / 128 - 1);
        }
        else
        {
            QCOMPARE(Traces.size(), 2);
            QVERIFY2(Traces.at(0).startsWith("EDID/EDID_ClassBankManager Refresh() Line "), qPrintable(Traces.at(0)));
            QVERIFY(Traces.at(0).endsWith(" Unknow Edid data size"));
            QVERIFY(Traces.at(1).endsWith(" Invalid Edid data file size for file: " + Path));
            QCOMPARE(Data(101), Before);
            QCOMPARE(SizeCode(101), 1);
        }
        QVERIFY(xEDID_BANK_PROTECTED_Desc->LinearGetBoolValue(Int(), 101));
        QVERIFY(Available(101));
    }

    // An endless file (here the zero device) is refused after one read of 513
    // bytes, like any oversized file.
    void endlessFactoryFile()
    {
        QTemporaryDir Dir;
        QString const Folder = FolderWith(Dir, QByteArray());
        QString const Path = Folder + "/" + EdidBank_FactoryFolder + "TRV_EDID_HDMI_4K60.bin";
        QFile::remove(Path);
        QVERIFY(QFile::link("/dev/zero", Path));
        QStringList const Traces = RefreshIn(Folder);
        QCOMPARE(Traces.size(), 2);
        QVERIFY(Traces.at(0).endsWith(" Unknow Edid data size"));
        QCOMPARE(Data(101), Padded(Factory(101), char(0xFF)));
    }

    // Without the factory folder every protected slot is traced once and keeps its bytes.
    void missingFactoryFolder()
    {
        QTemporaryDir Dir;
        QStringList const Traces = RefreshIn(Dir.path());
        QCOMPARE(Traces.size(), 22);
        for (int Slot = 100; Slot <= 121; ++Slot)
        {
            QVERIFY(Traces.at(Slot - 100)
                        .endsWith(" Failed to open protected edid file: " + EdidBank_FactoryFolder +
                                  EdidBank_FactoryFileName(unsigned(Slot))));
            QCOMPARE(Data(Slot), Padded(Factory(Slot), char(0xFF)));
            QVERIFY(Available(Slot));
        }
    }

    // A delete empties a user slot (its size code stays) and leaves a protected one alone.
    void deleteRequest()
    {
        Fill(5, 113, "Five");
        QVERIFY(Available(5));
        QCOMPARE(SizeCode(5), 1);

        xEDID_BANK_DELETE_Desc->LinearSetBool(Ext(), false, 5);
        Run();
        QVERIFY(Available(5));

        for (int Round = 0; Round < 2; ++Round)
        {
            xEDID_BANK_DELETE_Desc->LinearSetBool(Ext(), true, 5);
            Run();
            QVERIFY(!Available(5));
            QCOMPARE(Label(5), QString());
            QCOMPARE(Data(5), QByteArray(512, char(0xFF)));
            QCOMPARE(SizeCode(5), 1);
            QCOMPARE(Status(BANK, 5), Empty());
        }

        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), "Factory", 105);
        xEDID_BANK_DELETE_Desc->LinearSetBool(Ext(), true, 105);
        Run();
        QVERIFY(Available(105));
        QCOMPARE(Label(105), QString("Factory"));
        QCOMPARE(Data(105), Padded(Factory(105), char(0xFF)));
        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), QString(), 105);
    }

    // Delete-all empties slots 0 to 99 and no factory slot.
    void deleteAllRequest()
    {
        for (int Slot : {0, 50, 99})
            Fill(Slot, 104, "Slot");
        xEDID_BANK_DATA_SIZE_Desc->LinearSetVarSigned(Int(), 0, 50);

        xEDID_BANK_DELETE_ALL_Desc->LinearSetBool(Ext(), false, 0);
        Run();
        QVERIFY(Available(0) && Available(50) && Available(99));

        xEDID_BANK_DELETE_ALL_Desc->LinearSetBool(Ext(), true, 0);
        Run();
        for (int Slot : {0, 50, 99})
        {
            QVERIFY(!Available(Slot));
            QCOMPARE(Label(Slot), QString());
            QCOMPARE(Data(Slot), QByteArray(512, char(0xFF)));
            QCOMPARE(Status(BANK, Slot), Empty());
        }
        QCOMPARE(SizeCode(50), 0);
        for (int Slot = 100; Slot <= 121; ++Slot)
        {
            QVERIFY(Available(Slot));
            QCOMPARE(Data(Slot), Padded(Factory(Slot), char(0xFF)));
        }
    }

    // A new label changes only the label; a change of the bytes is decoded with
    // the slot's size code.
    void labelAndBytes()
    {
        Fill(3, 105, "Three");
        QString const Decoded = Status(BANK, 3);
        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), "Renamed", 3);
        Run();
        QCOMPARE(Status(BANK, 3), Decoded);
        QVERIFY(Available(3));

        xEDID_BANK_DATA_SIZE_Desc->LinearSetVarSigned(Int(), 2, 3);
        xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), Padded(Factory(118), char(0xFF)), 3);
        Run();
        QCOMPARE(Status(BANK, 3), Status(BANK, 118));
        QCOMPARE(Label(3), QString("Renamed"));

        xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), QByteArray(512, '\0'), 3);
        Run();
        QVERIFY(!Available(3));
        QCOMPARE(Label(3), QString());
    }
};

DRX_TEST(TestEdidBank)

#include "tst_bank.moc"
