/*
 * moc records signal parameter types as spelled, so string-based queued connections can resolve
 * these aliases once they are registered here.
 */
#include "LAUNCHER_Types.h"

#include <QMetaType>

void LAUNCHER_RegisterValueTypes()
{
    qRegisterMetaType<bool>("Bool");
    qRegisterMetaType<unsigned char>("Byte");
    qRegisterMetaType<unsigned short>("Word");
    qRegisterMetaType<unsigned int>("DWord");
    qRegisterMetaType<unsigned long long>("QWord");
    qRegisterMetaType<signed char>("SByte");
    qRegisterMetaType<short>("SWord");
    qRegisterMetaType<int>("SDWord");
}
