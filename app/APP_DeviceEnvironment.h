#ifndef APP_DEVICEENVIRONMENT_H
#define APP_DEVICEENVIRONMENT_H

// The environment draxim is started in: the C library backs its heap with
// transparent huge pages (where the kernel offers them on request), which
// spares the device thousands of page faults while it builds its variables
// at start-up. A setting of the same tunable already present is kept.

#include <QProcessEnvironment>
#include <QStringList>

inline QProcessEnvironment APP_DeviceEnvironment(QProcessEnvironment Environment)
{
    QString const Name = QStringLiteral("GLIBC_TUNABLES");
    QString const Key = QStringLiteral("glibc.malloc.hugetlb");
    QStringList Tunables = Environment.value(Name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString const &Tunable : qAsConst(Tunables))
        if (Tunable.section(QLatin1Char('='), 0, 0) == Key)
            return Environment;
    Tunables << Key + QStringLiteral("=1");
    Environment.insert(Name, Tunables.join(QLatin1Char(':')));
    return Environment;
}

#endif
