// The load arena itself: blocks, chunks, owners, and when its memory goes back; objects
// made in an arena and deleted through their count; under AddressSanitizer, freed blocks
// are poisoned and a second free is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/NiLoadArena.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARENA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_TEST_ASAN 1
#endif
#endif
#if ARENA_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The arena goes once its creator and every block have let it go, in any order.
class NiLoadArenaTest : public ::testing::Test {
protected:
    void SetUp() override { m_uiArenasBefore = NiLoadArena::GetLiveArenaCount(); }
    void TearDown() override { EXPECT_EQ(NiLoadArena::GetLiveArenaCount(), m_uiArenasBefore); }
    uint32_t m_uiArenasBefore = 0;
};

}  // namespace

TEST_F(NiLoadArenaTest, BlocksAreAlignedOwnedAndFreedOneByOne) {
    NiLoadArena* pkArena = NiLoadArena::Create();
    struct Case {
        std::size_t uiBytes;
        std::size_t uiAlign;
    };
    std::vector<void*> kBlocks;
    for (const Case& kCase : {Case{1, 1}, Case{6, 2}, Case{36, 4}, Case{280, 16}, Case{112, 16},
                              Case{NiLoadArena::MAX_BLOCK_BYTES, 8}}) {
        void* pvBlock = pkArena->Allocate(kCase.uiBytes, kCase.uiAlign);
        ASSERT_NE(pvBlock, nullptr) << kCase.uiBytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pvBlock) % kCase.uiAlign, 0u) << kCase.uiBytes;
        EXPECT_EQ(NiLoadArena::Owner(pvBlock), pkArena);
        // The last byte of the block is the arena's too.
        EXPECT_EQ(NiLoadArena::Owner(static_cast<uint8_t*>(pvBlock) + kCase.uiBytes - 1), pkArena);
        kBlocks.push_back(pvBlock);
    }
    // Blocks never overlap.
    for (std::size_t i = 1; i < kBlocks.size(); ++i) EXPECT_NE(kBlocks[i], kBlocks[i - 1]);
    EXPECT_EQ(pkArena->GetLiveBlockCount(), kBlocks.size() + 1);

    // Too large for the arena: the caller uses the heap.
    EXPECT_EQ(pkArena->Allocate(NiLoadArena::MAX_BLOCK_BYTES + 1, 8), nullptr);
    EXPECT_EQ(pkArena->Allocate(0, 8), nullptr);

    // Heap memory and null belong to no arena.
    int* piHeap = new int[4];
    EXPECT_EQ(NiLoadArena::Owner(piHeap), nullptr);
    EXPECT_FALSE(NiLoadArena::Free(piHeap));
    EXPECT_FALSE(NiLoadArena::Free(nullptr));
    delete[] piHeap;

    // The creator goes first; the arena lives on while blocks do.
    pkArena->Release();
    EXPECT_EQ(NiLoadArena::GetLiveArenaCount(), m_uiArenasBefore + 1);
    for (void* pvBlock : kBlocks) EXPECT_TRUE(NiLoadArena::Free(pvBlock));
}

TEST_F(NiLoadArenaTest, FillsSeveralChunksAndGivesThemAllBack) {
    NiLoadArena* pkArena = NiLoadArena::Create();
    // Past two chunks of blocks of 48 KB: each new chunk starts where a block did not fit.
    const std::size_t uiBlock = 48 * 1024;
    const std::size_t uiCount = 2 * NiLoadArena::CHUNK_BYTES / uiBlock + 4;
    std::vector<uint8_t*> kBlocks;
    for (std::size_t i = 0; i < uiCount; ++i) {
        auto* pucBlock = static_cast<uint8_t*>(pkArena->Allocate(uiBlock, 16));
        ASSERT_NE(pucBlock, nullptr);
        pucBlock[0] = static_cast<uint8_t>(i);
        pucBlock[uiBlock - 1] = static_cast<uint8_t>(i);
        kBlocks.push_back(pucBlock);
    }
    for (std::size_t i = 0; i < uiCount; ++i) {
        EXPECT_EQ(kBlocks[i][0], static_cast<uint8_t>(i));
        EXPECT_EQ(kBlocks[i][uiBlock - 1], static_cast<uint8_t>(i));
        EXPECT_EQ(NiLoadArena::Owner(kBlocks[i]), pkArena);
    }
    // Freed in reverse; the creator lets go last.
    for (std::size_t i = uiCount; i-- > 0;) NiLoadArena::Free(kBlocks[i]);
    EXPECT_EQ(pkArena->GetLiveBlockCount(), 1u);
    const uint8_t* pucFirst = kBlocks[0];
    pkArena->Release();
    // Its chunks are no arena's any more.
    EXPECT_EQ(NiLoadArena::Owner(pucFirst), nullptr);
}

