// Child of the kill test: recalls two persistent variables, prints the recalled
// counter ("R <n>"), then writes new values in a loop, printing each value
// ("W <n>") before it is written, until it is killed.
//   bank_child <session folder> <save type> <first value>

#include "bank_fixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace BankFixture;

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    if (argc < 4)
        return 2;
    static CLASS_VARS_DIM const Dim("DIM_CHILD_64", 0, 63, nullptr, 0);
    static CLASS_VARS_INDEX const Index("IDX_CHILD_64", {&Dim}, 0);
    QHash<QString, CLASS_VARS_INDEX const *> const Indexes{{"IDX_CHILD_64", &Index}};
    Paths P{QString::fromLocal8Bit(argv[1])};
    Run R(P, static_cast<CLASS_VARS_BANK_FILE::T_SAVE_TYPE>(atoi(argv[2])));
    auto *Counter = R.Add(MakeUnsigned(1, "vCounter", nullptr, 1));
    auto *Text = R.Add(MakeString(2, "vText", &Index, 3));
    for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(Counter), static_cast<CLASS_VARS *>(Text)})
        dynamic_cast<CLASS_ABSTRACT_VARSMEM_INFO_FILE *>(Var->GetMemInfo())->SetSaveInterval(0);
    R.Start(&Indexes);
    std::printf("R %u\n", Counter->LinearGetVarUnsignedValue(Src, 0));
    std::fflush(stdout);
    unsigned int Next = static_cast<unsigned int>(QByteArray(argv[3]).toUInt());
    QTimer Loop;
    QObject::connect(&Loop, &QTimer::timeout, [&] {
        std::printf("W %u\n", Next);
        std::fflush(stdout);
        Counter->LinearSetVarUnsigned(Src, Next, 0);
        Text->LinearSetString(Src, QString::number(Next).repeated(4), static_cast<int>(Next % 64));
        ++Next;
    });
    Loop.start(1);
    return App.exec();
}
