#include "drxdevice.h"
#include "drxtest.h"

namespace
{
// A preset of the native layer with the SOURCE category, padded by a long
// label-free member so that few presets make a large file.
QByteArray PresetText(int BankSlot, QByteArray const &Padding)
{
    return R"({"BankSlot": )" + QByteArray::number(BankSlot) +
           R"(, "Layer": {"0": {"xPEMEM_BANK_LAYER_CAPABILITY": "DUAL",
        "xPEMEM_BANK_INPUTNUM": "LIVE_2", "xPEMEM_BANK_COLOR_RED": 1, "xPEMEM_BANK_COLOR_GREEN": 2,
        "xPEMEM_BANK_COLOR_BLUE": 3}}, "xPEMEM_BANK_DURATION": 30, "xPEMEM_BANK_FILTER_CATEGORY": ["SOURCE"],
        "xPEMEM_BANK_FILTER_LAYER": ["NATIVE"], "xPEMEM_BANK_LABEL": "p", "Padding": [)" +
           Padding + R"(], "xPEMEM_BANK_SCREEN_HEIGHT": 720, "xPEMEM_BANK_SCREEN_WIDTH": 1280})";
}
}

// The real draxim parses a preset file of some 40 MB while another client
// is answered: the status IN_PROGRESS reaches the clients, a read sent then
// is answered before the status DONE.
class TestPresetImportEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void clientAnsweredDuringImport()
    {
        DrxTest::Session S;
        QByteArray Padding = "0";
        for (int I = 0; I < 100000; ++I)
            Padding += ",12345";
        QByteArray Text = "[";
        for (int I = 0; I < 70; ++I)
            Text += (I > 0 ? "," : "") + PresetText(I + 1, Padding);
        DrxTest::WriteFile(S.FilePath("big.json"), Text + "]");
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(D.Ask("\"" + S.FilePath("big.json").toUtf8() + "\"PMpth", "PMpth"),
                 "PMpth\"" + S.FilePath("big.json").toUtf8() + "\"");
        D.Pending();
        D.Send("1PMpim");
        QCOMPARE(D.WaitLine("PMpst", 60000), QByteArray("PMpst1"));
        D.Send("SYrdy");
        QList<QByteArray> Lines;
        while (!Lines.contains("PMpst2") && !Lines.contains("PMpst4"))
        {
            QByteArray const Line = D.WaitLine("", 120000);
            QVERIFY(!Line.isEmpty());
            Lines << Line;
        }
        QVERIFY2(Lines.indexOf("SYrdy1") >= 0 && Lines.indexOf("SYrdy1") < Lines.indexOf("PMpst2"),
                 Lines.join(" | ").left(2000).constData());
        QCOMPARE(D.Ask("70,PMiff", "PMiff"), QByteArray("PMiff70,70"));
        QCOMPARE(D.Shutdown(2), 0);
    }
};

DRX_TEST(TestPresetImportEndToEnd)
#include "tst_preset_import_e2e.moc"
