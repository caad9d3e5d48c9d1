// NiSortRecordPool: a process-wide free-list allocator for the cluster sorter's small sort
// records, in blocks of four; memory goes back to the system only at exit.
#pragma once

#include <cstddef>

class NiSortRecordPool {
public:
    // Pooled record size: room for the cluster sorter's record with a pointer-sized free
    // list link as its last field (the link is meaningful only while the record is free).
    static constexpr size_t RECORD_SIZE = 48;
    static constexpr size_t BLOCK_RECORDS = 4;

    // A record of up to RECORD_SIZE bytes from the pool, or a plain allocation for a
    // larger size; null when memory runs out.
    static void* Allocate(size_t uiSize);
    // Gives a record back; uiSize is the size it was allocated with.
    static void Free(void* pRecord, size_t uiSize = RECORD_SIZE);
    // Frees every block (run once at process exit; the pool starts empty again after it).
    static void FreeAll();

    // Blocks on the older-block list (the current block not counted).
    static size_t OlderBlockCount();
};