TEST_F(NiLoadArenaTest, ArraysAndObjectsInTheArenaGoThroughTheUsualFrees) {
    NiLoadArena* pkArena = NiLoadArena::Create();
    NiVec3* pkArray = NiAllocArray<NiVec3>(pkArena, 3);
    ASSERT_EQ(NiLoadArena::Owner(pkArray), pkArena);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pkArray[i], NiVec3::Zero);  // zero-filled
    // Too long for the arena: a heap array, freed the same way.
    uint8_t* pucLong = NiAllocArray<uint8_t>(pkArena, NiLoadArena::MAX_BLOCK_BYTES + 1);
    EXPECT_EQ(NiLoadArena::Owner(pucLong), nullptr);
    EXPECT_EQ(NiAllocArray<NiVec3>(pkArena, 0), nullptr);

    NiNode* pkChild = new (pkArena) NiNode;
    EXPECT_EQ(NiLoadArena::Owner(pkChild), pkArena);
    NiRef<NiNode> spRoot = new (pkArena) NiNode;
    spRoot->InsertChild(pkChild);
    pkArena->Release();

    NiFreeArray(pkArray);
    NiFreeArray(pucLong);
    EXPECT_EQ(pkArray, nullptr);
    EXPECT_EQ(pkArena->GetLiveBlockCount(), 2u);  // the two nodes
    // A child kept after its parent went stays valid.
    NiRef<NiNode> spKept = pkChild;
    spRoot = nullptr;
    EXPECT_EQ(spKept->GetParent(), nullptr);
    EXPECT_EQ(spKept->GetRefCount(), 1);
    EXPECT_EQ(pkArena->GetLiveBlockCount(), 1u);
    spKept = nullptr;  // the last block: the arena goes (TearDown checks)
}

namespace {

uintptr_t ChunkOf(const void* pv) {
    return reinterpret_cast<uintptr_t>(pv) & ~(NiLoadArena::CHUNK_BYTES - 1);
}

// Fills uiChunks chunks with blocks of 48 KB (42 to a chunk); the chunks' addresses come
// back.
std::set<uintptr_t> FillChunks(NiLoadArena* pkArena, std::size_t uiChunks,
                               std::vector<void*>& rkBlocks) {
    std::set<uintptr_t> kChunks;
    for (std::size_t i = 0; i < 42 * uiChunks; ++i) {
        void* pvBlock = pkArena->Allocate(48 * 1024, 16);
        if (!pvBlock) break;
        rkBlocks.push_back(pvBlock);
        kChunks.insert(ChunkOf(pvBlock));
    }
    EXPECT_EQ(pkArena->GetChunkCount(), uiChunks);
    return kChunks;
}

// Frees the blocks and lets the arena go.
void Drop(NiLoadArena* pkArena, std::vector<void*>& rkBlocks) {
    for (void* pvBlock : rkBlocks) NiLoadArena::Free(pvBlock);
    rkBlocks.clear();
    pkArena->Release();
}

}  // namespace

// The scratch memory of a load, in heap blocks and in large chunks: blocks are aligned and
// never overlap (each keeps what was written to it), also across chunks and for blocks
// larger than an arena block or a chunk; after FreeAll it serves again.
TEST(NiLoadArenaScratchTest, BlocksKeepTheirBytesInEitherMode) {
    NiLoadArena kScratch(NiLoadArena::Pages::HEAP);
    for (NiLoadArena::Pages ePages :
         {NiLoadArena::Pages::HEAP, NiLoadArena::Pages::LARGE, NiLoadArena::Pages::HEAP}) {
        kScratch.SetPages(ePages);
        std::vector<std::pair<uint8_t*, std::size_t>> kBlocks;
        const std::size_t auiSizes[] = {1, 40, 32 * 1024, NiLoadArena::MAX_BLOCK_BYTES, 65536 + 50,
                                        NiLoadArena::CHUNK_BYTES + 1, 24};
        for (int iRound = 0; iRound < 24; ++iRound) {
            for (std::size_t uiBytes : auiSizes) {
                // The heap's blocks once; the others until the large mode needs a second chunk.
                if (iRound > 0 && uiBytes > NiLoadArena::MAX_BLOCK_BYTES) continue;
                auto* puc = static_cast<uint8_t*>(kScratch.Allocate(uiBytes, 16));
                ASSERT_NE(puc, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(puc) % 16, 0u) << uiBytes;
                std::memset(puc, static_cast<int>(kBlocks.size() + 1), uiBytes);
                kBlocks.emplace_back(puc, uiBytes);
            }
        }
        // The large mode filled several chunks.
        EXPECT_EQ(kScratch.GetChunkCount() > 1, ePages == NiLoadArena::Pages::LARGE);
        for (std::size_t i = 0; i < kBlocks.size(); ++i) {
            const auto& [puc, uiBytes] = kBlocks[i];
            const auto ucMark = static_cast<uint8_t>(i + 1);
            EXPECT_TRUE(puc[0] == ucMark && puc[uiBytes / 2] == ucMark && puc[uiBytes - 1] == ucMark)
                << "block " << i << " of " << uiBytes << " bytes";
            // Scratch memory is no arena's.
            EXPECT_EQ(NiLoadArena::Owner(puc), nullptr);
        }
        kScratch.FreeAll();
        EXPECT_EQ(kScratch.GetChunkCount(), 0u);
    }
}

