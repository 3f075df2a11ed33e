// The launcher on a small screen or at a large scale: framed by a window
// manager, nothing is cut or out of sight sideways and every control can be
// reached. Run twice: at 100 % on this display with the screen made
// 1024x768 or 1366x768, and (LAUNCHER_WINDOW_200) at QT_SCALE_FACTOR=2 on a
// display of 1366x768.
#include "drxtest.h"
#include "fake_window_manager.h"
#include "launcher_fixture.h"
#include "launcher_sessions.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "launcher_gui/GUI_ClassGlobalSetup.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextEdit>

using namespace LauncherTest;

namespace
{
QString Name(QWidget const *Widget)
{
    QString Text;
    if (auto const *Button = qobject_cast<QAbstractButton const *>(Widget))
        Text = Button->text();
    else if (auto const *Label = qobject_cast<QLabel const *>(Widget))
        Text = Label->text();
    if (Text.isEmpty())
        Text = Widget->accessibleName();
    return QString("%1 \"%2\"").arg(Widget->metaObject()->className(), Text);
}

// The scroll areas of Window without a sideways bar whose content is wider
// than their view (its right edge never seen).
QStringList ClippedViews(QWidget *Window)
{
    QStringList Clipped;
    for (QScrollArea *Scroll : Window->findChildren<QScrollArea *>())
        if (Scroll->isVisible() && Scroll->widget() != nullptr && !Scroll->horizontalScrollBar()->isVisible() &&
            Scroll->widget()->minimumSizeHint().width() > Scroll->viewport()->width())
            Clipped << QString("%1 (%2 px in %3)")
                           .arg(Scroll->objectName().isEmpty() ? Scroll->metaObject()->className()
                                                               : Scroll->objectName())
                           .arg(Scroll->widget()->minimumSizeHint().width())
                           .arg(Scroll->viewport()->width());
    return Clipped;
}

// What of Window is cut: a push button whose text is wider than the room
// its style leaves for it, a label of one line wider than itself, a control
// that reaches past the right edge of a scroll area's view it lies in (the
// setup area has no sideways bar: what lies past it is never seen).
QStringList CutParts(QWidget *Window)
{
    QStringList Cut;
    QList<QWidget *> Controls;
    for (QWidget *Widget : Window->findChildren<QWidget *>())
        if (Widget->isVisible() && (qobject_cast<QAbstractButton *>(Widget) || qobject_cast<QLabel *>(Widget) ||
                                    qobject_cast<QLineEdit *>(Widget) || qobject_cast<QComboBox *>(Widget) ||
                                    qobject_cast<QAbstractSpinBox *>(Widget) || qobject_cast<QTextEdit *>(Widget)))
            Controls << Widget;
    for (QWidget *Widget : Controls)
    {
        if (auto *Button = qobject_cast<QPushButton *>(Widget); Button != nullptr && !Button->text().isEmpty())
        {
            QStyleOptionButton Option;
            Option.initFrom(Button);
            Option.text = Button->text();
            Option.icon = Button->icon();
            Option.iconSize = Button->iconSize();
            QRect const Room = Button->style()->subElementRect(QStyle::SE_PushButtonContents, &Option, Button);
            int const Text = Button->fontMetrics().horizontalAdvance(QString(Button->text()).remove('&'));
            if (Text > Room.width())
                Cut << QString("%1: text %2 px in %3 px").arg(Name(Button)).arg(Text).arg(Room.width());
        }
        if (auto *Label = qobject_cast<QLabel *>(Widget);
            Label != nullptr && !Label->wordWrap() && !Label->text().isEmpty() &&
            Label->pixmap(Qt::ReturnByValue).isNull() && Qt::mightBeRichText(Label->text()) == false)
        {
            int const Text = Label->fontMetrics().horizontalAdvance(Label->text()) + 2 * Label->margin();
            if (Text > Label->contentsRect().width())
                Cut << QString("%1: text %2 px in %3 px").arg(Name(Label)).arg(Text).arg(Label->contentsRect().width());
        }
        for (QWidget *Up = Widget->parentWidget(); Up != nullptr; Up = Up->parentWidget())
        {
            auto *Scroll = qobject_cast<QScrollArea *>(Up);
            if (Scroll == nullptr || Scroll->widget() == nullptr || !Scroll->widget()->isAncestorOf(Widget))
                continue;
            int const Right = Widget->mapTo(Scroll->widget(), QPoint(Widget->width(), 0)).x();
            int const Room = qMax(Scroll->viewport()->width(),
                                  Scroll->horizontalScrollBar()->maximum() > 0 ? 0 : Scroll->viewport()->width());
            if (Right > Room)
                Cut << QString("%1: ends at %2 px of a view %3 px wide (%4)")
                           .arg(Name(Widget))
                           .arg(Right)
                           .arg(Room)
                           .arg(Scroll->objectName());
        }
    }
    return Cut + ClippedViews(Window);
}

// The scroll areas of Window that show a sideways bar.
QStringList SidewaysBars(QWidget *Window)
{
    QStringList Bars;
    for (QScrollArea *Scroll : Window->findChildren<QScrollArea *>())
        if (Scroll->isVisible() && Scroll->horizontalScrollBar()->isVisible())
            Bars << QString("%1 (%2 px to scroll)")
                        .arg(Scroll->objectName().isEmpty() ? Scroll->metaObject()->className() : Scroll->objectName())
                        .arg(Scroll->horizontalScrollBar()->maximum());
    return Bars;
}
}

class TestLauncherFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MakeFakeSimulatorRun(); }

    // The screens of each scale, in the screen's own pixels: at 100 % the
    // test's screen is given as smaller; at 200 % it is the display's own.
    void nothingCutNoSidewaysScroll_data()
    {
        QTest::addColumn<QSize>("screen");
        qreal const Scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        if (qFuzzyCompare(Scale, 1.0))
        {
            QTest::newRow("1024x768 at 100 %") << QSize(1024, 768);
            QTest::newRow("1366x768 at 100 %") << QSize(1366, 768);
        }
        else
        {
            QTest::newRow("1366x768 at 200 %") << QSize(1366, 768);
        }
    }

    // Framed by a window manager, with a session of each model: no button's
    // text is cut, no control lies past a view's right edge, no sideways
    // scroll bar shows; every control the Tab key reaches comes into view
    // when it has the focus, and the window lies on the screen. Made
    // narrower by hand and wide again, it stays so.
    void nothingCutNoSidewaysScroll()
    {
        QFETCH(QSize, screen);
        qreal const Scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        QString const Row = QString("%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(qRound(Scale * 100));
        QRect const Area(QPoint(0, 0), screen / Scale);
        if (!qFuzzyCompare(Scale, 1.0))
            QCOMPARE(QGuiApplication::primaryScreen()->geometry(), Area);
        FakeWindowManager Manager;
        QVERIFY2(Manager.Start(1, 20), "another window manager runs on the test's display");
        Environment Env;
        LauncherSessions::MakeSessions(3, LauncherSessions::SettingsOfEachType());
        CLASS_LAUNCHER_BACKEND::SetAvailableArea(Area);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_BACKEND::SetAvailableArea(QRect());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        QVERIFY(WaitFor([&] { return Window->frameGeometry().size() != Window->geometry().size(); }));
        QVERIFY(WaitFor([&] { return Area.contains(Window->frameGeometry()); }));
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        // Each model's form in turn (the widest cards), and the sessions'.
        for (int Session = 0; Session < Back->Sessions().size(); ++Session)
        {
            QTest::mouseClick(Main->GetSessionWidget(Session), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Main->GetCurrentSessionIndex() == Session; }));
            CLASS_GLOBAL_SETUP *Form = Launcher::FormOf(Back->Sessions().at(Session));
            QVERIFY(WaitFor([&] { return Form->isVisible(); }));
            Settle();
            QStringList const Cut = CutParts(Window);
            QStringList const Bars = SidewaysBars(Window);
            QVERIFY(SaveShot(Window, QString("launcher-fit-%1-session-%2.png").arg(Row).arg(Session)));
            DRX_VERIFY2(Cut.isEmpty(), "cut: " + Cut.join("; "));
            DRX_VERIFY2(Bars.isEmpty(), "sideways: " + Bars.join("; "));
        }
        for (int Type = 0; Type < LauncherSessions::DeviceTypes; ++Type)
        {
            CLASS_GLOBAL_SETUP *Form = Launcher::FormOf(Back->Sessions().at(Main->GetCurrentSessionIndex()));
            QTest::mouseClick(Form->Platform()->TypeButton(Type), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Form->GetConfig().value(1) == Type; }));
            Settle();
            QStringList const Cut = CutParts(Window);
            QStringList const Bars = SidewaysBars(Window);
            QVERIFY(SaveShot(Window, QString("launcher-fit-%1-type-%2.png").arg(Row).arg(Type)));
            DRX_VERIFY2(Cut.isEmpty(), QString("type %1, cut: ").arg(Type) + Cut.join("; "));
            DRX_VERIFY2(Bars.isEmpty(), QString("type %1, sideways: ").arg(Type) + Bars.join("; "));
        }
        // Every control of the chain, once it has the focus, lies whole in
        // each view it is in and on the screen.
        auto *Outer = qobject_cast<QScrollArea *>(Window->centralWidget());
        for (QWidget *Control : Main->TabChain(false))
        {
            Control->setFocus(Qt::TabFocusReason);
            auto const Seen = [&] {
                for (QWidget *Up = Control->parentWidget(); Up != nullptr; Up = Up->parentWidget())
                    if (auto *Scroll = qobject_cast<QScrollArea *>(Up);
                        Scroll != nullptr && Scroll->widget() != nullptr && Scroll->widget()->isAncestorOf(Control))
                    {
                        QRect const Rect(Control->mapTo(Scroll->viewport(), QPoint(0, 0)), Control->size());
                        if (!Scroll->viewport()->rect().contains(Rect))
                            return false;
                    }
                QRect const OnScreen(Control->mapToGlobal(QPoint(0, 0)), Control->size());
                return Area.contains(OnScreen);
            };
            DRX_VERIFY2(WaitFor(Seen, 3000), Name(Control) + " out of sight once it has the focus");
        }
        // A window made narrower than two columns need takes one, and two
        // again once it is as wide as before; nothing cut in either.
        if (!Main->IsNarrow())
        {
            QSize const Wide = Window->size();
            for (bool Narrow : {true, false})
            {
                Window->resize(Narrow ? QSize(640, Wide.height()) : Wide);
                DRX_VERIFY2(WaitFor([&] { return Main->IsNarrow() == Narrow; }),
                            QString("%1 px wide, narrow %2").arg(Window->width()).arg(Main->IsNarrow()));
                Settle();
                QStringList const Cut = CutParts(Window);
                QStringList const Bars = SidewaysBars(Window);
                QVERIFY(SaveShot(Window, QString("launcher-fit-%1-resized-%2.png").arg(Row).arg(Window->width())));
                DRX_VERIFY2(Cut.isEmpty(), QString("%1 px wide, cut: ").arg(Window->width()) + Cut.join("; "));
                DRX_VERIFY2(Bars.isEmpty(), QString("%1 px wide, sideways: ").arg(Window->width()) + Bars.join("; "));
            }
        }
        // What the screen shows, the frame included: the window's top, then its end.
        for (bool End : {false, true})
        {
            Outer->verticalScrollBar()->setValue(End ? Outer->verticalScrollBar()->maximum() : 0);
            Settle();
            QPixmap const Screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, Area.width(), Area.height());
            QByteArray Png;
            QBuffer Buffer(&Png);
            QVERIFY(Buffer.open(QIODevice::WriteOnly) && Screen.save(&Buffer, "PNG"));
            QVERIFY(WriteFileAtomically(
                ShotFolder() + QString("/launcher-fit-screen-%1%2.png").arg(Row, End ? "-end" : ""), Png));
        }
    }
};

DRX_TEST(TestLauncherFit)
#include "tst_launcher_fit.moc"
