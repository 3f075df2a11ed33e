#ifndef COMMON_CLASSMOVERECTANGLESWIDGET_H
#define COMMON_CLASSMOVERECTANGLESWIDGET_H

// A canvas of fixed size showing rectangles with labels, lines and texts,
// each kind with at most one selected item drawn on top in the selection
// colour, and an optional frame around the canvas.

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QWidget>

class QPainter;

class CLASS_MOVE_RECTANGLES_WIDGET : public QWidget
{
    Q_OBJECT
public:
    struct T_RECT_INFO
    {
        QRectF Rect;
        bool Visible;
        QColor Fill;
        QString Label;
    };
    struct T_LINE_INFO
    {
        QLineF Line;
        bool Visible;
        QColor Color;
    };
    struct T_TEXT_INFO
    {
        QPoint Position;
        bool Visible;
        QString Text;
    };

    CLASS_MOVE_RECTANGLES_WIDGET(QColor const &Normal, QColor const &Selection, QSize const &Canvas, bool MovingArea,
                                 QWidget *Parent = nullptr);
    ~CLASS_MOVE_RECTANGLES_WIDGET() override;

    void AddNewRectangleItem(QRectF const &Rect, bool Visible, bool Select, QColor const &Fill, QString const &Label);
    void AddNewLineItem(QLineF const &Line, bool Visible, bool Select, QColor const &Color);
    void AddNewTextItem(QPoint const &Position, bool Visible, QString const &Text);

    void ChangeAllParameters(int Index, QPointF const &TopLeft, QSizeF const &Size, bool Visible, bool Select,
                             QColor const &Fill, QString const &Label);
    void ChangeRectanglePosition(int Index, QPointF const &TopLeft);
    void ChangeRectangleSize(int Index, QSizeF const &Size);
    void ChangeRectangleVisibility(int Index, bool Visible);
    void SelectNewRectangle(int Index);
    void ChangeRectangleColor(int Index, QColor const &Fill);
    void ChangeRectangleLabel(int Index, QString const &Label);
    void ChangeLineCoordinates(int Index, QLineF const &Line);
    void ChangeLineColor(int Index, QColor const &Color);
    void ChangeLineVisibility(int Index, bool Visible);
    void SelectNewLine(int Index);
    void ChangeTextCoordinates(int Index, QPoint const &Position);
    void ChangeTextVisibility(int Index, bool Visible);
    void ChangeTextString(int Index, QString const &Text);
    void SelectNewText(int Index);
    void DeselectRectangle();
    void DeselectLine();
    void DeselectText();

    int SelectedRectangle() const { return Rectangles.indexOf(SelectedRect); }
    int SelectedLineIndex() const { return Lines.indexOf(SelectedLine); }
    int SelectedTextIndex() const { return Texts.indexOf(SelectedText); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void DrawOneRectangle(QPainter &Painter, T_RECT_INFO const *Item);
    void DrawOneLine(QPainter &Painter, T_LINE_INFO const *Item);
    void DrawOneText(QPainter &Painter, T_TEXT_INFO const *Item);
    void DrawMovingArea(QPainter &Painter);
    QPen ItemPen(bool Selected) const;

    QList<T_RECT_INFO *> Rectangles;
    T_RECT_INFO *SelectedRect = nullptr;
    QList<T_LINE_INFO *> Lines;
    T_LINE_INFO *SelectedLine = nullptr;
    QList<T_TEXT_INFO *> Texts;
    T_TEXT_INFO *SelectedText = nullptr;
    QColor Normal;
    QColor Selection;
    bool MovingArea;
};

#endif
