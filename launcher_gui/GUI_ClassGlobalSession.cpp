#include "GUI_ClassGlobalSession.h"

#include "GUI_ClassGlobalSetup.h"
#include "GUI_ClassSessionWidget.h"

#include "LAUNCHER/DEVICE/DEVICE_TablesData.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
enum
{
    STYLE_CURRENT = 0,
    STYLE_NOT_CURRENT = 1,
    STYLE_HOVER_CURRENT = 2,
    STYLE_HOVER_OTHER = 3
};

QString TileStyle(int State)
{
    // The keyboard focus shows on every state.
    // A tooltip (the full name of an elided one) is a frame too: it keeps
    // the window's own tooltip colours, not the tile's background.
    return QString::fromLatin1(DEVICE_DATA_TileStyles[State].Text) +
           " QFrame:focus {border: 2px solid #54C8FF;}"
           " QToolTip {background-color: #F2F2F3; color: #000000; border: 1px solid #3D4951; padding: 3px;}";
}
}

CLASS_GLOBAL_SESSION::CLASS_GLOBAL_SESSION(QWidget *Parent) : QFrame(Parent)
{
    qRegisterMetaType<CLASS_SESSION_WIDGET *>("CLASS_SESSION_WIDGET*");
}

void CLASS_GLOBAL_SESSION::Init()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Scroll = new QScrollArea(this);
    auto *Content = new QWidget(Scroll);
    TilesLayout = new QVBoxLayout(Content);
    Scroll->setWidget(Content);
    Scroll->setWidgetResizable(true);
    Layout->addWidget(Scroll);
    // The tiles take the focus, not the list around them.
    Scroll->setFocusPolicy(Qt::NoFocus);
}

void CLASS_GLOBAL_SESSION::CreateNewSession()
{
    int Number = TileCount + 1;
    for (CLASS_SESSION_WIDGET *Tile : Tiles)
        if (Tile->GetSessionName() == QString("Session %1").arg(Number))
            ++Number;

    auto *Tile = new CLASS_SESSION_WIDGET(this, Number);
    Tiles.append(Tile);
    Tile->setFixedHeight(150);
    TilesLayout->setAlignment(Qt::AlignTop);
    TilesLayout->addWidget(Tile);

    Current = Tile;
    HighlightSession(Tile);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_ClickedWithMouse, this, &CLASS_GLOBAL_SESSION::SLOT_SessionChanged,
            Qt::QueuedConnection);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_HoverEnter, this, &CLASS_GLOBAL_SESSION::SLOT_HoverEnter,
            Qt::QueuedConnection);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_HoverLeave, this, &CLASS_GLOBAL_SESSION::SLOT_HoverLeave,
            Qt::QueuedConnection);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_StepRequested, this, &CLASS_GLOBAL_SESSION::SLOT_StepRequested,
            Qt::QueuedConnection);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_PageRequested, this, &CLASS_GLOBAL_SESSION::SLOT_PageRequested,
            Qt::QueuedConnection);
    connect(Tile, &CLASS_SESSION_WIDGET::SIGNAL_TextTyped, this, &CLASS_GLOBAL_SESSION::SLOT_TextTyped,
            Qt::QueuedConnection);

    for (int i = 0; i < TileCount; ++i)
    {
        emit SIGNAL_SessionToHide(i, true);
        UnhighlightSession(Tiles.at(i));
    }
    ++TileCount;
    KeepCurrentInView();
}

void CLASS_GLOBAL_SESSION::KeepCurrentInView()
{
    // Once the tiles are laid out: one scroll for a burst of changes (the
    // sessions loaded at start).
    if (InViewPending)
        return;
    InViewPending = true;
    QTimer::singleShot(0, this, [this]() {
        InViewPending = false;
        if (Current == nullptr)
            return;
        if (QLayout *Tiles = Scroll->widget()->layout())
            Tiles->activate();
        Scroll->ensureWidgetVisible(Current, 0, 0);
    });
}

void CLASS_GLOBAL_SESSION::showEvent(QShowEvent *Event)
{
    QFrame::showEvent(Event);
    KeepCurrentInView();
}

void CLASS_GLOBAL_SESSION::DuplicateSession(int Source)
{
    CLASS_SESSION_WIDGET const *From = Source < 0 ? Current : GetSessionWidget(Source);
    if (From == nullptr)
        return;
    QString const Name = From->GetSessionName();
    CreateNewSession();
    // The copy takes the first number no tile's name has yet.
    QStringList Taken;
    for (CLASS_SESSION_WIDGET const *Tile : Tiles)
        Taken << Tile->GetSessionName();
    QString Copy;
    for (int Number = 1; Copy.isEmpty() || Taken.contains(Copy); ++Number)
    {
        QString const Suffix = QString(" (%1)").arg(Number);
        Copy = Name.left(CLASS_GLOBAL_SETUP::NAME_MAX_LENGTH - Suffix.size()) + Suffix;
    }
    Tiles.last()->SetSessionName(Copy);
}

