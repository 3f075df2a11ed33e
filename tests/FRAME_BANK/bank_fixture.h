#ifndef BANK_FIXTURE_H
#define BANK_FIXTURE_H

// Shared by the frame bank and still slot tests: a temporary session folder
// with the catalogue back at its defaults, and library stills on disk.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace BankTest
{
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";
QString const CACHE = "QV_USER_LIB/Frame/CacheFrameLibrary/";
QString const SLOT_LINKS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillThumbnails/";

// Makes a temporary folder current for its lifetime, with the traces and the
// catalogue started and every external and internal variable at its default.
class Workspace
{
public:
    Workspace();
    ~Workspace();
    QString Absolute(QString const &Relative) const;

private:
    QTemporaryDir Dir;
    QString Previous;
};

// Writes library still N (a gradient of Size in Pixels, saved as PNG) with
// its thumbnail and registers it: hash name "still-N", valid. Returns the
// picture as it was written.
QImage PutStill(int N, QSize const &Size, QImage::Format Pixels = QImage::Format_RGB32);
// Delivers the queued variable changes and what they queue in turn.
void Deliver();
// Error trace messages since the last call, and whether one contains Text.
QStringList Errors();
bool Traced(QStringList const &Messages, QString const &Text);
}

#endif
