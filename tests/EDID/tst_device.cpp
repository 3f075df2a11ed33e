#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace
{
QString const FactoryDir = QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID/");

// "IN_1" with two HDMI front ends, "IN_2" with a DisplayPort and an SDI one.
QString const Cards = "[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=9\nCARD_FEBE_TYPE_1=10\n"
                      "[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n"
                      "[IN_2]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=2\nCARD_FEBE_TYPE_1=4\n";

QByteArray File(QString const &Name)
{
    return DrxTest::ReadFile(FactoryDir + Name);
}

// One value over QVP: "<index>,<code>" answered "<code><index>,<value>".
QByteArray Get(DrxTest::Device &D, QByteArray const &Index, QByteArray const &Code)
{
    QByteArray const Prefix = Index.isEmpty() ? Code : Code + Index + ",";
    QByteArray const Answer = D.Ask(Index.isEmpty() ? Code : Index + "," + Code, Prefix);
    return Answer.isEmpty() ? QByteArray("<no answer>") : Answer.mid(Prefix.size());
}

// Bytes in the QVP form "[b0;b1;...]".
QByteArray Text(QByteArray const &Bytes)
{
    QByteArrayList Items;
    for (char C : Bytes)
        Items << QByteArray::number(static_cast<unsigned char>(C));
    return "[" + Items.join(';') + "]";
}

QByteArray Bytes(QByteArray const &Text)
{
    QByteArray Out;
    for (QByteArray const &Item : Text.mid(1, Text.size() - 2).split(';'))
        Out.append(static_cast<char>(Item.toInt()));
    return Out;
}

QByteArray Padded(QByteArray const &Data, char Fill)
{
    return Data + QByteArray(512 - Data.size(), Fill);
}

// Sends a request and waits for a line starting with Last.
bool Request(DrxTest::Device &D, QByteArray const &Line, QByteArray const &Last)
{
    D.Pending();
    D.Send(Line);
    return !D.WaitLine(Last).isEmpty();
}

// Sends a request that must change nothing: no bank or editing-area change
// but its echo arrives.
QList<QByteArray> Quiet(DrxTest::Device &D, QByteArray const &Line)
{
    D.Pending();
    D.Send(Line);
    QList<QByteArray> Lines = D.Collect(400);
    QList<QByteArray> Others;
    for (QByteArray const &L : Lines)
        if ((L.startsWith("EB") || L.startsWith("ER")) && !Line.endsWith(L.left(5)))
            Others << L;
    return Others;
}

// The stored values of a persistent variable in the main bank: index -> value.
QJsonObject BankValues(DrxTest::Session const &S, QString const &Name)
{
    return S.BankValues(Name);
}

// A stored byte array; empty when the index holds its default.
QByteArray BankBytes(DrxTest::Session const &S, QString const &Name, QString const &Index)
{
    QByteArray Out;
    for (QJsonValue const &Item : BankValues(S, Name).value(Index).toArray())
        Out.append(static_cast<char>(Item.toInt()));
    return Out;
}

QString EdidDecode(QByteArray const &Data)
{
    QString const Path = DrxTest::TempDir() + "/area.bin";
    DrxTest::WriteFile(Path, Data);
    QProcess P;
    P.start(QStringLiteral(DRX_EDID_DECODE), {Path});
    P.waitForFinished(20000);
    return QString::fromUtf8(P.readAllStandardOutput());
}
} // namespace

// EDID management on the real draxim driven over QVP.
class TestEdidDevice : public QObject
{
    Q_OBJECT
private slots:
    void bankRequestsAndInputs()
    {
        DrxTest::Session Session;
        Session.SetCards(Cards);
        Session.CopyFactoryEdids();
        QByteArray const Hdmi4k = File("TRV_EDID_HDMI_4K60.bin");
        QByteArray const Dp4kRb = File("TRV_EDID_DISPLAYPORT_4K60_RB.bin");
        QByteArray const Stored = File("TRV_EDID_HDMI_1080p60.bin") + QByteArray(256, '\0');
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());

            // Factory slots.
            QCOMPARE(Get(D, "101", "EBdas"), QByteArray("1"));
            QCOMPARE(Get(D, "101", "EBptc"), QByteArray("1"));
            QCOMPARE(Get(D, "101", "EBwst"), QByteArray("1"));
            QCOMPARE(Get(D, "101", "EBhcd"), QByteArray("3737276435"));
            QCOMPARE(Get(D, "101", "EBhid"), QByteArray("\"ZQX101\""));
            QCOMPARE(Get(D, "101", "EBpfn"), QByteArray("\"3840x2160 60Hz\""));
            QCOMPARE(Get(D, "101", "EBeav"), QByteArray("[1;0;0]"));
            QCOMPARE(Get(D, "101,0", "EBtyp"), QByteArray("1"));
            QCOMPARE(Get(D, "101,0", "EBhcp"), QByteArray("1"));
            QCOMPARE(Get(D, "101,0", "EBhdp"), QByteArray("0"));
            QCOMPARE(Get(D, "102", "EBpfn"), QByteArray("\"3840x2160 59.99Hz\""));
            QCOMPARE(Get(D, "118", "EBdas"), QByteArray("2"));
            QCOMPARE(Get(D, "118,1", "EBtyp"), QByteArray("6"));
            QByteArray const Dp4k = File("TRV_EDID_DISPLAYPORT_4K60.bin");
            QCOMPARE(Bytes(Get(D, "100", "EBdat")), Padded(Dp4k, char(0xFF)));
            QCOMPARE(Get(D, "5", "EBwst"), QByteArray("0"));

