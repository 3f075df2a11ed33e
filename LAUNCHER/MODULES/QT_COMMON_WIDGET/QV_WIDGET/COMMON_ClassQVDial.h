#ifndef COMMON_CLASSQVDIAL_H
#define COMMON_CLASSQVDIAL_H

// A dial drawn from images (background, face, needle turning with the value),
// with a second image set while disabled.

#include <QDial>
#include <QIcon>
#include <QPixmap>

class CLASS_QV_DIAL : public QDial
{
    Q_OBJECT
public:
    CLASS_QV_DIAL(QIcon const &Face, QIcon const &Needle, QIcon const &Background, QIcon const &DisabledFace,
                  QIcon const &DisabledNeedle, QIcon const &DisabledBackground, unsigned int Sweep, float FaceScale,
                  float NeedleInset, float NeedleScale, QWidget *Parent = nullptr);

    float GetDegree() const;
    float GetStartAngle() const { return StartAngle; }
    bool IsDisabledLook() const { return DisabledFlag; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    unsigned int Sweep;
    bool DisabledFlag = false;
    QIcon FaceIcon;
    QIcon DisabledFaceIcon;
    QIcon NeedleIcon;
    QIcon DisabledNeedleIcon;
    QIcon BackgroundIcon;
    QIcon DisabledBackgroundIcon;
    float StartAngle;
    QPixmap FacePixmap;
    QPixmap NeedlePixmap;
    QPixmap BackgroundPixmap;
    float FaceScale;
    float NeedleInset;
    float NeedleScale;
};

#endif
