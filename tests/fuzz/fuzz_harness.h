#ifndef FUZZ_HARNESS_H
#define FUZZ_HARNESS_H

// A fuzz harness is one function over one input buffer. Built for libFuzzer
// it is LLVMFuzzerTestOneInput; in the replay build each harness gets a name
// of its own (DRX_FUZZ_ENTRY) so that one driver replays all the corpora.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#ifndef DRX_FUZZ_ENTRY
#define DRX_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif
#define DRX_FUZZ_TARGET extern "C" int DRX_FUZZ_ENTRY(uint8_t const *Data, size_t Size)

class CLASS_VARS_TREE_ITEM;

namespace DrxFuzz
{
// The input as an array of its own (not aliasing the fuzzer's buffer).
inline QByteArray Input(uint8_t const *Data, size_t Size)
{
    return QByteArray(reinterpret_cast<char const *>(Data), int(Size));
}
// The application object, made once.
void Application();
// The variable catalogue as the device builds it (no banks), made once.
void Catalogue();
// The device-object tree over the catalogue, made once.
CLASS_VARS_TREE_ITEM *DeviceObjectTree();
// A folder for the harness's files, made once; the current folder too.
QString WorkFolder();
// The input written to Name in the work folder: its path, empty when it
// cannot be written.
QString InputFile(QString const &Name, uint8_t const *Data, size_t Size);
} // namespace DrxFuzz

#endif
