#ifndef CB_FIXTURE_H
#define CB_FIXTURE_H

#include <QList>
#include <QString>

class CLASS_VARS;

// Builds the enumerations, dimensions and indexes once per test program.
void CbFixture_Foundations();

// Hand-made external variables, deleted together.
struct CbVars
{
    QList<CLASS_VARS *> List;
    ~CbVars();
    template <typename VAR> VAR *Add(VAR *Var)
    {
        List.append(Var);
        return Var;
    }
};

#endif
