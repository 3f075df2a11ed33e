/*
 * Keeps WholeText apart from the text QLabel holds, which is derived from it and replaced as the
 * width, font, colour or elide mode changes. RefreshText and resizeEvent both go through
 * ComputeTextToDisplay, which chooses the font size, elides with Metrics and then adds the colour.
 * Text set directly through QLabel::setText does not reach WholeText, so the next refresh
 * overwrites it.
 */
#include "COMMON_ClassLabel.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QMoveEvent>
#include <QResizeEvent>

#define LABEL_FILE "LAUNCHER/MODULES/QT_COMMON_WIDGET/QV_WIDGET/COMMON_ClassLabel"

// pointSize() is -1 for a font sized in pixels, so MaxFontSize can start at -1;
// ComputeTextToDisplay leaves the size of such a font alone.
CLASS_COMMON_LABEL::CLASS_COMMON_LABEL(QWidget *Parent, Qt::WindowFlags Flags)
    : QLabel(Parent, Flags), Metrics(new QFontMetrics(font())), MaxFontSize(font().pointSize())
{
}

CLASS_COMMON_LABEL::CLASS_COMMON_LABEL(QString const &Text, QWidget *Parent, Qt::WindowFlags Flags)
    : QLabel(Text, Parent, Flags), WholeText(Text), Metrics(new QFontMetrics(font())), MaxFontSize(font().pointSize())
{
}

CLASS_COMMON_LABEL::CLASS_COMMON_LABEL(QString const &Text, Qt::TextElideMode Mode, QColor const &TextColour,
                                       QWidget *Parent, Qt::WindowFlags Flags)
    : QLabel(Text, Parent, Flags), WholeText(Text), Metrics(new QFontMetrics(font())), ElideMode(Mode),
      Color(TextColour), ColorEnabled(TextColour.isValid()), MaxFontSize(font().pointSize())
{
}

CLASS_COMMON_LABEL::~CLASS_COMMON_LABEL()
{
    delete Metrics;
}

// Metrics is a snapshot and does not follow the label's font. A setFont without this call leaves
// eliding and the hints measured with the old font.
void CLASS_COMMON_LABEL::ReplaceMetrics(QFont const &Font)
{
    delete Metrics;
    Metrics = new QFontMetrics(Font);
}

void CLASS_COMMON_LABEL::SetWholeText(QString const &Text)
{
    WholeText = Text;
    RefreshText();
}

void CLASS_COMMON_LABEL::SetTextColor(QColor const &NewColor)
{
    Color = NewColor;
    ColorEnabled = true;
    RefreshText();
}

// Only stores the flag; the shown text follows at the next RefreshText or resize.
void CLASS_COMMON_LABEL::EnableTextColor(bool Enable)
{
    ColorEnabled = Enable;
}

void CLASS_COMMON_LABEL::SetElideMode(Qt::TextElideMode Mode)
{
    ElideMode = Mode;
    RefreshText();
}

void CLASS_COMMON_LABEL::UseAdaptiveFontSize(bool Use)
{
    AdaptiveFontSize = Use;
    RefreshText();
}

// Bounds below 1 are traced and raised to 1: SetFontSize(0, 12) stores 1 and 12.
void CLASS_COMMON_LABEL::SetFontSize(int Min, int Max)
{
    if (Min >= 1)
    {
        MinFontSize = Min;
    }
    else
    {
        MinFontSize = 1;
        QvTracesLevelError(TRACE_LOCATION(LABEL_FILE) + "Min font size wanted < 1 :" + QString::number(Min));
    }
    if (Max < 1)
    {
        MaxFontSize = 1;
        QvTracesLevelError(TRACE_LOCATION(LABEL_FILE) + "Max font size wanted < 1 :" + QString::number(Max));
    }
    else if (Max >= Min)
    {
        MaxFontSize = Max;
    }
    else
    {
        QvTracesLevelError(TRACE_LOCATION(LABEL_FILE) + "Max font size wanted less than min size : max size = " +
                           QString::number(Max) + "min size = " + QString::number(Min));
        MaxFontSize = MinFontSize;
    }
    // With an adaptive size the font is left to RefreshText, which picks a size between the
    // bounds.
    if (!AdaptiveFontSize)
    {
        QFont Font = font();
        if (Max >= 1)
            Font.setPointSize(Max);
        setFont(Font);
        ReplaceMetrics(Font);
    }
    RefreshText();
}