            // Load, label, save.
            QVERIFY(Request(D, "105,1ERloa", "ERpfn"));
            QCOMPARE(Get(D, "", "ERchs"), QByteArray("1"));
            QCOMPARE(Get(D, "", "ERdas"), QByteArray("1"));
            QCOMPARE(Get(D, "", "ERpfn"), QByteArray("\"1920x1080 60Hz\""));
            QCOMPARE(D.Ask("\"Foo\"ERlab", "ERlab"), QByteArray("ERlab\"Foo\""));
            QVERIFY(Request(D, "7,1ERsav", "EBeva7,"));
            QCOMPARE(Get(D, "7", "EBlab"), QByteArray("\"Foo\""));
            QCOMPARE(Get(D, "7", "EBwst"), QByteArray("1"));
            QCOMPARE(Get(D, "7", "EBhcd"), QByteArray("924245250"));
            QCOMPARE(Quiet(D, "105,1ERsav"), QList<QByteArray>());
            QCOMPARE(Quiet(D, "100,1ERsav"), QList<QByteArray>());
            QCOMPARE(Bytes(Get(D, "105", "EBdat")), Padded(File("TRV_EDID_HDMI_1080p60.bin"), char(0xFF)));
            QVERIFY(Request(D, "0,1ERsav", "EBwst0,1"));
            QVERIFY(Request(D, "99,1ERsav", "EBwst99,1"));

            // Template validities and a rewrite of the loaded EDID.
            QCOMPARE(Get(D, "208", "ERetv"), QByteArray("0"));
            QCOMPARE(Get(D, "207", "ERetv"), QByteArray("1"));
            QCOMPARE(Get(D, "0,0,262", "EIftv"), QByteArray("0"));
            QCOMPARE(Get(D, "31,0,100", "EIftv"), QByteArray("1"));
            QByteArray const Loaded = Bytes(Get(D, "", "ERdat"));
            QVERIFY(Request(D, "54,1ERept", "ERpfn\"1280x720 60Hz\""));
            QByteArray const Rewritten = Bytes(Get(D, "", "ERdat"));
            QCOMPARE(Rewritten.size(), 512);
            unsigned int Sum = 0;
            for (int i = 0; i < 512; ++i)
            {
                if (i < 128)
                    Sum += static_cast<unsigned char>(Rewritten.at(i));
                if (Rewritten.at(i) != Loaded.at(i))
                    QVERIFY2((i >= 54 && i <= 71) || i == 127, qPrintable(QString::number(i)));
            }
            QCOMPARE(Sum % 256, 0u);
            QVERIFY(QFile::exists(QStringLiteral(DRX_EDID_DECODE)));
            QString const Decoded = EdidDecode(Rewritten.left(256));
            QVERIFY2(QRegularExpression("DTD 1:\\s+1280x720\\s+60\\.000000 Hz").match(Decoded).hasMatch(),
                     qPrintable(Decoded));
            QCOMPARE(Quiet(D, "262,1ERept"), QList<QByteArray>());
            QCOMPARE(Bytes(Get(D, "", "ERdat")), Rewritten);

            // Inputs: HDMI 0 to 7, DisplayPort 8 to 11, SDI 12 to 15.
            QCOMPARE(Get(D, "0,0", "INpav"), QByteArray("1"));
            QCOMPARE(Bytes(Get(D, "0,0", "EIdat")), Padded(Hdmi4k, char(0xFF)));
            QCOMPARE(Get(D, "0,0", "EIdrs"), QByteArray("1"));
            QCOMPARE(Get(D, "0,0", "EIava"), QByteArray("1"));
            QCOMPARE(Get(D, "0,0", "EIval"), QByteArray("1"));
            QCOMPARE(Get(D, "0,0", "EIhcd"), QByteArray("3737276435"));
            QCOMPARE(Get(D, "0,0", "EIdae"), Get(D, "0,0", "EIdat"));
            QCOMPARE(Bytes(Get(D, "8,0", "EIdat")), Padded(Dp4kRb, char(0xFF)));
            QCOMPARE(Get(D, "8,0", "EIdrs"), QByteArray("0"));
            QCOMPARE(Get(D, "12,0", "EIava"), QByteArray("0"));

