/*
 * Inline helpers shared by the trace tests: they create, read and list files, and build the
 * pattern that a trace file's first lines must match. DRX_VERSION must be defined wherever this is
 * included.
 */
#ifndef TRACETESTHELPERS_H
#define TRACETESTHELPERS_H

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace TraceTest
{
inline QString Read(QString const &Path)
{
    // An empty path or a file that won't open reads as empty text, so callers can poll until a
    // link or file appears.
    if (Path.isEmpty())
        return QString();
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(File.readAll());
}

inline void Touch(QString const &Path, qint64 Size = 0)
{
    QFile File(Path);
    File.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (Size > 0)
        File.resize(Size);
}

inline QStringList Names(QString const &Folder, QString const &Filter = QStringLiteral("*"))
{
    // QDir::System adds broken links and pipes; hidden names stay out.
    return QDir(Folder).entryList(QStringList{Filter}, QDir::Files | QDir::System, QDir::Name);
}

// Three header lines: program start, the programs' version, epoch milliseconds.
inline QRegularExpression HeaderPattern(QString const &Name, QString const &Thread)
{
    QString const T = QRegularExpression::escape(Thread);
    return QRegularExpression("^\\[\\d{13}\\]" + T + "\\[M\\]" + QRegularExpression::escape(Name) +
                              " PROGRAM START\\n\\[\\d{13}\\]" + T + "\\[M\\]Version " +
                              QRegularExpression::escape(DRX_VERSION) + "\\n\\[\\d{13}\\]" + T + "\\[T\\]\\d{13}\\n");
}
}

#endif
