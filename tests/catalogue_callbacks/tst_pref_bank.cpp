/*
 * Runs the preferences through two simulated program starts on one temporary directory, to show
 * that stored values survive in the bank. Each PrefRun creates the variables, recalls the bank
 * into them and, when destroyed, flushes it and releases them. The second run can therefore get
 * the changed values from disk only. The command twins are not in the bank; they are filled by the
 * recall of their stored partners.
 */
#include "drxtest.h"

#include "cb_fixture.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QTemporaryDir>

#include <memory>

namespace
{
// One start of the program as far as the preferences go: create them, run
// their init, then load and recall the preference bank.
struct PrefRun
{
    // Fat gets a raw pointer to this bank, so the bank must outlive it.
    std::unique_ptr<CLASS_VARS_BANK_FILE> Bank;
    std::unique_ptr<CLASS_VARS_MEM_FAT> Fat;

    explicit PrefRun(QString const &Root)
    {
        VarPrefExt_Init();
        for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
            Var->InitVar();
        // Recalled values are written with the source "MEM", the one that is mirrored to the
        // command twins. The paths depend on Root alone, so two runs with one Root share their
        // files.
        Bank.reset(new CLASS_VARS_BANK_FILE(VAR_EVT_SRC_MEM, QString::fromLatin1(VAR_EXT_PREF_BANK_NAME),
                                            Root + "/QV_USER_INTERNAL/SavePrefVarFileBank",
                                            Root + "/QV_USER_INTERNAL/SaveDimensionsFileBank", true, QString(), nullptr,
                                            CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR));
        Fat.reset(new CLASS_VARS_MEM_FAT);
        Fat->AddBank(Bank.get());
        // Commands are not memorised and stay out of the bank.
        for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
            if (VarsHelpers_IsMemorised(Var))
                Fat->AddVar(Var);
        Fat->LoadBank(QString::fromLatin1(VAR_EXT_PREF_BANK_NAME), nullptr, nullptr);
        Fat->RecallBank(QString::fromLatin1(VAR_EXT_PREF_BANK_NAME));
        // Comes after the recall, once the variables hold their loaded values.
        Fat->SwitchToSaveMode();
    }
    ~PrefRun()
    {
        // The order matters: flush while the variables still exist, drop Fat before the bank it
        // points to, and release the variables last.
        Fat->FlushAndStopBanks();
        Fat.reset();
        Bank.reset();
        VarPrefExt_Release();
    }
};

QByteArray Bytes(CLASS_VARS_BYTE_ARRAY *Var)
{
    QByteArray Out;
    Var->LinearGetByteArrayValue(VAR_EVT_SRC_INTERNAL, 0, Out);
    return Out;
}
}

class TestPrefBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        CbFixture_Foundations();
        // VarPrefExt_Init creates nothing when the variables already exist, so leftovers have to
        // go before the first PrefRun.
        VarPrefExt_Release();
    }

    // Stored preferences survive a restart and reach their command twins.
    void recalledFromPreferenceBank()
    {
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        QByteArray const Address("\x0A\x01\x02\x03", 4);
        {
            PrefRun First(Dir.path());
            QByteArray const Factory("\xC0\xA8\x02\x8C", 4);
            // These bytes are 192, 168, 2 and 140: with no bank file yet, the recall leaves the
            // defaults alone.
            QCOMPARE(Bytes(xPREF_USER_LAN_V4_DEVICE_IP_Desc), Factory);
            QCOMPARE(Bytes(xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc), Factory);
            QCOMPARE(xPREF_USER_SCREEN_IS_SEAMLESS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
            xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_INTERNAL, Address, 0);
            xPREF_USER_SCREEN_IS_SEAMLESS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, 0);
            xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, 0);
            // An internal write does not reach the twin.
            QCOMPARE(Bytes(xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc), Factory);
        }
        {
            // The block above has ended, so the first run has already flushed its changes.
            PrefRun Second(Dir.path());
            QCOMPARE(Bytes(xPREF_USER_LAN_V4_DEVICE_IP_Desc), Address);
            // In the first run this twin held the factory address to the end, so the new one can
            // only have come through the recall.
            QCOMPARE(Bytes(xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc), Address);
            QCOMPARE(xPREF_USER_SCREEN_IS_SEAMLESS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
            QCOMPARE(xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
            QCOMPARE(xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0),
                     true);
            QCOMPARE(xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0),
                     true);
            // Not changed in the first run, so it still has its default.
            QCOMPARE(xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        }
    }
};

DRX_TEST(TestPrefBank)
#include "tst_pref_bank.moc"
