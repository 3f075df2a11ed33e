#include "COMMON_ClassQVGraduation.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

CLASS_QV_GRADUATION::CLASS_QV_GRADUATION(int First, QString const &FirstLabel, int Second, QString const &SecondLabel,
                                         QColor const &EnabledColor, QColor const &DisabledColor, QWidget *Parent)
    : QWidget(Parent), Current(EnabledColor), Enabled(EnabledColor), Disabled(DisabledColor)
{
    SetRange(First, FirstLabel, Second, SecondLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

CLASS_QV_GRADUATION::~CLASS_QV_GRADUATION()
{
    qDeleteAll(Marks);
}

void CLASS_QV_GRADUATION::SetRange(SDWord minValue, QString const &minValueToDiplay, SDWord maxValue,
                                   QString const &maxValueToDiplay)
{
    if (minValue > maxValue)
    {
        Minimum = maxValue;
        MinimumLabel = maxValueToDiplay;
        Maximum = minValue;
        MaximumLabel = minValueToDiplay;
    }
    else
    {
        Minimum = minValue;
        MinimumLabel = minValueToDiplay;
        Maximum = maxValue;
        MaximumLabel = maxValueToDiplay;
    }
    update();
}

void CLASS_QV_GRADUATION::SetMinValue(SDWord minValue, QString const &valueToDisplay)
{
    if (minValue > Maximum)
    {
        Minimum = Maximum;
        MinimumLabel = MaximumLabel;
        Maximum = minValue;
        MaximumLabel = valueToDisplay;
    }
    else
    {
        Minimum = minValue;
        MinimumLabel = valueToDisplay;
    }
    update();
}

void CLASS_QV_GRADUATION::SetMaxValue(SDWord maxValue, QString const &valueToDisplay)
{
    if (maxValue < Minimum)
    {
        Maximum = Minimum;
        MaximumLabel = MinimumLabel;
        Minimum = maxValue;
        MinimumLabel = valueToDisplay;
    }
    else
    {
        Maximum = maxValue;
        MaximumLabel = valueToDisplay;
    }
    update();
}

bool CLASS_QV_GRADUATION::DisplayGraduationMark(int Value, QString const &Text)
{
    if (!(Minimum < Value && Value < Maximum))
        return false;
    Marks.append(new T_MARK_INFO{Value, Text});
    update();
    return true;
}

void CLASS_QV_GRADUATION::ClearGraduationMark()
{
    qDeleteAll(Marks);
    Marks.clear();
    update();
}

int CLASS_QV_GRADUATION::GetBiggestFontWidth() const
{
    QFontMetrics const Metrics(font());
    int Widest = qMax(Metrics.horizontalAdvance(MinimumLabel), Metrics.horizontalAdvance(MaximumLabel));
    for (T_MARK_INFO const *Mark : Marks)
        Widest = qMax(Widest, Metrics.horizontalAdvance(Mark->Text));
    return Widest;
}

QSize CLASS_QV_GRADUATION::sizeHint() const
{
    return QSize(GetBiggestFontWidth() + 14, QFontMetrics(font()).height() * (Marks.size() + 2) + 100);
}

QSize CLASS_QV_GRADUATION::minimumSizeHint() const
{
    return QSize(20, 80);
}

int CLASS_QV_GRADUATION::MarkY(int Value) const
{
    qint64 const Offset = qint64(height()) * (qint64(Value) - Minimum + 1) / (qint64(Maximum) - Minimum + 1);
    return height() - int(Offset);
}

void CLASS_QV_GRADUATION::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
    {
        Current = isEnabled() ? Enabled : Disabled;
        update();
    }
    Event->accept();
}

void CLASS_QV_GRADUATION::paintEvent(QPaintEvent *Event)
{
    int const F = GetBiggestFontWidth();
    int const h = QFontMetrics(font()).height();
    int const H = height();
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Current, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawLine(F + 4, H - 1, F + 14, H - 1);
    Painter.drawText(QRect(0, H - h + 1, F, h), Qt::AlignRight | Qt::AlignBottom, MinimumLabel);
    Painter.drawLine(F + 4, 1, F + 14, 1);
    Painter.drawText(QRect(0, -1, F, h), Qt::AlignRight | Qt::AlignTop, MaximumLabel);
    for (T_MARK_INFO const *Mark : Marks)
    {
        if (!(Minimum < Mark->Value && Mark->Value < Maximum))
            continue;
        int const y = MarkY(Mark->Value);
        Painter.drawLine(F + 4, y, F + 14, y);
        Painter.drawText(QRect(0, y - h / 2, F, h), Qt::AlignRight | Qt::AlignVCenter, Mark->Text);
    }
    Painter.drawLine(F + 4, 1, F + 4, H - 1);
    Event->accept();
}
