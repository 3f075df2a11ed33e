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

#define DRX_TEST(Class) \
    static int const drxTestRegistered_##Class = DrxTest::Register(#Class, [] { return new Class; });

#endif
