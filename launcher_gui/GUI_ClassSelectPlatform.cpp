/*
 * Offers a version in a combo box and a device type in a row of buttons that behaves like a radio
 * group. AddUpdater fills both. A click, an arrow key or SetDeviceType ends in SLOT_TypeChanged,
 * which settles DeviceType, restyles the buttons and tells the listeners; a change in the combo
 * box goes through SLOT_UpdaterChanged instead. Buttons holds the entries in order of creation, so
 * the index of an entry is also its position and its type number.
 */
#include "GUI_ClassSelectPlatform.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Eight-digit colours begin with the opacity: 4D is 77 of 255, so disabled text is white at about
// 30 percent.
char const UnselectedStyle[] = "QPushButton {color: #FFFFFF; background-color: #49535B; font-size: 12px; font: bold;} "
                               "QPushButton:hover {background-color: #53606A; font: bold;} "
                               "QPushButton:disabled {background-color: #27333B; color: #4DFFFFFF;} "
                               "QPushButton:focus {border: 2px solid #54C8FF;}";
char const HighlightedStyle[] =
    "QPushButton {background-color: #2185D0; color: #E6FFFFFF; font-size: 12px; font: bold;} "
    "QPushButton:hover {background-color: #2493e6; color: #FFFFFF; font: bold;} "
    "QPushButton:disabled {background-color: #1B4F78; color: #80FFFFFF;} "
    "QPushButton:focus {border: 2px solid #54C8FF;}";

QLabel *Caption(QString const &Text, QWidget *Parent)
{
    // One width for both captions keeps them aligned in a column.
    auto *Label = new QLabel(Text, Parent);
    Label->setFixedWidth(100);
    return Label;
}
}

// TypeBox holds the caption and TypeRow, so that SetNarrow can turn the caption above the buttons
// while the buttons stay side by side.
CLASS_SELECT_PLATFORM::CLASS_SELECT_PLATFORM(QWidget *Parent)
    : QWidget(Parent), Layout(new QVBoxLayout(this)), VersionRow(new QHBoxLayout),
      TypeBox(new QBoxLayout(QBoxLayout::LeftToRight)), TypeRow(new QHBoxLayout), Versions(new QComboBox(this))
{
    Layout->setContentsMargins(0, 0, 0, 0);
    Versions->setObjectName("Version");
    Versions->setAccessibleName("Version");
    TypeRow->setSpacing(0);
    TypeBox->setSpacing(0);
    TypeBox->addWidget(Caption("Type", this));
    TypeBox->addSpacing(5);
    TypeBox->addLayout(TypeRow);
    Layout->addLayout(TypeBox);
    VersionRow->addWidget(Caption("Version", this));
    VersionRow->addWidget(Versions, 10);
    // An empty partner with the same stretch, so the combo box takes about half of the spare
    // width.
    VersionRow->addWidget(new QWidget(this), 10);
    Layout->addLayout(VersionRow);
    connect(Versions, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLASS_SELECT_PLATFORM::SLOT_UpdaterChanged, Qt::QueuedConnection);
}

// Call it once for each version. The type buttons are made just for the version with VersionEnum
// 0. The first item added makes the combo box select it, which queues a call of
// SLOT_UpdaterChanged with 0.
void CLASS_SELECT_PLATFORM::AddUpdater(QString const &Name, QMap<int, QString> const &Types, int DefaultType,
                                       int VersionEnum)
{
    DeviceType = DefaultType;
    Versions->addItem(Name);
    if (VersionEnum != 0)
        return;
    // The keys of Types must run from 0 without gaps, as a missing key would give a button without
    // text. With three types and DefaultType 1, the second button is highlighted.
    for (int i = 0; i < Types.size(); ++i)
    {
        CreateType(Types.value(i));
        UnselectButton(Buttons.last().Button);
        if (i == DefaultType)
            HighlightSelectedButton(Buttons.last().Button);
    }
}

