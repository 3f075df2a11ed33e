/*
 * Paints a fixed-size canvas of rectangles, lines and texts that callers add and then change by
 * index. An item's index is its order of addition within its own kind, and nothing here removes an
 * item before the destructor, so an index stays good. The lists own the items; the three selection
 * pointers merely point into them. Changes store the new value and call update(), which schedules
 * a repaint, so several changes in a row can share one paintEvent.
 */
#include "COMMON_ClassMoveRectanglesWidget.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>

#define CANVAS_FILE "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassMoveRectanglesWidget"

// The item of List at Index, or a trace naming the refused index and a return.
#define CANVAS_ITEM(Item, List, Index, Kind)                                                 \
    if (Index < 0 || Index >= List.size())                                                   \
    {                                                                                        \
        QvTracesLevelError(TRACE_LOCATION(CANVAS_FILE) +                                     \
                           "Unable to find a " Kind " at index: " + QString::number(Index)); \
        return;                                                                              \
    }                                                                                        \
    auto *Item = List.at(Index);

CLASS_MOVE_RECTANGLES_WIDGET::CLASS_MOVE_RECTANGLES_WIDGET(QColor const &NormalColor, QColor const &SelectionColor,
                                                           QSize const &Canvas, bool Area, QWidget *Parent)
    : QWidget(Parent), Normal(NormalColor), Selection(SelectionColor), MovingArea(Area)
{
    // Equal minimum and maximum fix the widget's size, so item coordinates are widget pixels and
    // need no scaling.
    setMinimumSize(Canvas);
    setMaximumSize(Canvas);
}

CLASS_MOVE_RECTANGLES_WIDGET::~CLASS_MOVE_RECTANGLES_WIDGET()
{
    qDeleteAll(Rectangles);
    qDeleteAll(Lines);
    qDeleteAll(Texts);
}

// Layouts prefer an explicit minimum size to this hint, so the constructor's Canvas wins where its
// dimensions are above 0.
QSize CLASS_MOVE_RECTANGLES_WIDGET::minimumSizeHint() const
{
    return QSize(160, 90);
}

// The first rectangle added gets index 0. With Select false an earlier selection stays as it is.
void CLASS_MOVE_RECTANGLES_WIDGET::AddNewRectangleItem(QRectF const &Rect, bool Visible, bool Select,
                                                       QColor const &Fill, QString const &Label)
{
    // Items are allocated one by one, so a selection pointer stays valid while the list grows.
    Rectangles.append(new T_RECT_INFO{Rect, Visible, Fill, Label});
    if (Select)
        SelectedRect = Rectangles.last();
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::AddNewLineItem(QLineF const &Line, bool Visible, bool Select, QColor const &Color)
{
    Lines.append(new T_LINE_INFO{Line, Visible, Color});
    if (Select)
        SelectedLine = Lines.last();
    update();
}

// Takes no Select argument, unlike the other two; SelectNewText selects a text afterwards.
void CLASS_MOVE_RECTANGLES_WIDGET::AddNewTextItem(QPoint const &Position, bool Visible, QString const &Text)
{
    Texts.append(new T_TEXT_INFO{Position, Visible, Text});
    update();
}

// Select true moves the selection here, but false does not deselect the item if it is the selected
// one; DeselectRectangle does that.
void CLASS_MOVE_RECTANGLES_WIDGET::ChangeAllParameters(int Index, QPointF const &TopLeft, QSizeF const &Size,
                                                       bool Visible, bool Select, QColor const &Fill,
                                                       QString const &Label)
{
    // The macro declares Item in this scope and returns from the method when the index is refused,
    // so nothing changes and no repaint is asked for. With three rectangles, 0 to 2 are accepted,
    // while -1 and 3 are traced. It expands to several statements and ends with its own semicolon,
    // so it cannot serve as the body of an unbraced if.
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Rect = QRectF(TopLeft, Size);
    Item->Visible = Visible;
    Item->Fill = Fill;
    Item->Label = Label;
    if (Select)
        SelectedRect = Item;
    update();
}

// Keeps the size: a 40 by 20 rectangle moved to (50, 5) has its right edge at 90.
void CLASS_MOVE_RECTANGLES_WIDGET::ChangeRectanglePosition(int Index, QPointF const &TopLeft)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Rect.moveTopLeft(TopLeft);
    update();
}

// Keeps the top left corner, so the right and bottom edges move.
void CLASS_MOVE_RECTANGLES_WIDGET::ChangeRectangleSize(int Index, QSizeF const &Size)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Rect.setSize(Size);
    update();
}

// Hiding the selected rectangle does not deselect it: shown again, it still has the selection
// colour.
void CLASS_MOVE_RECTANGLES_WIDGET::ChangeRectangleVisibility(int Index, bool Visible)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Visible = Visible;
    update();
}

// A refused index leaves the current selection in place.
void CLASS_MOVE_RECTANGLES_WIDGET::SelectNewRectangle(int Index)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    SelectedRect = Item;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeRectangleColor(int Index, QColor const &Fill)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Fill = Fill;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeRectangleLabel(int Index, QString const &Label)
{
    CANVAS_ITEM(Item, Rectangles, Index, "rectangle")
    Item->Label = Label;
    update();
}

