// The allocation pair for arrays that engine data objects take over: whoever builds an
// array for a data object allocates it with NiAllocArray, the object frees it with
// NiFreeArray (new[] and delete[] underneath). A load may place the arrays it reads in its
// arena (NiAllocArray with the arena); NiFreeArray frees those too.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/NiLoadArena.h"

// A zero-filled block of uiCount elements; null for 0.
template <class T>
T* NiAllocArray(std::size_t uiCount) {
    return uiCount ? new T[uiCount]() : nullptr;
}

// The same, in the arena when there is one and the block fits in it.
template <class T>
T* NiAllocArray(NiLoadArena* pkArena, std::size_t uiCount) {
    static_assert(std::is_trivially_destructible_v<T>, "arena arrays are freed without destructors");
    if (pkArena && uiCount && uiCount <= NiLoadArena::MAX_BLOCK_BYTES / sizeof(T)) {
        if (void* pvBlock = pkArena->Allocate(uiCount * sizeof(T), alignof(T))) {
            T* pArray = static_cast<T*>(pvBlock);
            std::uninitialized_value_construct_n(pArray, uiCount);
            return pArray;
        }
    }
    return NiAllocArray<T>(uiCount);
}

// Frees a block made by NiAllocArray (null is fine) and clears the pointer.
template <class T>
void NiFreeArray(T*& rpArray) {
    if (rpArray && !NiLoadArena::Free(rpArray)) delete[] rpArray;
    rpArray = nullptr;
}
