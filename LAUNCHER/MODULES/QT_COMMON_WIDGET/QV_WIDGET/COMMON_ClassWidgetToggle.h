#ifndef COMMON_CLASSWIDGETTOGGLE_H
#define COMMON_CLASSWIDGETTOGGLE_H

// A two-state switch: a filled track with a knob at the left (off) or the
// right (on) carrying the state's text.

#include <QAbstractButton>
#include <QColor>

class CLASS_WIDGET_TOGGLE : public QAbstractButton
{
    Q_OBJECT
public:
    CLASS_WIDGET_TOGGLE(QColor const &TrackColor, QColor const &KnobColor, QString const &OnText,
                        QString const &OffText, QColor const &KnobPenColor, int Margin, float Radius, float WidthRatio,
                        QWidget *Parent = nullptr);

    QSize minimumSizeHint() const override;
    // The knob's rectangle for the current state and size.
    QRect KnobRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QColor Track;
    QColor Knob;
    int Margin;
    QString OnText;
    QString OffText;
    QColor KnobPen;
    float Radius;
    float Ratio;
};

#endif
