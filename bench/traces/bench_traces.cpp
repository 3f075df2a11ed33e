// Trace lines per second through the public entry points, with the file
// worker on its own thread, rotation every 14000 lines and the 100 MiB
// cut-back. Usage: bench_traces [lines] [producer threads]
#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <vector>

namespace
{
void Rotate(unsigned int)
{
    QvTracesDeleteToSize(104857600);
    QvTracesStart(true);
}

bool FileEndsWith(QString const &Link, QByteArray const &Tail)
{
    QString const Target = QFileInfo(Link).symLinkTarget();
    if (Target.isEmpty()) // being re-created by a switch
        return false;
    QFile File(Target);
    if (!File.open(QIODevice::ReadOnly) || File.size() < Tail.size())
        return false;
    File.seek(File.size() - Tail.size());
    return File.read(Tail.size()) == Tail;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    int const Lines = argc > 1 ? atoi(argv[1]) : 200000;
    int const Producers = argc > 2 ? atoi(argv[2]) : 1;
    QThread::currentThread()->setObjectName("THREAD_MAIN");

    QTemporaryDir Tmp;
    QThread TraceThread;
    TraceThread.setObjectName("THREAD_TRACES");
    QvTracesInit("bench", "", QDir(Tmp.path()), &TraceThread, nullptr, Rotate, 14000, nullptr);
    QvTracesStart(false);
    TraceThread.start();

    QString const Text = "MODULES/QT_SOMETHING/FILE SomeFunction() Line 123 a typical trace message of moderate length";
    QElapsedTimer Clock;
    Clock.start();
    std::vector<QThread *> Threads;
    int const PerThread = Lines / Producers;
    for (int p = 0; p < Producers; ++p)
        Threads.push_back(QThread::create([&] {
            for (int i = 0; i < PerThread; ++i)
                QvTracesLevelInfo(Text);
        }));
    for (QThread *Thread : Threads)
        Thread->start();
    for (QThread *Thread : Threads)
    {
        Thread->wait();
        delete Thread;
    }
    qint64 const Queued = Clock.nsecsElapsed();
    QvTracesLevelInfo("END OF BENCH");
    QString const Link = Tmp.path() + "/bench/CURRENT_INFO.lnk";
    while (!FileEndsWith(Link, "[M]END OF BENCH\n"))
        QThread::msleep(5);
    qint64 const Written = Clock.nsecsElapsed();

    int const Total = PerThread * Producers;
    qint64 Found = 0;
    for (QFileInfo const &Info : QDir(Tmp.path() + "/bench").entryInfoList({"*.log*"}, QDir::Files))
    {
        QFile File(Info.absoluteFilePath());
        if (File.open(QIODevice::ReadOnly))
            Found += File.readAll().count("[M]MODULES/QT_SOMETHING");
    }
    printf("%d lines, %d producer thread(s), %lld found in the files\n", Total, Producers, Found);
    printf("formatted and queued: %.0f lines/s\n", Total / (Queued / 1e9));
    printf("written to files:     %.0f lines/s\n", Total / (Written / 1e9));
    TraceThread.quit();
    TraceThread.wait();
    return 0;
}
