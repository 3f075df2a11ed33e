/*
 * Lays out the session list and the setup forms in one or two columns by the width the window
 * offers, and carries requests out and results in. A click arrives here by a queued signal and,
 * once ConnectRequests has run, goes on by a second queued signal to the back end, which drives
 * the view through the CLASS_MAIN_WINDOW_IF overrides. The layout methods share Narrow,
 * AvailableWidth and WideWidth: SetAvailableWidth and the event filter both lead to FitWidth,
 * which compares the widths and lets SetNarrow move the parts. TabChain works out the Tab order
 * afresh from the visible controls at each call.
 */
#include "GUI_ClassMainWindow.h"

#include "GUI_Accessible.h"

#include "GUI_ClassGlobalSession.h"
#include "GUI_ClassGlobalSetup.h"
#include "GUI_ClassSessionWidget.h"
#include "GUI_ClassStartWindow.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Builds the parts, places them, then connects them. The grid must be installed before PlaceParts
// runs: Sessions and Start are made without a parent and get this frame as theirs, and so their
// owner, when the layout takes them in.
CLASS_MAIN_WINDOW::CLASS_MAIN_WINDOW(QWidget *Parent)
    : QFrame(Parent), Grid(new QGridLayout), Create(new QPushButton("&Create New Session", this)),
      Duplicate(new QPushButton("&Duplicate Session", this)), Delete(new QPushButton("De&lete Session", this)),
      Sessions(new CLASS_GLOBAL_SESSION(nullptr))
{
    GUI_InstallAccessibleNames();
    setLayout(Grid);
    Grid->setContentsMargins(10, 10, 10, 10);
    SessionsTitle = new QLabel("SESSIONS", this);
    SetupTitle = new QLabel("SETUP", this);
    Buttons = new QBoxLayout(QBoxLayout::TopToBottom);
    Buttons->addWidget(Create);
    Buttons->addWidget(Duplicate);
    Buttons->addWidget(Delete);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Sessions->Init();
    SetupScroll = new QScrollArea(this);
    SetupScroll->setObjectName("SetupScroll");
    SetupScroll->setWidgetResizable(true);
    SetupScroll->setFrameShape(QFrame::NoFrame);
    // The scroll area is no Tab stop itself; the fields inside it are.
    SetupScroll->setFocusPolicy(Qt::NoFocus);
    // A form too wide for the space is met by the change to one column in FitWidth, not by
    // scrolling sideways.
    SetupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *FormsHolder = new QWidget(SetupScroll);
    FormsHolder->setObjectName("SetupForms");
    Forms = new QVBoxLayout(FormsHolder);
    Forms->setContentsMargins(0, 0, 0, 0);
    SetupScroll->setWidget(FormsHolder);
    SetupScroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the automatic background of its widget on.
    FormsHolder->setAutoFillBackground(false);
    // Lets eventFilter see the layout requests that the forms post to their holder.
    FormsHolder->installEventFilter(this);
    // A field reached by Tab is scrolled into view.
    connect(qApp, &QApplication::focusChanged, SetupScroll, [this](QWidget *, QWidget *Now) {
        // Now is null when no widget of the application has the focus, and a widget outside the
        // forms needs no scrolling here.
        if (Now != nullptr && SetupScroll->widget()->isAncestorOf(Now))
            SetupScroll->ensureWidgetVisible(Now, 10, 10);
    });
    Start = new CLASS_START_WINDOW(nullptr);
    StartRow = new QBoxLayout(QBoxLayout::LeftToRight);
    // Beside the buttons, what the simulator does that the user must know.
    Status = new QLabel(this);
    Status->setWordWrap(true);
    Status->setObjectName("StatusLine");
    Status->setStyleSheet("QLabel {color: #FFB74D; font-weight: bold;}");
    Status->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // Kept while there is no text too, so a short status does not change the height of the row
    // when it appears.
    Status->setMinimumHeight(48);
    StartRow->addWidget(Status, 1);
    // Stops the file work under way (what it made is undone).
    Cancel = new QPushButton("Cancel", this);
    Cancel->setVisible(false);
    StartRow->addWidget(Cancel);
    StartRow->addWidget(Start);
    // Needs the list, the scroll area and both button rows to exist, and Narrow at its initial
    // false gives two columns.
    PlaceParts();

    auto const Queued = Qt::QueuedConnection;
    connect(Create, &QPushButton::clicked, this, &CLASS_MAIN_WINDOW::SIGNAL_CreateNewSession, Queued);
    connect(Delete, &QPushButton::clicked, this, &CLASS_MAIN_WINDOW::SIGNAL_DeleteSession, Queued);
    connect(Duplicate, &QPushButton::clicked, this, &CLASS_MAIN_WINDOW::SIGNAL_DuplicateSession, Queued);
    connect(Sessions, &CLASS_GLOBAL_SESSION::SIGNAL_SessionToHide, this, &CLASS_MAIN_WINDOW::SIGNAL_SessionToHide,
            Queued);
    connect(Start, &CLASS_START_WINDOW::SIGNAL_RequestToSaveSession, this,
            &CLASS_MAIN_WINDOW::SIGNAL_RequestToSaveSession, Queued);
    connect(Start, &CLASS_START_WINDOW::SIGNAL_RequestToDiscardSession, this,
            &CLASS_MAIN_WINDOW::SIGNAL_RequestToDiscardSession, Queued);
    // The index is read when the queued call is delivered, not at the press, so the request names
    // the session current at that moment.
    connect(
        Start, &CLASS_START_WINDOW::SIGNAL_RequestStartOrStopSession, this,
        [this]() { emit SIGNAL_RequestStartOrStopSession(GetCurrentSessionIndex()); }, Queued);
    connect(Start, &CLASS_START_WINDOW::SIGNAL_OpenWebTavi, this, &CLASS_MAIN_WINDOW::OpenLink, Queued);
    // Once: a second press would reach the work after this one.
    connect(Cancel, &QPushButton::clicked, this, [this]() { Cancel->setEnabled(false); });
    // Queued, while the connection above runs directly: the button is already disabled when the
    // request goes out.
    connect(Cancel, &QPushButton::clicked, this, &CLASS_MAIN_WINDOW::SIGNAL_CancelWork, Queued);
    EnableSessionButtons();
}

