#ifndef VARSMEMFAT_CRC16_H
#define VARSMEMFAT_CRC16_H

// The CRC a stored file's name holds: qChecksum(Data, Size,
// Qt::ChecksumIso3309), computed eight bytes a step (qChecksum takes half a
// byte a step: 2.6 ms for a 300 KB file read at start-up).

#include <QtGlobal>

#include <cstddef>

quint16 BankFile_Crc16(char const *Data, size_t Size);

#endif
