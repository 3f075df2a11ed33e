// The real draxim's side of the capture: the QVJ answers of the whole tree,
// the QVP answers of every external variable (first and last index), on a
// fresh session, then after a few writes and a preset saved and exported
// (the exported file whole), and after a reboot that recalls the banks (the
// bank folder's files: names and bytes).

#include "device_capture.h"

#include "drxdevice.h"

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace
{
QString Digest(QByteArray const &Bytes)
{
    return QString::number(Bytes.size()) + " bytes sha256 " +
           QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
}

// The answers go whole to files beside the report (a few leaves, clocks and
// counters, differ from one run to the next).
void Tree(DrxTest::Device &D, QStringList &Out, QString const &When, QString const &Base)
{
    for (char const *Op : {"get", "fetch"})
    {
        QByteArray const Answer = D.Qvj(QByteArray("{\"op\":\"") + Op + "\",\"path\":\"DeviceObject\"}", 600000);
        Out << When + " qvj " + Op + " " + Digest(Answer);
        QFile File(Base + "." + When + "." + Op + ".json");
        if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            File.write(Answer);
    }
}

// The reads are sent a batch at a time, once the device has been quiet for
// two seconds, and each answer is told from the changes it pushes meanwhile
// by its code and indexes.
void Reads(DrxTest::Device &D, QStringList &Out, QString const &When)
{
    int Quiet = 0;
    while (Quiet < 20)
        Quiet = D.Collect(100).isEmpty() ? Quiet + 1 : 0;
    QList<QPair<QByteArray, QByteArray>> Queries;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
    {
        QByteArray const Code = Var->GetCmdStr().toUtf8();
        if (Code.isEmpty())
            continue;
        int const Count = Var->GetItemCount();
        for (int Linear : {0, Count - 1})
        {
            if (Linear < 0 || (Linear == Count - 1 && Count == 1))
                continue;
            QByteArray Index;
            CLASS_QVP_TRANSCODER::GetIndexString(Var->GetIndex(), Linear, Index);
            Queries.append({Index + Code, Var->GetRespStr().toUtf8() + Index});
        }
    }
    int const Batch = 100;
    for (int First = 0; First < Queries.size(); First += Batch)
    {
        auto const Sent = Queries.mid(First, Batch);
        for (auto const &Query : Sent)
            D.Send(Query.first);
        QList<QByteArray> Lines;
        QList<QByteArray> Answers;
        for (int Idle = 0; Idle < 50;)
        {
            QList<QByteArray> const More = D.Collect(100);
            Idle = More.isEmpty() ? Idle + 1 : 0;
            Lines += More;
            Answers.clear();
            int From = 0;
            for (auto const &Query : Sent)
            {
                QByteArray Found;
                for (int i = From; i < Lines.size(); ++i)
                    if (Lines.at(i).startsWith(Query.second) || Lines.at(i).startsWith("E1"))
                    {
                        Found = Lines.at(i);
                        From = i + 1;
                        break;
                    }
                Answers << Found;
            }
            if (!Answers.contains(QByteArray()))
                break;
        }
        for (int i = 0; i < Sent.size(); ++i)
            Out << When + " qvp " + Sent.at(i).first + " " +
                       QString::fromLatin1(Answers.at(i).toPercentEncoding(" !#$&'()*+,-./:;<=>?@[]^_`{|}~\"\\"));
    }
}

QByteArray Bits(int Size, QList<int> const &Set)
{
    QByteArrayList Values;
    for (int Bit = 0; Bit < Size; ++Bit)
        Values << (Set.contains(Bit) ? "1" : "0");
    return "[" + Values.join(';') + "]";
}

void Files(QString const &Folder, QStringList &Out, QString const &When)
{
    QStringList Entries;
    QDirIterator It(Folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        Entries << It.next();
    Entries.sort();
    for (QString const &Path : Entries)
        Out << When + " file " + QDir(Folder).relativeFilePath(Path) + " " + Digest(DrxTest::ReadFile(Path));
}
} // namespace

int CaptureDevice(QStringList &Out, QString const &Base)
{
    DrxTest::Session S;
    QString const Exports = S.FilePath("QV_APPS/webapp-bundle/exports");
    {
        DrxTest::Device D;
        if (!D.Start(S) || !D.WaitReady())
            return 1;
        Tree(D, Out, "fresh", Base);
        Reads(D, Out, "fresh");

        // A preset of slot 7 with the SOURCE category and layers 0 and 12,
        // exported with slot 3; a few settings of other kinds.
        QDir().mkpath(Exports);
        Out << "w " + D.Ask("0,0,0,5PRinp", "PRinp", 20000);
        Out << "w " + D.Ask("0,1PMsft", "PMsft", 20000);
        Out << "w " + D.Ask("0," + Bits(129, {0, 12}) + "PMslw", "PMslw", 20000);
        Out << "w " + DrxTest::Until(D, "0,0,7,1PMssa", {"PMval7,1"}).join(" | ");
        Out << "w " + D.Ask("0,0,0,100.7PRpoh", "PRpoh", 20000);
        Out << "w " + D.Ask("0,8191PMsft", "PMsft", 20000);
        Out << "w " + DrxTest::Until(D, "0,0,3,1PMssa", {"PMval3,1"}).join(" | ");
        Out << "w " + D.Ask(Bits(1000, {2, 6}) + "PMsel", "PMsel", 20000);
        Out << "w " + D.Ask("\"exports\"PMpat", "PMpat", 20000);
        Out << "w " + DrxTest::Until(D, "1PMpex", {"PMest2"}).join(" | ");
        Out << "export " + QString::fromUtf8(DrxTest::ReadFile(Exports + "/Preset.json"));
        Tree(D, Out, "written", Base);
        Reads(D, Out, "written");
        if (D.Shutdown(1) < 0)
            return 1;
    }
    Files(S.FilePath("QV_USER_INTERNAL"), Out, "saved");
    {
        DrxTest::Device D;
        if (!D.Start(S) || !D.WaitReady())
            return 1;
        Tree(D, Out, "recalled", Base);
        Reads(D, Out, "recalled");
        if (D.Shutdown(2) < 0)
            return 1;
    }
    Files(S.FilePath("QV_USER_INTERNAL"), Out, "after");
    return 0;
}
