// NiRefArray: the growable pointer array whose every stored entry holds a reference.
#pragma once

#include "engine/core/NiPtrArray.h"

// The rules of NiPtrArray; a stored object gains a reference and a replaced or dropped one
// is released. The new object is referenced before the old one is released.
template <class T>
class NiRefArray {
public:
    explicit NiRefArray(uint32_t uiCapacity = 0, uint32_t uiGrowBy = 1)
        : m_kArray(uiCapacity, uiGrowBy) {}
    ~NiRefArray() { RemoveAll(); }

    NiRefArray(const NiRefArray&) = delete;
    NiRefArray& operator=(const NiRefArray&) = delete;

    uint32_t GetCapacity() const { return m_kArray.GetCapacity(); }
    uint32_t GetSize() const { return m_kArray.GetSize(); }
    uint32_t GetUsed() const { return m_kArray.GetUsed(); }
    uint32_t GetGrowBy() const { return m_kArray.GetGrowBy(); }
    void SetGrowBy(uint32_t uiGrowBy) { m_kArray.SetGrowBy(uiGrowBy); }
    T* GetAt(uint32_t uiIndex) const { return m_kArray.GetAt(uiIndex); }
    uint32_t FirstEmpty() const { return m_kArray.FirstEmpty(); }

    uint32_t PutAt(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_kArray.GetCapacity()) return uiIndex;
        T* pkOld = m_kArray.GetAt(uiIndex);
        if (pkItem) pkItem->AddRef();
        m_kArray.PutAt(uiIndex, pkItem);
        if (pkOld) pkOld->DecRefCount();
        return uiIndex;
    }

    uint32_t PutAtGrowing(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_kArray.GetCapacity() && m_kArray.GetGrowBy() > 0) {
            Resize(uiIndex + m_kArray.GetGrowBy());
        }
        return PutAt(uiIndex, pkItem);
    }

    uint32_t Add(T* pkItem) { return PutAtGrowing(m_kArray.GetSize(), pkItem); }

    uint32_t AddFirstEmpty(T* pkItem) {
        if (!pkItem) return 0;
        uint32_t uiIndex = m_kArray.FirstEmpty();
        if (uiIndex >= m_kArray.GetCapacity()) {
            if (m_kArray.GetGrowBy() == 0) return 0;
            Resize(m_kArray.GetSize() + m_kArray.GetGrowBy());
        }
        PutAt(uiIndex, pkItem);
        return m_kArray.GetUsed();
    }

    // Entries at or beyond the new capacity are released; the rest keep their reference
    // (SetSize is the same operation).
    void SetSize(uint32_t uiCapacity) { Resize(uiCapacity); }
    void Resize(uint32_t uiCapacity) {
        uint32_t uiSize = m_kArray.GetSize();
        for (uint32_t i = uiCapacity; i < uiSize; ++i) PutAt(i, nullptr);
        m_kArray.Resize(uiCapacity);
    }

    // NiPtrArray::LowerSize: only empty slots are left out, so no reference changes.
    void LowerSize(uint32_t uiSize) { m_kArray.LowerSize(uiSize); }

    void RemoveAll() {
        uint32_t uiSize = m_kArray.GetSize();
        for (uint32_t i = 0; i < uiSize; ++i) PutAt(i, nullptr);
        m_kArray.RemoveAll();
    }

private:
    NiPtrArray<T> m_kArray;
};