// Replaces both end points; a selected line stays selected, since the item itself is kept.
void CLASS_MOVE_RECTANGLES_WIDGET::ChangeLineCoordinates(int Index, QLineF const &Line)
{
    CANVAS_ITEM(Item, Lines, Index, "line")
    Item->Line = Line;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeLineColor(int Index, QColor const &Color)
{
    CANVAS_ITEM(Item, Lines, Index, "line")
    Item->Color = Color;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeLineVisibility(int Index, bool Visible)
{
    CANVAS_ITEM(Item, Lines, Index, "line")
    Item->Visible = Visible;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::SelectNewLine(int Index)
{
    CANVAS_ITEM(Item, Lines, Index, "line")
    SelectedLine = Item;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeTextCoordinates(int Index, QPoint const &Position)
{
    CANVAS_ITEM(Item, Texts, Index, "text")
    Item->Position = Position;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeTextVisibility(int Index, bool Visible)
{
    CANVAS_ITEM(Item, Texts, Index, "text")
    Item->Visible = Visible;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::ChangeTextString(int Index, QString const &Text)
{
    CANVAS_ITEM(Item, Texts, Index, "text")
    Item->Text = Text;
    update();
}

// The three kinds are selected independently, so a rectangle, a line and a text can be highlighted
// together.
void CLASS_MOVE_RECTANGLES_WIDGET::SelectNewText(int Index)
{
    CANVAS_ITEM(Item, Texts, Index, "text")
    SelectedText = Item;
    update();
}

// The item stays in its list and goes back to the normal colour and its place in the drawing
// order.
void CLASS_MOVE_RECTANGLES_WIDGET::DeselectRectangle()
{
    SelectedRect = nullptr;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::DeselectLine()
{
    SelectedLine = nullptr;
    update();
}

void CLASS_MOVE_RECTANGLES_WIDGET::DeselectText()
{
    SelectedText = nullptr;
    update();
}

QPen CLASS_MOVE_RECTANGLES_WIDGET::ItemPen(bool Selected) const
{
    return QPen(Selected ? Selection : Normal, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void CLASS_MOVE_RECTANGLES_WIDGET::DrawOneRectangle(QPainter &Painter, T_RECT_INFO const *Item)
{
    Painter.setPen(ItemPen(Item == SelectedRect));
    Painter.setBrush(QBrush(Item->Fill, Qt::SolidPattern));
    // The pen is 2 wide and centred on the outline, so insetting by 1 keeps the stroke within
    // Rect. A 40 by 20 rectangle at (10, 10) is drawn as 38 by 18 at (11, 11), and its stroke
    // reaches from 10 to 50 across.
    QRectF const Inset = Item->Rect.adjusted(1, 1, -1, -1);
    Painter.drawRect(Inset);
    QTextOption Option;
    Option.setAlignment(Qt::AlignCenter);
    // Text takes the pen's colour, so the label changes colour with the selection too.
    Painter.drawText(Inset, Item->Label, Option);
}

void CLASS_MOVE_RECTANGLES_WIDGET::DrawOneLine(QPainter &Painter, T_LINE_INFO const *Item)
{
    Painter.setPen(ItemPen(Item == SelectedLine));
    Painter.drawLine(Item->Line);
}

void CLASS_MOVE_RECTANGLES_WIDGET::DrawOneText(QPainter &Painter, T_TEXT_INFO const *Item)
{
    Painter.setPen(ItemPen(Item == SelectedText));
    // Position is the left end of the baseline, so the text stands above that point and not below
    // it.
    Painter.drawText(QPointF(Item->Position), Item->Text);
}

void CLASS_MOVE_RECTANGLES_WIDGET::DrawMovingArea(QPainter &Painter)
{
    Painter.setPen(ItemPen(false));
    // Without this the brush of the last rectangle drawn would fill the whole canvas.
    Painter.setBrush(Qt::transparent);
    // The outline lies on the widget's edge, so the outer half of the pen is clipped and 1 pixel
    // shows.
    Painter.drawRect(0, 0, width(), height());
}

// Paints rectangles first, then lines, then texts, so a later kind covers an earlier one. Within a
// kind the selected item comes last: with rectangle 1 of three selected, the order is 0, 2, 1. It
// thus lies above its own kind but still beneath the lines and texts.
void CLASS_MOVE_RECTANGLES_WIDGET::paintEvent(QPaintEvent *Event)
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setFont(QFont("Liberation Mono", 7, QFont::Normal, false));
    for (T_RECT_INFO const *Item : Rectangles)
        if (Item->Visible && Item != SelectedRect)
            DrawOneRectangle(Painter, Item);
    if (SelectedRect != nullptr && SelectedRect->Visible)
        DrawOneRectangle(Painter, SelectedRect);
    for (T_LINE_INFO const *Item : Lines)
        if (Item->Visible && Item != SelectedLine)
            DrawOneLine(Painter, Item);
    if (SelectedLine != nullptr && SelectedLine->Visible)
        DrawOneLine(Painter, SelectedLine);
    for (T_TEXT_INFO const *Item : Texts)
        if (Item->Visible && Item != SelectedText)
            DrawOneText(Painter, Item);
    if (SelectedText != nullptr && SelectedText->Visible)
        DrawOneText(Painter, SelectedText);
    // Drawn last, so that no item covers the border.
    if (MovingArea)
        DrawMovingArea(Painter);
    Event->accept();
}
