#ifndef BENCHSTILLS_H
#define BENCHSTILLS_H

// The still library and tools of the archive benchmarks: incompressible
// stills (as a compressed picture is) in the session's library, and the zip
// tools alone on the PATH, so that the hardware tools' queries fail at once.

#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

#include <cstring>
#include <initializer_list>

namespace DrxBench
{
QString const STILL_LIBRARY = QStringLiteral("QV_USER_LIB/Frame/FrameLibrary/");
QString const STILL_ICONS = QStringLiteral("QV_USER_LIB/Frame/IconFrameLibrary/");
int const STILL_MIB = 2;

// Size bytes of noise, the same for the same seed.
inline QByteArray Noise(int Size, quint32 Seed)
{
    QByteArray Data(Size, Qt::Uninitialized);
    QRandomGenerator Generator(Seed);
    for (int I = 0; I + 4 <= Size; I += 4)
    {
        quint32 const Word = Generator.generate();
        memcpy(Data.data() + I, &Word, 4);
    }
    return Data;
}

// The library's stored file of still N.
inline QString StillName(int N)
{
    return QStringLiteral("still") + QString::number(N);
}

// Stills valid stills of STILL_MIB MiB in the library, numbered from 1;
// false when one cannot be written.
inline bool WriteStills(int Stills)
{
    for (int N = 1; N <= Stills; ++N)
    {
        QFile File(STILL_LIBRARY + StillName(N));
        if (!File.open(QIODevice::WriteOnly) || File.write(Noise(STILL_MIB << 20, quint32(N))) != STILL_MIB << 20)
            return false;
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {N});
        xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, StillName(N), {N});
    }
    return true;
}

// The still library (FrameLibMonitorObj) with those stills.
inline bool PutStills(int Stills)
{
    FrameLibMonitorObj = new CLASS_LIBRARY_STORAGE_MANAGER(STILL_LIBRARY, STILL_ICONS);
    return WriteStills(Stills);
}

// A PATH of Folder alone, holding links to the system's Tools.
inline void ToolPath(QString const &Folder, std::initializer_list<char const *> Tools)
{
    QDir().mkpath(Folder);
    for (char const *Tool : Tools)
        QFile::link(QStandardPaths::findExecutable(Tool), Folder + "/" + Tool);
    qputenv("PATH", Folder.toUtf8());
}
} // namespace DrxBench

#endif
