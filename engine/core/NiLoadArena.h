// NiLoadArena: memory of one scene-file load taken from large chunks instead of one heap
// allocation per block. It serves two uses:
//
// - A load's objects and arrays (Create): every block is still destroyed and freed one by
//   one, through the usual paths (NiObject's delete, NiFreeArray); the chunks go when the
//   last block has gone and the load that made the arena has let it go. An object kept
//   after its file (detached, or data shared by other objects) keeps its chunk's memory,
//   and with it the arena's, until it goes too. The owner of any block is found from its
//   address (Owner).
// - Memory a load needs only while it runs, its link tables (a scratch arena, made
//   directly): blocks are never freed one by one, FreeAll lets them all go at once.
//
// Chunks given back are kept for the next arenas: as many as the largest of the last four
// arenas that gave chunks back held, and at most a process-wide limit (SetKeptBytesLimit,
// 256 MB unless set). The next load then writes to memory the process has used before
// instead of taking fresh pages from the system, which cost more than the load's own
// work on a virtual machine (the host takes memory a guest leaves free for a few seconds
// back). Chunks beyond the bound go back to the system.
//
// Under AddressSanitizer the arena poisons every block it has not handed out or that was
// freed, so a use after free or a double free of arena memory is reported as it is for the
// heap; chunks are then heap blocks, so leak checking sees them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class NiLoadArena {
public:
    // Chunks are this size and this alignment: the owner of any address is found from the
    // chunk it falls in.
    static constexpr unsigned CHUNK_SHIFT = 21;
    static constexpr std::size_t CHUNK_BYTES = std::size_t{1} << CHUNK_SHIFT;
    // Larger blocks are left to the heap (Allocate answers null; a scratch arena takes
    // them from the heap itself).
    static constexpr std::size_t MAX_BLOCK_BYTES = 64 * 1024;
    // The most memory of chunks given back kept for later arenas, unless set otherwise.
    static constexpr std::size_t DEFAULT_KEPT_BYTES = std::size_t{256} << 20;

    // Where the blocks' memory comes from.
    enum class Pages : uint8_t {
        // The first chunk in ordinary pages (a small load touches only what it uses), the
        // next ones in large pages, made present by one call each (a load that fills one
        // chunk is large, and takes far fewer page faults so).
        FIRST_SMALL,
        // Every chunk in large pages, made present by one call.
        LARGE,
        // No chunks: each block is a heap block of its own (a scratch arena only).
        HEAP,
    };

    // A new arena for a load's objects and arrays, held once by its creator, chunks as
    // FIRST_SMALL.
    static NiLoadArena* Create();

    // A scratch arena: blocks of any size, those larger than MAX_BLOCK_BYTES (and all of
    // them with HEAP) from the heap; not registered as any block's owner.
    explicit NiLoadArena(Pages ePages);
    // A scratch arena frees what it holds; an arena made by Create is destroyed by Release
    // and by the free of its last block, never directly.
    ~NiLoadArena();
    NiLoadArena(const NiLoadArena&) = delete;
    NiLoadArena& operator=(const NiLoadArena&) = delete;

    // uiBytes (at least 1) aligned to uiAlign (a power of two, at most 16), uninitialised;
    // null when the block is larger than MAX_BLOCK_BYTES (scratch: never) or no chunk can
    // be had. Blocks are handed out on the creator's thread while it holds the arena.
    void* Allocate(std::size_t uiBytes, std::size_t uiAlign);
    // The creator lets the arena go: it is destroyed now when nothing it holds is alive.
    void Release();
    // A scratch arena lets every block go; later blocks come from the pages now set.
    void FreeAll();
    void SetPages(Pages ePages) { m_ePages = ePages; }

    // Frees a block when it lies in an arena and answers true; answers false (and does
    // nothing) for any other address, null included.
    static bool Free(void* pvBlock);
    // The arena whose chunk holds the address, or null.
    static NiLoadArena* Owner(const void* pvAddress);

    // The most bytes of chunks kept for later arenas (whole chunks; 0 keeps none).
    // Lowering it gives the chunks beyond it back now. Answers the old limit.
    static std::size_t SetKeptBytesLimit(std::size_t uiBytes);
    // Bytes of chunks kept now.
    static std::size_t GetKeptBytes();

    // Arenas made by Create alive in the process and blocks alive in this one (for tests
    // and tools).
    static uint32_t GetLiveArenaCount();
    std::size_t GetLiveBlockCount() const;
    std::size_t GetChunkCount() const { return m_kChunks.size(); }

private:
    NiLoadArena(Pages ePages, bool bCounted);
    bool AddChunk();
    void FreeBlock(void* pvBlock);
    void GiveChunksBack();

    std::vector<void*> m_kChunks;
    std::vector<void*> m_kHeapBlocks;  // a scratch arena's blocks from the heap
    uint8_t* m_pucNext = nullptr;
    uint8_t* m_pucEnd = nullptr;
    // While the creator holds the arena: HOLD less the blocks freed; once it lets go, the
    // blocks handed out and not freed. Atomic: objects of one file may be freed on the
    // loading screen's thread and the main thread. The blocks handed out are counted apart,
    // on the creator's thread alone, and added when it lets go: a locked add per block
    // cost a tenth of a large load's own work.
    static constexpr int64_t HOLD = int64_t{1} << 62;
    std::atomic<int64_t> m_iLive{HOLD};
    std::size_t m_uiHandedOut = 0;
    bool m_bHeld = true;
    Pages m_ePages;
    // Made by Create: blocks are counted, chunks registered as their owner.
    const bool m_bCounted;
};
