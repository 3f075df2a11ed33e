#include "drxtest.h"
#include "drxenv.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>
#ifdef DRX_TEST_GUI
#include <QApplication>
#endif

namespace
{
int RunAll(int argc, char *argv[]);

struct Entry
{
    char const *Name;
    std::function<QObject *()> Factory;
};

std::vector<Entry> &Entries()
{
    static std::vector<Entry> List;
    return List;
}
}

int DrxTest::Register(char const *Name, std::function<QObject *()> Factory)
{
    Entries().push_back({Name, std::move(Factory)});
    return int(Entries().size());
}

QString DrxTest::TempDir()
{
    static QTemporaryDir Dir;
    return Dir.path();
}

namespace
{
// The environment of a run that QTest ends with exit() (an unknown test
// function, -functions, -help): removed by the exit handler.
DrxTest::PrivateEnvironment *Running = nullptr;
}

int main(int argc, char *argv[])
{
    // Nothing a test does reaches the real user's folders or a shared name
    // in the temporary folder.
    DrxTest::PrivateEnvironment Environment;
    if (!Environment.IsValid())
    {
        std::fprintf(stderr, "cannot make a private test environment under %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }
    Running = &Environment;
    std::atexit([] {
        if (Running != nullptr)
            Running->Remove();
    });
    int const Code = RunAll(argc, argv);
    Running = nullptr;
    return Code;
}

namespace
{
int RunAll(int argc, char *argv[])
{
#ifdef DRX_TEST_GUI
    QApplication App(argc, argv);
#else
    QCoreApplication App(argc, argv);
#endif
    QStringList Args = App.arguments();
    QString Only;
    if (Args.size() >= 3 && Args.at(1) == "-class")
    {
        Only = Args.at(2);
        Args.removeAt(1);
        Args.removeAt(1);
    }
    int Failed = 0;
    for (Entry const &E : Entries())
    {
        if (!Only.isEmpty() && Only != QLatin1String(E.Name))
            continue;
        QObject *Test = E.Factory();
        if (QTest::qExec(Test, Args) != 0)
            ++Failed;
        delete Test;
    }
    return Failed == 0 ? 0 : 1;
}
}
