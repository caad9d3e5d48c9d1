// NiLoadArena: the memory of the objects and arrays one scene-file load makes, taken from
// large chunks instead of one heap allocation each. Every object and array in it is still
// destroyed and freed one by one, through the usual paths (NiObject's delete, NiFreeArray);
// the chunks go back to the system when the last of them has gone and the load that made
// the arena has let it go. An object kept after its file (detached, or data shared by
// other objects) keeps its chunk's memory, and with it the arena's, until it goes too.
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
    // Larger blocks are left to the heap (Allocate answers null).
    static constexpr std::size_t MAX_BLOCK_BYTES = 64 * 1024;

    // A new arena, held once by its creator. Its chunks after the first ask the system for
    // large pages: a load that fills one chunk is large, and takes far fewer page faults
    // so; a small one keeps ordinary pages and touches only what it uses.
    static NiLoadArena* Create();
    NiLoadArena(const NiLoadArena&) = delete;
    NiLoadArena& operator=(const NiLoadArena&) = delete;

    // uiBytes (at least 1) aligned to uiAlign (a power of two, at most 16), uninitialised;
    // null when the block is larger than MAX_BLOCK_BYTES or no chunk can be had.
    void* Allocate(std::size_t uiBytes, std::size_t uiAlign);
    // The creator lets the arena go: it is destroyed now when nothing it holds is alive.
    void Release();

    // Frees a block when it lies in an arena and answers true; answers false (and does
    // nothing) for any other address, null included.
    static bool Free(void* pvBlock);
    // The arena whose chunk holds the address, or null.
    static NiLoadArena* Owner(const void* pvAddress);

    // Arenas alive in the process and blocks alive in this one (for tests and tools).
    static uint32_t GetLiveArenaCount();
    std::size_t GetLiveBlockCount() const { return m_uiLive.load(std::memory_order_relaxed); }

private:
    NiLoadArena() = default;
    ~NiLoadArena();
    bool AddChunk();
    void FreeBlock(void* pvBlock);

    std::vector<void*> m_kChunks;
    uint8_t* m_pucNext = nullptr;
    uint8_t* m_pucEnd = nullptr;
    // Blocks handed out and not freed, plus one while the creator holds the arena. Atomic:
    // objects of one file may be freed on the loading screen's thread and the main thread.
    std::atomic<std::size_t> m_uiLive{1};
};

// Memory one load needs only while it runs (its link tables), given back all at once by
// Release. For a large load it comes from CHUNK_BYTES chunks in large pages, faulted in
// by one call each (a table of a few bytes per object otherwise takes a page fault for
// every few hundred objects); for a small one, and for a block larger than a chunk, from
// the heap.
class NiLoadScratch {
public:
    NiLoadScratch() = default;
    ~NiLoadScratch() { Release(); }
    NiLoadScratch(const NiLoadScratch&) = delete;
    NiLoadScratch& operator=(const NiLoadScratch&) = delete;

    // Whether blocks from now on come from large chunks.
    void SetLarge(bool bLarge) { m_bLarge = bLarge; }
    // uiBytes (at least 1), aligned to 16, uninitialised; null when no memory can be had.
    void* Allocate(std::size_t uiBytes);
    // Every block goes.
    void Release();

private:
    std::vector<void*> m_kChunks;
    std::vector<void*> m_kHeapBlocks;
    uint8_t* m_pucNext = nullptr;
    uint8_t* m_pucEnd = nullptr;
    bool m_bLarge = false;
};