void CLASS_SELECT_PLATFORM::SetNarrow(bool Narrow)
{
    TypeBox->setDirection(Narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Version is set at once; the slot of the combo box follows from the event loop, and only if the
// index really changes.
void CLASS_SELECT_PLATFORM::SetUpdaterVersion(int Position)
{
    Version = Position;
    Versions->setCurrentIndex(Position);
}

// Called outside a slot of this object there is no sender, so SLOT_TypeChanged keeps the type
// stored here and runs in full, even when the type is the same as before.
void CLASS_SELECT_PLATFORM::SetDeviceType(int Type)
{
    DeviceType = Type;
    SLOT_TypeChanged();
}

// Finds the type of the button whose signal is being handled, or -1 when the sender is no button
// of the row. The match is by text, so the texts must differ: of two equal ones the first would be
// found.
int CLASS_SELECT_PLATFORM::GetSelectedButton() const
{
    auto *Button = qobject_cast<QPushButton *>(sender());
    if (Button == nullptr)
        return -1;
    for (T_TYPE_BUTTON const &Entry : Buttons)
        if (Entry.Text == Button->text())
            return Entry.Index;
    return -1;
}

// With type 1 chosen, a click on button 2 stores 2, emits SIGNAL_SelectedDeviceType, restyles the
// row, moves the Tab stop and then emits the two update requests. DeviceType is set before the
// first signal, so receivers that ask for it get the new type.
void CLASS_SELECT_PLATFORM::SLOT_TypeChanged()
{
    int const Previous = DeviceType;
    int const Selected = GetSelectedButton();
    if (Selected != -1)
    {
        DeviceType = Selected;
        // The click unchecked the chosen one: it stays chosen.
        if (Selected == Previous)
        {
            // The sender is a button here, since Selected was found from it. No signal is emitted,
            // as the type has not changed.
            HighlightSelectedButton(qobject_cast<QPushButton *>(sender()));
            return;
        }
    }
    emit SIGNAL_SelectedDeviceType(DeviceType);
    for (T_TYPE_BUTTON const &Entry : Buttons)
    {
        if (Entry.Index == DeviceType)
            HighlightSelectedButton(Entry.Button);
        else
            UnselectButton(Entry.Button);
    }
    KeepOneTabStop();
    emit SIGNAL_RequestTypeUpdate(DeviceType);
    emit SIGNAL_RequestUpdate();
}

void CLASS_SELECT_PLATFORM::SLOT_UpdaterChanged(int Position)
{
    Version = Position;
    emit SIGNAL_UpdateVersionChanged();
    emit SIGNAL_RequestUpdate();
}

void CLASS_SELECT_PLATFORM::CreateType(QString const &Text)
{
    auto *Button = new QPushButton(Text, this);
    // Checkable, the chosen one checked: a screen reader says the choice.
    Button->setCheckable(true);
    // ButtonCount is still the position of this entry; it is raised after the append to keep index
    // and position equal.
    Buttons.append({ButtonCount, Text, Button});
    TypeRow->addWidget(Button, 5);
    connect(Button, &QPushButton::clicked, this, &CLASS_SELECT_PLATFORM::SLOT_TypeChanged, Qt::QueuedConnection);
    Button->installEventFilter(this);
    ++ButtonCount;
    KeepOneTabStop();
}

// Must run whenever DeviceType or the set of buttons changes. The others keep click focus, so the
// mouse still reaches them.
void CLASS_SELECT_PLATFORM::KeepOneTabStop()
{
    // The row is one stop, on the chosen type, as a group of radio buttons.
    for (T_TYPE_BUTTON const &Entry : Buttons)
        Entry.Button->setFocusPolicy(Entry.Index == DeviceType ? Qt::StrongFocus : Qt::ClickFocus);
}

// Handles arrow keys pressed on the type buttons; other events and keys go on to Qt.
bool CLASS_SELECT_PLATFORM::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *Key = static_cast<QKeyEvent *>(Event);
    int const Step = Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Up      ? -1
                     : Key->key() == Qt::Key_Right || Key->key() == Qt::Key_Down ? 1
                                                                                 : 0;
    int At = -1;
    for (int i = 0; i < Buttons.size(); ++i)
        if (Buttons.at(i).Button == Watched)
            At = i;
    // An arrow with a modifier such as Ctrl is not taken as a choice.
    if (Step == 0 || At < 0 || Key->modifiers() != Qt::NoModifier)
        return QWidget::eventFilter(Watched, Event);
    // The arrows choose the next type, as they move in a group of radio
    // buttons; the focus goes with the choice.
    int const Next = qBound(0, At + Step, int(Buttons.size()) - 1);
    // There is no wrapping: on the last of three buttons Right gives qBound(0, 3, 2) = 2, the same
    // button, and nothing moves. A disabled neighbour also stops the move.
    QPushButton *Button = Buttons.at(Next).Button;
    if (Next != At && Button->isEnabled())
    {
        // The click is handled through the queue, so KeepOneTabStop has not run yet; the target is
        // made a Tab stop now, before it takes the focus.
        Button->setFocusPolicy(Qt::StrongFocus);
        Button->setFocus(Qt::TabFocusReason);
        Button->click();
    }
    // Consumed even when nothing moved, or the button would act on the arrow itself and move the
    // focus without the choice.
    return true;
}

void CLASS_SELECT_PLATFORM::UnselectButton(QPushButton *Button)
{
    Button->setStyleSheet(UnselectedStyle);
    // Style and checked state change together, so that what is seen and what a screen reader says
    // agree. setChecked does not emit clicked, so this cannot start SLOT_TypeChanged again.
    Button->setChecked(false);
}

void CLASS_SELECT_PLATFORM::HighlightSelectedButton(QPushButton *Button)
{
    Button->setStyleSheet(HighlightedStyle);
    Button->setChecked(true);
    Button->setFlat(false);
}

// Gives null for an index outside the row, so callers must check the result.
QPushButton *CLASS_SELECT_PLATFORM::TypeButton(int Index) const
{
    return (Index < 0 || Index >= Buttons.size()) ? nullptr : Buttons.at(Index).Button;
}
