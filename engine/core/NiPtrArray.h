// NiPtrArray: a growable array of plain pointers with a high-water size and a used count.
#pragma once

#include <cstdint>

// Slots at or beyond GetSize() are null. Entries below it may be null too (holes).
// The capacity grows by a fixed step (the grow-by), never by doubling. The slots are
// allocated by the first store, so an array that never holds anything (the child array
// of a leaf node) costs no memory of its own.
template <class T>
class NiPtrArray {
public:
    explicit NiPtrArray(uint32_t uiCapacity = 0, uint32_t uiGrowBy = 1)
        : m_uiCapacity(uiCapacity), m_uiGrowBy(uiGrowBy) {}
    ~NiPtrArray() { delete[] m_ppElements; }

    NiPtrArray(const NiPtrArray&) = delete;
    NiPtrArray& operator=(const NiPtrArray&) = delete;

    uint32_t GetCapacity() const { return m_uiCapacity; }
    // One past the highest index stored so far.
    uint32_t GetSize() const { return m_uiSize; }
    // Number of non-null entries.
    uint32_t GetUsed() const { return m_uiUsed; }
    uint32_t GetGrowBy() const { return m_uiGrowBy; }
    void SetGrowBy(uint32_t uiGrowBy) { m_uiGrowBy = uiGrowBy; }

    // Null for an empty slot and for any index at or beyond the capacity.
    T* GetAt(uint32_t uiIndex) const {
        return uiIndex < m_uiSize ? m_ppElements[uiIndex] : nullptr;
    }

    // Stores within the capacity; a store beyond it is dropped. Returns the index.
    uint32_t PutAt(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_uiCapacity) return uiIndex;
        if (!m_ppElements) m_ppElements = new T*[m_uiCapacity]();
        T*& rpkSlot = m_ppElements[uiIndex];
        if (!rpkSlot && pkItem) ++m_uiUsed;
        else if (rpkSlot && !pkItem) --m_uiUsed;
        rpkSlot = pkItem;
        if (uiIndex >= m_uiSize) m_uiSize = uiIndex + 1;
        return uiIndex;
    }

    // Grows the capacity to index + grow-by first when the index is beyond it. With a
    // grow-by of 0 a store at or beyond the capacity is dropped.
    uint32_t PutAtGrowing(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_uiCapacity && m_uiGrowBy > 0) Resize(uiIndex + m_uiGrowBy);
        return PutAt(uiIndex, pkItem);
    }

    // Appends at GetSize(). Returns the index.
    uint32_t Add(T* pkItem) { return PutAtGrowing(m_uiSize, pkItem); }

    // Entries at or beyond the new capacity are dropped (SetSize is the same operation).
    void SetSize(uint32_t uiCapacity) { Resize(uiCapacity); }
    void Resize(uint32_t uiCapacity) {
        if (uiCapacity == m_uiCapacity) return;
        // Slots not allocated yet stay so: the first store makes them.
        T** ppNew = uiCapacity && m_ppElements ? new T*[uiCapacity]() : nullptr;
        for (uint32_t i = 0; i < m_uiSize; ++i) {
            if (i < uiCapacity) ppNew[i] = m_ppElements[i];
            else if (m_ppElements[i]) --m_uiUsed;
        }
        if (m_uiSize > uiCapacity) m_uiSize = uiCapacity;
        delete[] m_ppElements;
        m_ppElements = ppNew;
        m_uiCapacity = uiCapacity;
    }

    // Empties every slot; the capacity stays.
    void RemoveAll() {
        for (uint32_t i = 0; i < m_uiSize; ++i) m_ppElements[i] = nullptr;
        m_uiSize = 0;
        m_uiUsed = 0;
    }

    // Stores in the first null slot below the size, else at the size (growing by the
    // grow-by step; with grow-by 0 a full array stores nothing). Answers the used count
    // after the store, or 0 when nothing was stored (also for null).
    uint32_t AddFirstEmpty(T* pkItem) {
        if (!pkItem) return 0;
        uint32_t uiIndex = FirstEmpty();
        if (uiIndex >= m_uiCapacity) {
            if (m_uiGrowBy == 0) return 0;
            Resize(m_uiSize + m_uiGrowBy);
        }
        PutAt(uiIndex, pkItem);
        return m_uiUsed;
    }

    // Index of the first empty slot below the size, or the size when there is none.
    uint32_t FirstEmpty() const {
        for (uint32_t i = 0; i < m_uiSize; ++i) {
            if (!m_ppElements[i]) return i;
        }
        return m_uiSize;
    }

private:
    T** m_ppElements = nullptr;
    uint32_t m_uiCapacity = 0;
    uint32_t m_uiSize = 0;
    uint32_t m_uiUsed = 0;
    uint32_t m_uiGrowBy = 1;
};
