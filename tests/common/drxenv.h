#ifndef DRXENV_H
#define DRXENV_H

// A private user environment for tests: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR point into a fresh folder tree
// of the test's own for the life of the object (child processes inherit
// them); the previous values, or their absence, come back afterwards and the
// tree is removed, read-only folders included. Header only: every test main
// and fixture may use it without another library.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace DrxTest
{
// Folders get u+rwx, files u+rw, links are left alone: a tree a test made
// read-only can be removed.
inline void MakeOwnerWritable(QString const &Path)
{
    struct stat Info;
    QByteArray const Name = QFile::encodeName(Path);
    if (::lstat(Name.constData(), &Info) != 0 || S_ISLNK(Info.st_mode))
        return;
    mode_t const Wanted = S_ISDIR(Info.st_mode) ? (S_IRWXU) : (S_IRUSR | S_IWUSR);
    if ((Info.st_mode & Wanted) != Wanted)
        ::chmod(Name.constData(), (Info.st_mode & 07777) | Wanted);
    if (!S_ISDIR(Info.st_mode))
        return;
    // Listed once fixed: a 0000 folder hides its entries.
    for (QString const &Entry :
         QDir(Path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
        MakeOwnerWritable(Path + "/" + Entry);
}

class PrivateEnvironment
{
public:
    // The tree is made under the current temporary folder.
    PrivateEnvironment()
    {
        QByteArray Template = QFile::encodeName(QDir::tempPath() + "/drxtest-env-XXXXXX");
        if (::mkdtemp(Template.data()) == nullptr)
            return;
        Folder = QFile::decodeName(Template);
        for (auto const &Var : Variables())
        {
            QString const Path = Folder + "/" + Var.second;
            QDir().mkpath(Path);
            QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            Saved.append({Var.first, qEnvironmentVariableIsSet(Var.first) ? qgetenv(Var.first) : QByteArray()});
            WasSet.append(qEnvironmentVariableIsSet(Var.first));
            qputenv(Var.first, QFile::encodeName(Path));
        }
    }
    ~PrivateEnvironment() { Remove(); }
    PrivateEnvironment(PrivateEnvironment const &) = delete;
    PrivateEnvironment &operator=(PrivateEnvironment const &) = delete;

    // Restores the variables and removes the tree; once only, so that an
    // exit() that skips the destructor can call it from an exit handler.
    void Remove()
    {
        for (int i = 0; i < Saved.size(); ++i)
        {
            if (WasSet.at(i))
                qputenv(Saved.at(i).first, Saved.at(i).second);
            else
                qunsetenv(Saved.at(i).first);
        }
        Saved.clear();
        WasSet.clear();
        if (!Folder.isEmpty())
        {
            MakeOwnerWritable(Folder);
            QDir(Folder).removeRecursively();
            Folder.clear();
        }
    }

    bool IsValid() const { return !Folder.isEmpty(); }
    // The tree's top folder, and a path inside it.
    QString Root() const { return Folder; }
    QString Path(QString const &Relative) const { return Folder + "/" + Relative; }

    // Each variable and its folder's name under the tree.
    static QList<QPair<char const *, char const *>> const &Variables()
    {
        static QList<QPair<char const *, char const *>> const List = {{"HOME", "home"},
                                                                      {"XDG_DATA_HOME", "data"},
                                                                      {"XDG_CONFIG_HOME", "config"},
                                                                      {"XDG_CACHE_HOME", "cache"},
                                                                      {"XDG_RUNTIME_DIR", "runtime"},
                                                                      {"TMPDIR", "tmp"}};
        return List;
    }

private:
    QString Folder;
    QList<QPair<char const *, QByteArray>> Saved;
    QList<bool> WasSet;
};
}

#endif
