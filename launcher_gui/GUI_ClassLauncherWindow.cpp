#include "GUI_ClassLauncherWindow.h"

#include "GUI_ClassMainWindow.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_TablesData.h"
#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassUpdaterFromWeb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace
{
int const ProductId = 1000;
int const DevId = -1;

// Tells the main window the width of the view it scrolls in: narrower than
// its two columns need (a small screen, a large scale), it takes one.
class WidthWatch : public QObject
{
public:
    WidthWatch(QScrollArea *Scroll, CLASS_MAIN_WINDOW *Main) : QObject(Scroll), Scroll(Scroll), Main(Main)
    {
        Scroll->installEventFilter(this);
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The view's width with its upright bar shown, whether it is or not:
        // the same in one column and two, so the choice never flips back.
        if (Watched == Scroll && Event->type() == QEvent::Resize)
            Main->SetAvailableWidth(Scroll->width() - 2 * Scroll->frameWidth() -
                                    Scroll->verticalScrollBar()->sizeHint().width());
        return false;
    }

private:
    QScrollArea *Scroll;
    CLASS_MAIN_WINDOW *Main;
};

QString Escaped(QString const &Text)
{
    return Text.toHtmlEscaped().replace("'", "&#39;");
}
}

CLASS_LAUNCHER_WINDOW::CLASS_LAUNCHER_WINDOW(QWidget *Parent)
    : QMainWindow(Parent), fileMenu("&File", this), helpMenu("&Help", this), exitAction("E&xit", this),
      aboutAction("&About Meridane Simulator", this), exportAction("&Export Session Files", this),
      importAction("&Import Session Files", this), updateAction("Check for &Updates...", this), aboutBox(nullptr)
{
    SetUpInterface();
    auto const Queued = Qt::QueuedConnection;
    connect(
        &aboutAction, &QAction::triggered, this,
        [this]() {
            // Over the middle of the launcher window.
            aboutBox.adjustSize();
            QRect Box(QPoint(0, 0), aboutBox.frameGeometry().size());
            Box.moveCenter(frameGeometry().center());
            aboutBox.move(Box.topLeft());
            aboutBox.show();
            aboutBox.raise();
            aboutBox.activateWindow();
        },
        Queued);
    exitAction.setShortcut(QKeySequence::Quit);
    addAction(&exitAction);
    connect(&exitAction, &QAction::triggered, this, &QWidget::close, Queued);
    // A close asked during a Stop is obeyed once the Stop has ended.
    connect(
        backEnd, &CLASS_MAIN_BACKEND::SIGNAL_StopEnded, this,
        [this]() {
            if (closeAfterStop && !closing)
                close();
        },
        Queued);
    connect(&importAction, &QAction::triggered, backEnd, &CLASS_MAIN_BACKEND::ImportRequest, Queued);
    connect(&exportAction, &QAction::triggered, backEnd, &CLASS_MAIN_BACKEND::ExportRequest, Queued);

    updater = new CLASS_UPDATER_FROM_WEB(LAUNCHER_VERSION, backEnd->GetVersionFileUrl(), ProductId, DevId, this);
    connect(updater, &CLASS_ABSTRACT_UPDATER::SIGNAL_VersionCheckingFinished, this,
            &CLASS_LAUNCHER_WINDOW::SLOT_VersionCheckingFinished, Queued);
    // Without an update address there is nothing to ask: no check at start,
    // and the menu entry says so.
    bool const HasAddress = !backEnd->GetVersionFileUrl().trimmed().isEmpty();
    automaticCheck = true;
    if (HasAddress)
        updater->CheckIfNewVersionIsAvailable();
    connect(
        &updateAction, &QAction::triggered, this,
        [this, HasAddress]() {
            if (!HasAddress)
            {
                LAUNCHER_ShowBox(this, QMessageBox::Information, LAUNCHER_PRODUCT_NAME,
                                 tr("No update address is configured."));
                return;
            }
            automaticCheck = false;
            updater->ResetVersionFound();
            updater->CheckIfNewVersionIsAvailable();
        },
        Queued);
}

