// The two start-up initialisers on a first start in an empty session folder:
// order of their steps, the banks' folders and version, the level-6 save
// gating and the lists.

#include "drxtest.h"
#include "startup_fixture.h"

#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"

#include <QDir>
#include <QTest>

// All cases read the state left by the single start-up in initTestCase. Qt Test runs the slots in
// declaration order, and levelSixNotSaved, which changes values, comes after the cases that check
// the first-start state.
class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StartUpFixture::Run(); }

    void order()
    {
        // 2195 is also the index at which preferencesAppendedLast expects the preferences to
        // begin, and 1.1 is the version firstStartFolders expects, so these figures change
        // together.
        QStringList const Expected{"VarPrefExt_Init:0", "VarInt_Init:2195",  "VarPub_Init",     "VarSpec_Init",
                                   "StartUpDone:2195",  "UpdaterVersionGet", "CheckCompat:1.1", "CreateDieseManager"};
        // Comparing the whole list makes a missing, extra or swapped step fail alike.
        QCOMPARE(StartUpFixture::Calls(), Expected);
        QVERIFY(VarsMemFatObj != nullptr);
    }

    void firstStartFolders()
    {
        QDir const Session(StartUpFixture::SessionPath());
        for (char const *Folder : {"QV_USER_INTERNAL/SavePrefVarFileBank", "QV_USER_INTERNAL/SaveVarFileBank",
                                   "QV_USER_INTERNAL/SaveDimensionsFileBank"})
            QVERIFY2(Session.exists(QString::fromLatin1(Folder)), Folder);
        // No version file and no saved dimensions: the stored version is "1.1".
        QCOMPARE(VARSMANAGER_StoredVersion(), QStringLiteral("1.1"));
    }

    void preferencesAppendedLast()
    {
        QCOMPARE(VAR_EXT_Desc_List.size(), 2207);
        // mid without a length runs to the end of the list: 2207 - 2195 = 12 preferences, compared
        // in order.
        QCOMPARE(VAR_EXT_Desc_List.mid(2195), StartUpFixture::Preferences());
        QCOMPARE(StartUpFixture::DieseListSize(), 2207);
        QCOMPARE(StartUpFixture::DieseSources(), QStringLiteral("DIESE EXTERN"));
        // QCOMPARE wants both sides of one type, hence the cast to the base class pointer.
        QCOMPARE(StartUpFixture::DieseRequest(), static_cast<CLASS_VARS *>(xDIESE_Desc));
    }

    void levelSixList()
    {
        QCOMPARE(VarsMemWaitPresetList.size(), 69);
        // The one entry without the xPE_ prefix has to be the last one; the loop below lets it
        // pass by its pointer.
        QCOMPARE(VarsMemWaitPresetList.last(), static_cast<CLASS_VARS *>(xSCREENAUXGROUP_STATUS_Desc));
        for (CLASS_VARS *Var : VarsMemWaitPresetList)
            QVERIFY(Var->GetVarName().startsWith("xPE_") || Var == xSCREENAUXGROUP_STATUS_Desc);
    }

    // The start-up screen mode is not 2, so a level-6 change is not saved,
    // while a level-4 change is.
    void levelSixNotSaved()
    {
        // Checked first, so that a different screen mode fails here and not as a puzzling file
        // count further down.
        QVERIFY(xSTARTUP_MEM_SCREEN_MODE_Desc->InternalGetValue(QStringList{"INTERNAL"}, 0, QString()) != 2);
        xPE_POSH_Desc->LinearSet(QStringList{"EXTERN"}, QVariant(100.0f), 0);
        xRTC_TIME_ZONE_Desc->LinearSet(QStringList{"EXTERN"}, QVariant(3), 0);
        // The flush has to come before the folder is listed, or the counts would be taken too
        // early.
        VarsMemFatObj->FlushBanks();
        QDir const Bank(StartUpFixture::SessionPath() + "/QV_USER_INTERNAL/SaveVarFileBank");
        QStringList const Entries = Bank.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // A folder that does not exist counts as 0 files.
        auto Files = [&Bank](QString const &Folder) {
            return QDir(Bank.absoluteFilePath(Folder)).entryList(QDir::Files).size();
        };
        // This proves that the flush does write files; without it the zero counts below would also
        // pass if nothing were saved at all. The folder name is the variable name, two underscores
        // and the variable's ID.
        QVERIFY(Files(QStringLiteral("xRTC_TIME_ZONE__%1").arg(xRTC_TIME_ZONE_Desc->GetVarID())) > 0);
        // The level-6 variables' stored files are erased and not written again.
        for (QString const &Entry : Entries)
            if (Entry.startsWith(QLatin1String("xPE_")) || Entry.startsWith(QLatin1String("xSCREENAUXGROUP_STATUS")))
                QVERIFY2(Files(Entry) == 0, qPrintable(Entry));
    }

    void storedVersion_data()
    {
        // Only "0.0.0" counts as no version, and then the saved dimensions decide: 1.2 with them,
        // 1.1 without. Another version is kept whatever dims says, even one as close as 0.0.1.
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
};

// The moc include below has to follow the class, because the Q_OBJECT class is defined in this
// .cpp and the generated code needs its full definition.
DRX_TEST(TestStartUp)
#include "tst_startup.moc"
