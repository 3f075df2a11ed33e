#ifndef LAUNCHER_FIXTURE_H
#define LAUNCHER_FIXTURE_H

// The launcher's windows for the tests: a main window with its back end,
// and the launcher window as the program opens it.

#include "launcher_env.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "launcher_gui/GUI_ClassGlobalSession.h"
#include "launcher_gui/GUI_ClassGlobalSetup.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassMainWindow.h"
#include "launcher_gui/GUI_ClassSessionWidget.h"
#include "launcher_gui/GUI_ClassStartWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <csignal>

namespace LauncherTest
{
// A stop's time-out for one test, given back at its end however it ends.
struct StopTimeout
{
    explicit StopTimeout(int Ms) : Before(CLASS_MAIN_BACKEND::StopTimeout()) { CLASS_MAIN_BACKEND::SetStopTimeout(Ms); }
    ~StopTimeout() { CLASS_MAIN_BACKEND::SetStopTimeout(Before); }
    StopTimeout(StopTimeout const &) = delete;
    StopTimeout &operator=(StopTimeout const &) = delete;
    int const Before;
};

// Screenshots kept in the build folder, beside the test binary.
inline QString ShotFolder()
{
    QString const Folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(Folder);
    return Folder;
}

// Widget's picture saved as Name there, replaced whole (another run may be reading it).
inline bool SaveShot(QWidget *Widget, QString const &Name)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    return Buffer.open(QIODevice::WriteOnly) && Widget->grab().save(&Buffer, "PNG") &&
           WriteFileAtomically(ShotFolder() + "/" + Name, Png);
}

// While it lives, the message boxes are the real ones: each, once it is on
// the screen, is kept in the environment's Boxes as a hook would keep it,
// saved as a picture of its own (Name, then Name-2...) and of the whole
// screen ("screen-" + Name), then closed with Escape as the user would.
class RealBoxes : public QObject
{
public:
    RealBoxes(Environment &Env, QString const &Name) : Env(Env), Name(Name)
    {
        LAUNCHER_SetBoxHook(nullptr);
        connect(&Poll, &QTimer::timeout, this, [this]() {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (Box == nullptr || Box == Closing || !Box->isVisible())
                return;
            Closing = Box;
            // (a box not yet shown is still read; its picture may be blank)
            (void)QTest::qWaitForWindowExposed(Box);
            this->Env.Boxes.append({Box->icon(), Box->windowTitle(), Box->text(), Box->textFormat()});
            Owners << Box->parentWidget();
            Selectable << Box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            QString const Shot =
                this->Env.Boxes.size() == 1
                    ? this->Name
                    : QString(this->Name).replace(".png", QString("-%1.png").arg(this->Env.Boxes.size()));
            SaveShot(Box, Shot);
            QByteArray Png;
            QBuffer Buffer(&Png);
            if (Buffer.open(QIODevice::WriteOnly) &&
                QGuiApplication::primaryScreen()->grabWindow(0).save(&Buffer, "PNG"))
                WriteFileAtomically(ShotFolder() + "/screen-" + Shot, Png);
            QTest::keyClick(Box, Qt::Key_Escape);
        });
        Poll.start(20);
    }
    ~RealBoxes() override { Env.RecordBoxes(); }
    // The window each box went over.
    QList<QWidget *> Owners;
    // Whether each box's text can be selected to be copied.
    QList<bool> Selectable;

private:
    Environment &Env;
    QString const Name;
    QTimer Poll;
    QPointer<QMessageBox> Closing;
};

// The launcher's main window with its back end, shown.
class Launcher
{
public:
    Launcher() : Window(new CLASS_MAIN_WINDOW(nullptr))
    {
        BackEnd = new CLASS_MAIN_BACKEND(Window.get(), Window.get());
        Window->resize(1350, 900);
        Window->show();
    }