void CLASS_GLOBAL_SESSION::DeleteSession()
{
    int const Index = GetCurrentSessionIndex();
    if (Index < 0)
        return;
    CLASS_SESSION_WIDGET *const Deleted = Current;
    if (Tiles.size() == 1)
    {
        Current = nullptr;
    }
    else
    {
        int const Next = (Index + 1 < Tiles.size()) ? Index + 1 : 0;
        Current = Tiles.at(Next);
        HighlightSession(Current);
        emit SIGNAL_SessionToHide(Next, false);
    }
    Tiles.removeAt(Index);
    --TileCount;
    delete Deleted;
    KeepCurrentInView();
}

int CLASS_GLOBAL_SESSION::GetCurrentSessionIndex() const
{
    return Current == nullptr ? -1 : Tiles.indexOf(Current);
}

CLASS_SESSION_WIDGET *CLASS_GLOBAL_SESSION::GetSessionWidget(int Index) const
{
    return (Index < 0 || Index >= Tiles.size()) ? nullptr : Tiles.at(Index);
}

void CLASS_GLOBAL_SESSION::HighlightSession(CLASS_SESSION_WIDGET *Tile)
{
    if (Tile != nullptr)
        Tile->setStyleSheet(TileStyle(STYLE_CURRENT));
}

void CLASS_GLOBAL_SESSION::UnhighlightSession(CLASS_SESSION_WIDGET *Tile)
{
    if (Tile != nullptr)
        Tile->setStyleSheet(TileStyle(STYLE_NOT_CURRENT));
}

void CLASS_GLOBAL_SESSION::SLOT_SessionChanged(CLASS_SESSION_WIDGET *Tile)
{
    // A click queued before its tile was deleted.
    if (!Tiles.contains(Tile))
        return;
    int const Old = GetCurrentSessionIndex();
    if (Old >= 0)
        emit SIGNAL_SessionToHide(Old, true);
    UnhighlightSession(Current);
    Current = Tile;
    HighlightSession(Current);
    int const New = GetCurrentSessionIndex();
    if (New >= 0)
        emit SIGNAL_SessionToHide(New, false);
    KeepCurrentInView();
}

void CLASS_GLOBAL_SESSION::SLOT_StepRequested(CLASS_SESSION_WIDGET *Tile, int Step)
{
    int const From = Tiles.indexOf(Tile);
    if (From < 0)
        return;
    CLASS_SESSION_WIDGET *Target = Tiles.at(int(qBound(qint64(0), qint64(From) + Step, qint64(Tiles.size() - 1))));
    if (Target != Current)
        SLOT_SessionChanged(Target);
    Target->setFocus(Qt::OtherFocusReason);
}

void CLASS_GLOBAL_SESSION::SLOT_PageRequested(CLASS_SESSION_WIDGET *Tile, int Direction)
{
    if (!Tiles.contains(Tile))
        return;
    int const Pitch = Tile->height() + qMax(0, TilesLayout->spacing());
    int const PerView = qMax(1, Scroll->viewport()->height() / qMax(1, Pitch));
    SLOT_StepRequested(Tile, Direction * PerView);
}

void CLASS_GLOBAL_SESSION::SLOT_TextTyped(CLASS_SESSION_WIDGET *Tile, QString const &Text)
{
    int const From = Tiles.indexOf(Tile);
    if (From < 0)
        return;
    if (!Typed.isValid() || Typed.elapsed() >= QApplication::keyboardInputInterval())
        Search.clear();
    Typed.start();
    // A new search starts after the selected tile; more letters go on from it.
    int const Start = Search.isEmpty() ? From + 1 : From;
    Search += Text;
    for (int i = 0; i < Tiles.size(); ++i)
    {
        int const At = (Start + i) % Tiles.size();
        if (Tiles.at(At)->GetSessionName().startsWith(Search, Qt::CaseInsensitive))
        {
            SLOT_StepRequested(Tile, At - From);
            return;
        }
    }
}

void CLASS_GLOBAL_SESSION::SLOT_HoverEnter(CLASS_SESSION_WIDGET *Tile)
{
    if (!Tiles.contains(Tile))
        return;
    Tile->setStyleSheet(TileStyle(Tile == Current ? STYLE_HOVER_CURRENT : STYLE_HOVER_OTHER));
}

void CLASS_GLOBAL_SESSION::SLOT_HoverLeave(CLASS_SESSION_WIDGET *Tile)
{
    if (!Tiles.contains(Tile))
        return;
    Tile->setStyleSheet(TileStyle(Tile == Current ? STYLE_CURRENT : STYLE_NOT_CURRENT));
}
