#include "COMMON_ClassWidgetToggle.h"

#include <QPainter>

CLASS_WIDGET_TOGGLE::CLASS_WIDGET_TOGGLE(QColor const &TrackColor, QColor const &KnobColor, QString const &On,
                                         QString const &Off, QColor const &KnobPenColor, int KnobMargin, float Radius_,
                                         float WidthRatio, QWidget *Parent)
    : QAbstractButton(Parent), Track(TrackColor), Knob(KnobColor), Margin(KnobMargin), OnText(On), OffText(Off),
      KnobPen(KnobPenColor), Radius(Radius_), Ratio(WidthRatio)
{
    setCheckable(true);
    setChecked(false);
}

QSize CLASS_WIDGET_TOGGLE::minimumSizeHint() const
{
    return QSize(60, 20);
}

QRect CLASS_WIDGET_TOGGLE::KnobRect() const
{
    int const KnobWidth = int(Ratio * float(width()));
    int const Left = isChecked() ? int((1.0f - Ratio) * float(width()) - float(Margin)) : Margin;
    return QRect(Left, Margin, KnobWidth, height() - 2 * Margin);
}

void CLASS_WIDGET_TOGGLE::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(QBrush(Track, Qt::SolidPattern));
    Painter.drawRect(0, 0, width(), height());
    Painter.setBrush(QBrush(Knob, Qt::SolidPattern));
    QPen Pen = Painter.pen();
    Pen.setStyle(Qt::DotLine);
    Pen.setColor(KnobPen);
    Painter.setPen(Pen);
    QRect const Rect = KnobRect();
    Painter.drawRoundedRect(Rect, Radius, Radius, Qt::AbsoluteSize);
    Painter.drawText(Rect, Qt::AlignCenter, isChecked() ? OnText : OffText);
}
