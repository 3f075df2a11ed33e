#include "COMMON_ClassQVBargraphSound.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace
{
int const LogicalWidth = 24;
int const LogicalHeight = 118;
int const ChunkWidth = 22;
int const ChunkRows = 116;
}

CLASS_QV_BARGRAPH_SOUND::CLASS_QV_BARGRAPH_SOUND(int First, int Second, QColor const &E1, QColor const &E2,
                                                 QColor const &E3, QColor const &E4, QColor const &E5, QColor const &D1,
                                                 QColor const &D2, QColor const &D3, QColor const &D4, QColor const &D5,
                                                 QWidget *Parent)
    : QWidget(Parent), Enabled{E1, E2, E3, E4, E5}, Disabled{D1, D2, D3, D4, D5}
{
    for (int i = 0; i < COLOUR_COUNT; ++i)
        Colors[i] = Enabled[i];
    SetRange(First, Second);
}

QSize CLASS_QV_BARGRAPH_SOUND::sizeHint() const
{
    return QSize(LogicalWidth, LogicalHeight);
}

QSize CLASS_QV_BARGRAPH_SOUND::minimumSizeHint() const
{
    return QSize(20, 80);
}

void CLASS_QV_BARGRAPH_SOUND::SetRange(SDWord minValue, SDWord maxValue)
{
    Minimum = minValue;
    Maximum = maxValue;
    if (minValue > maxValue)
    {
        Minimum = maxValue;
        Maximum = minValue;
        Current = Minimum;
    }
    update();
}

void CLASS_QV_BARGRAPH_SOUND::SetCurrentValue(SDWord currentValue)
{
    Current = currentValue > Maximum ? Maximum : (currentValue < Minimum ? Minimum : currentValue);
    update();
}

void CLASS_QV_BARGRAPH_SOUND::SetMinValue(SDWord minValue)
{
    if (minValue > Maximum)
    {
        Minimum = Maximum;
        Current = Maximum;
        Maximum = minValue;
    }
    else
    {
        Minimum = minValue;
    }
    update();
}

void CLASS_QV_BARGRAPH_SOUND::SetMaxValue(SDWord maxValue)
{
    if (maxValue < Minimum)
    {
        Maximum = Minimum;
        Minimum = maxValue;
        Current = maxValue;
    }
    else
    {
        Maximum = maxValue;
    }
    update();
}

int CLASS_QV_BARGRAPH_SOUND::ChunkHeight() const
{
    if (Current == Minimum)
        return 0;
    if (Current == Maximum)
        return ChunkRows;
    qint64 const Span = qint64(Maximum) - Minimum + 1;
    qint64 const Rows = qint64(ChunkRows) * (qint64(Current) - Minimum + 1) / Span;
    // A value left outside the range by a bound change shows as empty or full.
    return int(qBound<qint64>(0, Rows, ChunkRows));
}

void CLASS_QV_BARGRAPH_SOUND::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
    {
        for (int i = 0; i < COLOUR_COUNT; ++i)
            Colors[i] = isEnabled() ? Enabled[i] : Disabled[i];
        update();
    }
    Event->accept();
}

void CLASS_QV_BARGRAPH_SOUND::paintEvent(QPaintEvent *Event)
{
    PaintBargraphe();
    PaintChunk();
    Event->accept();
}

void CLASS_QV_BARGRAPH_SOUND::PaintBargraphe()
{
    QPainter Painter(this);
    Painter.setWindow(0, 0, LogicalWidth, LogicalHeight);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(QBrush(Colors[0], Qt::SolidPattern));
    Painter.setPen(QPen(Colors[1], 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    Painter.drawRect(QRectF(0.0, 0.0, 24.0, 118.0));
}

void CLASS_QV_BARGRAPH_SOUND::PaintChunk()
{
    QPixmap Chunk(ChunkWidth, ChunkRows);
    {
        QPainter Pixmap(&Chunk);
        QLinearGradient Gradient(0, Chunk.height(), 0, Chunk.width());
        Gradient.setColorAt(0.0, Colors[2]);
        Gradient.setColorAt(0.94, Colors[3]);
        Gradient.setColorAt(1.0, Colors[4]);
        Gradient.setSpread(QGradient::PadSpread);
        Pixmap.setPen(Qt::NoPen);
        Pixmap.fillRect(Chunk.rect(), Gradient);
    }
    int const Rows = ChunkHeight();
    QPainter Painter(this);
    Painter.setWindow(0, 0, LogicalWidth, LogicalHeight);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawPixmap(QRectF(1.0, 117 - Rows, ChunkWidth, Rows), Chunk, QRectF(0, ChunkRows - Rows, ChunkWidth, Rows));
}
