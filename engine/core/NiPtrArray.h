// NiPtrArray: a growable array of plain pointers with a high-water size and a used count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Slots at or beyond GetSize() are null. Entries below it may be null too (holes).
// The capacity grows by a fixed step (the grow-by), never by doubling. The slots are
// allocated by the first store, in one block with the size and the used count in front,
// so an array that never holds anything (the child array of a leaf node) costs no memory
// but its capacity and grow-by. The block itself grows by at least half again when the
// capacity passes it, and a capacity within it changes in place: an array grown one entry
// at a time is not copied at every entry.
template <class T>
class NiPtrArray {
public:
    explicit NiPtrArray(uint32_t uiCapacity = 0, uint32_t uiGrowBy = 1)
        : m_uiCapacity(uiCapacity), m_uiGrowBy(uiGrowBy) {}
    ~NiPtrArray() { Free(m_pkSlots); }

    NiPtrArray(const NiPtrArray&) = delete;
    NiPtrArray& operator=(const NiPtrArray&) = delete;

    uint32_t GetCapacity() const { return m_uiCapacity; }
    // One past the highest index stored so far.
    uint32_t GetSize() const { return m_pkSlots ? m_pkSlots->m_uiSize : 0; }
    // Number of non-null entries.
    uint32_t GetUsed() const { return m_pkSlots ? m_pkSlots->m_uiUsed : 0; }
    uint32_t GetGrowBy() const { return m_uiGrowBy; }
    void SetGrowBy(uint32_t uiGrowBy) { m_uiGrowBy = uiGrowBy; }

    // Null for an empty slot and for any index at or beyond the capacity.
    T* GetAt(uint32_t uiIndex) const {
        return uiIndex < GetSize() ? m_pkSlots->Items()[uiIndex] : nullptr;
    }

