/*
 * Steps a manual clock and checks when the widget manager copies settings into their status twins.
 * A rig resets the catalogue, makes some settings differ from their twins and then builds the
 * manager; the tests advance the clock and ask which linear indexes still differ. The catalogue is
 * shared by the whole process, so each test builds its own rig to start from defaults.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "MTVW/MTVW_ClassMtvwWidgetManager.h"
#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <memory>

using PcFixture::Set;

namespace
{
// Setting and status twin, in copy order.
QList<QPair<CLASS_VARS *, CLASS_VARS *>> Twins()
{
    return {{xMTVW_WIDGET_ENABLE_Desc, xMTVW_WIDGET_STATUS_ENABLE_Desc},
            {xMTVW_WIDGET_POSH_Desc, xMTVW_WIDGET_STATUS_POSH_Desc},
            {xMTVW_WIDGET_POSV_Desc, xMTVW_WIDGET_STATUS_POSV_Desc},
            {xMTVW_WIDGET_SIZEH_Desc, xMTVW_WIDGET_STATUS_SIZEH_Desc},
            {xMTVW_WIDGET_SIZEV_Desc, xMTVW_WIDGET_STATUS_SIZEV_Desc}};
}

QVariant At(CLASS_VARS *Var, int Linear)
{
    return Var->LinearGet(VAR_EVT_SRC_INTERNAL, Linear);
}

// Linear indexes of the widgets whose twins differ from their settings.
QList<int> Differing()
{
    QList<int> List;
    // The last index, {1, 63}, is 1 * 64 + 63 = 127. The break lists a widget once even when
    // several twins differ, and the ascending order lets tests compare whole lists.
    for (int Linear = 0; Linear < 128; ++Linear)
        for (auto const &Twin : Twins())
            if (At(Twin.first, Linear) != At(Twin.second, Linear))
            {
                List << Linear;
                break;
            }
    return List;
}

// Writes a twin away from its setting, as a stale status would be.
void Spoil(int Linear)
{
    // Counting from the setting, not from the twin, makes the two differ whatever the twin held:
    // 400 gives 401.
    xMTVW_WIDGET_STATUS_SIZEH_Desc->LinearSet(VAR_EVT_SRC_INIT, At(xMTVW_WIDGET_SIZEH_Desc, Linear).toInt() + 1,
                                              Linear);
}

struct WIDGET_RIG
{
    WIDGET_RIG()
    {
        PcFixture::ResetAll();
        // Settings that differ from their twins' defaults.
        Set(xMTVW_WIDGET_SIZEH_Desc, {1, 63}, 400);
        Set(xMTVW_WIDGET_POSV_Desc, {0, 9}, 77);
        // Negating the twin's own value makes the two differ whatever its default is.
        Set(xMTVW_WIDGET_ENABLE_Desc, {0, 0},
            !xMTVW_WIDGET_STATUS_ENABLE_Desc->LinearGet(VAR_EVT_SRC_INTERNAL, 0).toBool());
        // Handlers queued by these writes run before the manager exists, so the first copy stems
        // from its construction alone.
        PcFixture::Settle();
        Manager.reset(new CLASS_MTVW_WIDGET_MANAGER(nullptr));
    }
    ~WIDGET_RIG()
    {
        Manager.reset();
        PcFixture::Settle();
    }
    std::unique_ptr<CLASS_MTVW_WIDGET_MANAGER> Manager;
};
}

// Multiviewer widget status twins on a catalogue in memory, on the manual clock.
class TestMtvwWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }
    void cleanup()
    {
        QStringList const Errors = PcFixture::TakeErrors();
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    }

    void firstCopyOfEveryWidget()
    {
        WIDGET_RIG Rig;
        QCOMPARE(Rig.Manager->GetUpdateTimer().interval(), 100);
        QVERIFY(Rig.Manager->GetUpdateTimer().objectName().isEmpty());
        QList<int> const Before = Differing();
        for (int Linear : {0, 9, 127})
            QVERIFY(Before.contains(Linear));
        // Stopping at 99 ms and then adding 1 pins the copy to 100 ms after construction.
        PRECONFIG_ClockAdvance(99);
        QCOMPARE(Differing(), Before);
        PRECONFIG_ClockAdvance(1);
        QCOMPARE(Differing(), QList<int>{});
        QCOMPARE(At(xMTVW_WIDGET_STATUS_SIZEH_Desc, 127).toInt(), 400);
    }

    // A source or OSD change copies the five twins of that widget only.
    void changeCopiesOneWidget_data()
    {
        QTest::addColumn<int>("setting"); // position in the seven watched settings
        QTest::newRow("enable") << 0;
        QTest::newRow("osd") << 1;
        QTest::newRow("source") << 2;
        QTest::newRow("size") << 5;
    }
    void changeCopiesOneWidget()
    {
        QFETCH(int, setting);
        WIDGET_RIG Rig;
        // This uses up the first full copy; left pending, it would mend both widgets spoiled below
        // and hide which one the change reaches.
        PRECONFIG_ClockAdvance(100);
        Spoil(20);
        Spoil(21);
        CLASS_VARS *const Watched[] = {xMTVW_WIDGET_ENABLE_Desc, xMTVW_WIDGET_SHOW_OSD_Desc, xMTVW_WIDGET_SOURCE_Desc,
                                       xMTVW_WIDGET_POSH_Desc,   xMTVW_WIDGET_POSV_Desc,     xMTVW_WIDGET_SIZEH_Desc,
                                       xMTVW_WIDGET_SIZEV_Desc};
        CLASS_VARS *const Var = Watched[setting];
        QVariant const Old = At(Var, 20);
        // The value must differ from the old one to count as a change: a flag flips, 0 becomes 1
        // and 400 becomes 399.
        QVariant const New = Var == xMTVW_WIDGET_ENABLE_Desc ? QVariant(!Old.toBool())
                                                             : QVariant(Old.toInt() == 0 ? 1 : Old.toInt() - 1);
        Var->LinearSet(VAR_EVT_SRC_INIT, New, 20);
        PRECONFIG_ClockAdvance(100);
        // Widget 20 is mended even when the changed setting has no twin (OSD, source); widget 21,
        // whose settings did not change, stays wrong.
        QCOMPARE(Differing(), QList<int>{21});
    }

    // A burst on two widgets: one run, 100 ms after the first change, lower
    // linear index first.
    void burstGivesOneRun()
    {
        WIDGET_RIG Rig;
        PRECONFIG_ClockAdvance(100);
        QList<int> Copied;
        QMetaObject::Connection const Watch = QObject::connect(
            xMTVW_WIDGET_STATUS_POSH_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
            [&Copied](CLASS_VARS *, QStringList const &, int Linear, QVariant const &) { Copied << Linear; });
        xMTVW_WIDGET_POSH_Desc->LinearSet(VAR_EVT_SRC_INIT, 500, 90);
        PRECONFIG_ClockAdvance(60);
        xMTVW_WIDGET_POSH_Desc->LinearSet(VAR_EVT_SRC_INIT, 600, 5);
        xMTVW_WIDGET_POSH_Desc->LinearSet(VAR_EVT_SRC_INIT, 700, 90);
        // This brings the clock to 99 ms after the first write. If the writes at 60 ms restarted
        // the delay, the run would come at 160 ms, not 100.
        PRECONFIG_ClockAdvance(39);
        QCOMPARE(Copied, QList<int>{});
        PRECONFIG_ClockAdvance(1);
        QCOMPARE(Copied, (QList<int>{5, 90}));
        QCOMPARE(At(xMTVW_WIDGET_STATUS_POSH_Desc, 90).toInt(), 700);
        QVERIFY(!Rig.Manager->GetUpdateTimer().isActive());
        QObject::disconnect(Watch);
    }
};

DRX_TEST(TestMtvwWidgets)
#include "tst_mtvw_widgets.moc"