            for (QByteArray const &Input : {QByteArray("8"), QByteArray("12")})
            {
                D.Send(Input + ",0," + Text(Stored) + "EIdas");
                D.Send(Input + ",0,3EIdss");
                D.Send(Input + ",0,1EIstr");
            }
            QVERIFY(!D.WaitLine("EIhcd8,0,4057910847").isEmpty());
            QCOMPARE(Get(D, "8,0", "EIdrs"), QByteArray("3"));
            QCOMPARE(Get(D, "12,0", "EIdat"), Text(QByteArray(512, '\0')));
            QCOMPARE(Get(D, "12,0", "EIdrs"), QByteArray("1"));
            QCOMPARE(D.Shutdown(), 0);
        }
        // What the main bank holds.
        QCOMPARE(BankBytes(Session, "sEDID_IN_DATA", "8"), Stored);
        QCOMPARE(BankBytes(Session, "sEDID_IN_DATA", "12"), QByteArray());
        QCOMPARE(BankBytes(Session, "xEDID_BANK_DATA", "7"), Padded(File("TRV_EDID_HDMI_1080p60.bin"), char(0xFF)));
        QCOMPARE(BankValues(Session, "xEDID_BANK_LABEL").value("7").toString(), QString("Foo"));
        QCOMPARE(BankValues(Session, "xEDID_BANK_WAS_SETTED").value("7").toBool(), true);
        // After a restart.
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            QCOMPARE(Get(D, "7", "EBlab"), QByteArray("\"Foo\""));
            QCOMPARE(Get(D, "7", "EBwst"), QByteArray("1"));
            QCOMPARE(Get(D, "7", "EBhcd"), QByteArray("924245250"));
            QCOMPARE(Bytes(Get(D, "8,0", "EIdat")), Stored);
            QCOMPARE(Get(D, "8,0", "EIdrs"), QByteArray("1"));
            QCOMPARE(Get(D, "12,0", "EIava"), QByteArray("0"));

            // Deletes.
            QVERIFY(Request(D, "7,1EBdel", "EBlab7,"));
            QCOMPARE(Get(D, "7", "EBwst"), QByteArray("0"));
            QCOMPARE(Get(D, "7", "EBlab"), QByteArray("\"\""));
            QCOMPARE(Bytes(Get(D, "7", "EBdat")), QByteArray(512, char(0xFF)));
            QCOMPARE(Get(D, "7", "EBdas"), QByteArray("1"));
            QCOMPARE(Quiet(D, "105,1EBdel"), QList<QByteArray>());
            QCOMPARE(Get(D, "105", "EBwst"), QByteArray("1"));
            QVERIFY(Request(D, "1EBdla", "EBlab99,"));
            for (QByteArray const &Slot : {QByteArray("0"), QByteArray("99")})
            {
                QCOMPARE(Get(D, Slot, "EBwst"), QByteArray("0"));
                QCOMPARE(Bytes(Get(D, Slot, "EBdat")), QByteArray(512, char(0xFF)));
            }
            QCOMPARE(Get(D, "100", "EBwst"), QByteArray("1"));
            QCOMPARE(Get(D, "121", "EBwst"), QByteArray("1"));
            QCOMPARE(D.Shutdown(), 0);
        }
        QCOMPARE(Session.ErrorTrace().count("EDID/"), 0);
    }

    // Factory files that cannot be loaded are traced; the slots stay protected.
    void factoryFileErrors()
    {
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            QCOMPARE(Get(D, "100", "EBptc"), QByteArray("1"));
            QCOMPARE(Get(D, "100", "EBwst"), QByteArray("0"));
            // The trace writer may still be behind.
            DrxTest::WaitFor([&] { return Session.ErrorTrace().count("Failed to open protected edid file") >= 22; });
            QCOMPARE(D.Shutdown(), 0);
        }
        QString const Errors = Session.ErrorTrace();
        QCOMPARE(Errors.count("Failed to open protected edid file: media/QV_EDID/"), 22);
        QVERIFY(Errors.contains("Failed to open protected edid file: media/QV_EDID/TRV_EDID_DISPLAYPORT_1080p120.bin"));

        QDir().mkpath(Session.FilePath("media/QV_EDID"));
        DrxTest::WriteFile(Session.FilePath("media/QV_EDID/TRV_EDID_HDMI_4K60.bin"),
                           File("TRV_EDID_HDMI_4K60.bin").left(200));
        {
            DrxTest::Device D;
            QVERIFY(D.Start(Session));
            QVERIFY(D.WaitReady());
            QCOMPARE(Get(D, "101", "EBptc"), QByteArray("1"));
            QCOMPARE(Get(D, "101", "EBwst"), QByteArray("0"));
            DrxTest::WaitFor([&] { return Session.ErrorTrace().contains("Invalid Edid data file size for file"); });
            QCOMPARE(D.Shutdown(), 0);
        }
        QString const Second = Session.ErrorTrace().mid(Errors.size());
        int const Size = Second.indexOf("Unknow Edid data size");
        QVERIFY(Size >= 0);
        QVERIFY(Second.indexOf("Invalid Edid data file size for file: media/QV_EDID/TRV_EDID_HDMI_4K60.bin") > Size);
    }
};

DRX_TEST(TestEdidDevice)

#include "tst_device.moc"
