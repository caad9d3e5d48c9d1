// NiPtrListNode: a singly linked list of plain pointers whose first node lives in its owner
// (a node's effect list, an effect's affected-node list).
#pragma once

#include <cstdint>

// An empty list is a first node without an item. A new item goes into the first node and
// the old first item moves into a new node right behind it, so the list runs from the
// newest item to the oldest. Items are not held (no reference counts).
template <class T>
class NiPtrListNode {
public:
    NiPtrListNode() = default;
    ~NiPtrListNode() { RemoveAll(); }

    NiPtrListNode(const NiPtrListNode&) = delete;
    NiPtrListNode& operator=(const NiPtrListNode&) = delete;

    T* GetItem() const { return m_pkItem; }
    NiPtrListNode* GetNext() const { return m_pkNext; }
    bool IsEmpty() const { return m_pkItem == nullptr; }

    // Null does nothing.
    void AddHead(T* pkItem) {
        if (!pkItem) return;
        if (m_pkItem) {
            NiPtrListNode* pkNode = new NiPtrListNode;
            pkNode->m_pkItem = m_pkItem;
            pkNode->m_pkNext = m_pkNext;
            m_pkNext = pkNode;
        }
        m_pkItem = pkItem;
    }

    bool Contains(const T* pkItem) const {
        if (!pkItem) return false;
        for (const NiPtrListNode* p = this; p; p = p->m_pkNext) {
            if (p->m_pkItem == pkItem) return true;
        }
        return false;
    }

    // Removes the first occurrence: the head item is replaced by the second node's item
    // (that node is freed); a later node is unlinked and freed. False when absent.
    bool Remove(const T* pkItem) {
        if (!pkItem) return false;
        if (m_pkItem == pkItem) {
            NiPtrListNode* pkNode = m_pkNext;
            if (pkNode) {
                m_pkItem = pkNode->m_pkItem;
                m_pkNext = pkNode->m_pkNext;
                pkNode->m_pkNext = nullptr;
                delete pkNode;
            } else {
                m_pkItem = nullptr;
            }
            return true;
        }
        for (NiPtrListNode* pkPrev = this; pkPrev->m_pkNext; pkPrev = pkPrev->m_pkNext) {
            NiPtrListNode* pkNode = pkPrev->m_pkNext;
            if (pkNode->m_pkItem == pkItem) {
                pkPrev->m_pkNext = pkNode->m_pkNext;
                pkNode->m_pkNext = nullptr;
                delete pkNode;
                return true;
            }
        }
        return false;
    }

    // Frees the further nodes; the list is empty afterwards.
    void RemoveAll() {
        NiPtrListNode* pkNode = m_pkNext;
        m_pkNext = nullptr;
        while (pkNode) {
            NiPtrListNode* pkNext = pkNode->m_pkNext;
            pkNode->m_pkNext = nullptr;
            delete pkNode;
            pkNode = pkNext;
        }
        m_pkItem = nullptr;
    }

    // Non-null items from this node on.
    uint32_t CountItems() const {
        uint32_t uiCount = 0;
        for (const NiPtrListNode* p = this; p; p = p->m_pkNext) {
            if (p->m_pkItem) ++uiCount;
        }
        return uiCount;
    }

private:
    T* m_pkItem = nullptr;
    NiPtrListNode* m_pkNext = nullptr;
};
