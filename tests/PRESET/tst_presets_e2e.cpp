#include "drxdevice.h"
#include "drxtest.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
using DrxTest::InOrder;
using DrxTest::Until;

// One answer, with room for a loaded machine.
QByteArray Ask(DrxTest::Device &D, QByteArray const &Line, QByteArray const &Code)
{
    return D.Ask(Line, Code, 20000);
}

// The lines of the variables a preset operation may write (live presets,
// bank, shadow bank, identity, master presets, screen groups); other
// managers may still be sending their start-up work.
QList<QByteArray> OfPresets(QList<QByteArray> const &Lines)
{
    QList<QByteArray> Result;
    for (QByteArray const &Line : Lines)
        for (char const *Prefix : {"PR", "PM", "PZ", "PI", "MP", "SG"})
            if (Line.startsWith(Prefix))
                Result << Line;
    return Result;
}

QByteArray Bits(int Size, int Set)
{
    QByteArrayList Values;
    for (int Bit = 0; Bit < Size; ++Bit)
        Values << (Bit == Set ? "1" : "0");
    return "[" + Values.join(';') + "]";
}

char const *Text(QList<QByteArray> const &Lines)
{
    static QByteArray Joined;
    Joined = Lines.join(" | ");
    return Joined.constData();
}

// Waits until the bank holds Value (or nothing when Value is null) at Index.
bool Stored(DrxTest::Session const &S, QString const &Name, int Index, QJsonValue const &Value)
{
    return DrxTest::WaitFor(
        [&]() {
            QJsonValue const Held = S.BankValues(Name).value(QString::number(Index));
            if (Value.isNull())
                return Held.isUndefined();
            if (Value.isDouble() && Held.isDouble())
                return static_cast<float>(Held.toDouble()) == static_cast<float>(Value.toDouble());
            return Held == Value;
        },
        20000);
}
}