// Chunks given back serve the next arenas, scratch ones included: as many are kept as the
// largest of the last four arenas held, within the limit; lowering it gives them back.
TEST_F(NiLoadArenaTest, ChunksGivenBackServeTheNextArenasWithinTheBound) {
    const std::size_t uiOldLimit = NiLoadArena::SetKeptBytesLimit(0);
    NiLoadArena::SetKeptBytesLimit(8 * NiLoadArena::CHUNK_BYTES);
    ASSERT_EQ(NiLoadArena::GetKeptBytes(), 0u);

    // Three chunks given back are all kept (the last arenas held no more than eight).
    std::vector<void*> kBlocks;
    NiLoadArena* pkFirst = NiLoadArena::Create();
    const std::set<uintptr_t> kFirstChunks = FillChunks(pkFirst, 3, kBlocks);
    ASSERT_EQ(kFirstChunks.size(), 3u);
    void* pvGone = kBlocks.front();
    Drop(pkFirst, kBlocks);
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), 3 * NiLoadArena::CHUNK_BYTES);
    EXPECT_EQ(NiLoadArena::Owner(pvGone), nullptr);
#if ARENA_TEST_ASAN
    // Kept memory is poisoned until an arena takes it again.
    EXPECT_TRUE(__asan_address_is_poisoned(pvGone));
#endif

    // The next arena takes two of them, and its blocks are its own.
    NiLoadArena* pkSecond = NiLoadArena::Create();
    const std::set<uintptr_t> kSecondChunks = FillChunks(pkSecond, 2, kBlocks);
    for (uintptr_t uiChunk : kSecondChunks) EXPECT_EQ(kFirstChunks.count(uiChunk), 1u);
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), NiLoadArena::CHUNK_BYTES);
    EXPECT_EQ(NiLoadArena::Owner(kBlocks.back()), pkSecond);
    Drop(pkSecond, kBlocks);
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), 3 * NiLoadArena::CHUNK_BYTES);

    // A scratch arena takes kept chunks and gives them back the same way.
    {
        NiLoadArena kScratch(NiLoadArena::Pages::LARGE);
        void* pvBlock = kScratch.Allocate(1000, 16);
        EXPECT_EQ(kFirstChunks.count(ChunkOf(pvBlock)), 1u);
        EXPECT_EQ(NiLoadArena::GetKeptBytes(), 2 * NiLoadArena::CHUNK_BYTES);
    }
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), 3 * NiLoadArena::CHUNK_BYTES);

    // After four arenas of one chunk, one chunk is kept.
    for (int i = 0; i < 4; ++i) {
        NiLoadArena* pkSmall = NiLoadArena::Create();
        FillChunks(pkSmall, 1, kBlocks);
        Drop(pkSmall, kBlocks);
    }
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), NiLoadArena::CHUNK_BYTES);

    // Within the limit: two of three chunks are kept; no limit keeps none.
    NiLoadArena::SetKeptBytesLimit(2 * NiLoadArena::CHUNK_BYTES + NiLoadArena::CHUNK_BYTES / 2);
    NiLoadArena* pkThird = NiLoadArena::Create();
    FillChunks(pkThird, 3, kBlocks);
    Drop(pkThird, kBlocks);
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), 2 * NiLoadArena::CHUNK_BYTES);
    NiLoadArena::SetKeptBytesLimit(0);
    EXPECT_EQ(NiLoadArena::GetKeptBytes(), 0u);
    NiLoadArena::SetKeptBytesLimit(uiOldLimit);
}

#if ARENA_TEST_ASAN
TEST_F(NiLoadArenaTest, FreedArenaMemoryIsPoisonedAndUseAfterFreeIsReported) {
    NiLoadArena* pkArena = NiLoadArena::Create();
    NiNode* pkKept = new (pkArena) NiNode;
    NiRef<NiNode> spKept = pkKept;
    NiNode* pkGone = new (pkArena) NiNode;
    float* pfArray = NiAllocArray<float>(pkArena, 4);
    float* pfGone = pfArray;
    EXPECT_FALSE(__asan_address_is_poisoned(pkGone));
    { NiRef<NiNode> spGone = pkGone; }  // deleted through its count
    NiFreeArray(pfArray);
    // Freed blocks are poisoned, live ones not; so is what the arena has not handed out.
    EXPECT_TRUE(__asan_address_is_poisoned(pkGone));
    EXPECT_TRUE(__asan_address_is_poisoned(pfGone));
    EXPECT_FALSE(__asan_address_is_poisoned(pkKept));
    void* pvNext = pkArena->Allocate(8, 8);
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<uint8_t*>(pvNext) + 64));
    NiLoadArena::Free(pvNext);

    EXPECT_DEATH({ volatile float f = pfGone[1]; (void)f; }, "use-after-poison");
    EXPECT_DEATH(NiLoadArena::Free(pfGone), "not a live block");
    pkArena->Release();
    spKept = nullptr;
}
#endif
