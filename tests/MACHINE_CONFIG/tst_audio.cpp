#include "drxtest.h"

#include "mc_fixture.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassAudioManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

// Audio modes offered, audio-mode status and the Dante interface.
class TestAudioManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { McFixture_Catalogue(); }
    void init() { McFixture_Reset(); }

    void modeToStatus_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::newRow("DISABLE") << 0 << 1;
        QTest::newRow("AUTO") << 1 << 6;
        QTest::newRow("2_CHANNELS") << 2 << 6;
        QTest::newRow("4_CHANNELS") << 3 << 7;
        QTest::newRow("6_CHANNELS") << 4 << 8;
        QTest::newRow("8_CHANNELS") << 5 << 9;
        QTest::newRow("out of range") << 6 << 6;
        QTest::newRow("negative") << -1 << 6;
    }
    void modeToStatus()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QCOMPARE(MACHINE_CONFIG_AUDIO_MANAGER::AudioModeToStatus(mode), status);
    }

    void initialStateAndChanges()
    {
        QBitArray const All = ENUM_OUTPUT_AUDIO_MODE_Desc->GetAllTrueBitArray();
        QBitArray const None = ENUM_OUTPUT_AUDIO_MODE_Desc->GetAllFalseBitArray();
        // Output 0: plug, on screen S1, 8 channels. Output 1: plug, on no
        // screen, disabled. Output 2: no plug, on screen A1, disabled.
        xOUT_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {0, 0});
        xOUT_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {1, 0});
        xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 1, {0});
        xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 25, {2});
        xOUT_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 5, {0, 0});
        xOUT_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {1, 0});
        xOUT_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {2, 0});
        // Monitoring output 1 is in use: no initial status.
        xMONITORING_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {1});
        xMONITORING_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {0, 0});
        xMONITORING_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 3, {1, 0});
        QCoreApplication::processEvents();

        MACHINE_CONFIG_AUDIO_MANAGER Audio(nullptr);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_AVAILABLE_Desc, {0, 0}).toBitArray(), All);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_AVAILABLE_Desc, {1, 0}).toBitArray(), All);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_AVAILABLE_Desc, {2, 0}).toBitArray(), None);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {0, 0}).toInt(), 9);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {1, 0}).toInt(), 0);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {2, 0}).toInt(), 0);
        for (int Monitoring = 0; Monitoring < 2; ++Monitoring)
            QCOMPARE(McFixture_Get(xMONITORING_PLUG_AUDIO_MODE_AVAILABLE_Desc, {Monitoring, 0}).toBitArray(), All);
        QCOMPARE(McFixture_Get(xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc, {0, 0}).toInt(), 1);
        QCOMPARE(McFixture_Get(xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc, {1, 0}).toInt(), 0);
        QCOMPARE(McFixture_Get(xAUDIO_DANTE_GLOBAL_STATUS_Desc).toInt(), 2);
        for (int Channel = 0; Channel < 64; ++Channel)
            QVERIFY(McFixture_Get(xAUDIO_DANTE_CHANNEL_AVAILABLE_Desc, {Channel}).toBool());

        // Later choices update any plug, also one without a plug or a screen.
        xOUT_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 3, {2, 0});
        xOUT_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {1, 0});
        xMONITORING_PLUG_AUDIO_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 5, {1, 0});
        QTRY_COMPARE(McFixture_Get(xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc, {1, 0}).toInt(), 9);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {2, 0}).toInt(), 7);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {1, 0}).toInt(), 6);
        QCOMPARE(McFixture_Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, {0, 0}).toInt(), 9);
    }
};

DRX_TEST(TestAudioManager)
#include "tst_audio.moc"
