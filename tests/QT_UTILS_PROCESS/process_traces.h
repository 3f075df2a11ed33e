#ifndef PROCESS_TRACES_H
#define PROCESS_TRACES_H

// The trace files the runners of this folder write to: one trace folder for
// the whole run, shared by every test class.

#include "drxtest.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ProcessTraces
{
inline void Start()
{
    QvTracesInit("TEST", "", QDir(DrxTest::TempDir()), nullptr, nullptr, nullptr, 0, nullptr);
    QvTracesStart(false);
}
inline QString ErrorLink()
{
    return DrxTest::TempDir() + "/TEST/CURRENT_ERROR.lnk";
}
inline QString InfoLink()
{
    return DrxTest::TempDir() + "/TEST/CURRENT_INFO.lnk";
}
}

// Reads what the trace module wrote since the last call.
class TraceReader
{
public:
    explicit TraceReader(QString const &Link) : LinkPath(Link) {}
    QString Take()
    {
        QCoreApplication::sendPostedEvents();
        QFile File(QFileInfo(LinkPath).symLinkTarget());
        if (!File.open(QIODevice::ReadOnly))
            return QString();
        QString const All = QString::fromUtf8(File.readAll());
        QString const Fresh = All.mid(Seen);
        Seen = All.size();
        return Fresh;
    }

private:
    QString LinkPath;
    int Seen = 0;
};

inline QStringList Messages(QString const &Text)
{
    // Drops the time and thread fields and the header lines.
    QStringList Result;
    for (QString const &Line : Text.split('\n', Qt::SkipEmptyParts))
    {
        int const At = Line.indexOf("][M]");
        if (At < 0 || Line.contains("PROGRAM START") || Line.contains("[M]Version "))
            continue;
        Result << Line.mid(At + 4);
    }
    return Result;
}

#endif
