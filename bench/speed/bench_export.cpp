// Configuration export against "zip -r": see bench_export.h.

#include "bench_export.h"

#include "benchstats.h"
#include "drxdevice.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include <zlib.h>

namespace
{
// The session's archive key (key then IV), so that the bench can open the archive.
char const KEY[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
char const IV[] = "f0e0d0c0b0a090807060504030201000";
// Size of one still: BenchExport divides its StillMiB by this, so 32 MiB makes 16 stills.
int const STILL_MIB = 2;
QString const BUNDLE = QStringLiteral("QV_APPS/webapp-bundle/");

// The inner call with Z_NULL yields zlib's starting value; the outer one runs over the data. PNG
// chunks use this same CRC.
quint32 Crc32(QByteArray const &Data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<Bytef const *>(Data.constData()), uInt(Data.size())));
}

// Most significant byte first, as PNG stores its integers: 1024 becomes 00 00 04 00.
QByteArray Be32(quint32 Value)
{
    QByteArray Bytes(4, Qt::Uninitialized);
    for (int I = 0; I < 4; ++I)
        Bytes[I] = char(Value >> (24 - 8 * I));
    return Bytes;
}

// The length counts the body alone, while the CRC covers type and body; a PNG reader expects
// exactly this split.
QByteArray Chunk(QByteArray const &Type, QByteArray const &Body)
{
    return Be32(quint32(Body.size())) + Type + Body + Be32(Crc32(Type + Body));
}

// A picture the still library registers (a PNG header the reader sizes)
// whose body is noise: as incompressible as a compressed picture.
QByteArray Picture(int Size, quint32 Seed)
{
    // The lengths 8 and 5 are passed explicitly because the IHDR tail contains zero bytes, at
    // which a plain C string would end. With width and height the IHDR body comes to the 13 bytes
    // PNG prescribes.
    QByteArray const Header = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                              Chunk("IHDR", Be32(1024) + Be32(512) + QByteArray("\x08\x06\x00\x00\x00", 5));
    // Each 12 is the length, type and CRC around a chunk, one for IDAT and one for IEND. The
    // header takes 33 bytes, so a Size of 4096 leaves 4039 for noise and the file comes out at
    // exactly Size. Size must therefore exceed 57.
    QByteArray Noise(Size - Header.size() - 12 - 12, Qt::Uninitialized);
    // A fixed seed repeats the same picture in every run, and a seed per still keeps the stills
    // different from one another.
    QRandomGenerator Generator(Seed);
    Generator.fillRange(reinterpret_cast<quint32 *>(Noise.data()), Noise.size() / 4);
    return Header + Chunk("IDAT", Noise) + Chunk("IEND", QByteArray());
}

