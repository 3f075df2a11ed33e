// The two start-up initialisers: order of their steps, the preference bank
// before the external catalogue, the level-6 save gating and the lists.

#include "drxtest.h"
#include "startup_fixture.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/external/VARSMANAGER_StartUp.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QTest>

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StartUpFixture::Run(); }

    void order()
    {
        QStringList const Expected{
            "VarPrefExt_Init", "CreateMemFat", "CreatePrefBank", "AddVar:FILE_PREF_BANK", "LoadBank:FILE_PREF_BANK",
            "RecallBank:FILE_PREF_BANK", "VarInt_Init:2195", "VarPub_Init", "VarSpec_Init", "StartUpDone:2195",
            "CreateMainBank:3.4.5", "AddVar:FILE_BANK", "LoadBank:FILE_BANK", "RecallBank:FILE_BANK",
            "SwitchToSaveMode", "CheckCompat:1.2", "CreateDieseManager"};
        QCOMPARE(StartUpFixture::Calls(), Expected);
        // The preference bank is recalled before any external variable exists.
        QCOMPARE(StartUpFixture::ExternalCountAtPrefRecall(), 0);
    }

    void preferencesAppendedLast()
    {
        QCOMPARE(VAR_EXT_Desc_List.size(), 2207);
        QCOMPARE(VAR_EXT_Desc_List.mid(2195), StartUpFixture::Preferences());
        QCOMPARE(StartUpFixture::DieseListSize(), 2207);
        QCOMPARE(StartUpFixture::DieseSources(), QStringLiteral("DIESE EXTERN"));
        QCOMPARE(StartUpFixture::DieseRequest(), static_cast<CLASS_VARS *>(xDIESE_Desc));
    }

    void levelSixSavingOff()
    {
        QCOMPARE(VarsMemWaitPresetList.size(), 69);
        QCOMPARE(VarsMemWaitPresetList.last(), static_cast<CLASS_VARS *>(xSCREENAUXGROUP_STATUS_Desc));
        for (CLASS_VARS *Var : VarsMemWaitPresetList)
            QVERIFY(Var->GetVarName().startsWith("xPE_") || Var == xSCREENAUXGROUP_STATUS_Desc);
        // The recalled screen mode is 1, so every level-6 variable stops saving, in list order.
        QCOMPARE(xSTARTUP_MEM_SCREEN_MODE_Desc->InternalGetValue(QStringList{"INTERNAL"}, 0, QString()), 1);
        QCOMPARE(StartUpFixture::SaveOff(), VarsMemWaitPresetList);
    }

    void storedVersion_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("dims");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no version, no dims") << "0.0.0" << false << "1.1";
        QTest::newRow("no version, dims") << "0.0.0" << true << "1.2";
        QTest::newRow("version kept") << "2.7.1" << true << "2.7.1";
        QTest::newRow("version kept without dims") << "0.0.1" << false << "0.0.1";
    }

    void storedVersion()
    {
        QFETCH(QString, old);
        QFETCH(bool, dims);
        QFETCH(QString, stored);
        QCOMPARE(VARSMANAGER_StoredVersionFromRecall(old, dims), stored);
    }

    void storedVersionSetDuringSaveSwitch() { QCOMPARE(VARSMANAGER_StoredVersion(), QStringLiteral("1.2")); }
};

DRX_TEST(TestStartUp)
#include "tst_startup.moc"
