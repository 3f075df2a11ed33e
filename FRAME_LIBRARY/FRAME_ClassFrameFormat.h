#ifndef FRAME_CLASSFRAMEFORMAT_H
#define FRAME_CLASSFRAMEFORMAT_H

// Size and validity of every still slot, from its mode and its library image:
// nothing (0 x 0, not valid), an on-screen timer (2048 x 1024, valid) or the
// image of the library it shows (its size; valid while the image is). Main
// thread; the variables are its only state.

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_FRAME_FORMAT : public QObject
{
public:
    static constexpr int TIMER_WIDTH = 2048;
    static constexpr int TIMER_HEIGHT = 1024;

    explicit CLASS_FRAME_FORMAT(QObject *Parent = nullptr);

    void UpdateStillSlotSize(int Slot);
    // Writes the image, format and aspect sizes of a slot.
    void PutStillSize(int Width, int Height, int Slot);

    void SLOT_SetFrameSize(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_ImageAddedToLibrary(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_ImageDeleted(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

private:
    void SetValid(int Slot, bool Valid);
};

#endif