// Empties the grid and fills it again for the value of Narrow. Removing an item deletes nothing,
// and on the first call, from the constructor, there is nothing to remove. Each branch must undo
// the sizes and stretches the other one set, since widgets and grid keep them between calls.
void CLASS_MAIN_WINDOW::PlaceParts()
{
    for (QWidget *Part : std::initializer_list<QWidget *>{SessionsTitle, SetupTitle, Sessions, SetupScroll})
        Grid->removeWidget(Part);
    Grid->removeItem(Buttons);
    Grid->removeItem(StartRow);
    if (!Narrow)
    {
        // The list and its buttons on the left, the form and its buttons
        // beside them.
        Grid->addWidget(SessionsTitle, 0, 0);
        Grid->addWidget(SetupTitle, 0, 2);
        Grid->addWidget(Sessions, 1, 0);
        Grid->addLayout(Buttons, 2, 0);
        Grid->addWidget(SetupScroll, 1, 2);
        Grid->addLayout(StartRow, 2, 2);
        // A fixed width sets both the minimum and the maximum; the height limits below release the
        // fixed height of the one-column layout.
        Sessions->setFixedWidth(SessionsWidth);
        Sessions->setMinimumHeight(0);
        Sessions->setMaximumHeight(QWIDGETSIZE_MAX);
        SetupScroll->setMinimumHeight(0);
        // Row 1 holds the list and the form and takes the spare height; row 4 is empty in this
        // layout.
        Grid->setRowStretch(1, 1);
        Grid->setRowStretch(4, 0);
    }
    else
    {
        // One column: the list and its buttons above the form and its
        // buttons, each as wide as the window.
        Grid->addWidget(SessionsTitle, 0, 0);
        Grid->addWidget(Sessions, 1, 0);
        Grid->addLayout(Buttons, 2, 0);
        Grid->addWidget(SetupTitle, 3, 0);
        Grid->addWidget(SetupScroll, 4, 0);
        Grid->addLayout(StartRow, 5, 0);
        // Releases the fixed width of the two-column layout, or the list would stay 224 wide in
        // the single column.
        Sessions->setMinimumWidth(0);
        Sessions->setMaximumWidth(QWIDGETSIZE_MAX);
        Sessions->setFixedHeight(NarrowListHeight);
        Grid->setRowStretch(1, 0);
        Grid->setRowStretch(4, 1);
    }
    // In one column the window scrolls, not the form within it.
    SetupScroll->setVerticalScrollBarPolicy(Narrow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    FitSetupHeight();
    Buttons->setDirection(Narrow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The status line above the buttons when they need the whole width.
    StartRow->setDirection(Narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// In one column the scroll area is made at least as high as its content asks for, which pushes the
// scrolling out to the window. In two columns the minimum is 0, so a low window can shrink the
// form and scroll it.
void CLASS_MAIN_WINDOW::FitSetupHeight()
{
    SetupScroll->setMinimumHeight(Narrow ? SetupScroll->widget()->sizeHint().height() : 0);
}

// Watches the holder of the forms and passes each event on, so Qt's own layout handling still
// takes place.
bool CLASS_MAIN_WINDOW::eventFilter(QObject *Watched, QEvent *Event)
{
    // The form shown, or its size, changed.
    if (Watched == SetupScroll->widget() && Event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this]() {
            // Run from the timer, after the holder has dealt with the request, so that the size
            // hints read here are the new ones. The height comes first because FitWidth may change
            // the columns, and PlaceParts then fits the height again.
            FitSetupHeight();
            FitWidth();
        });
    return QFrame::eventFilter(Watched, Event);
}

// Several calls before the event loop runs end in one fit with the last width: 900, 700 and 650 in
// a row give a single FitWidth at 650.
void CLASS_MAIN_WINDOW::SetAvailableWidth(int Width)
{
    AvailableWidth = Width;
    // Once the layout has followed the new width.
    if (FitQueued)
        return;
    FitQueued = true;
    QTimer::singleShot(0, this, [this]() {
        FitQueued = false;
        FitWidth();
    });
}

// Chooses between one and two columns. The need of two columns is measured only while they are in
// use, because the forms are told to be narrow in one column and would then report a smaller need;
// measured there, the layout could flip back and forth. In one column the last measured WideWidth
// decides the way back.
void CLASS_MAIN_WINDOW::FitWidth()
{
    // No width has been given yet, so there is nothing to compare.
    if (AvailableWidth <= 0)
        return;
    // Two columns: the margins, the list, the gap and the form's bar beside
    // the least the forms take, as they take it in two columns (from the
    // sizes the widgets ask for, not from a layout that may be under way).
    if (!Narrow)
    {
        QMargins const Margins = Grid->contentsMargins();
        // The grid reports -1 when it has no single spacing value, which must not reduce the sum.
        int const Gap = Grid->horizontalSpacing() > 0 ? Grid->horizontalSpacing() : 0;
        // With a gap of 6, a scroll bar of 14 and forms needing 500, this is 10 + 10 + 224 + 6 +
        // 14 + 500 = 764: a width of 763 gives one column, 764 still gives two.
        WideWidth = Margins.left() + Margins.right() + SessionsWidth + Gap +
                    SetupScroll->verticalScrollBar()->sizeHint().width() +
                    SetupScroll->widget()->minimumSizeHint().width();
    }
    if (Narrow != (AvailableWidth < WideWidth))
        SetNarrow(!Narrow);
}

// Does nothing when the value is unchanged, which spares a needless rebuild of the grid. Forms
// added later get the state in CreateNewSetupWidget.
void CLASS_MAIN_WINDOW::SetNarrow(bool Value)
{
    if (Value == Narrow)
        return;
    Narrow = Value;
    PlaceParts();
    for (CLASS_GLOBAL_SETUP *Form : findChildren<CLASS_GLOBAL_SETUP *>())
        Form->SetNarrow(Narrow);
}

void CLASS_MAIN_WINDOW::EnableSessionButtons()
{
    bool const Any = GetCurrentSessionWidget() != nullptr;
    Duplicate->setEnabled(Any);
    Delete->setEnabled(Any);
}

// Collects the controls in visiting order and leaves out hidden ones even with All. The result is
// a snapshot: showing, enabling or selecting something can make it out of date.
QList<QWidget *> CLASS_MAIN_WINDOW::TabChain(bool All) const
{
    auto const Reachable = [All](QWidget const *Widget) {
        return Widget->isVisible() && (All || Widget->isEnabled()) && (Widget->focusPolicy() & Qt::TabFocus);
    };
    QList<QWidget *> Chain;
    auto const Add = [&](QList<QWidget *> const &Widgets) {
        for (QWidget *Widget : Widgets)
            if (Reachable(Widget))
                Chain << Widget;
    };
    QList<QWidget *> Tiles;
    for (int i = 0; i < Sessions->GetSessionCount(); ++i)
        if (All || Sessions->GetSessionWidget(i) == Sessions->GetCurrentSessionWidget())
            Tiles << Sessions->GetSessionWidget(i);
    Add(Tiles);
    // The buttons of the bottom row, the session's and the form's, come
    // before the form's fields: Start is a few presses from the list.
    Add({Create, Duplicate, Delete});
    Add({Start->SaveButton(), Start->DiscardButton(), Start->StartButton(), Start->LinkButton()});
    for (CLASS_GLOBAL_SETUP *Form : findChildren<CLASS_GLOBAL_SETUP *>())
    {
        if (!Form->isVisible())
            continue;
        QList<QWidget *> Fields;
        for (QWidget *Widget : Form->findChildren<QWidget *>())
        {
            // The inner editor of a spin box is reached through it.
            bool Inner = false;
            // Looks at every ancestor below the form; one that takes Tab itself stands for all
            // that is inside it.
            for (QWidget *Up = Widget->parentWidget(); Up != nullptr && Up != Form; Up = Up->parentWidget())
                Inner = Inner || (Up->focusPolicy() & Qt::TabFocus);
            if (!Inner && Reachable(Widget))
                Fields << Widget;
        }
        // Reading order: by row, then from left to right.
        std::stable_sort(Fields.begin(), Fields.end(), [Form](QWidget const *A, QWidget const *B) {
            // Mapped to the form, since fields in different containers have positions relative to
            // their own parents. Rows are compared by exact top edge: a field at x 300, y 40 comes
            // before one at x 10, y 41. The stable sort keeps fields at the same point in the
            // order they were found.
            QPoint const PA = A->mapTo(Form, QPoint(0, 0));
            QPoint const PB = B->mapTo(Form, QPoint(0, 0));
            return PA.y() != PB.y() ? PA.y() < PB.y() : PA.x() < PB.x();
        });
        Chain << Fields;
    }
    return Chain;
}

int CLASS_MAIN_WINDOW::GetCurrentSessionIndex() const
{
    return Sessions->GetCurrentSessionIndex();
}

CLASS_SESSION_WIDGET *CLASS_MAIN_WINDOW::GetCurrentSessionWidget() const
{
    return Sessions->GetCurrentSessionWidget();
}

CLASS_SESSION_WIDGET *CLASS_MAIN_WINDOW::GetSessionWidget(int Index) const
{
    return Sessions->GetSessionWidget(Index);
}

void CLASS_MAIN_WINDOW::EnableOrDisableStartButton(bool Enable)
{
    Start->EnableStartButton(Enable);
}

void CLASS_MAIN_WINDOW::EnableOrDisableSaveButton(bool Enable)
{
    Start->EnableSaveButton(Enable);
}

void CLASS_MAIN_WINDOW::EnableOrDisableDiscardButton(bool Enable)
{
    Start->EnableDiscardButton(Enable);
}

void CLASS_MAIN_WINDOW::EnableOrDisableLink(bool Enable)
{
    Start->EnableLinkButton(Enable);
}

void CLASS_MAIN_WINDOW::ChangeStartButtonText(QString const &Text)
{
    Start->ChangeStartButtonName(Text);
}

void CLASS_MAIN_WINDOW::ChangeSaveButtonText(QString const &Text)
{
    Start->ChangeSaveButtonText(Text);
}

// Only stores the address for OpenLink; whether the link button can be pressed is set apart, by
// EnableOrDisableLink.
void CLASS_MAIN_WINDOW::SetNewLink(QString const &NewLink)
{
    Link = NewLink;
}

// Repeating the text shown has no effect, so SIGNAL_StatusShown comes once for each change.
void CLASS_MAIN_WINDOW::ShowStatus(QString const &Text)
{
    if (Status->text() == Text)
        return;
    Status->setText(Text);
    Status->setToolTip(Text);
    // Painted now: the launcher may wait (a stop) before its loop runs again.
    if (Status->isVisible())
        Status->repaint();
    emit SIGNAL_StatusShown(Text);
}

// Acts on the current tile and does nothing when there is none.
void CLASS_MAIN_WINDOW::SetMachineTypeInSessionWidget(QString const &Model)
{
    if (CLASS_SESSION_WIDGET *Tile = GetCurrentSessionWidget())
        Tile->SetMachineType(Model);
}

void CLASS_MAIN_WINDOW::CreateNewSessionWidget()
{
    Sessions->CreateNewSession();
    EnableSessionButtons();
}

void CLASS_MAIN_WINDOW::DeleteCurrentSession()
{
    Sessions->DeleteSession();
    // When no current session is left, this disables Duplicate and Delete.
    EnableSessionButtons();
}

void CLASS_MAIN_WINDOW::DuplicateSession(int SourceIndex)
{
    Sessions->DuplicateSession(SourceIndex);
}

// An index for which the list has no tile is ignored.
void CLASS_MAIN_WINDOW::SelectSession(int Index)
{
    if (CLASS_SESSION_WIDGET *Tile = Sessions->GetSessionWidget(Index))
        Sessions->SLOT_SessionChanged(Tile);
}

void CLASS_MAIN_WINDOW::ShowCancel(bool Shown)
{
    // The focus it had goes back to the window's chain, not lost.
    if (!Shown && Cancel->hasFocus())
        focusNextChild();
    Cancel->setVisible(Shown);
    // Showing enables it again, after the press that disabled it during earlier work.
    Cancel->setEnabled(Shown);
    if (Shown)
        Cancel->repaint();
}

// Takes a form made elsewhere; the layout makes the holder its parent, which then owns it. It gets
// the column state first, as SetNarrow reaches only forms already below this window.
void CLASS_MAIN_WINDOW::CreateNewSetupWidget(CLASS_GLOBAL_SETUP *Form)
{
    Form->SetNarrow(Narrow);
    Forms->addWidget(Form);
}

CLASS_GLOBAL_SETUP *CLASS_MAIN_WINDOW::CreateSetupForm(CLASS_TRV_VERSION_INFO *Versions)
{
    auto *Form = new CLASS_GLOBAL_SETUP(Versions, nullptr);
    Form->Init();
    // Shown (and built) when the back end shows it.
    Form->setVisible(false);
    // Hidden before it is added, because Qt shows a widget put into the layout of a visible parent
    // unless it was hidden explicitly.
    CreateNewSetupWidget(Form);
    return Form;
}

// Call it once for a back end: the connections are not unique, so a second call would deliver each
// request twice. Being queued, the handlers start after the code that raised the signal has
// returned.
void CLASS_MAIN_WINDOW::ConnectRequests(CLASS_MAIN_BACKEND *BackEnd)
{
    auto const Queued = Qt::QueuedConnection;
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_CreateNewSession, BackEnd, &CLASS_MAIN_BACKEND::CreateSession, Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_DeleteSession, BackEnd, &CLASS_MAIN_BACKEND::DeleteSession, Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_DuplicateSession, BackEnd, &CLASS_MAIN_BACKEND::DuplicateSession, Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_SessionToHide, BackEnd, &CLASS_MAIN_BACKEND::HideSetupWidget, Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_RequestToSaveSession, BackEnd, &CLASS_MAIN_BACKEND::SLOT_SaveRequest,
            Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_RequestToDiscardSession, BackEnd, &CLASS_MAIN_BACKEND::SLOT_DiscardRequest,
            Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_RequestStartOrStopSession, BackEnd, &CLASS_MAIN_BACKEND::SLOT_StartOrStop,
            Queued);
    connect(this, &CLASS_MAIN_WINDOW::SIGNAL_CancelWork, BackEnd, &CLASS_MAIN_BACKEND::SLOT_CancelRequest, Queued);
}

// With no address set, a press does nothing. Tolerant parsing accepts small slips such as a space
// in the address, and the message repeats the address for use by hand.
void CLASS_MAIN_WINDOW::OpenLink()
{
    if (Link.isEmpty())
        return;
    LAUNCHER_OpenOrSay(window(), QUrl(Link, QUrl::TolerantMode),
                       "No web browser could be opened. Open this address in a browser by hand: " + Link);
}
