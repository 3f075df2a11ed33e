#ifndef GUI_CLASSGLOBALSESSION_H
#define GUI_CLASSGLOBALSESSION_H

// The scrollable column of session tiles: creates, duplicates and deletes
// tiles, keeps one of them current and colours them.

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QList>

class CLASS_SESSION_WIDGET;
class QScrollArea;
class QVBoxLayout;

class CLASS_GLOBAL_SESSION : public QFrame
{
    Q_OBJECT
public:
    explicit CLASS_GLOBAL_SESSION(QWidget *Parent);

    void Init();
    void CreateNewSession();
    // A new tile at the end named after tile Source (the current one when
    // -1), made current.
    void DuplicateSession(int Source = -1);
    void DeleteSession();
    int GetCurrentSessionIndex() const;
    CLASS_SESSION_WIDGET *GetCurrentSessionWidget() const { return Current; }
    CLASS_SESSION_WIDGET *GetSessionWidget(int Index) const;
    int GetSessionCount() const { return Tiles.size(); }

    void HighlightSession(CLASS_SESSION_WIDGET *Tile);
    void UnhighlightSession(CLASS_SESSION_WIDGET *Tile);
    void SLOT_SessionChanged(CLASS_SESSION_WIDGET *Tile);
    void SLOT_HoverEnter(CLASS_SESSION_WIDGET *Tile);
    void SLOT_HoverLeave(CLASS_SESSION_WIDGET *Tile);
    // Selects the tile Step places from Tile (clamped) and gives it the focus.
    void SLOT_StepRequested(CLASS_SESSION_WIDGET *Tile, int Step);
    // Selects the tile a view's worth from Tile in Direction (-1 up, 1 down).
    void SLOT_PageRequested(CLASS_SESSION_WIDGET *Tile, int Direction);
    // Selects the first tile (from the one after the current) whose name
    // starts with what was typed within the keyboard input interval.
    void SLOT_TextTyped(CLASS_SESSION_WIDGET *Tile, QString const &Text);

signals:
    void SIGNAL_SessionToHide(SDWord sessionIndex, bool toHide);

protected:
    void showEvent(QShowEvent *Event) override;

private:
    // Scrolls the list to the current tile once it is laid out.
    void KeepCurrentInView();

    QScrollArea *Scroll = nullptr;
    QVBoxLayout *TilesLayout = nullptr;
    QList<CLASS_SESSION_WIDGET *> Tiles;
    int TileCount = 0;
    CLASS_SESSION_WIDGET *Current = nullptr;
    bool InViewPending = false;
    QString Search;
    QElapsedTimer Typed;
};

#endif
