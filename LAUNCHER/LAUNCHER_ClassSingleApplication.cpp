#include "LAUNCHER_ClassSingleApplication.h"

#include <QSharedMemory>

namespace
{
char const LockKey[] = "5b0e7c3a-94d1-4f6e-8a2b-c71d3e9f0a46";
}

CLASS_SINGLE_APPLICATION::CLASS_SINGLE_APPLICATION(int &Argc, char **Argv)
    : QApplication(Argc, Argv), Lock(new QSharedMemory(LockKey, this))
{
}

CLASS_SINGLE_APPLICATION::~CLASS_SINGLE_APPLICATION()
{
    if (Lock->isAttached())
        Lock->detach();
    delete Lock;
}

bool CLASS_SINGLE_APPLICATION::LockAppli()
{
    if (Lock->create(1, QSharedMemory::ReadWrite))
        return true;
    // A segment left by a launcher that died has no user left after this.
    Lock->attach(QSharedMemory::ReadOnly);
    Lock->detach();
    return Lock->create(1, QSharedMemory::ReadWrite);
}
