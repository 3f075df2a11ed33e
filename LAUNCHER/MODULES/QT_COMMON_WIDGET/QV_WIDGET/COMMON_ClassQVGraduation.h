#ifndef COMMON_CLASSQVGRADUATION_H
#define COMMON_CLASSQVGRADUATION_H

// A vertical scale: an axis with ticks and right-aligned texts at the
// minimum, the maximum and intermediate marks.

#include "LAUNCHER/LAUNCHER_Types.h"

#include <QColor>
#include <QList>
#include <QWidget>

class CLASS_QV_GRADUATION : public QWidget
{
    Q_OBJECT
public:
    struct T_MARK_INFO
    {
        int Value;
        QString Text;
    };

    CLASS_QV_GRADUATION(int First, QString const &FirstLabel, int Second, QString const &SecondLabel,
                        QColor const &EnabledColor, QColor const &DisabledColor, QWidget *Parent = nullptr);
    ~CLASS_QV_GRADUATION() override;

    int GetMinValue() const { return Minimum; }
    int GetMaxValue() const { return Maximum; }
    QString GetMinLabel() const { return MinimumLabel; }
    QString GetMaxLabel() const { return MaximumLabel; }
    int GetBiggestFontWidth() const;
    bool DisplayGraduationMark(int Value, QString const &Text);
    void ClearGraduationMark();
    // The y of a mark for the current height.
    int MarkY(int Value) const;
    QColor CurrentColor() const { return Current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void SetRange(SDWord minValue, QString const &minValueToDiplay, SDWord maxValue, QString const &maxValueToDiplay);
    void SetMinValue(SDWord minValue, QString const &valueToDisplay);
    void SetMaxValue(SDWord maxValue, QString const &valueToDisplay);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    int Minimum = 0;
    QString MinimumLabel;
    int Maximum = 0;
    QString MaximumLabel;
    QList<T_MARK_INFO *> Marks;
    QColor Current;
    QColor Enabled;
    QColor Disabled;
};

#endif
