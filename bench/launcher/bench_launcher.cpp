// lanvik: start-up with 10 saved sessions, one save, and the export and
// import of sessions of 100 and 1024 MiB of stills (incompressible PNG files
// of 4 MiB, as a still library holds) with a few compressible files, each
// size RUNS times (3 unless given), printing ms per MiB. Usage:
//   bench_launcher [sizes in MiB...]     RUNS=3 bench_launcher 100 1024 2048
// The big files are made under the temporary folder and removed after.
#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "drxenv.h"
#include "launcher_gui/GUI_ClassMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace
{
void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly))
        File.write(Data);
}

// Incompressible content, written in 1 MiB blocks.
void WriteRandom(QString const &Path, int MiB)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return;
    QByteArray Block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < MiB; ++i)
    {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(Block.data()), Block.size() / 4);
        File.write(Block);
    }
}

// A still library of MiB mebibytes: PNG-named files of random bytes behind
// a PNG signature, plus some compressible text files.
void WriteStills(QString const &Folder, int MiB)
{
    int const Chunk = 4;
    for (int i = 0; i * Chunk < MiB; ++i)
    {
        QString const Path = Folder + QString("/media/QV_STILLS/still_%1.png").arg(i, 4, 10, QChar('0'));
        WriteRandom(Path, qMin(Chunk, MiB - i * Chunk));
        QFile File(Path);
        if (File.open(QIODevice::ReadWrite))
            File.write("\x89PNG\r\n\x1a\n", 8);
    }
    for (int i = 0; i < 20; ++i)
        WriteFile(Folder + QString("/QV_USER_INTERNAL/bank_%1.json").arg(i),
                  QByteArray("{\"Values\": [") + QByteArray("0, 1, 2, 3, ").repeated(2000) + "4]}");
}

void Settle(int Ms)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QByteArray SessionSettings(int i)
{
    return QString("[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\nNAME=Bench %1\n"
                   "[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n[MOC]\nCARD_TYPE=1\n"
                   "CARD_FEBE_TYPE_0=9\n[PROC_1]\nCARD_TYPE=3\n[FRAME_1]\nCARD_TYPE=5\n")
        .arg(i)
        .toUtf8();
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // HOME, the XDG folders and the temporary folder of the run's own.
    DrxTest::PrivateEnvironment Private;
    QApplication App(argc, argv);
    App.setApplicationDisplayName("Meridane Simulator");
    App.setApplicationVersion("2.1.2");
    QTemporaryDir Dir;
    QDir().mkpath(Dir.filePath("work"));
    QDir::setCurrent(Dir.filePath("work"));
    LAUNCHER_SetBoxHook([](LAUNCHER_T_BOX const &Box) { std::printf("box: %s\n", qPrintable(Box.Text)); });
    QString Chosen;
    LAUNCHER_SetChooserHook([&Chosen](LAUNCHER_T_CHOOSER, QString const &) { return Chosen; });

    // Version resources as the build lays them out: the web application and
    // the 22 factory EDIDs.
    QString const Resources = QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/ressources/";
    WriteRandom(Resources + "QV_APPS/webapp-bundle/dist/server/server.app.js", 1);
    for (int i = 0; i < 22; ++i)
        WriteFile(Resources + QString("media/QV_EDID/edid_%1.bin").arg(i), QByteArray(256, char(i)));

    QString const Root = DEVICE_Helprs_SessionsRoot();
    for (int i = 0; i < 10; ++i)
    {
        WriteFile(Root + QString("Saved%1/settings.ini").arg(i), SessionSettings(i));
        WriteRandom(Root + QString("Saved%1/QV_APPS/webapp-bundle/dist/server/server.app.js").arg(i), 1);
    }

    QElapsedTimer Timer;
    Timer.start();
    auto Window = std::make_unique<CLASS_MAIN_WINDOW>(nullptr);
    auto *BackEnd = new CLASS_MAIN_BACKEND(Window.get(), Window.get());
    Window->resize(1350, 900);
    Window->show();
    QCoreApplication::processEvents();
    std::printf("start with %d saved sessions: %lld ms\n", int(BackEnd->Sessions().size()), Timer.elapsed());

    Settle(2000);
    Timer.restart();
    BackEnd->SLOT_SaveRequest();
    std::printf("one save: %lld ms\n", Timer.elapsed());

    QList<int> Sizes = {100, 1024};
    if (argc > 1)
    {
        Sizes.clear();
        for (int i = 1; i < argc; ++i)
            Sizes << QString(argv[i]).toInt();
    }
    int const Runs = qMax(1, qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 3);
    Window.reset();
    for (int MiB : Sizes)
    {
        for (int Run = 1; Run <= Runs; ++Run)
        {
            QDir(Root).removeRecursively();
            QString const Name = QString("Big%1").arg(MiB);
            // Labelled as its folder: the archive is named after the label.
            WriteFile(Root + Name + "/settings.ini",
                      SessionSettings(0).replace("NAME=Bench 0", "NAME=" + Name.toUtf8()));
            WriteStills(Root + Name, MiB);
            auto Main = std::make_unique<CLASS_MAIN_WINDOW>(nullptr);
            auto *Back = new CLASS_MAIN_BACKEND(Main.get(), Main.get());
            Chosen = Dir.filePath("out");
            QDir().mkpath(Chosen);
            Timer.restart();
            Back->ExportRequest();
            qint64 const Export = Timer.elapsed();
            qint64 const ArchiveBytes = QFileInfo(Chosen + "/" + Name + ".zip").size();
            bool const Exported = ArchiveBytes > 0;
            Main.reset();
            QDir(Root).removeRecursively();
            auto Again = std::make_unique<CLASS_MAIN_WINDOW>(nullptr);
            auto *Loader = new CLASS_MAIN_BACKEND(Again.get(), Again.get());
            Chosen = Dir.filePath("out/") + Name + ".zip";
            Timer.restart();
            Loader->ImportRequest();
            qint64 const Import = Timer.elapsed();
            bool const Imported =
                Loader->Sessions().size() == 1 && QFileInfo::exists(Root + Name + "/media/QV_STILLS/still_0000.png");
            std::printf("%d MiB session, run %d: export %lld ms = %.2f ms/MiB (%s, archive %lld MiB), "
                        "import %lld ms = %.2f ms/MiB (%s)\n",
                        MiB, Run, Export, double(Export) / MiB, Exported ? "done" : "FAILED", ArchiveBytes >> 20,
                        Import, double(Import) / MiB, Imported ? "done" : "FAILED");
            std::fflush(stdout);
            Again.reset();
            QFile::remove(Dir.filePath("out/") + Name + ".zip");
            QDir(Root).removeRecursively();
        }
    }
    return 0;
}
