// NiLoadArena: chunks, the address-to-arena table, and the sanitizer's view of the blocks.
#include "engine/core/NiLoadArena.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NI_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NI_ARENA_ASAN 1
#endif
#endif

#if NI_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#else
#include <sys/mman.h>
#endif

namespace {

#if NI_ARENA_ASAN
// Each block is preceded by its size, so that a free can poison exactly the block; blocks
// start on the sanitizer's 8-byte granules, so that poisoning one leaves its neighbours.
constexpr std::size_t BLOCK_HEADER = 16;
constexpr std::size_t MIN_ALIGN = 8;
#else
// Blocks are packed at the alignment their type needs (a 3-vertex array takes 36 bytes).
constexpr std::size_t BLOCK_HEADER = 0;
constexpr std::size_t MIN_ALIGN = 1;
#endif
// A chunk of an arena made by Create starts with its arena's address.
constexpr std::size_t CHUNK_HEADER = 16;

// Which chunk-sized pieces of the address space are arena chunks: one byte per piece, in
// leaves of 2^13 pieces made on first use and kept. Readers take no lock (objects may be
// freed on another thread than the one loading); writers take the mutex.
constexpr unsigned ADDRESS_BITS = 47;
constexpr unsigned LEAF_BITS = 13;
constexpr unsigned PIECE_BITS = ADDRESS_BITS - NiLoadArena::CHUNK_SHIFT;
constexpr std::size_t LEAF_COUNT = std::size_t{1} << (PIECE_BITS - LEAF_BITS);
constexpr std::size_t LEAF_SIZE = std::size_t{1} << LEAF_BITS;

constinit std::atomic<std::atomic<uint8_t>*> g_apLeaves[LEAF_COUNT] = {};
constinit std::atomic<uint32_t> g_uiLiveArenas{0};
// Never destroyed: objects held by statics may free arena memory at exit.
std::mutex& RegistryMutex() {
    static std::mutex* s_pkMutex = new std::mutex;
    return *s_pkMutex;
}

std::atomic<uint8_t>* PieceEntry(const void* pvAddress, bool bCreate) {
    const uintptr_t uiPiece = reinterpret_cast<uintptr_t>(pvAddress) >> NiLoadArena::CHUNK_SHIFT;
    const uintptr_t uiLeaf = uiPiece >> LEAF_BITS;
    if (uiLeaf >= LEAF_COUNT) return nullptr;
    std::atomic<uint8_t>* pkLeaf = g_apLeaves[uiLeaf].load(std::memory_order_acquire);
    if (!pkLeaf && bCreate) {
        pkLeaf = new std::atomic<uint8_t>[LEAF_SIZE]();
        g_apLeaves[uiLeaf].store(pkLeaf, std::memory_order_release);
    }
    return pkLeaf ? &pkLeaf[uiPiece & (LEAF_SIZE - 1)] : nullptr;
}

// A chunk-aligned block of CHUNK_BYTES from the system, or null.
void* MapChunk(bool bLarge) {
#if NI_ARENA_ASAN
    (void)bLarge;
    // A heap block, so that leak checking follows the pointers in it.
    return std::aligned_alloc(NiLoadArena::CHUNK_BYTES, NiLoadArena::CHUNK_BYTES);
#else
    // Mapped directly (twice the size, then cut to the aligned part): chunks come and go
    // with whole loads and never split the heap.
    const std::size_t uiBytes = NiLoadArena::CHUNK_BYTES;
    void* pvMap = mmap(nullptr, 2 * uiBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (pvMap == MAP_FAILED) return nullptr;
    const uintptr_t uiMap = reinterpret_cast<uintptr_t>(pvMap);
    const uintptr_t uiStart = (uiMap + uiBytes - 1) & ~(uiBytes - 1);
    if (uiStart > uiMap) munmap(pvMap, uiStart - uiMap);
    if (uiStart + uiBytes < uiMap + 2 * uiBytes) {
        munmap(reinterpret_cast<void*>(uiStart + uiBytes), uiMap + 2 * uiBytes - uiStart - uiBytes);
    }
    void* pvChunk = reinterpret_cast<void*>(uiStart);
    if (bLarge) {
#ifdef MADV_HUGEPAGE
        madvise(pvChunk, uiBytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        // The whole chunk is faulted in by one call. A large page taken by a first
        // touch costs far more (and more the more of them a load takes) on a virtual
        // machine than the same pages made present in bulk; a large load fills its
        // chunks anyway. Kernels without it answer EINVAL and the pages come on touch.
        madvise(pvChunk, uiBytes, MADV_POPULATE_WRITE);
#endif
    }
    return pvChunk;
#endif
}

void UnmapChunk(void* pvChunk) {
#if NI_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(pvChunk, NiLoadArena::CHUNK_BYTES);
    std::free(pvChunk);
#else
    munmap(pvChunk, NiLoadArena::CHUNK_BYTES);
#endif
}

// Chunks given back by arenas, kept for the next ones: the last kept is taken first (its
// memory is the likeliest still in the processor's caches). As many are kept as the
// largest of the last few arenas that gave chunks back held, within the limit set: a
// program that loads one scene after another reuses the memory of the last, and one
// that went on to small loads keeps little. Never destroyed, as the registry's mutex.
struct KeptChunks {
    static constexpr std::size_t RECENT = 4;
    std::mutex m_kMutex;
    std::vector<void*> m_kChunks;
    std::size_t m_uiLimit = NiLoadArena::DEFAULT_KEPT_BYTES / NiLoadArena::CHUNK_BYTES;
    std::size_t m_auiRecent[RECENT] = {};  // chunk counts of the last arenas given back
    std::size_t m_uiNextRecent = 0;

    // The most chunks kept now (the mutex held).
    std::size_t Bound() const {
        std::size_t uiLargest = 0;
        for (std::size_t uiCount : m_auiRecent) uiLargest = uiCount > uiLargest ? uiCount : uiLargest;
        return uiLargest < m_uiLimit ? uiLargest : m_uiLimit;
    }
    // Moves the chunks beyond the bound, oldest first, to rkSurplus (the mutex held).
    void Trim(std::vector<void*>& rkSurplus) {
        const std::size_t uiBound = Bound();
        if (m_kChunks.size() <= uiBound) return;
        const std::size_t uiOver = m_kChunks.size() - uiBound;
        rkSurplus.insert(rkSurplus.end(), m_kChunks.begin(), m_kChunks.begin() + static_cast<std::ptrdiff_t>(uiOver));
        m_kChunks.erase(m_kChunks.begin(), m_kChunks.begin() + static_cast<std::ptrdiff_t>(uiOver));
    }
};

KeptChunks& Kept() {
    static KeptChunks* s_pkKept = new KeptChunks;
    return *s_pkKept;
}

// A chunk: a kept one when there is one (its pages are present already, whichever kind
// they are), else a new one.
void* TakeChunk(bool bLarge) {
    void* pvChunk = nullptr;
    {
        KeptChunks& rkKept = Kept();
        std::lock_guard<std::mutex> kLock(rkKept.m_kMutex);
        if (!rkKept.m_kChunks.empty()) {
            pvChunk = rkKept.m_kChunks.back();
            rkKept.m_kChunks.pop_back();
        }
    }
    if (!pvChunk) return MapChunk(bLarge);
#if NI_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(pvChunk, NiLoadArena::CHUNK_BYTES);
#endif
    return pvChunk;
}

// Keeps an arena's chunks up to the bound and gives the others back to the system.
void GiveChunks(std::vector<void*>& rkChunks) {
    if (rkChunks.empty()) return;
    std::size_t uiKept = 0;
    std::vector<void*> kSurplus;
    {
        KeptChunks& rkKept = Kept();
        std::lock_guard<std::mutex> kLock(rkKept.m_kMutex);
        rkKept.m_auiRecent[rkKept.m_uiNextRecent] = rkChunks.size();
        rkKept.m_uiNextRecent = (rkKept.m_uiNextRecent + 1) % KeptChunks::RECENT;
        rkKept.Trim(kSurplus);
        const std::size_t uiBound = rkKept.Bound();
        while (uiKept < rkChunks.size() && rkKept.m_kChunks.size() < uiBound) {
            void* pvChunk = rkChunks[uiKept++];
#if NI_ARENA_ASAN
            // What the chunk held must not look held to leak checking, and any use of it
            // is reported until an arena takes it again.
            ASAN_UNPOISON_MEMORY_REGION(pvChunk, NiLoadArena::CHUNK_BYTES);
            std::memset(pvChunk, 0, NiLoadArena::CHUNK_BYTES);
            ASAN_POISON_MEMORY_REGION(pvChunk, NiLoadArena::CHUNK_BYTES);
#endif
            rkKept.m_kChunks.push_back(pvChunk);
        }
    }
    for (std::size_t i = uiKept; i < rkChunks.size(); ++i) UnmapChunk(rkChunks[i]);
    for (void* pvChunk : kSurplus) UnmapChunk(pvChunk);
    rkChunks.clear();
}

}  // namespace

NiLoadArena* NiLoadArena::Create() { return new NiLoadArena(Pages::FIRST_SMALL, true); }

NiLoadArena::NiLoadArena(Pages ePages) : NiLoadArena(ePages, false) {}

NiLoadArena::NiLoadArena(Pages ePages, bool bCounted) : m_ePages(ePages), m_bCounted(bCounted) {
    if (m_bCounted) g_uiLiveArenas.fetch_add(1, std::memory_order_relaxed);
}

NiLoadArena::~NiLoadArena() {
    GiveChunksBack();
    if (m_bCounted) g_uiLiveArenas.fetch_sub(1, std::memory_order_relaxed);
}

void NiLoadArena::GiveChunksBack() {
    if (m_bCounted) {
        std::lock_guard<std::mutex> kLock(RegistryMutex());
        for (void* pvChunk : m_kChunks) PieceEntry(pvChunk, false)->store(0, std::memory_order_release);
    }
    GiveChunks(m_kChunks);
    for (void* pvBlock : m_kHeapBlocks) ::operator delete(pvBlock, std::align_val_t{16});
    m_kHeapBlocks.clear();
    m_pucNext = nullptr;
    m_pucEnd = nullptr;
}

uint32_t NiLoadArena::GetLiveArenaCount() { return g_uiLiveArenas.load(std::memory_order_relaxed); }

std::size_t NiLoadArena::SetKeptBytesLimit(std::size_t uiBytes) {
    std::vector<void*> kSurplus;
    std::size_t uiOld = 0;
    {
        KeptChunks& rkKept = Kept();
        std::lock_guard<std::mutex> kLock(rkKept.m_kMutex);
        uiOld = rkKept.m_uiLimit * CHUNK_BYTES;
        rkKept.m_uiLimit = uiBytes / CHUNK_BYTES;
        rkKept.Trim(kSurplus);
    }
    for (void* pvChunk : kSurplus) UnmapChunk(pvChunk);
    return uiOld;
}

std::size_t NiLoadArena::GetKeptBytes() {
    KeptChunks& rkKept = Kept();
    std::lock_guard<std::mutex> kLock(rkKept.m_kMutex);
    return rkKept.m_kChunks.size() * CHUNK_BYTES;
}

bool NiLoadArena::AddChunk() {
    if (m_ePages == Pages::HEAP) return false;
    // Room in the list first: a chunk taken is never lost.
    m_kChunks.reserve(m_kChunks.size() + 1);
    void* pvChunk = TakeChunk(m_ePages == Pages::LARGE || !m_kChunks.empty());
    if (!pvChunk) return false;
    if (m_bCounted) {
        std::lock_guard<std::mutex> kLock(RegistryMutex());
        std::atomic<uint8_t>* pkEntry = PieceEntry(pvChunk, true);
        if (!pkEntry) {
            UnmapChunk(pvChunk);
            return false;
        }
        pkEntry->store(1, std::memory_order_release);
    }
    m_kChunks.push_back(pvChunk);
    m_pucNext = static_cast<uint8_t*>(pvChunk);
    m_pucEnd = m_pucNext + CHUNK_BYTES;
    if (m_bCounted) {
        NiLoadArena* pkSelf = this;
        std::memcpy(pvChunk, &pkSelf, sizeof(pkSelf));
        m_pucNext += CHUNK_HEADER;
    }
#if NI_ARENA_ASAN
    // Nothing is handed out yet.
    ASAN_POISON_MEMORY_REGION(m_pucNext, static_cast<std::size_t>(m_pucEnd - m_pucNext));
#endif
    return true;
}

void* NiLoadArena::Allocate(std::size_t uiBytes, std::size_t uiAlign) {
    if (!m_bCounted && (uiBytes > MAX_BLOCK_BYTES || m_ePages == Pages::HEAP)) {
        m_kHeapBlocks.reserve(m_kHeapBlocks.size() + 1);
        m_kHeapBlocks.push_back(::operator new(uiBytes ? uiBytes : 1, std::align_val_t{16}));
        return m_kHeapBlocks.back();
    }
    if (uiBytes == 0) {
        if (m_bCounted) return nullptr;
        uiBytes = 1;
    }
    if (uiBytes > MAX_BLOCK_BYTES) return nullptr;
    if (uiAlign < MIN_ALIGN) uiAlign = MIN_ALIGN;
    auto kPlace = [&]() -> uint8_t* {
        if (!m_pucNext) return nullptr;
        const uintptr_t uiStart =
            (reinterpret_cast<uintptr_t>(m_pucNext) + BLOCK_HEADER + uiAlign - 1) & ~(uiAlign - 1);
        uint8_t* pucBlock = reinterpret_cast<uint8_t*>(uiStart);
        return pucBlock + uiBytes <= m_pucEnd ? pucBlock : nullptr;
    };
    uint8_t* pucBlock = kPlace();
    if (!pucBlock) {
        if (!AddChunk()) {
            if (m_bCounted) return nullptr;
            // A scratch arena without a chunk falls back on the heap.
            m_kHeapBlocks.reserve(m_kHeapBlocks.size() + 1);
            m_kHeapBlocks.push_back(::operator new(uiBytes, std::align_val_t{16}));
            return m_kHeapBlocks.back();
        }
        pucBlock = kPlace();
    }
    m_pucNext = pucBlock + uiBytes;
    ++m_uiHandedOut;
#if NI_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(pucBlock - BLOCK_HEADER, BLOCK_HEADER + uiBytes);
    std::memcpy(pucBlock - BLOCK_HEADER, &uiBytes, sizeof(uiBytes));
#endif
    return pucBlock;
}

void NiLoadArena::Release() {
    m_bHeld = false;
    const int64_t iChange = static_cast<int64_t>(m_uiHandedOut) - HOLD;
    if (m_iLive.fetch_add(iChange, std::memory_order_acq_rel) + iChange == 0) delete this;
}

std::size_t NiLoadArena::GetLiveBlockCount() const {
    const int64_t iLive = m_iLive.load(std::memory_order_acquire);
    // While held: the blocks handed out less those freed, and the creator's hold.
    if (m_bHeld) return m_uiHandedOut - static_cast<std::size_t>(HOLD - iLive) + 1;
    return static_cast<std::size_t>(iLive);
}

void NiLoadArena::FreeAll() { GiveChunksBack(); }

NiLoadArena* NiLoadArena::Owner(const void* pvAddress) {
    if (!pvAddress) return nullptr;
    std::atomic<uint8_t>* pkEntry = PieceEntry(pvAddress, false);
    if (!pkEntry || !pkEntry->load(std::memory_order_acquire)) return nullptr;
    const uintptr_t uiChunk = reinterpret_cast<uintptr_t>(pvAddress) & ~(CHUNK_BYTES - 1);
    NiLoadArena* pkArena = nullptr;
    std::memcpy(&pkArena, reinterpret_cast<const void*>(uiChunk), sizeof(pkArena));
    return pkArena;
}

bool NiLoadArena::Free(void* pvBlock) {
    NiLoadArena* pkArena = Owner(pvBlock);
    if (!pkArena) return false;
    pkArena->FreeBlock(pvBlock);
    return true;
}

void NiLoadArena::FreeBlock(void* pvBlock) {
#if NI_ARENA_ASAN
    uint8_t* pucHeader = static_cast<uint8_t*>(pvBlock) - BLOCK_HEADER;
    if (__asan_address_is_poisoned(pucHeader) || __asan_address_is_poisoned(pvBlock)) {
        std::fprintf(stderr, "NiLoadArena: free of %p, which is not a live block of the arena\n",
                     pvBlock);
        __sanitizer_print_stack_trace();
        std::abort();
    }
    std::size_t uiBytes = 0;
    std::memcpy(&uiBytes, pucHeader, sizeof(uiBytes));
    // Cleared first: what a freed block pointed to must not look held to leak checking.
    std::memset(pucHeader, 0, BLOCK_HEADER + uiBytes);
    ASAN_POISON_MEMORY_REGION(pucHeader, BLOCK_HEADER + uiBytes);
#else
    (void)pvBlock;
#endif
    if (m_iLive.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
