/*
 * Declares a QLabel whose displayed text is computed from a stored whole text, so callers change
 * the label through the setters here and not through those of QLabel.
 */
#ifndef COMMON_CLASSLABEL_H
#define COMMON_CLASSLABEL_H

// A label that keeps its whole text and shows it elided to its width,
// optionally coloured and with a font size adapted to the width.

#include <QColor>
#include <QFontMetrics>
#include <QLabel>

class CLASS_COMMON_LABEL : public QLabel
{
    Q_OBJECT
public:
    explicit CLASS_COMMON_LABEL(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::WindowFlags());
    CLASS_COMMON_LABEL(QString const &Text, QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::WindowFlags());
    CLASS_COMMON_LABEL(QString const &Text, Qt::TextElideMode Mode, QColor const &Color, QWidget *Parent = nullptr,
                       Qt::WindowFlags Flags = Qt::WindowFlags());
    ~CLASS_COMMON_LABEL() override;

    QString GetWholeText() const { return WholeText; }
    // Includes the font tags when the colour is applied, so it can differ from what the user
    // reads.
    QString GetDisplayedText() const { return text(); }
    // The stored colour, whether or not it is enabled; invalid until one has been given.
    QColor TextColor() const { return Color; }
    int GetMinFontSize() const { return MinFontSize; }
    int GetMaxFontSize() const { return MaxFontSize; }
    void SetWholeText(QString const &Text);
    void SetTextColor(QColor const &NewColor);
    void EnableTextColor(bool Enable);
    void SetElideMode(Qt::TextElideMode Mode);
    void UseAdaptiveFontSize(bool Use);
    void SetFontSize(int Min, int Max);
    void SetTextFont(QFont const &Font);
    void RefreshText();
    // Width is the room in pixels for the text. Not const, since an adaptive size changes the
    // font.
    QString ComputeTextToDisplay(int Width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Emitted after the text has been fitted to the new size.
    void SIGNAL_Resize(QSize newSize);
    void SIGNAL_Move(QPoint newPos);

protected:
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ReplaceMetrics(QFont const &Font);
    int HintWidth() const;
    bool Fits(int PointSize, int Width) const;

    QString WholeText;
    // Owned; created by each constructor and deleted by the destructor, so it is not null in
    // between.
    QFontMetrics *Metrics;
    Qt::TextElideMode ElideMode = Qt::ElideRight;
    QColor Color;
    bool ColorEnabled = false;
    bool AdaptiveFontSize = false;
    int MinFontSize = 1;
    // Without a default here, as the constructors take it from the font.
    int MaxFontSize;
};

#endif
