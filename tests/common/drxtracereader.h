#ifndef DRXTRACEREADER_H
#define DRXTRACEREADER_H

// Reads what the trace module wrote to the file a CURRENT_*.lnk link names
// since the last call (posted trace work is run first).

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace DrxTest
{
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
} // namespace DrxTest

#endif
