// The allocation pair for arrays that engine data objects take over: whoever builds an
// array for a data object allocates it with NiAllocArray, the object frees it with
// NiFreeArray (new[] and delete[] underneath).
#pragma once

#include <cstddef>

// A zero-filled block of uiCount elements; null for 0.
template <class T>
T* NiAllocArray(std::size_t uiCount) {
    return uiCount ? new T[uiCount]() : nullptr;
}

// Frees a block made by NiAllocArray (null is fine) and clears the pointer.
template <class T>
void NiFreeArray(T*& rpArray) {
    delete[] rpArray;
    rpArray = nullptr;
}
