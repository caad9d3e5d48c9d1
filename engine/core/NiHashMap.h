// NiHashMap: the engine's fixed-bucket hash map (unsigned integral keys by default).
#pragma once

#include <cstdint>

// Key rules of a map: the bucket of a key, key equality, and how an entry keeps its key.
// The base rule is for unsigned integral keys: key modulo the bucket count.
template <class TKey>
struct NiHashKeyRules {
    using Stored = TKey;
    static uint32_t Hash(TKey kKey) { return static_cast<uint32_t>(kKey); }
    static bool Equal(const Stored& kStored, TKey kKey) { return kStored == kKey; }
    static Stored Store(TKey kKey) { return kKey; }
    static TKey View(const Stored& kStored) { return kStored; }
    static void Free(Stored&) {}
};

// A map with a fixed number of buckets. New keys go to the head of their bucket; setting a
// key that is present replaces that entry's value in place. Iteration visits bucket 0 to
// the last bucket, each bucket from its head. TValue may be a NiRef, which makes the map
// hold a reference per value. Single-threaded.
template <class TKey, class TValue, class TRules = NiHashKeyRules<TKey>>
class NiHashMap {
public:
    explicit NiHashMap(uint32_t uiBuckets = 37)
        : m_uiBuckets(uiBuckets ? uiBuckets : 1), m_ppkBuckets(new Entry*[m_uiBuckets]()) {}
    ~NiHashMap() {
        RemoveAll();
        delete[] m_ppkBuckets;
    }
    NiHashMap(const NiHashMap&) = delete;
    NiHashMap& operator=(const NiHashMap&) = delete;

    uint32_t GetCount() const { return m_uiCount; }
    uint32_t GetBucketCount() const { return m_uiBuckets; }
    uint32_t BucketOf(TKey kKey) const { return TRules::Hash(kKey) % m_uiBuckets; }

    // Inserts at the head of the key's bucket, or replaces the value of the present key.
    void SetAt(TKey kKey, const TValue& kValue) {
        if (Entry* pkEntry = FindEntry(kKey)) {
            pkEntry->m_kValue = kValue;
            return;
        }
        uint32_t uiBucket = BucketOf(kKey);
        m_ppkBuckets[uiBucket] = new Entry(TRules::Store(kKey), kValue, m_ppkBuckets[uiBucket]);
        ++m_uiCount;
    }

    // True and the value when the key is present.
    bool GetAt(TKey kKey, TValue& rkValue) const {
        const Entry* pkEntry = FindEntry(kKey);
        if (!pkEntry) return false;
        rkValue = pkEntry->m_kValue;
        return true;
    }
    bool Contains(TKey kKey) const { return FindEntry(kKey) != nullptr; }

    // Removes the key's entry; false when absent.
    bool RemoveAt(TKey kKey) {
        Entry** ppkLink = &m_ppkBuckets[BucketOf(kKey)];
        for (; *ppkLink; ppkLink = &(*ppkLink)->m_pkNext) {
            if (TRules::Equal((*ppkLink)->m_kKey, kKey)) {
                Entry* pkEntry = *ppkLink;
                *ppkLink = pkEntry->m_pkNext;
                --m_uiCount;
                delete pkEntry;
                return true;
            }
        }
        return false;
    }

    void RemoveAll() {
        for (uint32_t i = 0; i < m_uiBuckets; ++i) {
            Entry* pkEntry = m_ppkBuckets[i];
            m_ppkBuckets[i] = nullptr;
            while (pkEntry) {
                Entry* pkNext = pkEntry->m_pkNext;
                delete pkEntry;
                pkEntry = pkNext;
            }
        }
        m_uiCount = 0;
    }

    // Calls fn(key, value) for every entry in iteration order. fn must not change the map.
    template <class TFunction>
    void ForEach(TFunction&& fn) const {
        for (uint32_t i = 0; i < m_uiBuckets; ++i) {
            for (const Entry* p = m_ppkBuckets[i]; p; p = p->m_pkNext) {
                fn(TRules::View(p->m_kKey), p->m_kValue);
            }
        }
    }

private:
    struct Entry {
        Entry(typename TRules::Stored kKey, const TValue& kValue, Entry* pkNext)
            : m_kKey(kKey), m_kValue(kValue), m_pkNext(pkNext) {}
        ~Entry() { TRules::Free(m_kKey); }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        typename TRules::Stored m_kKey;
        TValue m_kValue;
        Entry* m_pkNext;
    };

    Entry* FindEntry(TKey kKey) const {
        for (Entry* p = m_ppkBuckets[BucketOf(kKey)]; p; p = p->m_pkNext) {
            if (TRules::Equal(p->m_kKey, kKey)) return p;
        }
        return nullptr;
    }

    uint32_t m_uiBuckets;
    Entry** m_ppkBuckets;
    uint32_t m_uiCount = 0;
};
