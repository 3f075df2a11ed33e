/*
 * Starts the screen module with SCREEN_Init() and checks which managers react to a variable
 * change, and in which order. The test finds the managers through the event loop: an
 * application-wide event filter logs the receiver of each queued call, and Kind() turns a receiver
 * into a short name by its type. The log has to be emptied after the start-up, or those calls
 * would stand ahead of the ones under test.
 */
#include "canvas_fixture.h"
#include "drxtest.h"

#include "SCREEN/SCREEN_ClassCanvasScreenManager.h"
#include "SCREEN/SCREEN_ClassControlManager.h"
#include "SCREEN/SCREEN_ClassScreenManager.h"
#include "SCREEN/SCREEN_ClassSoftedgeManager.h"
#include "SCREEN/SCREEN_ClassStatusManager.h"
#include "SCREEN/SCREEN_Init.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QEvent>

namespace
{
// The receivers of queued calls, in delivery order.
class DELIVERIES : public QObject
{
public:
    QList<QObject *> Receivers;
    bool eventFilter(QObject *Receiver, QEvent *Event) override
    {
        if (Event->type() == QEvent::MetaCall)
            Receivers << Receiver;
        // False lets the event go on to its receiver; true would swallow the queued call and the
        // managers would not see the change.
        return false;
    }
};

QString Kind(QObject *Object)
{
    if (dynamic_cast<CLASS_SCREEN_MANAGER *>(Object))
        return "screen";
    if (dynamic_cast<CLASS_SOFTEDGE_MANAGER *>(Object))
        return "softedge";
    if (dynamic_cast<CLASS_STATUS_MANAGER *>(Object))
        return "status";
    if (dynamic_cast<CLASS_CONTROL_MANAGER *>(Object))
        return "control";
    if (dynamic_cast<CLASS_CANVAS_SCREEN_MANAGER *>(Object))
        return "canvas";
    // An empty name stands for a receiver that is none of the five; the caller skips it.
    return QString();
}
}

// The screen module start-up: the five managers, and the order in which a
// change reaches those that watch it.
class TestScreenInit : public QObject
{
    Q_OBJECT
private slots:
    void managersInCreationOrder()
    {
        CanvasFixture::Reset();
        CanvasFixture::SetSynchronised(false);
        ScreenFixture::Settle();
        DELIVERIES Deliveries;
        QCoreApplication::instance()->installEventFilter(&Deliveries);
        SCREEN_Init();
        ScreenFixture::Settle();
        Deliveries.Receivers.clear();

        CanvasFixture::Set(xSCREEN_CANVAS_MODE_Desc, {0}, 0);
        ScreenFixture::Settle();
        QStringList Order;
        for (QObject *Receiver : Deliveries.Receivers.mid(0, 3))
            Order << Kind(Receiver);
        QCOMPARE(Order, QStringList({"screen", "softedge", "canvas"}));

        // One of each: the control and the canvas managers watch the screen
        // mode, the status manager the group status.
        CanvasFixture::Set(xSCREEN_STATUS_MODE_Desc, {0}, 1);
        CanvasFixture::Set(xSCREENAUXGROUP_STATUS_Desc, {0}, 1);
        ScreenFixture::Settle();
        QCoreApplication::instance()->removeEventFilter(&Deliveries);
        QMap<QString, QObject *> Managers;
        for (QObject *Receiver : Deliveries.Receivers)
        {
            QString const Name = Kind(Receiver);
            if (Name.isEmpty())
                continue;
            QVERIFY(!Managers.contains(Name) || Managers.value(Name) == Receiver);
            Managers.insert(Name, Receiver);
        }
        // QMap keeps its keys sorted, so the expected names are alphabetical and say nothing about
        // delivery order.
        QCOMPARE(Managers.keys(), QStringList({"canvas", "control", "screen", "softedge", "status"}));
        for (QObject *Manager : Managers)
        {
            // The managers have no QObject parent that would delete them, so the test does it.
            QVERIFY(Manager->parent() == nullptr);
            delete Manager;
        }
        ScreenFixture::Settle();
    }
};

DRX_TEST(TestScreenInit)
#include "tst_screen_init.moc"
