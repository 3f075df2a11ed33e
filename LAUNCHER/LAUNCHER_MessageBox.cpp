#include "LAUNCHER_MessageBox.h"

#include "LAUNCHER_Types.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace
{
// An opener that fails does so at once; an end later is the browser's.
qint64 const OpenerReportMs = 15000;

// Ctrl+C on a box with nothing selected in its text copies the whole text
// (with a selection, the selection).
class T_COPY_TEXT : public QObject
{
public:
    explicit T_COPY_TEXT(QMessageBox *Box) : QObject(Box), Box(Box)
    {
        Box->installEventFilter(this);
        if (QLabel *Label = Box->findChild<QLabel *>("qt_msgbox_label"))
            Label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
            return false;
        auto *Key = static_cast<QKeyEvent *>(Event);
        QLabel const *Label = Box->findChild<QLabel *>("qt_msgbox_label");
        if (!Key->matches(QKeySequence::Copy) || (Label != nullptr && Label->hasSelectedText()))
            return false;
        // Taken here, not by a control that would copy nothing.
        Event->accept();
        if (Event->type() == QEvent::ShortcutOverride)
            return true;
        QString const Text =
            Box->textFormat() == Qt::RichText || (Box->textFormat() == Qt::AutoText && Qt::mightBeRichText(Box->text()))
                ? QTextDocumentFragment::fromHtml(Box->text()).toPlainText()
                : Box->text();
        QGuiApplication::clipboard()->setText(Text);
        return true;
    }

private:
    QMessageBox *Box;
};

LAUNCHER_BoxHook &Hook()
{
    static LAUNCHER_BoxHook Instance;
    return Instance;
}

LAUNCHER_ChooserHook &Chooser()
{
    static LAUNCHER_ChooserHook Instance;
    return Instance;
}

LAUNCHER_AskHook &Asker()
{
    static LAUNCHER_AskHook Instance;
    return Instance;
}

LAUNCHER_OpenHook &Opener()
{
    static LAUNCHER_OpenHook Instance;
    return Instance;
}

QString &LastFolder()
{
    static QString Instance;
    return Instance;
}

// A box without a parent goes over the launcher's active window (centred
// on it, kept above it by the window manager), not the screen's middle. It
// may go with that window while it is up: held by a guard, not on the stack.
QWidget *Owner(QWidget *Parent)
{
    return Parent != nullptr ? Parent : QApplication::activeWindow();
}

QMessageBox::StandardButton EscapeAnswer(QMessageBox::StandardButtons Buttons)
{
    return Buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
}

// Remembers the folder of a chosen path for the next chooser.
QString Chosen(QString const &Path, bool IsFolder)
{
    if (!Path.isEmpty())
        LastFolder() = IsFolder ? Path : QFileInfo(Path).absolutePath();
    return Path;
}
}

void LAUNCHER_SetOpenHook(LAUNCHER_OpenHook NewHook)
{
    Opener() = std::move(NewHook);
}

bool LAUNCHER_OpenOrSay(QWidget *Parent, QUrl const &Url, QString const &Failure)
{
    QPointer<QWidget> const Owner(Parent);
    auto const Say = [Owner, Failure](QString const &Why) {
        LAUNCHER_ShowBox(Owner, QMessageBox::Warning, LAUNCHER_PRODUCT_NAME,
                         Why.isEmpty() ? Failure : Failure + "\n\n" + Why, Qt::PlainText);
    };
    QString const Program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (Opener() || Program.isEmpty())
    {
        bool const Opened = Opener() ? Opener()(Url) : QDesktopServices::openUrl(Url);
        if (!Opened)
            Say(QString());
        return Opened;
    }
    // The desktop's opener run here rather than by Qt (which starts it
    // detached and never learns its status): one that fails is said. Its
    // end is awaited without a parent, so that quitting the launcher leaves
    // a browser it runs in the foreground alone.
    auto *Process = new QProcess;
    Process->setProgram(Program);
    Process->setArguments({Url.toString(QUrl::FullyEncoded)});
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setStandardOutputFile(QProcess::nullDevice());
    Process->setStandardErrorFile(QProcess::nullDevice());
    auto *Started = new QElapsedTimer;
    Started->start();
    QObject::connect(Process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), Process,
                     [Process, Started, Say](int Code, QProcess::ExitStatus Status) {
                         // Past the opener's own time it is the browser that ended.
                         if ((Status != QProcess::NormalExit || Code != 0) && Started->elapsed() < OpenerReportMs)
                             Say(Status == QProcess::NormalExit
                                     ? QString("xdg-open ended with status %1.").arg(Code)
                                     : QString("xdg-open was ended by signal %1.").arg(Code));
                         delete Started;
                         Process->deleteLater();
                     });
    QObject::connect(Process, &QProcess::errorOccurred, Process, [Process, Started, Say](QProcess::ProcessError Error) {
        if (Error != QProcess::FailedToStart)
            return;
        Say("xdg-open could not be started: " + Process->errorString());
        delete Started;
        Process->deleteLater();
    });
    Process->start();
    return true;
}

