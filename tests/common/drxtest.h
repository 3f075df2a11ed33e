#ifndef DRXTEST_H
#define DRXTEST_H

// One test executable per folder: every test class of the folder registers
// itself with DRX_TEST(Class) and the shared main runs them all in turn.
// "-class <Name>" as the first arguments runs only that class.

#include <QObject>
#include <QtTest>
#include <functional>

namespace DrxTest
{
int Register(char const *Name, std::function<QObject *()> Factory);
// A temporary folder path that stays alive for the whole run.
QString TempDir();
}

// QVERIFY2 whose Description (a QString) is made only when Statement fails:
// Qt 5's QVERIFY2 makes it every time, and a description that inspects a
// running process (its stacks, its ports) would stop it in a passing test.
#define DRX_VERIFY2(statement, description)                                                          \
    do                                                                                               \
    {                                                                                                \
        if (!(statement))                                                                            \
        {                                                                                            \
            QTest::qVerify(false, #statement, qPrintable(QString(description)), __FILE__, __LINE__); \
            return;                                                                                  \
        }                                                                                            \
    } while (false)

#define DRX_TEST(Class) \
    static int const drxTestRegistered_##Class = DrxTest::Register(#Class, [] { return new Class; });

#endif