// True only when the program started, ended by itself within ten minutes and returned 0. An empty
// Folder keeps the bench's own working directory.
bool Run(QString const &Program, QStringList const &Arguments, QString const &Folder = QString())
{
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    // A tool that reads its standard input meets end of file here instead of waiting for an
    // answer.
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.start(Program, Arguments);
    return Process.waitForFinished(600000) && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

// Opens the archive: its member decrypted and unpacked into Folder.
bool Unpack(QString const &Archive, QString const &Work, QString const &Folder)
{
    QDir().mkpath(Folder);
    if (!Run("unzip", {"-q", "-o", Archive, "-d", Work + "/outer"}))
        return false;
    // The outer zip must hold exactly one file, the encrypted inner zip. The size test comes first
    // in the chain, so first() is never called on an empty list.
    QStringList const Members = QDir(Work + "/outer").entryList(QDir::Files);
    return Members.size() == 1 &&
           Run("openssl", {"enc", "-d", "-aes-256-cbc", "-K", KEY, "-iv", IV, "-in", Work + "/outer/" + Members.first(),
                           "-out", Work + "/inner.zip"}) &&
           Run("unzip", {"-q", Work + "/inner.zip", "-d", Folder});
}

void Row(char const *Name, double Ours, double Other, char const *Goal)
{
    // The ratio is Ours / Other, so smaller is better for draxim: 30 ms against 100 ms prints
    // 0.30.
    std::printf("%-38s %10s %10s %8s\n", "", "draxim", "zip -r", "ratio");
    std::printf("%-38s %10.1f %10.1f %8.2f  ms %s\n", Name, Ours, Other, Ours / Other, Goal);
    std::fflush(stdout);
}

// Exports Mask Rounds times (after one not counted), then zips the
// archive's content as often; prints both medians.
bool Measure(DrxTest::Device &D, DrxTest::Session const &S, char const *Label, QByteArray const &Mask, char const *Goal,
             int Rounds)
{
    std::vector<double> Totals;
    QMap<int, std::vector<double>> Stages;
    for (int Round = 0; Round <= Rounds; ++Round)
    {
        D.Pending();
        QElapsedTimer Clock;
        Clock.start();
        D.Send(Mask + "CEerq");
        QMap<int, double> At;
        for (;;)
        {
            // The time limit is given anew for each line, not for the export as a whole; an empty
            // line is taken as no answer.
            QByteArray const Line = D.WaitLine("CE", 120000);
            if (Line.isEmpty())
            {
                std::printf("the export did not end\n");
                return false;
            }
            // CEepr40 is stored under key 40 with the milliseconds since the request. A value
            // reported twice keeps its later time.
            if (Line.startsWith("CEepr"))
                At.insert(Line.mid(5).toInt(), Clock.nsecsElapsed() / 1e6);
            // CErqs1 is passed over, CErqs2 ends the round, and any other state fails the
            // measurement.
            if (Line.startsWith("CErqs") && Line != "CErqs1")
            {
                if (Line != "CErqs2")
                {
                    std::printf("the export failed: %s\n", Line.constData());
                    return false;
                }
                break;
            }
        }
        if (Round == 0)
            continue;
        Totals.push_back(Clock.nsecsElapsed() / 1e6);
        // Stage times are differences of the stamps: 40 at 12 ms, 60 at 20 and 95 at 90 give 12, 8
        // and 70. A stamp that never came counts as 0. What follows 95 shows up in the total
        // alone.
        Stages[0].push_back(At.value(40));
        Stages[1].push_back(At.value(60) - At.value(40));
        Stages[2].push_back(At.value(95) - At.value(60));
        if (qEnvironmentVariableIsSet("BENCH_EXPORT_STAMPS"))
        {
            for (auto It = At.cbegin(); It != At.cend(); ++It)
                std::printf(" %d:%.1f", It.key(), It.value());
            std::printf("\n");
        }
    }
    // Asked after the last round, so one archive is opened, not one per round.
    QString const Archive = S.FilePath(BUNDLE + DrxTest::Quoted(D.Ask("CEedn", "CEedn"), "CEedn"));
    qint64 const ArchiveSize = QFileInfo(Archive).size();

    // The same files for zip: the archive's content, unpacked.
    QString const Work = S.FilePath("bench-zip");
    QString const Files = Work + "/files";
    // Both cases share this folder. Leftovers of the first would put files of the earlier case
    // among those zipped, and could leave two members in the outer folder, which Unpack rejects.
    QDir(Work).removeRecursively();
    if (!Unpack(Archive, Work, Files))
    {
        std::printf("the archive could not be opened\n");
        return false;
    }
    // The copy is named after the mask, so the two cases stay apart; its result is ignored and
    // cannot fail the bench.
    if (qEnvironmentVariableIsSet("BENCH_EXPORT_KEEP"))
        Run("cp", {"-r", Files, qEnvironmentVariable("BENCH_EXPORT_KEEP") + "/" + Mask});
    qint64 Bytes = 0;
    int Count = 0;
    // Hidden files are included because zip -r takes them too.
    for (QDirIterator It(Files, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext(); ++Count)
        Bytes += QFileInfo(It.next()).size();
    std::vector<double> Zips;
    for (int Round = 0; Round <= Rounds; ++Round)
    {
        // zip updates an archive that already exists, so it must go before every round. It lies
        // outside Files and so never packs itself; the last one stays for the size printed below.
        QFile::remove(Work + "/zip-r.zip");
        QElapsedTimer Clock;
        Clock.start();
        if (!Run("zip", {"-q", "-r", Work + "/zip-r.zip", "."}, Files))
        {
            std::printf("zip failed\n");
            return false;
        }
        if (Round > 0)
            Zips.push_back(Clock.nsecsElapsed() / 1e6);
    }
    std::printf("%s: the archive %.1f MiB, %d files of %.1f MiB in it; zip -r: %.1f MiB\n", Label,
                ArchiveSize / 1048576.0, Count, Bytes / 1048576.0, QFileInfo(Work + "/zip-r.zip").size() / 1048576.0);
    // Rounds must be at least 1, or these medians are taken of empty vectors.
    Row("export, request to done (median)", DrxBench::Median(Totals), DrxBench::Median(Zips), Goal);
    std::printf("  progress 1 to 40 (data set) %.1f ms, 40 to 60 (hardware file, listing) %.1f ms, 60 to 95 "
                "(archive written) %.1f ms\n",
                DrxBench::Median(Stages[0]), DrxBench::Median(Stages[1]), DrxBench::Median(Stages[2]));
    return true;
}
}

bool BenchExport(QString const &Draxim, int Rounds, int StillMiB)
{
    std::printf("\nconfiguration export, %d MiB of stills\n", StillMiB);
    DrxTest::Session S;
    // Unpack hands the same two strings to openssl, so setting and constants must stay in step.
    S.SetSetting("CONFIG_ARCHIVE/ARCHIVE_KEY", QString(KEY) + IV);
    // Integer division: 5 MiB gives 2 stills, and 1 MiB is raised from 0 to 1 still.
    int const Stills = qMax(1, StillMiB / STILL_MIB);
    for (int N = 1; N <= Stills; ++N)
    {
        QString const Name = QString("benchstill%1").arg(N, 2, 10, QChar('0'));
        DrxTest::WriteFile(S.FilePath("QV_USER_LIB/Frame/FrameLibrary/" + Name), Picture(STILL_MIB << 20, quint32(N)));
        DrxTest::WriteFile(S.FilePath("QV_USER_LIB/Frame/FrameLibrary/INFO_" + Name),
                           "[General]\nName=" + Name.toUtf8() + ".png\nSlot=" + QByteArray::number(N) + "\n");
        DrxTest::WriteFile(S.FilePath("QV_USER_LIB/Frame/IconFrameLibrary/" + Name), Picture(4096, quint32(N)));
    }
    // Declared after S and so destroyed before it, on the early returns as well. The stills and
    // the setting are written before the start.
    DrxTest::Device D;
    D.Program = Draxim;
    if (!D.Start(S) || !D.WaitReady())
    {
        std::printf("draxim did not get ready\n");
        return false;
    }
    // Asks for the last slot alone: with 16 stills, 16,SLval has to bring SLval16,1 before any
    // export is timed.
    if (!D.WaitAnswer(QByteArray::number(Stills) + ",SLval", "SLval" + QByteArray::number(Stills) + ",1"))
    {
        std::printf("the stills were not registered\n");
        return false;
    }
    D.Send("\"\"CEpah");
    D.Send("0CEsrc");
    // Mask is decimal text sent in front of CEerq. 524287 has its 19 low bits set; 523775 is 512
    // less, which clears bit 9, the preset bank.
    struct T_CASE
    {
        char const *Label;
        QByteArray Mask;
        char const *Goal;
    };
    // The preset bank is some 100 MiB of JSON text: apart, so that the first
    // figure is the stills' and the settings'.
    T_CASE const Cases[] = {{"every module but the preset bank", "523775", "(goal <= 0.3x)"},
                            {"every module", "524287", ""}};
    for (T_CASE const &Case : Cases)
        if (!Measure(D, S, Case.Label, Case.Mask, Case.Goal, Rounds))
            return false;
    // A draxim that does not shut down with 0 fails the bench even though its figures are already
    // printed.
    return D.Shutdown(2) == 0;
}
