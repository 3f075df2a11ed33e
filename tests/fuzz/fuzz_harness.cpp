#include "fuzz_harness.h"

#include "deviceobject/DEVICEOBJECT_Init.h"
#include "drxcatalogue.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemRoot.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

void DrxFuzz::Application()
{
    static int Argc = 1;
    static char Name[] = "fuzz";
    static char *Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(Argc, Argv);
}

void DrxFuzz::Catalogue()
{
    Application();
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External);
}

CLASS_VARS_TREE_ITEM *DrxFuzz::DeviceObjectTree()
{
    static CLASS_VARS_TREE_ITEM *const Root = [] {
        Catalogue();
        return static_cast<CLASS_VARS_TREE_ITEM *>(DEVICEOBJECT_Init(*QCoreApplication::instance()));
    }();
    return Root;
}

QString DrxFuzz::WorkFolder()
{
    static QTemporaryDir *Folder = nullptr;
    if (Folder == nullptr)
    {
        Application();
        Folder = new QTemporaryDir;
        QDir::setCurrent(Folder->path());
        // Removed when the run ends, libFuzzer's exit included.
        std::atexit([] {
            QDir::setCurrent(QDir::rootPath());
            delete Folder;
            Folder = nullptr;
        });
    }
    return Folder->path();
}

QString DrxFuzz::InputFile(QString const &Name, uint8_t const *Data, size_t Size)
{
    QString const Path = WorkFolder() + "/" + Name;
    // Written over the previous input and then cut to size: a file truncated
    // to nothing and written again is flushed to the disk when it is closed
    // (ext4), many times the cost of the run itself.
    QFile File(Path);
    if (!File.open(QIODevice::ReadWrite) || File.write(Input(Data, Size)) != qint64(Size) || !File.resize(qint64(Size)))
        return QString();
    return Path;
}
