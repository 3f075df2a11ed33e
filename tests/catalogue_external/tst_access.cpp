// Catalogue rows under the external hooks: their flag words decide which
// sources may write, whether equal writes count, and when a save is asked.

#include "drxtest.h"
#include "startup_fixture.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"

#include <QSignalSpy>
#include <QTest>

class TestCatalogueAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*const");
        qRegisterMetaType<SDWord>("SDWord");
        StartUpFixture::Run();
    }

    void clientWriteNeedsBitFour()
    {
        CLASS_VARS *Var = xDEV_IS_SIMULATED_Desc;
        QSignalSpy Changes(Var, &CLASS_VARS::SIGNAL_NewValueEvent);
        Var->LinearSet(QStringList{"EXTERN"}, QVariant(true), 0);
        QCOMPARE(Changes.count(), 0);
        QCOMPARE(xDEV_IS_SIMULATED_Desc->LinearGetBoolValue(QStringList{"INTERNAL"}, 0), false);
        Var->LinearSet(QStringList{"INTERNAL"}, QVariant(true), 0);
        QCOMPARE(Changes.count(), 1);
        QCOMPARE(xDEV_IS_SIMULATED_Desc->LinearGetBoolValue(QStringList{"INTERNAL"}, 0), true);
    }

    void equalWrites()
    {
        // Bit 0 set: an equal client write is no change.
        CLASS_VARS *Setting = xRTC_TIME_ZONE_Desc;
        QSignalSpy SettingChanges(Setting, &CLASS_VARS::SIGNAL_NewValueEvent);
        Setting->LinearSet(QStringList{"EXTERN"}, QVariant(12), 0);
        QCOMPARE(SettingChanges.count(), 0);
        Setting->LinearSet(QStringList{"EXTERN"}, QVariant(13), 0);
        QCOMPARE(SettingChanges.count(), 1);
        // The label (bit 0 clear) counts an equal write as a change.
        CLASS_VARS *Label = xDEV_LABEL_Desc;
        QSignalSpy LabelChanges(Label, &CLASS_VARS::SIGNAL_NewValueEvent);
        QString const Current = Label->LinearGetValue(QStringList{"INTERNAL"}, 0, QString()).toString();
        Label->LinearSet(QStringList{"EXTERN"}, QVariant(Current), 0);
        QCOMPARE(LabelChanges.count(), 1);
        // Bit 0 clear (a request): the same value again is a change each time.
        CLASS_VARS *Request = xSHUTDOWN_REQUEST_Desc;
        QSignalSpy RequestChanges(Request, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request->LinearSet(QStringList{"EXTERN"}, QVariant(0), 0);
        Request->LinearSet(QStringList{"EXTERN"}, QVariant(0), 0);
        QCOMPARE(RequestChanges.count(), 2);
    }

    void saveRequests()
    {
        CLASS_VARS *Stored = xDEV_LABEL_Desc; // level 4
        QSignalSpy Saves(Stored, &CLASS_VARS::SIGNAL_SaveVarRequest);
        Stored->LinearSet(QStringList{"EXTERN"}, QVariant(QStringLiteral("stage left")), 0);
        QCOMPARE(Saves.count(), 1);
        Stored->LinearSet(QStringList{"MEM"}, QVariant(QStringLiteral("stage right")), 0);
        QCOMPARE(Saves.count(), 1);
        QCOMPARE(Stored->LinearGetValue(QStringList{"INTERNAL"}, 0, QString()).toString(),
                 QStringLiteral("stage right"));

        CLASS_VARS *Volatile = xSHUTDOWN_REQUEST_Desc; // not stored
        QSignalSpy NoSaves(Volatile, &CLASS_VARS::SIGNAL_SaveVarRequest);
        Volatile->LinearSet(QStringList{"EXTERN"}, QVariant(1), 0);
        QCOMPARE(NoSaves.count(), 0);
    }
};

DRX_TEST(TestCatalogueAccess)
#include "tst_access.moc"
