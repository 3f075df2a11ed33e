#include "drxtest.h"

#include "app/APP_StartupHeap.h"

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
std::uintptr_t Address(void const *Block)
{
    return reinterpret_cast<std::uintptr_t>(Block);
}

QByteArray const TEXT("0123456789abcdefghijklmnopqrstuvwxyzABC", 40);
}

class TestStartupHeap : public QObject
{
    Q_OBJECT
private slots:
    void init() { APP_BeginStartupHeap(); }
    void cleanup() { APP_EndStartupHeap(); }

    // Small blocks of the opening thread are the region's: aligned, with at
    // least the size asked for, their content kept; a freed block is given
    // again for the next block of its size, and calloc clears it.
    void smallBlocksAreCutAndReused_data()
    {
        QTest::addColumn<int>("size");
        for (int Size : {0, 1, 8, 9, 24, 100, 1000, 1024})
            QTest::newRow(qPrintable(QString::number(Size))) << Size;
    }
    void smallBlocksAreCutAndReused()
    {
        QFETCH(int, size);
        auto *const Block = static_cast<unsigned char *>(malloc(size_t(size)));
        QVERIFY(APP_StartupHeapOwns(Block));
        QCOMPARE(Address(Block) % 16, std::uintptr_t(0));
        size_t const Usable = malloc_usable_size(Block);
        QVERIFY(Usable >= size_t(size) && Usable < size_t(size) + 24);
        std::memset(Block, 0xA5, Usable);
        void *const Other = malloc(size_t(size));
        QVERIFY(APP_StartupHeapOwns(Other) && Other != Block);
        std::uintptr_t const Freed = Address(Block);
        free(Block);
        auto *const Again = static_cast<unsigned char *>(calloc(1, size_t(size)));
        QCOMPARE(Address(Again), Freed);
        for (int I = 0; I < size; ++I)
            QCOMPARE(int(Again[I]), 0);
        free(Again);
        free(Other);
    }

    // Large blocks, aligned ones, blocks after the end and other threads'
    // blocks are the C library's.
    void otherBlocksAreTheLibrarys()
    {
        void *const Big = malloc(1025);
        QVERIFY(Big != nullptr && !APP_StartupHeapOwns(Big));
        free(Big);
        void *Aligned = nullptr;
        QCOMPARE(posix_memalign(&Aligned, 64, 32), 0);
        QVERIFY(!APP_StartupHeapOwns(Aligned) && Address(Aligned) % 64 == 0);
        free(Aligned);
        size_t volatile Count = size_t(1) << 62;
        void *const Huge = calloc(Count, 8);
        QCOMPARE(Huge, static_cast<void *>(nullptr));

        void *Theirs = nullptr;
        std::thread([&Theirs] { Theirs = malloc(32); }).join();
        QVERIFY(Theirs != nullptr && !APP_StartupHeapOwns(Theirs));
        free(Theirs);

        APP_EndStartupHeap();
        void *const Late = calloc(4, 8);
        QVERIFY(Late != nullptr && !APP_StartupHeapOwns(Late));
        free(Late);
    }

    // A region block that shrinks stays; one that grows becomes a block of
    // the C library with its content; realloc to 0 frees it.
    void reallocOfARegionBlock()
    {
        auto *const Block = static_cast<char *>(malloc(40));
        std::memcpy(Block, TEXT.constData(), 40);
        std::uintptr_t const Start = Address(Block);
        auto *const Shrunk = static_cast<char *>(realloc(Block, 20));
        QCOMPARE(Address(Shrunk), Start);
        auto *const Grown = static_cast<char *>(realloc(Shrunk, 5000));
        QVERIFY(Grown != nullptr && !APP_StartupHeapOwns(Grown));
        QCOMPARE(QByteArray(Grown, 20), TEXT.left(20));
        auto *const Again = static_cast<char *>(realloc(Grown, 10000));
        QCOMPARE(QByteArray(Again, 20), TEXT.left(20));
        free(Again);
        QCOMPARE(realloc(malloc(16), 0), static_cast<void *>(nullptr));
        auto *const Fresh = static_cast<char *>(realloc(nullptr, 24));
        QVERIFY(APP_StartupHeapOwns(Fresh));
        free(Fresh);
    }

    // Region blocks freed by another thread or after the end are left alone,
    // never handed to the C library: they can still be read, grown and freed;
    // opened again, the region goes on.
    void regionBlocksFreedElsewhere()
    {
        auto *const Shared = static_cast<char *>(malloc(40));
        std::memcpy(Shared, TEXT.constData(), 40);
        std::thread([Shared] { free(Shared); }).join();
        auto *const Kept = static_cast<char *>(malloc(40));
        std::memcpy(Kept, TEXT.constData(), 40);
        QVERIFY(APP_StartupHeapOwns(Kept));
        APP_EndStartupHeap();
        auto *const Moved = static_cast<char *>(realloc(Kept, 64));
        QVERIFY(Moved != nullptr && !APP_StartupHeapOwns(Moved));
        QCOMPARE(QByteArray(Moved, 40), TEXT);
        free(Moved);
        void *const Last = malloc(40);
        QVERIFY(!APP_StartupHeapOwns(Last));
        free(Last);
        APP_BeginStartupHeap();
        void *const Next = malloc(40);
        QVERIFY(APP_StartupHeapOwns(Next));
        free(Next);
    }
};
DRX_TEST(TestStartupHeap)

#include "tst_startup_heap.moc"
