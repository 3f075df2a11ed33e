#ifndef FRAME_HELPERS_H
#define FRAME_HELPERS_H

// Stateless helpers of the still library, the still slots and the snapshots:
// thumbnails, the black placeholder, web-interface links, crop and aspect
// computations and the frame capability of a still. They run in the thread
// of their caller.

#include <QFileInfo>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QFile;
template <typename T> class CLASS_VARS_SIGNED;

// ---- Still thumbnails, links and frame capability -------------------------

// PNG thumbnail of a whole picture, longer side 256 pixels, aspect kept.
bool FrameHlp_CreateThumbnail(QFileInfo const &Source, QString const &ThumbnailPath);
// PNG thumbnail of the Crop area of a picture, rescaled to Size when Size is
// valid and differs from the crop's size. Done runs only on success.
bool FrameHlp_CreateCropedThumbnail(QFileInfo const &Source, QString const &ThumbnailPath, QRect const &Crop,
                                    QSize const &Size, std::function<void()> const &Done);
// 256 x 256 opaque black ARGB picture saved as PNG.
bool FrameHlp_GenerateBlackThumbnail(QString const &Path);
// The text a link at Link to Target is given: when both lie in the working
// folder (the session, which may be moved or copied whole), the way from the
// link's folder to Target, relative; Target as given otherwise. The links
// below are made, and compared, with it.
QString FrameHlp_LinkText(QString const &Target, QString const &Link);
// Makes Link a symbolic link to Target in one step (a new link renamed over
// whatever Link held): a reader never finds it missing. False on failure,
// with nothing left behind.
bool FrameHlp_ReplaceLink(QString const &Target, QString const &Link);
// True when Link is a symbolic link whose stored target is exactly the text
// it is given for Target.
bool FrameHlp_LinkNames(QString const &Link, QString const &Target);
// Replaces Folder + Name by a symbolic link to Target; Done runs only when the
// link was made.
bool FrameHlp_CreateLinkOfThumbnail(QString const &Target, QString const &Name, QString const &Folder,
                                    std::function<void()> const &Done);

// Change counter of a web link: moves Counter[Index] to (value + 1) % 255,
// so clients reload the picture behind the link.
std::function<void()> FrameHlp_LinkChangeCounter(CLASS_VARS_SIGNED<int> *Counter, int Index);

// Crop rectangle in Frame pixels from margins given in Reference pixels,
// optionally held within Limit (also in Reference pixels).
QRect FrameHlp_ComputeCropedThumbnail(QSize const &Frame, QSize const &Reference, bool UseLimit, QSize const &Limit,
                                      int Left, int Right, int Top, int Bottom);
// Size corrected to an ENUM_FILL_RATIO_MODE ratio (custom ratio in thousandths).
QSize FrameHlp_ComputeThumbnailAspectRatio(int Mode, QSize const &Size, int CustomRatio);
float FrameHlp_GetFrameRatio(unsigned int From, unsigned int To);
int FrameHlp_GetCropRescalingValue(float Ratio, unsigned int Value);

// Processing units a frame needs at a rate in millihertz: by line budget, and
// by rate class (0 when more than 8 units are needed).
int FrameHlp_CalculateFrameCapability(unsigned int FrameRate, QSize const &Size);
double FrameHlp_CalculateExactFramePixelCapability(unsigned int FrameRate, QSize const &Size);
unsigned int FrameHlp_GetFrameCapability(unsigned int FrameRate, QSize const &Size);
double FrameHlp_GetExactFramePixelCapability(unsigned int FrameRate, QSize const &Size);

namespace FrameHlp_Detail
{
// Size at which a thumbnail is decoded from a source of the given size.
QSize ThumbnailReadingSize(QSize const &Source);
// Opens a freshly written thumbnail for reading, retrying every 50 ms up to
// 20 attempts. Function names the caller in the traces.
bool OpenWrittenThumbnail(QFile &File, char const *Function);
// The wait between attempts; tests replace it (nullptr restores the default).
typedef void (*T_SLEEP)(int Milliseconds);
void SetRetrySleep(T_SLEEP Sleep);
}

// ---- end of still thumbnails, links and frame capability ------------------

// Timer picture: draws the current text of one on-screen timer into a
// 256 x 128 PNG named Prefix + "_" + <ms of the day> + ".png" and points the
// link Prefix + ".png" at it, deleting the timer's previous picture. True when
// the picture was written and linked; Done is then called before returning.
bool FrameHlp_CreateTimerCroppedThumbnail(QString const &Prefix, int Timer, std::function<void()> Done);
// The text a timer picture shows for a value in ms, by timer type, unit mode
// and current-time mode.
QString FrameHlp_TimerThumbnailText(unsigned int ValueMs, int Type, int UnitMode, int CurrentTimeMode);

#endif
