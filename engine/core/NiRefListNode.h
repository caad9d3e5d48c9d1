// NiRefListNode: a singly linked list of counted references whose first node lives in
// its owner (for example an object's property list).
#pragma once

#include <cstdint>

#include "engine/core/NiRef.h"

// An empty list is a first node with no item and no next node. Further nodes are heap
// nodes owned by the node before them.
template <class T>
class NiRefListNode {
public:
    NiRefListNode() = default;
    explicit NiRefListNode(T* pkItem) : m_spItem(pkItem) {}
    ~NiRefListNode() { RemoveAll(); }

    NiRefListNode(const NiRefListNode&) = delete;
    NiRefListNode& operator=(const NiRefListNode&) = delete;

    T* GetItem() const { return m_spItem; }
    NiRefListNode* GetNext() const { return m_pkNext; }

    // Puts the object at the front: the first node's current item moves into a new node
    // right behind it. A null object changes nothing.
    void AddHead(T* pkItem) {
        if (!pkItem) return;
        if (m_spItem) {
            NiRefListNode* pkNode = new NiRefListNode;
            pkNode->m_spItem = static_cast<NiRef<T>&&>(m_spItem);
            pkNode->m_pkNext = m_pkNext;
            m_pkNext = pkNode;
        }
        m_spItem = pkItem;
    }

    // Removes the first node that holds the object (released); true when found.
    bool Remove(T* pkItem) {
        if (!pkItem) return false;
        if (m_spItem.Get() == pkItem) {
            PullNextIntoThis();
            return true;
        }
        for (NiRefListNode* pkPrev = this; pkPrev->m_pkNext; pkPrev = pkPrev->m_pkNext) {
            NiRefListNode* pkNode = pkPrev->m_pkNext;
            if (pkNode->m_spItem.Get() == pkItem) {
                pkPrev->m_pkNext = pkNode->m_pkNext;
                pkNode->m_pkNext = nullptr;
                delete pkNode;
                return true;
            }
        }
        return false;
    }

    // Releases every item and frees the heap nodes; the list is empty afterwards.
    void RemoveAll() {
        NiRefListNode* pkNode = m_pkNext;
        m_pkNext = nullptr;
        while (pkNode) {
            NiRefListNode* pkNext = pkNode->m_pkNext;
            pkNode->m_pkNext = nullptr;
            delete pkNode;
            pkNode = pkNext;
        }
        m_spItem.Release();
    }

    // Number of non-null items from this node on.
    uint32_t CountItems() const {
        uint32_t uiCount = 0;
        for (const NiRefListNode* p = this; p; p = p->m_pkNext) {
            if (p->m_spItem) ++uiCount;
        }
        return uiCount;
    }

private:
    // The next node's item and next move into this node; the emptied node is freed.
    void PullNextIntoThis() {
        NiRefListNode* pkNode = m_pkNext;
        if (!pkNode) {
            m_spItem.Release();
            return;
        }
        m_spItem = static_cast<NiRef<T>&&>(pkNode->m_spItem);
        m_pkNext = pkNode->m_pkNext;
        pkNode->m_pkNext = nullptr;
        delete pkNode;
    }

    NiRef<T> m_spItem;
    NiRefListNode* m_pkNext = nullptr;
};