void CLASS_COMMON_LABEL::SetTextFont(QFont const &Font)
{
    setFont(Font);
    ReplaceMetrics(Font);
    RefreshText();
}

void CLASS_COMMON_LABEL::RefreshText()
{
    QMargins const Margins = contentsMargins();
    QString const Shown = ComputeTextToDisplay(width() - Margins.left() - Margins.right());
    // setText makes QLabel lay itself out again, so an unchanged text is not set.
    if (Shown != text())
        setText(Shown);
}

// Measures the whole text, not the elided one. The comparison is strict: a text 100 pixels wide
// does not fit a width of 100.
bool CLASS_COMMON_LABEL::Fits(int PointSize, int Width) const
{
    QFont Font = font();
    Font.setPointSize(PointSize);
    return QFontMetrics(Font).horizontalAdvance(WholeText) < Width;
}

// Besides returning the text, this sets the label's font and Metrics when the size is adaptive.
QString CLASS_COMMON_LABEL::ComputeTextToDisplay(int Width)
{
    if (AdaptiveFontSize && font().pointSize() > 0)
    {
        int Size;
        if (Fits(MaxFontSize, Width))
        {
            Size = MaxFontSize;
        }
        else
        {
            Size = font().pointSize();
            if (Fits(Size, Width))
            {
                // Needs no upper bound of its own: MaxFontSize was found not to fit, so growth
                // stops below it. From size 10 with a maximum of 14, where 12 fits and 13 does
                // not, it ends at 12.
                while (Fits(Size + 1, Width))
                    ++Size;
            }
            else
            {
                // Stops at MinFontSize even if the text is still too wide; eliding below then
                // shortens it.
                while (!Fits(Size, Width) && Size > MinFontSize)
                    --Size;
            }
        }
        QFont Font = font();
        Font.setPointSize(Size);
        setFont(Font);
        ReplaceMetrics(Font);
    }
    QString const Elided = Metrics->elidedText(WholeText, ElideMode, Width);
    // The tags are added after eliding, so they are neither measured nor cut. An empty result
    // stays empty instead of becoming a pair of tags.
    if (ColorEnabled && Color.isValid() && !Elided.isEmpty())
        return "<font color = '" + Color.name() + "'>" + Elided + "</font>";
    return Elided;
}

// Measures WholeText, so a label that is already elided still asks for the room its full text
// needs.
int CLASS_COMMON_LABEL::HintWidth() const
{
    int Width = Metrics->horizontalAdvance(WholeText);
    if (frameWidth() != 0)
        Width += Metrics->horizontalAdvance('x');
    return Width;
}

QSize CLASS_COMMON_LABEL::sizeHint() const
{
    QSize Hint = QLabel::sizeHint();
    Hint.setWidth(qMax(Hint.width(), HintWidth()));
    return Hint;
}

QSize CLASS_COMMON_LABEL::minimumSizeHint() const
{
    QSize Hint = QLabel::minimumSizeHint();
    Hint.setWidth(qMax(Hint.width(), HintWidth()));
    return Hint;
}

void CLASS_COMMON_LABEL::moveEvent(QMoveEvent *Event)
{
    emit SIGNAL_Move(Event->pos());
}

void CLASS_COMMON_LABEL::resizeEvent(QResizeEvent *Event)
{
    int Width = Event->size().width();
    // A framed label loses half an 'x' to QLabel's default indent: with an 'x' of 8 pixels and no
    // margin, 200 becomes 196.
    if (frameWidth() != 0)
        Width += margin() - Metrics->horizontalAdvance('x') / 2;
    QString const Shown = ComputeTextToDisplay(Width);
    if (Shown != text())
        setText(Shown);
    emit SIGNAL_Resize(Event->size());
}