void LAUNCHER_SetAskHook(LAUNCHER_AskHook NewHook)
{
    Asker() = std::move(NewHook);
}

QMessageBox::StandardButton LAUNCHER_Ask(QWidget *Parent, QString const &Text, QMessageBox::StandardButtons Buttons,
                                         QMessageBox::StandardButton Default)
{
    QMessageBox::StandardButton Answer = QMessageBox::NoButton;
    if (Asker())
    {
        Answer = Asker()({QMessageBox::Question, LAUNCHER_PRODUCT_NAME, Text, Qt::PlainText, Buttons});
    }
    else
    {
        QPointer<QMessageBox> const Box =
            new QMessageBox(QMessageBox::Question, LAUNCHER_PRODUCT_NAME, Text, Buttons, Owner(Parent));
        Box->setTextFormat(Qt::PlainText);
        Box->setDefaultButton(Default);
        Box->setEscapeButton(EscapeAnswer(Buttons));
        new T_COPY_TEXT(Box);
        Answer = QMessageBox::StandardButton(Box->exec());
        delete Box;
    }
    return (Answer == QMessageBox::NoButton || !Buttons.testFlag(Answer)) ? EscapeAnswer(Buttons) : Answer;
}

QString LAUNCHER_ChooserStartFolder()
{
    if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir())
        return LastFolder();
    return QDir::homePath();
}

void LAUNCHER_SetChooserHook(LAUNCHER_ChooserHook NewHook)
{
    Chooser() = std::move(NewHook);
}

QString LAUNCHER_ChooseDirectory(QString const &Caption)
{
    QString const Path = Chooser() ? Chooser()(LAUNCHER_CHOOSE_DIRECTORY, Caption)
                                   : QFileDialog::getExistingDirectory(nullptr, Caption, LAUNCHER_ChooserStartFolder(),
                                                                       QFileDialog::ShowDirsOnly);
    return Chosen(Path, true);
}

QString LAUNCHER_ChooseOpenFile(QString const &Caption, QString const &Filter)
{
    QString const Path = Chooser()
                             ? Chooser()(LAUNCHER_CHOOSE_OPEN_FILE, Caption)
                             : QFileDialog::getOpenFileName(nullptr, Caption, LAUNCHER_ChooserStartFolder(), Filter);
    return Chosen(Path, false);
}

void LAUNCHER_SetBoxHook(LAUNCHER_BoxHook NewHook)
{
    Hook() = std::move(NewHook);
}

void LAUNCHER_ShowBox(QWidget *Parent, QMessageBox::Icon Icon, QString const &Title, QString const &Text,
                      Qt::TextFormat Format)
{
    if (Hook())
    {
        Hook()({Icon, Title, Text, Format});
        return;
    }
    QPointer<QMessageBox> const Box = new QMessageBox(Icon, Title, Text, QMessageBox::Ok, Owner(Parent));
    Box->setTextFormat(Format);
    // What it names (an address, a folder) can be copied.
    Box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Box->setDefaultButton(QMessageBox::NoButton);
    new T_COPY_TEXT(Box);
    Box->exec();
    delete Box;
}

void LAUNCHER_CloseDialogs()
{
    // Each returns from its own loop as the calls that opened them unwind.
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (auto *Dialog = qobject_cast<QDialog *>(Window); Dialog != nullptr && Dialog->isVisible())
            Dialog->reject();
}

void LAUNCHER_Information(QString const &Text)
{
    LAUNCHER_ShowBox(nullptr, QMessageBox::Information, LAUNCHER_PRODUCT_NAME, Text);
}

void LAUNCHER_Warning(QString const &Text)
{
    LAUNCHER_ShowBox(nullptr, QMessageBox::Warning, LAUNCHER_PRODUCT_NAME, Text);
}
