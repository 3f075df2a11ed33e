// Replays every file of a harness's corpus folder through it, as the normal
// build's test of that harness: "fuzz_replay <harness> <corpus folder>".

#include "drxenv.h"
#include "fuzz_harness.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

#define DRX_FUZZ_HARNESS(Name) extern "C" int DrxFuzz_##Name(uint8_t const *, size_t);
#include "fuzz_harnesses.inc"
#undef DRX_FUZZ_HARNESS

namespace
{
struct T_HARNESS
{
    char const *Name;
    int (*Run)(uint8_t const *, size_t);
};
T_HARNESS const Harnesses[] = {
#define DRX_FUZZ_HARNESS(Name) {#Name, DrxFuzz_##Name},
#include "fuzz_harnesses.inc"
#undef DRX_FUZZ_HARNESS
};
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <harness> <corpus folder>\n", argv[0]);
        return 2;
    }
    // Whatever a harness writes goes to a private tree removed at the end.
    DrxTest::PrivateEnvironment Environment;
    for (T_HARNESS const &Harness : Harnesses)
    {
        if (std::strcmp(Harness.Name, argv[1]) != 0)
            continue;
        // Harnesses may change the current folder.
        QDir const Corpus(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        QStringList const Files = Corpus.entryList(QDir::Files, QDir::Name);
        if (Files.isEmpty())
        {
            std::fprintf(stderr, "no input in %s\n", argv[2]);
            return 1;
        }
        for (QString const &Name : Files)
        {
            QFile File(Corpus.filePath(Name));
            if (!File.open(QIODevice::ReadOnly))
            {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(File.fileName()));
                return 1;
            }
            QByteArray const Bytes = File.readAll();
            std::printf("%s: %s (%d bytes)\n", Harness.Name, qPrintable(Name), Bytes.size());
            std::fflush(stdout);
            Harness.Run(reinterpret_cast<uint8_t const *>(Bytes.constData()), size_t(Bytes.size()));
        }
        std::printf("%s: %d inputs replayed\n", Harness.Name, Files.size());
        return 0;
    }
    std::fprintf(stderr, "unknown harness %s\n", argv[1]);
    return 2;
}
