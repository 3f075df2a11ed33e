#ifndef PROCESS_TRACES_H
#define PROCESS_TRACES_H

// The trace files the runners of this folder write to: one trace folder for
// the whole run, shared by every test class.

#include "drxtest.h"
#include "drxtracereader.h"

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


using DrxTest::TraceReader;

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
