// Comparison of two lists of objects (NiPtrListNode or NiRefListNode chains).
#pragma once

// True when the lists hold as many objects and these are equal (IsEqualTo) pairwise in
// list order; null entries are passed over.
template <class TNode>
bool NiListItemsEqual(const TNode& kListA, const TNode& kListB) {
    if (kListA.CountItems() != kListB.CountItems()) return false;
    const TNode* pA = &kListA;
    const TNode* pB = &kListB;
    while (true) {
        while (pA && !pA->GetItem()) pA = pA->GetNext();
        while (pB && !pB->GetItem()) pB = pB->GetNext();
        if (!pA || !pB) break;
        if (!pA->GetItem()->IsEqualTo(pB->GetItem())) return false;
        pA = pA->GetNext();
        pB = pB->GetNext();
    }
    return true;
}
