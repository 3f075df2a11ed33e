#ifndef FORMATS_INIT_H
#define FORMATS_INIT_H

// Start-up of the video formats: the process-lifetime objects of the module,
// created in the main thread after the memory banks were recalled.

class QCoreApplication;

void FORMATS_Init(QCoreApplication &Application);
// Deletes the objects FORMATS_Init created (not part of the shutdown).
void FORMATS_Del(QCoreApplication &Application);

#endif
