#ifndef CB_FIXTURE_H
#define CB_FIXTURE_H

#include <QList>
#include <QString>

#include <functional>
#include <vector>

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
    // Adds Var and makes it the variable its global names (as the callbacks
    // reach it) until the list is deleted.
    template <typename VAR> VAR *Bind(VAR *&Global, VAR *Var)
    {
        Global = Var;
        Unbind.push_back([&Global] { Global = nullptr; });
        return Add(Var);
    }

private:
    std::vector<std::function<void()>> Unbind;
};

#endif
