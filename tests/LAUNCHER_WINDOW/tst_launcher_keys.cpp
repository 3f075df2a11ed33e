// The launcher with the keyboard and on a scaled screen: the Help menu
// clear of the logo, Escape out of a menu, Page Up and Down and type-ahead
// in a long list, Ctrl+C on a box, a long name of wide letters.
#include "drxtest.h"
#include "launcher_fixture.h"
#include "launcher_sessions.h"

#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextEdit>

#include <QToolTip>

#include <QHelpEvent>

#include <cmath>

#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include "LAUNCHER/DEVICE/DEVICE_Tables.h"

using namespace LauncherTest;

namespace
{
// Drives a live launcher window with synthetic keys and clicks, then reads back selection, focus,
// clipboard, saved files and accessible text. Tests that need sessions write them to disk after
// making an Environment and before OpenLauncher, so that the window comes up with them. What the
// window does in answer is waited for with WaitFor, or given time with Settle where nothing
// visible marks the end. Helpers find tiles by session name, as the tests speak of names and the
// window of indexes. One test starts its own program again on a second X display, because scale
// and font settings are read when an application starts.
QByteArray const SavedSettings =
    "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=S1\n";

// Works by replacing the text NAME=S1 in a copy of SavedSettings. If the name there changes, this
// must change too, or every session made with it keeps the same name and IndexOf finds none of the
// names asked for.
QByteArray Named(QString const &Name)
{
    return QByteArray(SavedSettings).replace("NAME=S1", "NAME=" + Name.toUtf8());
}

// Needs at least one session: with an empty list the second wait can only run out and give false.
// It goes on until the first session is tracked, so that a test does not act on a window still
// taking its sessions in.
bool Active(CLASS_LAUNCHER_WINDOW *Window)
{
    // Activation is answered by the window system later, hence the wait that follows; keys sent
    // before it could miss the widget with the focus.
    Window->activateWindow();
    return QTest::qWaitForWindowActive(Window) && WaitFor([&] {
               return !Window->BackEnd()->Sessions().isEmpty() && Window->BackEnd()->Sessions().first()->Tracking;
           });
}

// Takes the scroll area found below the session list, not the one around the whole window, so that
// views and scroll bars measured through it are those of the tiles.
QScrollArea *TileScroll(CLASS_MAIN_WINDOW *Main)
{
    return Main->SessionList()->findChild<QScrollArea *>();
}

// True only if the whole widget lies in the viewport; one cut by a single row of pixels counts as
// out of view. The corner is mapped to the viewport, so the scroll position is already taken into
// account.
bool InView(QScrollArea *Scroll, QWidget *Widget)
{
    QRect const Rect(Widget->mapTo(Scroll->viewport(), QPoint(0, 0)), Widget->size());
    return Scroll->viewport()->rect().contains(Rect);
}

// Grabs the whole screen, not a widget: an open menu is a window of its own and would be missing
// from a grab of the launcher window. The picture is encoded in memory first, so a failed grab or
// encoding writes no file.
bool SaveScreen(QString const &Name)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    return Buffer.open(QIODevice::WriteOnly) && QGuiApplication::primaryScreen()->grabWindow(0).save(&Buffer, "PNG") &&
           WriteFileAtomically(ShotFolder() + "/" + Name, Png);
}

// Gives the first tile of that name, or -1 if there is none. Callers that pass the result on to
// GetSessionWidget must know that the name exists or check for -1 first.
int IndexOf(CLASS_MAIN_WINDOW *Main, QString const &Name)
{
    for (int i = 0; i < Main->SessionList()->GetSessionCount(); ++i)
        if (Main->GetSessionWidget(i)->GetSessionName() == Name)
            return i;
    return -1;
}
}

// Qt Test runs each private slot as a test, except initTestCase, which comes once before them, and
// the slots ending in _data, which give the rows for the slot of the same name.
class TestLauncherKeys : public QObject
{
    Q_OBJECT
private slots:
    // The child process that helpMenuClearOfTheLogo starts is this same program, so this runs
    // there again.
    void initTestCase() { MakeFakeSimulatorRun(); }

    // On a 1366x768 screen at twice the scale, or with fonts at 144 dpi, a
    // click on the Help title (at its middle and near either end) opens the
    // Help menu: the logo covers no menu. Run again on an X display of that
    // size with the scale set, as a user's desktop would start it.
    void helpMenuClearOfTheLogo_data()
    {
        // Each row is one environment variable and its value, put into the child's environment
        // before its QApplication exists.
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        // At twice the scale the 1366x768 display is only 683x384 in the units widgets are laid
        // out in, so the header has half the width to share out.
        QTest::newRow("scale 2") << "QT_SCALE_FACTOR"
                                 << "2";
        // 144 dpi is one and a half times the usual 96: the text grows while the screen keeps its
        // 1366x768 units.
        QTest::newRow("fonts at 144 dpi") << "QT_FONT_DPI"
                                          << "144";
    }

