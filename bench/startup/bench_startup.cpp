// Start-up of draxim on a fresh session: time until the end of the
// initialisers is traced, and resident memory at that moment.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace
{
QByteArray InfoText(QString const &Folder)
{
    QStringList const Files = QDir(Folder).entryList({"*_INFO_*.log"}, QDir::Files);
    if (Files.isEmpty())
        return {};
    QFile File(Folder + "/" + Files.first());
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

long ResidentKiB(qint64 Pid)
{
    QFile Status(QString("/proc/%1/status").arg(Pid));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Runs = 5;
    for (int Run = 0; Run < Runs; ++Run)
    {
        QTemporaryDir Session;
        QDir().mkpath(Session.filePath("QV_APPS/webapp-bundle/dist/server"));
        QFile Script(Session.filePath("QV_APPS/webapp-bundle/dist/server/server.app.js"));
        Script.open(QIODevice::WriteOnly);
        // Ends with its parent.
        Script.write("const parent = process.ppid;\n"
                     "setInterval(() => { try { process.kill(parent, 0); } catch (e) { process.exit(0); } }, 200);\n");
        Script.close();
        QElapsedTimer Timer;
        Timer.start();
        QProcess Draxim;
        Draxim.start(DRX_DRAXIM_EXE, {Session.path()});
        Draxim.waitForStarted();
        while (!InfoText(Session.filePath("QV_TRACES/draxim")).contains("MAIN INIT ENDED") && Timer.elapsed() < 30000)
            QThread::msleep(2);
        qint64 const Ms = Timer.elapsed();
        long const Rss = ResidentKiB(Draxim.processId());
        std::printf("run %d: start-up traced after %lld ms, resident %ld KiB\n", Run + 1, static_cast<long long>(Ms),
                    Rss);
        Draxim.kill();
        Draxim.waitForFinished();
    }
    return 0;
}
