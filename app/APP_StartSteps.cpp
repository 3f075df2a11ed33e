#include "APP_StartSteps.h"

#include "APP_Startup.h"

#include <QSet>

#include <cstdio>

QString APP_StartStepsFault(std::vector<T_START_STEP> const &Steps)
{
    QSet<QString> Started;
    QSet<QString> Names;
    QSet<QString> Waits{QString::fromLatin1(APP_TABLE_WAIT)};
    for (T_START_STEP const &Step : Steps)
    {
        if (Step.Name.isEmpty() || !Step.Run)
            return QStringLiteral("a start-up step without a name or work");
        if (Names.contains(Step.Name))
            return QStringLiteral("start-up step \"%1\" is listed twice").arg(Step.Name);
        Names.insert(Step.Name);
        for (QString const &Need : Step.Needs)
            if (!Started.contains(Need))
                return QStringLiteral("start-up step \"%1\" needs \"%2\", which no step before it starts")
                    .arg(Step.Name, Need);
        for (QString const &Thing : Step.Starts)
        {
            if (Started.contains(Thing))
                return QStringLiteral("start-up step \"%1\" starts \"%2\" again").arg(Step.Name, Thing);
            Started.insert(Thing);
        }
        for (QString const &Wait : Step.Waits)
        {
            if (Waits.contains(Wait))
                return QStringLiteral("start-up step \"%1\" opens the wait \"%2\" again").arg(Step.Name, Wait);
            Waits.insert(Wait);
        }
    }
    return QString();
}

int APP_RunStartSteps(std::vector<T_START_STEP> const &Steps, QStringList *Ran, CLASS_STARTUP_STEPS &Waits)
{
    if (QString const Fault = APP_StartStepsFault(Steps); !Fault.isEmpty())
    {
        std::fprintf(stderr, "draxim: %s\n", qUtf8Printable(Fault));
        return APP_EXIT_REFUSED;
    }
    QString const TableWait = QString::fromLatin1(APP_TABLE_WAIT);
    Waits.Open(TableWait);
    for (T_START_STEP const &Step : Steps)
    {
        if (Ran != nullptr)
            Ran->append(Step.Name);
        for (QString const &Wait : Step.Waits)
            Waits.Open(Wait);
        if (int const Code = Step.Run(); Code != APP_STEP_GO_ON)
            return Code;
    }
    Waits.Done(TableWait);
    return APP_STEP_GO_ON;
}
