#ifndef COMMON_CLASSQVBARGRAPHSOUND_H
#define COMMON_CLASSQVBARGRAPHSOUND_H

// A vertical level bar: a framed background with a gradient chunk rising
// from the bottom, with an enabled and a disabled colour set.

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QColor>
#include <QWidget>

class CLASS_QV_BARGRAPH_SOUND : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        COLOUR_COUNT = 5
    };

    CLASS_QV_BARGRAPH_SOUND(int First, int Second, QColor const &E1, QColor const &E2, QColor const &E3,
                            QColor const &E4, QColor const &E5, QColor const &D1, QColor const &D2, QColor const &D3,
                            QColor const &D4, QColor const &D5, QWidget *Parent = nullptr);

    int GetMinValue() const { return Minimum; }
    int GetMaxValue() const { return Maximum; }
    int GetCurrentValue() const { return Current; }
    // Rows of the chunk for the current value (0 to 116).
    int ChunkHeight() const;
    QColor CurrentColor(int Role) const { return Colors[Role]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void SetCurrentValue(SDWord currentValue);
    void SetMinValue(SDWord minValue);
    void SetMaxValue(SDWord maxValue);
    void SetRange(SDWord minValue, SDWord maxValue);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void PaintBargraphe();
    void PaintChunk();

    int Current = 0;
    int Minimum = 0;
    int Maximum = 0;
    QColor Colors[COLOUR_COUNT];
    QColor Enabled[COLOUR_COUNT];
    QColor Disabled[COLOUR_COUNT];
};

#endif