// The real draxim over QVP and QVJ: a screen preset saved, recalled and
// erased, master presets in a bank and a shadow mode and their report, the
// bank on disk, and the start-up master preset after a reboot.
class TestPresetsEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void bankMasterPresetsAndStartup()
    {
        DrxTest::Session S;
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());

            // Save preview of S1 (B at AT_DOWN) into slot 5.
            QCOMPARE(Ask(D, "0,1,0,100.7PRpoh", "PRpoh"), QByteArray("PRpoh0,1,0,i42c96666"));
            QCOMPARE(Ask(D, "0,1,7,3PRinp", "PRinp"), QByteArray("PRinp0,1,7,3"));
            QCOMPARE(Ask(D, "0,25SGtup", "SGtup"), QByteArray("SGtup0,25"));
            QList<QByteArray> Lines = Until(D, "0,1,5,1PMssa", {"PIwus0,1,1"});
            QVERIFY2(InOrder(Lines, {"PMval5,1", "PIpid0,1,5", "PIwus0,1,1"}), Text(Lines));
            QCOMPARE(Ask(D, "5,0,PMpoh", "PMpoh"), QByteArray("PMpoh5,0,i42c96666"));
            QCOMPARE(Ask(D, "5,7,PMinp", "PMinp"), QByteArray("PMinp5,7,3"));
            QCOMPARE(Ask(D, "5,PMdur", "PMdur"), QByteArray("PMdur5,25"));
            QCOMPARE(Ask(D, "5,PMscw", "PMscw"), QByteArray("PMscw5,1920"));
            // The slot on disk: (slot 5, layer 0) is linear index 516.
            QVERIFY(Stored(S, "xPEMEM_BANK_POSH", 516, 100.7));
            QVERIFY(Stored(S, "xPEMEM_BANK_INPUTNUM", 523, "LIVE_3"));
            QVERIFY(Stored(S, "xPEMEM_BANK_DURATION", 4, 25));
            QVERIFY(Stored(S, "xPEMEM_BANK_WAS_SETTED", 4, true));
            // A change of the live preset marks it modified; its slot stays.
            Lines = Until(D, "0,1,7,9PRinp", {"PRinp0,1,7,9", "PIwus0,1,0"});
            QVERIFY2(Lines.contains("PIwus0,1,0"), Text(Lines));
            QCOMPARE(Ask(D, "0,1,PIpid", "PIpid"), QByteArray("PIpid0,1,5"));

            // Recall slot 5 into preview: no rescale (screen DISABLED), layer 7
            // not recalled (capability OFF), the take time comes back.
            QCOMPARE(Ask(D, "0,1,0,200PRpoh", "PRpoh"), QByteArray("PRpoh0,1,0,i43480000"));
            QCOMPARE(Ask(D, "0,40SGtup", "SGtup"), QByteArray("SGtup0,40"));
            Lines = Until(D, "5,0,1,1PMsra", {"SGupd1"});
            QVERIFY2(InOrder(Lines, {"PMsrg5,0,1,1", "PMsrg5,0,1,0", "SGupd1"}), Text(Lines));
            QCOMPARE(Ask(D, "0,1,0,PRpoh", "PRpoh"), QByteArray("PRpoh0,1,0,i42c96666"));
            QCOMPARE(Ask(D, "0,1,7,PRinp", "PRinp"), QByteArray("PRinp0,1,7,9"));
            QCOMPARE(Ask(D, "0,SGtup", "SGtup"), QByteArray("SGtup0,25"));
            QCOMPARE(Ask(D, "0,1,PIpid", "PIpid"), QByteArray("PIpid0,1,5"));
            QCOMPARE(Ask(D, "0,1,PIwus", "PIwus"), QByteArray("PIwus0,1,1"));
            QJsonObject const Answer =
                QJsonDocument::fromJson(
                    D.Qvj(
                        R"({"op":"get","path":"DeviceObject/$screen/@items/S1/$preset/@items/B/presetId/status/@props/id"})"))
                    .object();
            QCOMPARE(Answer.value("value").toInt(), 5);

            // Erase slot 5: the identity naming it goes, the slot is empty; a
            // recall of it now only updates the groups.
            Lines = Until(D, "5,1PMera", {"PMval5,0"});
            QVERIFY2(InOrder(Lines, {"PIpid0,1,0", "PMval5,0"}), Text(Lines));
            QVERIFY(Stored(S, "xPEMEM_BANK_POSH", 516, QJsonValue()));
            QVERIFY(Stored(S, "xPEMEM_BANK_WAS_SETTED", 4, QJsonValue()));
            Lines = Until(D, "5,0,1,1PMsra", {"SGupd1"});
            Lines.removeAll("PMsra5,0,1,1");
            QCOMPARE(OfPresets(Lines), QList<QByteArray>({"SGupd1"}));

            // Master slot 2 from program of S1 into bank slot 1.
            QCOMPARE(Ask(D, "0,0,0,100.7PRpoh", "PRpoh"), QByteArray("PRpoh0,0,0,i42c96666"));
            QCOMPARE(Ask(D, Bits(48, 0) + "MPcfs", "MPcfs"), "MPcfs" + Bits(48, 0));
            Lines = Until(D, "2,1MPcsa", {"MPbva2,1"});
            QVERIFY2(InOrder(Lines, {"PMval1,1", "MPpid0,2", "MPbva2,1"}), Text(Lines));
            QCOMPARE(Ask(D, "2,0,MPbpm", "MPbpm"), QByteArray("MPbpm2,0,1"));

            // Master slot 500 from program of A24 into its shadow slot.
            QCOMPARE(Ask(D, "3MPsmo", "MPsmo"), QByteArray("MPsmo3"));
            QCOMPARE(Ask(D, Bits(48, 47) + "MPcfs", "MPcfs"), "MPcfs" + Bits(48, 47));
            Lines = Until(D, "500,1MPcsa", {"MPbva500,1"});
            QVERIFY2(InOrder(Lines, {"MPsha500,1", "MPspe500,47,24047", "PZval24047,1", "MPbva500,1"}), Text(Lines));
            QVERIFY(Stored(S, "xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM", 499 * 48 + 47, 24047));
            QVERIFY(Stored(S, "xMASTERMEM_BANK_WAS_SETTED", 499, true));
            QVERIFY(Stored(S, "xMASTERMEM_BANK_WAS_SETTED", 1, true));
            QVERIFY(Stored(S, "xMASTERMEM_BANK_SCREEN_PEMEM", 48, QJsonValue()));
            QVERIFY(Stored(S, "xPEMEM_SHADOW_BANK_WAS_SETTED", 24046, true));

            // Recalled into program: the live preset names no slot and is
            // marked unmodified once the screen manager has the request.
            Lines = Until(D, "500,0,1MPcre", {"SGupd1", "PIwus47,0,1"});
            QVERIFY2(InOrder(Lines, {"MPcrg500,0,1", "MPcrg500,0,0", "SGupd1"}), Text(Lines));
            QCOMPARE(Ask(D, "47,0,PIpid", "PIpid"), QByteArray("PIpid47,0,0"));

            // A cut of group 0 withdraws master slot 2 recalled into program.
            Lines = Until(D, "2,0,1MPcre", {"MPcrg2,0,0", "SGupd1"});
            QVERIFY2(Lines.contains("MPpid0,2"), Text(Lines));
            Lines = Until(D, "0,1SGtfr", {"MPpid0,0"});
            QVERIFY2(InOrder(Lines, {"SGsta0,1", "MPpid0,0"}), Text(Lines));

            // Start-up mode: master preset 2.
            QCOMPARE(Ask(D, "1SMsmd", "SMsmd"), QByteArray("SMsmd1"));
            QCOMPARE(Ask(D, "2SMsmp", "SMsmp"), QByteArray("SMsmp2"));
            QCOMPARE(D.Shutdown(1), 1);
        }
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            QCOMPARE(Ask(D, "1,PMval", "PMval"), QByteArray("PMval1,1"));
            QCOMPARE(Ask(D, "500,MPbva", "MPbva"), QByteArray("MPbva500,1"));
            // The end of the screen configuration bridge recalled master
            // preset 2 into program, then preview, as stored, before the
            // device said it is ready.
            QCOMPARE(Ask(D, "0,MPpid", "MPpid"), QByteArray("MPpid0,2"));
            QCOMPARE(Ask(D, "1,MPpid", "MPpid"), QByteArray("MPpid1,2"));
            QCOMPARE(Ask(D, "0,0,0,PRpoh", "PRpoh"), QByteArray("PRpoh0,0,0,i42c96666"));
            QCOMPARE(Ask(D, "0,1,0,PRpoh", "PRpoh"), QByteArray("PRpoh0,1,0,i42c96666"));
            QCOMPARE(Ask(D, "0,1,PIpid", "PIpid"), QByteArray("PIpid0,1,1"));
            QCOMPARE(D.Shutdown(2), 0);
        }
        QVERIFY2(!S.ErrorTrace().contains("PRESET/"), qPrintable(S.ErrorTrace()));
    }
};

DRX_TEST(TestPresetsEndToEnd)
#include "tst_presets_e2e.moc"
