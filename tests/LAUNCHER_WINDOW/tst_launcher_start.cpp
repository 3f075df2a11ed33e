// The launcher's start with many saved sessions: nothing is marked changed
// that the user did not change, the session shown is the one selected, and
// an edit made at once counts.
#include "drxtest.h"
#include "fake_window_manager.h"
#include "launcher_fixture.h"
#include "launcher_sessions.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "launcher_gui/GUI_ClassDeviceConfig.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>

using namespace LauncherTest;

namespace
{
// The tile lies whole in its list's view.
bool TileInView(CLASS_GLOBAL_SESSION *List, QWidget *Tile)
{
    auto *Scroll = List->findChild<QScrollArea *>();
    QRect const Rect(Tile->mapTo(Scroll->viewport(), QPoint(0, 0)), Tile->size());
    return Scroll->viewport()->rect().contains(Rect);
}
}

class TestLauncherStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MakeFakeSimulatorRun(); }

    // 32 or 52 saved sessions of every device type: once the window is up
    // and every queued step has run, no session is unsaved, Save and
    // Discard are off, Start is on, and the form shown is the one of the
    // selected tile, which is in view. A close asks nothing.
    void manySessionsStartUnchanged_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("32 sessions") << 32;
        QTest::newRow("52 sessions") << 52;
    }

    void manySessionsStartUnchanged()
    {
        QFETCH(int, count);
        Environment Env;
        LauncherSessions::MakeSessions(count, LauncherSessions::SettingsOfEachType());
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        QCOMPARE(Back->Sessions().size(), count);
        QVERIFY(WaitFor([&] {
            for (CLASS_MAIN_BACKEND::T_SESSION const *Session : Back->Sessions())
                if (!Session->Tracking)
                    return false;
            return true;
        }));
        // Past the change tracking's start and the queued chains of the forms.
        Settle(1000);
        QCOMPARE(Back->UnsavedSessions(), QStringList());
        for (CLASS_MAIN_BACKEND::T_SESSION const *Session : Back->Sessions())
            QVERIFY2(!Session->Modified, qPrintable(Session->Name));
        CLASS_START_WINDOW *Start = Main->StartWindow();
        QVERIFY(!Start->SaveButton()->isEnabled() && !Start->DiscardButton()->isEnabled());
        QVERIFY(Start->StartButton()->isEnabled());
        int const Current = Main->GetCurrentSessionIndex();
        QVERIFY(Current >= 0);
        for (int i = 0; i < count; ++i)
            QCOMPARE(Launcher::FormOf(Back->Sessions().at(i))->isVisible(), i == Current);
        QCOMPARE(Launcher::FormOf(Back->Sessions().at(Current))->GetSessionName(),
                 Main->GetSessionWidget(Current)->GetSessionName());
        QVERIFY(WaitFor([&] { return TileInView(Main->SessionList(), Main->GetSessionWidget(Current)); }));
        QVERIFY(SaveShot(Window, QString("launcher-start-%1-sessions.png").arg(count)));
        QVERIFY(Window->close());
        QVERIFY(Env.Questions.isEmpty());
        QVERIFY(Env.Boxes.isEmpty());
    }

    // Each device type's form: a combo box only where a slot offers cards
    // (none over the "Configuration" label), the ordering row for the two
    // models that have an ordering number.
    void everyTypeShowsItsSlots()
    {
        Environment Env;
        Launcher L;
        L.New();
        CLASS_GLOBAL_SETUP *Form = L.Form();
        for (int Type = 0; Type < LauncherSessions::DeviceTypes; ++Type)
        {
            QTest::mouseClick(Form->Platform()->TypeButton(Type), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Form->GetConfig().value(1) == Type; }));
            Settle();
            CLASS_DEVICE_CONFIGURATION *Device = Form->DeviceConfiguration();
            QList<int> const Choices = CLASS_DEVICE_CONFIGURATION::SlotChoices(Type);
            for (int Slot = 0; Slot < CLASS_DEVICE_CONFIGURATION::SLOT_COUNT; ++Slot)
                QCOMPARE(Device->SlotCombo(Slot)->isVisible(), Choices.at(Slot) > 0);
            for (QComboBox *Combo : Device->findChildren<QComboBox *>())
                QVERIFY2(!Combo->isVisible() || Combo->count() > 0, qPrintable(QString("type %1").arg(Type)));
            QCOMPARE(Form->OrderingRow()->isVisible(), Type == 5 || Type == 6);
            QVERIFY(SaveShot(L.Window.get(), QString("launcher-form-type-%1.png").arg(Type)));
        }
    }

    // On a screen smaller than the window, with a window manager that frames
    // it (a title bar of 20 px, 1 px borders), the whole frame lies on the
    // screen once framed: Delete Session's lower edge and the focus ring at
    // the end of the scroll are in sight.
    void frameFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x600") << QSize(1024, 600);
    }

    void frameFitsTheScreen()
    {
        QFETCH(QSize, screen);
        FakeWindowManager Manager;
        QVERIFY2(Manager.Start(1, 20), "another window manager runs on the test's display");
        Environment Env;
        LauncherSessions::MakeSessions(3, LauncherSessions::SettingsOfEachType());
        QRect const Area(QPoint(0, 0), screen);
        CLASS_LAUNCHER_BACKEND::SetAvailableArea(Area);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_BACKEND::SetAvailableArea(QRect());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        auto const Framed = [&] { return Window->frameGeometry().size() - Window->geometry().size() == QSize(2, 21); };
        QVERIFY2(
            WaitFor(Framed),
            qPrintable(
                QString("frame %1x%2").arg(Window->frameGeometry().width()).arg(Window->frameGeometry().height())));
        auto const Describe = [&] {
            QRect const Frame = Window->frameGeometry();
            return QString("frame %1,%2 %3x%4").arg(Frame.x()).arg(Frame.y()).arg(Frame.width()).arg(Frame.height());
        };
        // At the area's top left, as high as the area, no wider than the window's own size.
        QRect const Expected(Area.topLeft(), screen.boundedTo(CLASS_LAUNCHER_BACKEND::WindowSize() + QSize(2, 21)));
        DRX_VERIFY2(WaitFor([&] { return Window->frameGeometry() == Expected; }), Describe());
        // The last control is in sight at the end of the scroll.
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        QPushButton *Delete = Window->MainWindow()->DeleteButton();
        Delete->setFocus(Qt::TabFocusReason);
        // In the scroll area's view, and the view on the screen.
        auto *Scroll = qobject_cast<QScrollArea *>(Window->centralWidget());
        QWidget *View = Scroll->viewport();
        auto const Seen = [&] { return QRect(Delete->mapTo(View, QPoint(0, 0)), Delete->size()); };
        DRX_VERIFY2(WaitFor([&] { return View->rect().contains(Seen()); }),
                    Describe() + QString(", Delete at %1,%2 in the view").arg(Seen().x()).arg(Seen().y()));
        QVERIFY(Area.contains(QRect(View->mapToGlobal(QPoint(0, 0)), View->size())));
        Settle();
        QVERIFY(SaveShot(Window, QString("launcher-framed-%1x%2.png").arg(screen.width()).arg(screen.height())));
        // What the screen shows, the frame included.
        QPixmap const Screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, screen.width(), screen.height());
        QByteArray Png;
        QBuffer Buffer(&Png);
        QVERIFY(Buffer.open(QIODevice::WriteOnly) && Screen.save(&Buffer, "PNG"));
        QVERIFY(WriteFileAtomically(
            ShotFolder() + QString("/launcher-framed-screen-%1x%2.png").arg(screen.width()).arg(screen.height()), Png));
    }

    // An edit made as soon as the window is up counts, and undoing it by
    // hand leaves nothing to save.
    void editAtOnceCounts()
    {
        Environment Env;
        LauncherSessions::MakeSessions(3, LauncherSessions::SettingsOfEachType());
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        int const Current = Window->MainWindow()->GetCurrentSessionIndex();
        CLASS_GLOBAL_SETUP *Form = Launcher::FormOf(Back->Sessions().at(Current));
        QString const Name = Form->GetSessionName();
        Form->NameField()->setFocus();
        QTest::keyClick(Form->NameField(), Qt::Key_X);
        QCOMPARE(Back->UnsavedSessions(), QStringList({Name + "x"}));
        QVERIFY(WaitFor([&] { return Window->MainWindow()->StartWindow()->SaveButton()->isEnabled(); }));
        QTest::keyClick(Form->NameField(), Qt::Key_Backspace);
        QCOMPARE(Back->UnsavedSessions(), QStringList());
        QVERIFY(WaitFor([&] { return !Window->MainWindow()->StartWindow()->SaveButton()->isEnabled(); }));
        QVERIFY(Window->MainWindow()->StartWindow()->StartButton()->isEnabled());
    }
};

DRX_TEST(TestLauncherStart)
#include "tst_launcher_start.moc"