    // Stores within the capacity; a store beyond it is dropped. Returns the index.
    uint32_t PutAt(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_uiCapacity) return uiIndex;
        if (!m_pkSlots) m_pkSlots = Allocate(m_uiCapacity);
        T*& rpkSlot = m_pkSlots->Items()[uiIndex];
        if (!rpkSlot && pkItem) {
            ++m_pkSlots->m_uiUsed;
        } else if (rpkSlot && !pkItem) {
            --m_pkSlots->m_uiUsed;
            if (uiIndex < m_pkSlots->m_uiFirstEmpty) m_pkSlots->m_uiFirstEmpty = uiIndex;
        }
        rpkSlot = pkItem;
        if (uiIndex >= m_pkSlots->m_uiSize) m_pkSlots->m_uiSize = uiIndex + 1;
        return uiIndex;
    }

    // Grows the capacity to index + grow-by first when the index is beyond it. With a
    // grow-by of 0 a store at or beyond the capacity is dropped.
    uint32_t PutAtGrowing(uint32_t uiIndex, T* pkItem) {
        if (uiIndex >= m_uiCapacity && m_uiGrowBy > 0) Resize(uiIndex + m_uiGrowBy);
        return PutAt(uiIndex, pkItem);
    }

    // Appends at GetSize(). Returns the index.
    uint32_t Add(T* pkItem) { return PutAtGrowing(GetSize(), pkItem); }

    // Entries at or beyond the new capacity are dropped (SetSize is the same operation).
    void SetSize(uint32_t uiCapacity) { Resize(uiCapacity); }
    void Resize(uint32_t uiCapacity) {
        if (uiCapacity == m_uiCapacity) return;
        const uint32_t uiOldCapacity = m_uiCapacity;
        m_uiCapacity = uiCapacity;
        // Slots not allocated yet stay so: the first store makes them.
        if (!m_pkSlots) return;
        const uint32_t uiRoom = m_pkSlots->m_uiRoom;
        // Within the block (and not far below it): in place.
        if (uiCapacity > 0 && uiCapacity <= uiRoom && uiCapacity >= uiRoom / 4) {
            T** ppItems = m_pkSlots->Items();
            for (uint32_t i = uiCapacity; i < m_pkSlots->m_uiSize; ++i) {
                if (ppItems[i]) --m_pkSlots->m_uiUsed;
                ppItems[i] = nullptr;
            }
            if (m_pkSlots->m_uiSize > uiCapacity) m_pkSlots->m_uiSize = uiCapacity;
            if (m_pkSlots->m_uiFirstEmpty > m_pkSlots->m_uiSize) m_pkSlots->m_uiFirstEmpty = m_pkSlots->m_uiSize;
            return;
        }
        Slots* pkOld = m_pkSlots;
        uint32_t uiNewRoom = uiCapacity;
        if (uiCapacity > uiOldCapacity && uiRoom < UINT32_MAX / 2) {
            uiNewRoom = uiCapacity > uiRoom + uiRoom / 2 ? uiCapacity : uiRoom + uiRoom / 2;
        }
        m_pkSlots = uiCapacity ? Allocate(uiNewRoom) : nullptr;
        if (m_pkSlots) {
            T** ppOld = pkOld->Items();
            T** ppNew = m_pkSlots->Items();
            uint32_t uiUsed = pkOld->m_uiUsed;
            for (uint32_t i = 0; i < pkOld->m_uiSize; ++i) {
                if (i < uiCapacity) ppNew[i] = ppOld[i];
                else if (ppOld[i]) --uiUsed;
            }
            m_pkSlots->m_uiSize = pkOld->m_uiSize < uiCapacity ? pkOld->m_uiSize : uiCapacity;
            m_pkSlots->m_uiUsed = uiUsed;
            m_pkSlots->m_uiFirstEmpty = pkOld->m_uiFirstEmpty < m_pkSlots->m_uiSize
                                            ? pkOld->m_uiFirstEmpty
                                            : m_pkSlots->m_uiSize;
        }
        Free(pkOld);
    }

    // Lowers the size to uiSize when every slot from there to the size is empty; the
    // capacity and the slots stay.
    void LowerSize(uint32_t uiSize) {
        if (!m_pkSlots || uiSize >= m_pkSlots->m_uiSize) return;
        for (uint32_t i = uiSize; i < m_pkSlots->m_uiSize; ++i) {
            if (m_pkSlots->Items()[i]) return;
        }
        m_pkSlots->m_uiSize = uiSize;
        if (m_pkSlots->m_uiFirstEmpty > uiSize) m_pkSlots->m_uiFirstEmpty = uiSize;
    }

    // Empties every slot; the capacity stays.
    void RemoveAll() {
        if (!m_pkSlots) return;
        for (uint32_t i = 0; i < m_pkSlots->m_uiSize; ++i) m_pkSlots->Items()[i] = nullptr;
        m_pkSlots->m_uiSize = 0;
        m_pkSlots->m_uiUsed = 0;
        m_pkSlots->m_uiFirstEmpty = 0;
    }

    // Stores in the first null slot below the size, else at the size (growing by the
    // grow-by step; with grow-by 0 a full array stores nothing). Answers the used count
    // after the store, or 0 when nothing was stored (also for null).
    uint32_t AddFirstEmpty(T* pkItem) {
        if (!pkItem) return 0;
        uint32_t uiIndex = FirstEmpty();
        if (uiIndex >= m_uiCapacity) {
            if (m_uiGrowBy == 0) return 0;
            Resize(GetSize() + m_uiGrowBy);
        }
        PutAt(uiIndex, pkItem);
        return GetUsed();
    }

    // Index of the first empty slot below the size, or the size when there is none. The
    // search starts where the last one ended (no slot below it has been emptied since).
    uint32_t FirstEmpty() const {
        const uint32_t uiSize = GetSize();
        if (uiSize == 0) return 0;
        uint32_t i = m_pkSlots->m_uiFirstEmpty < uiSize ? m_pkSlots->m_uiFirstEmpty : uiSize;
        while (i < uiSize && m_pkSlots->Items()[i]) ++i;
        m_pkSlots->m_uiFirstEmpty = i;
        return i;
    }

private:
    // The head of the slot block; the slots follow it.
    struct Slots {
        uint32_t m_uiSize = 0;
        uint32_t m_uiUsed = 0;
        uint32_t m_uiRoom = 0;        // slots in the block
        uint32_t m_uiFirstEmpty = 0;  // every slot below it (and below the size) is full
        T** Items() { return reinterpret_cast<T**>(this + 1); }
    };
    static_assert(sizeof(Slots) % alignof(T*) == 0);

    // A block of null slots.
    static Slots* Allocate(uint32_t uiCapacity) {
        void* pvBlock = ::operator new(sizeof(Slots) + static_cast<std::size_t>(uiCapacity) * sizeof(T*));
        Slots* pkSlots = new (pvBlock) Slots;
        pkSlots->m_uiRoom = uiCapacity;
        T** ppItems = reinterpret_cast<T**>(pkSlots + 1);
        for (uint32_t i = 0; i < uiCapacity; ++i) new (ppItems + i) T*(nullptr);
        return pkSlots;
    }
    static void Free(Slots* pkSlots) {
        if (pkSlots) ::operator delete(pkSlots);
    }

    Slots* m_pkSlots = nullptr;
    uint32_t m_uiCapacity = 0;
    uint32_t m_uiGrowBy = 1;
};
