#ifndef FRAME_HELPERS_H
#define FRAME_HELPERS_H

// Thumbnail helpers: free functions without state, run in the caller's thread.

#include <QString>

#include <functional>

// Timer picture: draws the current text of one on-screen timer into a
// 256 x 128 PNG named Prefix + "_" + <ms of the day> + ".png" and points the
// link Prefix + ".png" at it, deleting the timer's previous picture. True when
// the picture was written and linked; Done is then called before returning.
bool FrameHlp_CreateTimerCroppedThumbnail(QString const &Prefix, int Timer, std::function<void()> Done);
// The text a timer picture shows for a value in ms, by timer type, unit mode
// and current-time mode.
QString FrameHlp_TimerThumbnailText(unsigned int ValueMs, int Type, int UnitMode, int CurrentTimeMode);

#endif