    void helpMenuClearOfTheLogo()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        // The first run only starts the child and judges it by its exit; the child finds the
        // marker set and goes on to the test proper. Without the marker each child would start
        // another one.
        if (qgetenv(Scaled) != "1")
        {
            QString const Run = QStandardPaths::findExecutable("xvfb-run");
            if (Run.isEmpty())
                QSKIP("xvfb-run is missing");
            QProcess Child;
            QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
            Vars.insert(Scaled, "1");
            Vars.insert(variable, value);
            Child.setProcessEnvironment(Vars);
            // Forwarded, so that a failure inside the child is printed in this test's own output
            // and not lost with the process.
            Child.setProcessChannelMode(QProcess::ForwardedChannels);
            // Looks for a free display number from 977 up, and names one function and one row, as
            // in "helpMenuClearOfTheLogo:scale 2", so that the child does not run the other tests
            // again.
            Child.start(Run, {"-a", "-n", "977", "-s", "-screen 0 1366x768x24", QCoreApplication::applicationFilePath(),
                              "-class", "TestLauncherKeys",
                              QString("helpMenuClearOfTheLogo:%1").arg(QTest::currentDataTag())});
            QVERIFY(Child.waitForStarted(30000));
            // (bounded for a loaded machine)
            QVERIFY(Child.waitForFinished(300000));
            // Looked at before the exit code, which means nothing after a crash.
            QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(Child.exitCode(), 0);
            return;
        }
        // Proves that the child is on the small display: 683x384 times 2, or 1366x768 times 1,
        // both give 1366x768. On any other screen the clicks below would show nothing about this
        // size.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size() *
                     QGuiApplication::primaryScreen()->devicePixelRatio(),
                 QSize(1366, 768));
        Environment Env;
        MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        auto *MenuBar = Window->Header()->findChild<QMenuBar *>();
        QVERIFY(MenuBar != nullptr);
        QRect const Title = MenuBar->actionGeometry(Window->HelpMenu()->menuAction());
        QVERIFY(!Title.isEmpty());
        // The row's name with hyphens for spaces, as in launcher-help-menu-scale-2.png. The three
        // clicks of a row share the name, so the picture of the last one stays.
        QString const Shot =
            QString("launcher-help-menu-%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '-'));
        // The end points lie 3 px inside the title, so they still belong to it, yet something that
        // covers only its edge is met.
        for (QPoint const &At : {Title.center(), QPoint(Title.left() + 3, Title.center().y()),
                                 QPoint(Title.right() - 3, Title.center().y())})
        {
            QPoint const InWindow = MenuBar->mapTo(Window, At);
            // Sent to the native window, not to the menu bar, so that Qt itself looks up the
            // widget under the point. A label lying over the title would then take the click; a
            // click given straight to the menu bar would open the menu all the same and prove
            // nothing.
            QTest::mouseClick(Window->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow);
            // On failure the message names the widget found at the clicked point and the sizes of
            // title and bar, which tells a covered title from a click beside it.
            QVERIFY2(WaitFor([&] { return Window->HelpMenu()->isVisible(); }),
                     qPrintable(
                         QString("title %4,%5 %6x%7 in a bar of %8x%9, at %1,%2 of the window: %3")
                             .arg(InWindow.x())
                             .arg(InWindow.y())
                             .arg(QApplication::widgetAt(Window->mapToGlobal(InWindow))
                                      ? QApplication::widgetAt(Window->mapToGlobal(InWindow))->metaObject()->className()
                                      : "nothing")
                             .arg(Title.x())
                             .arg(Title.y())
                             .arg(Title.width())
                             .arg(Title.height())
                             .arg(MenuBar->width())
                             .arg(MenuBar->height())));
            Settle();
            QVERIFY(SaveScreen(Shot));
            // The menu has to be gone before the next round, as an open popup takes the next click
            // for itself.
            QTest::keyClick(Window->HelpMenu(), Qt::Key_Escape);
            QVERIFY(WaitFor([&] { return !Window->HelpMenu()->isVisible(); }));
        }
        // Nothing of the header lies over the menu bar.
        for (QLabel *Logo : Window->Header()->findChildren<QLabel *>())
            QVERIFY(!QRect(Logo->mapTo(Window, QPoint(0, 0)), Logo->size())
                         .intersects(QRect(MenuBar->mapTo(Window, QPoint(0, 0)), MenuBar->size())));
    }

    // Alt+F then one Escape: the menu closes and the keys are the window's
    // again (Tab moves on from where the focus was, letters reach the list).
    void escapeOutOfAMenu_data()
    {
        // The column holds the title as text; the test derives both the menu and its Alt key from
        // it, and anything but File is taken as Help.
        QTest::addColumn<QString>("menu");
        QTest::newRow("File") << "File";
        QTest::newRow("Help") << "Help";
    }

    void escapeOutOfAMenu()
    {
        QFETCH(QString, menu);
        Environment Env;
        // The first letters differ, so the letter typed later can only mean one session.
        for (char const *Name : {"Alpha", "Bravo"})
            MakeSession(Name, Named(Name));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        int const Alpha = IndexOf(Main, "Alpha");
        QTest::mouseClick(Main->GetSessionWidget(Alpha), Qt::LeftButton);
        // The click selects the tile; the focus is set as well, so that there is one known widget
        // for it to come back to after the menu.
        Main->GetSessionWidget(Alpha)->setFocus(Qt::TabFocusReason);
        QVERIFY(WaitFor(
            [&] { return Main->GetCurrentSessionIndex() == Alpha && Main->GetSessionWidget(Alpha)->hasFocus(); }));
        QMenu *Menu = menu == "File" ? Window->FileMenu() : Window->HelpMenu();
        QTest::keyClick(Window, menu == "File" ? Qt::Key_F : Qt::Key_H, Qt::AltModifier);
        QVERIFY(WaitFor([&] { return Menu->isVisible(); }));
        // One Escape only: a second one would hide a menu bar that keeps the keyboard after its
        // menu has closed.
        QTest::keyClick(Menu, Qt::Key_Escape);
        QVERIFY(WaitFor([&] { return !Menu->isVisible(); }));
        // A hidden menu is not enough, since the menu bar can still hold the focus. The tile
        // itself must have it again.
        QVERIFY2(WaitFor([&] { return QApplication::focusWidget() == Main->GetSessionWidget(Alpha); }),
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // A letter reaches the list (type-ahead), then Tab goes on to the buttons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        // Starting on Alpha, the letter b goes on to Bravo, which shows that the key reached the
        // list and not a menu title.
        QVERIFY(WaitFor([&] { return Main->GetCurrentSessionIndex() == IndexOf(Main, "Bravo"); }));
        // Sent from the tile that now has the focus. The next stop is the Create button and not
        // another tile, so the list counts as one stop in the Tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == Main->CreateButton(),
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // Any box or question raised on the way would be recorded here, for instance by a key that
        // pressed a button by mistake.
        QVERIFY(Env.Questions.isEmpty() && Env.Boxes.isEmpty());
    }

    // With many sessions, Page Down and Page Up move the selection a view's
    // worth, the selected tile in view and with the focus; they stop at the
    // ends.
    void pageKeysMoveTheSelection()
    {
        Environment Env;
        int const Count = 40;
        LauncherSessions::MakeSessions(Count, {SavedSettings});
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QCOMPARE(Main->SessionList()->GetSessionCount(), Count);
        QScrollArea *Scroll = TileScroll(Main);
        Main->GetSessionWidget(0)->setFocus(Qt::TabFocusReason);
        // Starts from a known end, whichever session the launcher selected when it opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QVERIFY(WaitFor([&] { return Main->GetCurrentSessionIndex() == 0; }));
        // Selection, focus and place in the view have to agree at the same moment; a tile that is
        // selected but scrolled out, or without the focus, does not count.
        auto const Shown = [&](int Index) {
            CLASS_SESSION_WIDGET *Tile = Main->GetSessionWidget(Index);
            return Main->GetCurrentSessionIndex() == Index && Tile->hasFocus() && InView(Scroll, Tile);
        };
        // How far one page key should move: the view's height divided by a tile with its gap,
        // rounded down. Tiles of 60 px with a gap of 6 in a view of 400 px give 400 / 66 = 6. It
        // is never below 1, so a very low view still moves.
        int const PerView = qMax(1, Scroll->viewport()->height() /
                                        (Main->GetSessionWidget(0)->height() + Scroll->widget()->layout()->spacing()));
        // With 40 sessions a page may hold 12 at most. Two Page Downs then reach index 24 at the
        // furthest, well short of 39, so the first moves measure the step itself and not the stop
        // at the end.
        QVERIFY2(PerView < Count / 3, qPrintable(QString::number(PerView)));
        int Expected = 0;
        // With a page of 6 the moves go 0, 6, 12, back to 6, then down until they stop at 39 and
        // up until they stop at 0. As many presses as there are sessions reach the end whatever
        // the page holds.
        struct
        {
            Qt::Key Key;
            int Presses;
        } const Moves[] = {
            {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_PageDown, Count}, {Qt::Key_PageUp, Count}};
        for (auto const &Move : Moves)
            for (int i = 0; i < Move.Presses; ++i)
            {
                // The same stop the list must make: from 36 a page of 6 would give 42, which
                // becomes 39, and from 3 it would give -3, which becomes 0.
                Expected = qBound(0, Expected + (Move.Key == Qt::Key_PageDown ? PerView : -PerView), Count - 1);
                // Goes to whatever has the focus now, so a press that left the focus on the old
                // tile is found out.
                QTest::keyClick(QApplication::focusWidget(), Move.Key);
                QVERIFY2(
                    WaitFor([&] { return Shown(Expected); }),
                    qPrintable(QString("expected %1, selected %2").arg(Expected).arg(Main->GetCurrentSessionIndex())));
            }
        QCOMPARE(Expected, 0);
    }

    // Typing a name's first letters selects it: letters typed within the
    // keyboard interval make one search; a new search starts after the
    // selected tile; what no name starts with changes nothing.
    void typeAheadFindsASession_data()
    {
        // The keyboard interval in milliseconds: 60000 keeps all letters in one search even on a
        // slow machine, 0 makes each letter a search of its own.
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("one letter") << 60000 << "Alpha"
                                    << "c"
                                    << "Charlie";
        // A b alone stops at Beta; only both letters together lead to Bravo.
        QTest::newRow("letters make one search") << 60000 << "Alpha"
                                                 << "br"
                                                 << "Bravo";
        QTest::newRow("case aside") << 60000 << "Alpha"
                                    << "CH"
                                    << "Charlie";
        // The first b goes from Alpha to Beta, and the second starts after Beta and finds Bravo.
        // Taken as one search, "bb" would match no name.
        QTest::newRow("searches one after the other") << 0 << "Alpha"
                                                      << "bb"
                                                      << "Bravo";
        // Below Charlie no name starts with a, so the search has to go on from the top of the
        // list.
        QTest::newRow("round to the top") << 60000 << "Charlie"
                                          << "a"
                                          << "Alpha";
        QTest::newRow("no such name") << 60000 << "Beta"
                                      << "x"
                                      << "Beta";
        // The space must join the search and not press the tile. Up to "fifty 0" both Fifty
        // sessions match, and only the 5 tells Fifty 05 from Fifty 001.
        QTest::newRow("across a space") << 60000 << "Alpha"
                                        << "fifty 05"
                                        << "Fifty 05";
    }

    void typeAheadFindsASession()
    {
        QFETCH(int, interval);
        QFETCH(QString, from);
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        Environment Env;
        QStringList const Names = {"Alpha", "Beta", "Bravo", "Charlie", "Fifty 001", "Fifty 05"};
        // The folder gets an underscore where the name has a space; the name in the settings keeps
        // the space, and that is the one searched.
        for (QString const &Name : Names)
            MakeSession(QString(Name).replace(' ', '_'), Named(Name));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        // The tiles in the list's order: a search goes down from the selected one.
        QStringList Order;
        for (int i = 0; i < Main->SessionList()->GetSessionCount(); ++i)
            Order << Main->GetSessionWidget(i)->GetSessionName();
        // The rows count on this order, for example that Beta comes before Bravo, so another order
        // is reported here and not as a wrong search.
        QCOMPARE(Order, Names);
        int const Interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(interval);
        // The interval belongs to the whole application. A destructor puts it back, as a failed
        // check returns from the middle of the function and would skip a plain call at the end.
        struct T_RESET
        {
            int Interval;
            ~T_RESET() { QApplication::setKeyboardInputInterval(Interval); }
        } const Reset{Interval};
        CLASS_SESSION_WIDGET *Start = Main->GetSessionWidget(IndexOf(Main, from));
        QTest::mouseClick(Start, Qt::LeftButton);
        Start->setFocus(Qt::TabFocusReason);
        QVERIFY(WaitFor([&] { return Main->GetCurrentSessionWidget() == Start && Start->hasFocus(); }));
        for (QChar const Letter : typed)
        {
            // The focus widget is asked for anew for each letter, since a match moves the focus to
            // another tile. The events are then handled, so that the next letter goes where a
            // user's would.
            QTest::keyClicks(QApplication::focusWidget(), QString(Letter));
            QApplication::processEvents();
        }
        int const Expected = IndexOf(Main, selected);
        QVERIFY(WaitFor([&] {
            return Main->GetCurrentSessionIndex() == Expected && Main->GetSessionWidget(Expected)->hasFocus();
        }));
        // In the row without a match the expected tile is the start, so the wait above is over at
        // once; this leaves time for a wrong move to show before the name is compared.
        Settle(50);
        QCOMPARE(Main->GetCurrentSessionWidget()->GetSessionName(), selected);
        QVERIFY(Env.Questions.isEmpty() && Env.Boxes.isEmpty());
    }

    // Plain Ctrl+C on a box (nothing selected) copies its whole text, as
    // plain text; with part of it selected, that part.
    void ctrlCCopiesABox_data()
    {
        // The kind chooses the box and what is done to it; "selection" has no branch of its own at
        // the end and so uses the text of the warning.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("copied");
        // The & in the path must come out as it is, neither dropped nor doubled as a mnemonic's
        // mark.
        QTest::newRow("warning") << "warning"
                                 << "The session folder /tmp/x & y could not be read.";
        // The link's tag is gone and only its word remains: the copy is the text as read, not its
        // source.
        QTest::newRow("rich text") << "rich"
                                   << "Version 2 is available. Please click here for more information.";
        QTest::newRow("question") << "question"
                                  << "Delete the session \"S1\"?";
        QTest::newRow("selection") << "selection"
                                   << "folder";
    }

    void ctrlCCopiesABox()
    {
        QFETCH(QString, kind);
        QFETCH(QString, copied);
        // With the hooks unset, the calls below put up real boxes, which is what the keys have to
        // be tried on.
        LAUNCHER_SetBoxHook(nullptr);
        LAUNCHER_SetAskHook(nullptr);
        // A known text, so that a Ctrl+C without effect shows as "before" and not as something
        // left by an earlier row.
        QGuiApplication::clipboard()->setText("before");
        QString Copied;
        bool Seen = false;
        QTimer Poll;
        // The calls below return only when their box is closed, so the work on the box is done
        // from a timer that runs inside the box's own event loop.
        connect(&Poll, &QTimer::timeout, this, [&]() {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A tick does nothing before the box is up or once it has been dealt with; a box that
            // is not yet active is tried again at the next tick.
            if (Box == nullptr || Seen || !QTest::qWaitForWindowActive(Box))
                return;
            Seen = true;
            if (kind == "selection")
            {
                // This is the object name Qt gives the text label of a message box. The selection
                // starts at the word's place, index 12 in the warning's text, and is 6 characters
                // long.
                auto *Label = Box->findChild<QLabel *>("qt_msgbox_label");
                Label->setFocus(Qt::MouseFocusReason);
                Label->setSelection(Label->text().indexOf("folder"), 6);
            }
            // The key goes where a user's would: to the widget with the focus, or to the box
            // itself if none has it.
            QWidget *Focus = QApplication::focusWidget();
            QTest::keyClick(Focus != nullptr ? Focus : Box, Qt::Key_C, Qt::ControlModifier);
            // Read while the box is still open. The Escape after it closes the box and lets the
            // blocked call below return; without it the test would hang.
            Copied = QGuiApplication::clipboard()->text();
            SaveShot(Box, "launcher-box-copy.png");
            QTest::keyClick(Box, Qt::Key_Escape);
        });
        Poll.start(20);
        if (kind == "question")
            LAUNCHER_Ask(nullptr, "Delete the session \"S1\"?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        else if (kind == "rich")
            LAUNCHER_ShowBox(nullptr, QMessageBox::Information, "Meridane",
                             "Version 2 is available. Please click <a href='https://example.com/'>here</a> for more "
                             "information.",
                             Qt::RichText);
        else
            LAUNCHER_ShowBox(nullptr, QMessageBox::Warning, "Meridane",
                             "The session folder /tmp/x & y could not be read.", Qt::PlainText);
        // Tells a box that never came up from one that copied the wrong text.
        QVERIFY(Seen);
        QCOMPARE(Copied, copied);
    }

    // A 17-character name of wide letters: the tile list does not scroll
    // sideways; the tile shows the name elided, whole in its tooltip; a
    // short name stays whole.
    void longNameIsElided_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        // W is among the widest letters, so 17 of them need far more room than most names of that
        // length.
        QTest::newRow("wide letters") << QString(17, 'W') << true;
        QTest::newRow("wide and narrow") << "MWMWMWMWMWMWMWMWM" << true;
        QTest::newRow("short") << "S1" << false;
    }

    void longNameIsElided()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        Environment Env;
        MakeSession(name, Named(name));
        MakeSession("Other", Named("Other"));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        int const Index = IndexOf(Main, name);
        QVERIFY(Index >= 0);
        CLASS_SESSION_WIDGET *Tile = Main->GetSessionWidget(Index);
        QScrollArea *Scroll = TileScroll(Main);
        Settle();
        // Both are asked, as a hidden bar can still have a range to scroll, which would mean that
        // the tiles are wider than the view.
        QCOMPARE(Scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!Scroll->horizontalScrollBar()->isVisible());
        QVERIFY(
            Scroll->viewport()->rect().contains(QRect(Tile->mapTo(Scroll->viewport(), QPoint(0, 0)), Tile->size())));
        // The label is found by the first three characters, since the rest may be elided and the
        // whole name would then not match.
        QLabel *Shown = nullptr;
        for (QLabel *Label : Tile->findChildren<QLabel *>())
            if (Label->text().startsWith(name.left(3)))
                Shown = Label;
        QVERIFY(Shown != nullptr);
        // Text and tooltip go together: an elided name has the full one in its tooltip, a name
        // shown whole has no tooltip at all.
        QCOMPARE(Shown->text() != name, elided);
        QCOMPARE(Shown->toolTip(), elided ? name : QString());
        if (elided)
            QVERIFY2(Shown->text().endsWith(QChar(0x2026)), qPrintable(Shown->text()));
        // An ellipsis alone does not prove that the text fits; its measured width must not exceed
        // the label's.
        QVERIFY(Shown->fontMetrics().horizontalAdvance(Shown->text()) <= Shown->width());
        if (!elided)
            return;
        QVERIFY(SaveShot(Window, "launcher-wide-name.png"));
        // Its tooltip reads as the window's tooltips do, whichever tile it is.
        for (bool Current : {false, true})
        {
            if (Current)
            {
                QTest::mouseClick(Tile, Qt::LeftButton);
                QVERIFY(WaitFor([&] { return Main->GetCurrentSessionWidget() == Tile; }));
                Settle();
            }
            QPoint const At = Shown->rect().center();
            // The event is sent straight to the label, so the test neither moves the pointer nor
            // waits for the hover delay.
            QHelpEvent Help(QEvent::ToolTip, At, Shown->mapToGlobal(At));
            QCoreApplication::sendEvent(Shown, &Help);
            QWidget *Tip = nullptr;
            QVERIFY(WaitFor([&] {
                // The tooltip's class is private to Qt, so it is known by its name. It must be
                // visible too, as a hidden one may still be in the list.
                for (QWidget *Top : QApplication::topLevelWidgets())
                    if (Top->inherits("QTipLabel") && Top->isVisible())
                        Tip = Top;
                return Tip != nullptr;
            }));
            QVERIFY(QTest::qWaitForWindowExposed(Tip));
            QImage const Picture = Tip->grab().toImage();
            QVERIFY(
                SaveShot(Tip, Current ? "launcher-wide-name-tooltip-current.png" : "launcher-wide-name-tooltip.png"));
            QToolTip::hideText();
            // Its background (its middle's left edge, inside the border) against its darkest or lightest pixel.
            auto const Luminance = [](QColor const &C) {
                // The WCAG formula for relative luminance: each sRGB channel is made linear, then
                // weighted. The weights add up to 1, so black gives 0 and white gives 1.
                auto const Channel = [](double V) {
                    return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
                };
                return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
            };
            double const Back = Luminance(Picture.pixelColor(3, Picture.height() / 2));
            double Contrast = 1;
            for (int y = 0; y < Picture.height(); ++y)
                for (int x = 0; x < Picture.width(); ++x)
                {
                    double const L = Luminance(Picture.pixelColor(x, y));
                    // Keeps the highest contrast ratio found. Larger over smaller makes it work
                    // for dark text on light and for light on dark; black against white gives 1.05
                    // / 0.05 = 21, and equal colours give 1.
                    Contrast = qMax(Contrast, (qMax(L, Back) + 0.05) / (qMin(L, Back) + 0.05));
                }
            // 7 to 1 is what WCAG asks of normal text at its strictest level.
            QVERIFY2(Contrast >= 7, qPrintable(QString("contrast %1").arg(Contrast)));
        }
    }

    // The type buttons of the form are one Tab stop, on the chosen type;
    // the arrows choose its neighbour and take the focus to it. Ctrl+S saves.
    void typeButtonsAndCtrlS()
    {
        Environment Env;
        MakeSession("S1", SavedSettings);
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        auto *Form = Launcher::FormOf(Back->Sessions().first());
        CLASS_SELECT_PLATFORM *Types = Form->Platform();
        // Collects the text of each type button that Tab can reach; the loop ends at the first
        // index for which TypeButton gives null. One entry means one stop, and it has to follow
        // the chosen type.
        auto const Stops = [&]() {
            QStringList Reached;
            for (int i = 0; Types->TypeButton(i) != nullptr; ++i)
                if (Types->TypeButton(i)->focusPolicy() & Qt::TabFocus)
                    Reached << Types->TypeButton(i)->text();
            return Reached;
        };
        QCOMPARE(Stops(), QStringList({"Vento+"}));
        Types->TypeButton(6)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Types->TypeButton(6), Qt::Key_Left);
        // Key 1 of the form's configuration holds the index of the chosen type. Choice and focus
        // must move together, or the next arrow would start from the wrong button.
        QVERIFY(WaitFor([&] { return Form->GetConfig().value(1) == 5 && Types->TypeButton(5)->hasFocus(); }));
        QCOMPARE(Stops(), QStringList({"Vento"}));
        // Down does the same as Right: from 5 to 6.
        QTest::keyClick(Types->TypeButton(5), Qt::Key_Down);
        QVERIFY(WaitFor([&] { return Form->GetConfig().value(1) == 6 && Types->TypeButton(6)->hasFocus(); }));
        // At the end of the row it stays.
        QTest::keyClick(Types->TypeButton(6), Qt::Key_Right);
        // Nothing is expected to change, so there is nothing to wait for; the pause lets a wrong
        // step past the end, or round to the first button, show up.
        Settle();
        QCOMPARE(Form->GetConfig().value(1), 6);
        QCOMPARE(Stops(), QStringList({"Vento+"}));
        QVERIFY(SaveShot(Window, "launcher-type-buttons-focus.png"));

        // A change, then Ctrl+S: saved.
        Types->TypeButton(6)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Types->TypeButton(6), Qt::Key_Left);
        QVERIFY(WaitFor([&] { return Back->Sessions().first()->Modified; }));
        QTest::keyClick(Window, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(WaitFor([&] { return !Back->Sessions().first()->Modified; }));
        // Read from the file, not from the session in memory, so the save itself is proved. The
        // file holds the type's code and not the button's index, hence the map.
        QCOMPARE(ReadSettings(Back->Sessions().first()->Folder + "/settings.ini").value("DEVICE_TYPE"),
                 QString::number(DEVICE_DeviceTypeCodeMap.value(5)));
        QVERIFY(Env.Boxes.isEmpty());
    }

    // Alt+C makes a session and puts the focus in its name field: what is
    // typed next is its name (a space does not press Create again). Ctrl+S
    // leaves the focus where it was; F5 starts the session.
    void focusAfterCreateAndSave()
    {
        Environment Env;
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        // Activated here and not through Active, which waits for a first session: this launcher
        // opens with none.
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        QTest::keyClick(Window, Qt::Key_C, Qt::AltModifier);
        QVERIFY(WaitFor([&] { return Back->Sessions().size() == 1; }));
        auto *Form = Launcher::FormOf(Back->Sessions().first());
        QVERIFY(WaitFor([&] { return Form->NameField()->hasFocus(); }));
        // The proposed name is selected as a whole, so the first letter typed replaces it instead
        // of being added to it.
        QCOMPARE(Form->NameField()->selectedText(), Form->NameField()->text());
        // The space is the point of this name: on a Create button still holding the focus it would
        // make a second session, which the count after it would show.
        QTest::keyClicks(QApplication::focusWidget(), "Show A");
        Settle();
        QCOMPARE(Back->Sessions().size(), 1);
        QCOMPARE(Form->GetSessionName(), QString("Show A"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(WaitFor([&] { return !Back->Sessions().first()->Modified; }));
        // The focus could be taken away a moment after the save, so it is checked only after a
        // pause.
        Settle();
        QVERIFY2(Form->NameField()->hasFocus(), QApplication::focusWidget() != nullptr
                                                    ? QApplication::focusWidget()->metaObject()->className()
                                                    : "nothing has the focus");
        QVERIFY(SaveShot(Window, "launcher-focus-after-save.png"));
        // F5 reaches Start wherever the focus is.
        QList<int> Started;
        // Records the index sent with each request. The list compared below must hold a single 0:
        // one request, for the one session there is.
        connect(Window->MainWindow(), &CLASS_MAIN_WINDOW::SIGNAL_RequestStartOrStopSession, this,
                [&Started](int Index) { Started << Index; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(WaitFor([&] { return !Started.isEmpty(); }));
        QCOMPARE(Started, QList<int>({0}));
        QVERIFY(Env.Boxes.isEmpty());
    }

    // What a screen reader reads: every field and button of the window its
    // own name (its label, never its value nor its group's title), the
    // tiles by their session, the type buttons checkable with the chosen
    // one checked.
    void accessibleNames()
    {
        Environment Env;
        MakeSession("S1", Named("Show A"));
        MakeSession("S2", Named("Show B"));
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(Active(Window));
        Settle();
        QStringList Names;
        // Counts how often each name occurs, as two controls that read alike cannot be told apart
        // by ear.
        QMap<QString, int> Seen;
        for (QWidget *Widget : Window->findChildren<QWidget *>())
        {
            // The inner editor of a spin box is reached through it.
            if (!Widget->isVisible() || !(Widget->focusPolicy() & Qt::TabFocus) ||
                (Widget->parentWidget() != nullptr && (Widget->parentWidget()->focusPolicy() & Qt::TabFocus)))
                continue;
            // Asked through the accessibility interface, as a screen reader does: that name may
            // come from a button's text or a label's buddy, which the widget's own
            // accessibleName() does not show.
            QAccessibleInterface *Face = QAccessible::queryAccessibleInterface(Widget);
            QVERIFY(Face != nullptr);
            QString const Name = Face->text(QAccessible::Name);
            Names << QString("%1 \"%2\"").arg(Widget->metaObject()->className(), Name);
            ++Seen[Name];
        }
        qInfo("accessible names: %s", qPrintable(Names.join(", ")));
        for (auto It = Seen.cbegin(); It != Seen.cend(); ++It)
        {
            // An empty name fails first; the message lists every control with its class, so the
            // nameless one can be found.
            QVERIFY2(!It.key().isEmpty(), qPrintable(Names.join(", ")));
            QVERIFY2(It.value() == 1, qPrintable(It.key() + " twice: " + Names.join(", ")));
        }
        CLASS_MAIN_BACKEND *Back = Window->BackEnd();
        auto *Form = Launcher::FormOf(Back->Sessions().at(Window->MainWindow()->GetCurrentSessionIndex()));
        QVERIFY(Form->isVisible());
        auto const NameOf = [](QWidget *Widget) {
            return QAccessible::queryAccessibleInterface(Widget)->text(QAccessible::Name);
        };
        // What the field holds, such as Show A, must not be read as its name.
        QCOMPARE(NameOf(Form->NameField()), QString("Label"));
        QCOMPARE(NameOf(Form->findChild<QTextEdit *>()), QString("Description"));
        QCOMPARE(NameOf(Form->findChild<QSpinBox *>("Port")), QString("Port"));
        QCOMPARE(NameOf(Form->findChild<QComboBox *>("Version")), QString("Version"));
        QCOMPARE(NameOf(Form->findChild<QSpinBox *>("Video Processing Unit")), QString("Video Processing Unit"));
        QCOMPARE(NameOf(Form->findChild<QSpinBox *>("Image Processing Unit")), QString("Image Processing Unit"));
        QCOMPARE(NameOf(Form->findChild<QPushButton *>("CopyOrdering")), QString("Copy the ordering number"));
        QCOMPARE(NameOf(Window->MainWindow()->GetSessionWidget(1)), QString("Show B"));
        // The buttons by their text, without the mnemonic's mark.
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        CLASS_START_WINDOW *Start = Main->StartWindow();
        // The names are written without the & that marks a mnemonic, so a name that still carries
        // it fails.
        struct
        {
            QWidget *Button;
            char const *Name;
        } const Buttons[] = {
            {Main->CreateButton(), "Create New Session"}, {Main->DuplicateButton(), "Duplicate Session"},
            {Main->DeleteButton(), "Delete Session"},     {Start->SaveButton(), "Save"},
            {Start->DiscardButton(), "Discard"},          {Start->StartButton(), "Start Session"},
            {Start->LinkButton(), "Open Web Tavi"}};
        for (auto const &Button : Buttons)
        {
            QCOMPARE(NameOf(Button.Button), QString(Button.Name));
            QCOMPARE(QAccessible::queryAccessibleInterface(Button.Button)->role(), QAccessible::Button);
        }
        // Each card box by its slot's label, its choice as its value.
        QStringList Slots;
        for (QComboBox *Combo : Form->findChildren<QComboBox *>())
        {
            // Hidden boxes are left out, as they are no part of what the chosen type offers; the
            // version box was checked above.
            if (!Combo->isVisible() || Combo->objectName() == "Version")
                continue;
            QAccessibleInterface *Face = QAccessible::queryAccessibleInterface(Combo);
            QCOMPARE(Face->role(), QAccessible::ComboBox);
            QCOMPARE(Face->text(QAccessible::Value), Combo->currentText());
            Slots << Face->text(QAccessible::Name);
        }
        // Sorted, so that the order in which the children are found does not matter. The
        // comparison is with the whole list of twelve, so a missing, extra or doubled slot fails
        // too.
        Slots.sort();
        QCOMPARE(Slots, QStringList({"Framelock + LAN + MVW 1 & 2", "Input Connector Card 1", "Input Connector Card 2",
                                     "Input Connector Card 3", "Input Connector Card 4", "Input Connector Card 5",
                                     "Input Connector Card 6", "Output Connector Card 1", "Output Connector Card 2",
                                     "Output Connector Card 3", "Output Connector Card 4", "Output Connector Card 5"}));
        CLASS_SELECT_PLATFORM *Types = Form->Platform();
        for (int i = 0; Types->TypeButton(i) != nullptr; ++i)
        {
            QAccessibleInterface *Face = QAccessible::queryAccessibleInterface(Types->TypeButton(i));
            QVERIFY(Face->state().checkable);
            // The state's flags are integer bit-fields; bool() gives QCOMPARE two operands of the
            // same type. Only button 6, the type SavedSettings leads to, may be checked.
            QCOMPARE(bool(Face->state().checked), i == 6);
        }
        QTest::mouseClick(Types->TypeButton(4), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Form->GetConfig().value(1) == 4; }));
        for (int i = 0; Types->TypeButton(i) != nullptr; ++i)
            QCOMPARE(bool(QAccessible::queryAccessibleInterface(Types->TypeButton(i))->state().checked), i == 4);
        // A second click on the chosen one keeps it chosen.
        QTest::mouseClick(Types->TypeButton(4), Qt::LeftButton);
        Settle();
        QVERIFY(Types->TypeButton(4)->isChecked());
        QVERIFY(SaveShot(Window, "launcher-type-buttons-checked.png"));
    }

private:
    // The environment variable that marks the child of helpMenuClearOfTheLogo. Set to 1 by hand,
    // it makes that test run on the present display, which must then be 1366x768.
    static constexpr char const *Scaled = "DRX_LAUNCHER_SCALED_SCREEN";
};

DRX_TEST(TestLauncherKeys)
#include "tst_launcher_keys.moc"