    CLASS_START_WINDOW *Start() const { return Window->StartWindow(); }
    CLASS_GLOBAL_SESSION *List() const { return Window->SessionList(); }
    int Count() const { return BackEnd->Sessions().size(); }
    CLASS_MAIN_BACKEND::T_SESSION *Session(int i) const { return BackEnd->Sessions().value(i); }
    CLASS_MAIN_BACKEND::T_SESSION *Current() const { return Session(Window->GetCurrentSessionIndex()); }
    CLASS_GLOBAL_SETUP *Form() const { return Current() ? FormOf(Current()) : nullptr; }
    // The setup form of a session as the windows made it.
    static CLASS_GLOBAL_SETUP *FormOf(CLASS_MAIN_BACKEND::T_SESSION const *Session)
    {
        return dynamic_cast<CLASS_GLOBAL_SETUP *>(Session->Form);
    }
    CLASS_SESSION_WIDGET *Tile(int i) const { return Window->GetSessionWidget(i); }

    void Click(QPushButton *Button, int SettleMs = 150)
    {
        QTest::mouseClick(Button, Qt::LeftButton);
        Settle(SettleMs);
    }
    // New session: done when the list grew (or the request was refused).
    void New()
    {
        int const Before = Count();
        QTest::mouseClick(Window->CreateButton(), Qt::LeftButton);
        WaitFor([&] { return Count() > Before; }, 1500);
        Settle();
    }
    // Save: done when the current session is saved (or the request was refused).
    void Save()
    {
        QTest::mouseClick(Start()->SaveButton(), Qt::LeftButton);
        WaitFor([&] { return Current() != nullptr && !Current()->Modified; }, 1500);
        Settle();
    }
    // Select: done when the back end shows the session's form alone (the
    // buttons are set in the same step).
    void Select(int i)
    {
        QTest::mouseClick(Tile(i), Qt::LeftButton);
        WaitFor(
            [&] {
                if (Window->GetCurrentSessionIndex() != i || Session(i) == nullptr)
                    return false;
                for (int Other = 0; Other < Count(); ++Other)
                    if (FormOf(Session(Other))->isVisible() != (Other == i))
                        return false;
                return true;
            },
            10000);
        Settle();
    }
    bool SaveEnabled() const { return Start()->SaveButton()->isEnabled(); }
    bool DiscardEnabled() const { return Start()->DiscardButton()->isEnabled(); }
    bool StartEnabled() const { return Start()->StartButton()->isEnabled(); }

    std::unique_ptr<CLASS_MAIN_WINDOW> Window;
    CLASS_MAIN_BACKEND *BackEnd;
};

// The launcher's back end as the program makes it (the window from the
// windows library), initialised: its window shown.
inline std::unique_ptr<CLASS_LAUNCHER_BACKEND> OpenLauncher()
{
    CLASS_LAUNCHER_BACKEND::SetWindowMaker([]() -> QWidget * { return new CLASS_LAUNCHER_WINDOW(nullptr); });
    std::unique_ptr<CLASS_LAUNCHER_BACKEND> BackEnd(new CLASS_LAUNCHER_BACKEND(nullptr));
    BackEnd->Init();
    return BackEnd;
}

inline CLASS_LAUNCHER_WINDOW *WindowOf(std::unique_ptr<CLASS_LAUNCHER_BACKEND> const &BackEnd)
{
    return qobject_cast<CLASS_LAUNCHER_WINDOW *>(BackEnd->Window());
}

// What a SIGTERM to the launcher gave: the application's exit status and
// what was written on standard error meanwhile.
struct T_QUIT
{
    int Status;
    QString Error;
};

// Raises SIGTERM with the launcher's quit signals closing BackEnd, and runs
// the application until it ends (TimeoutMs at the most).
inline T_QUIT QuitBySignal(CLASS_LAUNCHER_BACKEND *BackEnd, int TimeoutMs)
{
    CLASS_QUIT_SIGNALS Quit;
    if (!Quit.IsValid())
        return {-1, "the quit signals could not be set up"};
    QObject::connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd, &CLASS_LAUNCHER_BACKEND::Close);
    StandardError Error;
    QTimer::singleShot(0, []() { ::raise(SIGTERM); });
    int const Status = RunApplication(TimeoutMs);
    return {Status, Error.Text()};
}

} // namespace LauncherTest

#endif
