#ifndef DEVICE_CAPTURE_H
#define DEVICE_CAPTURE_H

#include <QStringList>

// The real draxim's answers and files, one line each; 0 when the device ran.
// The whole-tree answers are written to Base.<when>.<op>.json. Needs the
// external catalogue created in this process (for its codes).
int CaptureDevice(QStringList &Out, QString const &Base);

#endif