void CLASS_LAUNCHER_WINDOW::SetUpInterface()
{
    mainWindow = new CLASS_MAIN_WINDOW(this);
    for (int i = 0; i < DEVICE_DATA_Fonts_Count; ++i)
        QFontDatabase::addApplicationFont(QString::fromLatin1(DEVICE_DATA_Fonts[i].Text));
    backEnd = new CLASS_MAIN_BACKEND(mainWindow, this);

    auto *Scroll = new QScrollArea(this);
    Scroll->setWidget(mainWindow);
    Scroll->setWidgetResizable(true);
    mainWindow->setFrameShape(QFrame::NoFrame);
    Scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own: it follows the focus of what it holds.
    Scroll->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(Scroll);
    new WidthWatch(Scroll, mainWindow);
    // The control that takes the focus comes into view, however it took it
    // (Tab from within the session list's own scroll area included).
    connect(qApp, &QApplication::focusChanged, Scroll, [Scroll](QWidget *, QWidget *Now) {
        if (Now != nullptr && Scroll->widget() != nullptr && Scroll->widget()->isAncestorOf(Now))
            Scroll->ensureWidgetVisible(Now, 10, 10);
    });
    setWindowTitle(QString(LAUNCHER_PRODUCT_NAME) + " v" + LAUNCHER_VERSION);

    fileMenu.addAction(&importAction);
    fileMenu.addAction(&exportAction);
    fileMenu.addAction(&exitAction);
    helpMenu.addAction(&aboutAction);
    helpMenu.addAction(&updateAction);
    auto *MenuBar = new QMenuBar(nullptr);
    MenuBar->addMenu(&fileMenu);
    MenuBar->addMenu(&helpMenu);
    MenuBar->setContentsMargins(0, 0, 0, 0);
    // Escape out of a menu gives the keys back to the window, not to the
    // menu bar with nothing open (a second Escape).
    for (QMenu *Menu : {&fileMenu, &helpMenu})
        connect(Menu, &QMenu::aboutToHide, MenuBar, [MenuBar]() {
            QTimer::singleShot(0, MenuBar, [MenuBar]() {
                if (QApplication::activePopupWidget() != nullptr || !MenuBar->hasFocus())
                    return;
                QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(MenuBar, &Escape);
            });
        });

    auto *Grid = new QGridLayout;
    QPixmap const Product = QPixmap(":/LOGO/logo-Meridane-Simulator.svg");
    QPixmap const Maker = QPixmap(":/LOGO/Logo_Quorvane.svg");
    auto *ProductLabel = new QLabel;
    auto *MakerLabel = new QLabel;
    if (!Product.isNull())
        ProductLabel->setPixmap(Product.scaled(180, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    MakerLabel->setPixmap(Maker);
    auto *Frame = new QFrame(nullptr);
    Frame->setStyleSheet(".QFrame {background-color: #08141B;}");
    // As high as its menus need with large fonts.
    Frame->setMinimumHeight(48);
    Frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QWidget *Widget : std::initializer_list<QWidget *>{MenuBar, ProductLabel, MakerLabel})
        Widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Frame->setLayout(Grid);
    // The maker's logo in the middle when there is room, in a column of its
    // own: at any scale it never covers the menus.
    auto *MenuRow = new QHBoxLayout;
    MenuRow->addWidget(ProductLabel);
    MenuRow->addSpacing(48);
    MenuRow->addWidget(MenuBar);
    MenuRow->addStretch(1);
    MenuRow->setContentsMargins(0, 0, 0, 0);
    Grid->addLayout(MenuRow, 0, 0);
    Grid->addWidget(MakerLabel, 0, 1, Qt::AlignCenter);
    Grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    Grid->setColumnStretch(0, 1);
    Grid->setColumnStretch(2, 1);
    header = Frame;
    setMenuWidget(header);
    SetStyleSheet();
}

QString CLASS_LAUNCHER_WINDOW::StyleSheetText()
{
    QFile File(":/STYLE_SHEET/Style.css");
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream Stream(&File);
    QString Sheet = Stream.readAll();
    for (int i = 0; i < DEVICE_DATA_Colours_Count; ++i)
        Sheet.replace(QString::fromLatin1(DEVICE_DATA_Colours[i].Name),
                      QString::fromLatin1(DEVICE_DATA_Colours[i].Value), Qt::CaseSensitive);
    File.close();
    return Sheet;
}

void CLASS_LAUNCHER_WINDOW::SetStyleSheet()
{
    QString const Sheet = StyleSheetText();
    if (!Sheet.isEmpty())
        qApp->setStyleSheet(Sheet);
}

QString CLASS_LAUNCHER_WINDOW::ReleaseText(QString const &ProductName, QString const &Version, QString const &Url)
{
    QString const Scheme = QUrl(Url).scheme().toLower();
    QString const Link =
        (Scheme == "http" || Scheme == "https") ? "<a href='" + Escaped(Url) + "'>here</a>" : Escaped(Url);
    return Escaped(ProductName) + " v" + Escaped(Version) + " is available on Quorvane website. Please click " + Link +
           " for more information.";
}

void CLASS_LAUNCHER_WINDOW::SLOT_VersionCheckingFinished(Bool isSuccessfull, Bool moreRecentFound)
{
    if (!isSuccessfull)
    {
        if (!automaticCheck)
            LAUNCHER_ShowBox(this, QMessageBox::Information, LAUNCHER_PRODUCT_NAME,
                             tr("Failed to check version, please check your connection before retrying."));
        return;
    }
    if (!moreRecentFound)
    {
        if (!automaticCheck)
            LAUNCHER_ShowBox(this, QMessageBox::Information, LAUNCHER_PRODUCT_NAME,
                             tr("There are currently no updates available."));
        return;
    }
    CLASS_ABSTRACT_UPDATER::T_VERSION_INFO const Release = updater->GetMostRecentVersionInfoFound();
    QString const Version = Release.version.toString();
    if (automaticCheck && backEnd->GetLastVersionChecked() == Version)
        return;
    LAUNCHER_ShowBox(this, QMessageBox::Information, LAUNCHER_PRODUCT_NAME,
                     ReleaseText(Release.productName, Version, Release.url), Qt::RichText);
    backEnd->SetLastVersionChecked(Version);
}

QString CLASS_LAUNCHER_WINDOW::CloseQuestion(QStringList const &Unsaved)
{
    QStringList Quoted;
    for (QString const &Name : Unsaved)
        Quoted << "\"" + Name + "\"";
    return (Unsaved.size() == 1 ? QString("The session %1 has changes that are not saved.")
                                : QString("The sessions %1 have changes that are not saved."))
               .arg(Quoted.join(", ")) +
           "\n\nSave them before closing? Discard closes and loses them.";
}

void CLASS_LAUNCHER_WINDOW::closeEvent(QCloseEvent *Event)
{
    // A quit signal may come while the question is up: it closes the
    // question (as Cancel) and this close goes on without asking.
    auto const BySignal = [this]() { return property(LAUNCHER_QUIT_SIGNAL_PROPERTY).toBool(); };
    // File work under way (a save, a copy, an import) ends first: a quit
    // undoes what can be undone, then this close goes on.
    // Either is said: the status line, and the standard error after a signal.
    if (backEnd->Working())
    {
        backEnd->QuitAfterWork(BySignal());
        backEnd->WhenIdle([this]() {
            if (isVisible())
                close();
        });
        Event->ignore();
        return;
    }
    if (backEnd->IsStopping())
    {
        closeAfterStop = true;
        backEnd->QuitAfterWork(BySignal());
        Event->ignore();
        return;
    }
    closeAfterStop = false;
    QStringList const Unsaved = backEnd->UnsavedSessions();
    if (!Unsaved.isEmpty() && !BySignal())
    {
        QMessageBox::StandardButton const Answer =
            LAUNCHER_Ask(this, CloseQuestion(Unsaved), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                         QMessageBox::Save);
        bool const Kept = Answer == QMessageBox::Cancel || (Answer == QMessageBox::Save && !backEnd->SaveAll());
        if (Kept && !BySignal())
        {
            Event->ignore();
            return;
        }
    }
    // A logout or kill has no one to answer: the changes stay unsaved.
    if (BySignal() && !backEnd->UnsavedSessions().isEmpty())
        backEnd->TraceUnsavedAtQuit();
    // The running session stops while the window can still say what its
    // stop lost (after a quit signal on the standard error).
    closing = true;
    backEnd->StopRunningSessions(BySignal());
    // Not 0 when a stop lost settings (or may have), as said.
    QCoreApplication::exit(backEnd->QuitStatus());
    Event->accept();
}

bool CLASS_LAUNCHER_WINDOW::focusNextPrevChild(bool Next)
{
    QList<QWidget *> const Chain = mainWindow->TabChain();
    if (Chain.isEmpty())
        return QMainWindow::focusNextPrevChild(Next);
    // The focus may be on a part of a control (a spin box's editor).
    auto const PlaceIn = [](QList<QWidget *> const &List) {
        int At = -1;
        for (QWidget *Focus = QApplication::focusWidget(); Focus != nullptr && At < 0; Focus = Focus->parentWidget())
            At = List.indexOf(Focus);
        return At;
    };
    Qt::FocusReason const Reason = Next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    int const Count = Chain.size();
    int const At = PlaceIn(Chain);
    if (At >= 0)
    {
        Chain.at((At + (Next ? 1 : Count - 1)) % Count)->setFocus(Reason);
        return true;
    }
    // A control Tab skips has it (a button just disabled, Save once it has
    // saved): the focus goes on from its place, not back to the top.
    QList<QWidget *> const All = mainWindow->TabChain(true);
    int const Place = PlaceIn(All);
    for (int Step = 1; Place >= 0 && Step < All.size(); ++Step)
    {
        QWidget *Candidate = All.at((Place + (Next ? Step : All.size() - Step)) % All.size());
        if (Chain.contains(Candidate))
        {
            Candidate->setFocus(Reason);
            return true;
        }
    }
    Chain.at(Next ? 0 : Count - 1)->setFocus(Reason);
    return true;
}

void CLASS_LAUNCHER_WINDOW::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
}
