// NiAnimationKey: the base of every key record, the key type numbers, the shared
// interpolation helpers and NiKeySequence, the owner of one key sequence of a family.
#pragma once

#include <cstdint>

#include "engine/core/NiStream.h"

// Every key record starts with its time. Records are allocated one by one and deleted
// through this base (type-5 float keys own value arrays, Euler keys own axis sequences).
class NiAnimationKey {
public:
    // The same numbers in every family; a family supports only some of them.
    enum KeyType : uint32_t {
        KEY_NONE = 0,
        KEY_LINEAR = 1,
        KEY_BEZIER = 2,
        KEY_TCB = 3,
        KEY_EULER = 4,      // rotations
        KEY_RESERVED = 4,   // floats: a TCB-shaped key without a stream form
        KEY_MULTI_TCB = 5,  // floats: several values per key
        KEY_TARGET_TCB = 6, // floats: the values are target indices
        KEY_TYPE_COUNT = 7,
    };

    NiAnimationKey() = default;
    explicit NiAnimationKey(float fTime) : m_fTime(fTime) {}
    virtual ~NiAnimationKey() = default;
    NiAnimationKey(const NiAnimationKey&) = default;
    NiAnimationKey& operator=(const NiAnimationKey&) = default;

    float m_fTime = 0.0f;
};

// Cubic Hermite segment from p0 (out-tangent t0) to p1 (in-tangent t1) at u in [0, 1].
inline float NiHermite(float fU, float fP0, float fT0, float fP1, float fT1) {
    const float fDelta = fP1 - fP0;
    return fP0 + fU * (fT0 + fU * ((3.0f * fDelta - 2.0f * fT0 - fT1) +
                                   fU * (fT0 + fT1 - 2.0f * fDelta)));
}

// (1 - u)·a + u·b.
inline float NiLerp(float fU, float fA, float fB) { return (1.0f - fU) * fA + fU * fB; }

// TCB tangents of one key with value v, previous value P, next value N, gaps dp to the
// previous and dn to the next key (T works for floats and vectors). Gaps that add up to
// nothing (keys sharing one time) give zero tangents instead of a division by zero.
template <class T>
void NiComputeTCBTangentPair(const T& kValue, const T& kPrev, const T& kNext, float fPrevGap,
                             float fNextGap, float fTension, float fContinuity, float fBias,
                             T& rkInTan, T& rkOutTan) {
    const float fGapSum = fPrevGap + fNextGap;
    if (!(fGapSum > 0.0f)) {
        rkInTan = kValue - kValue;
        rkOutTan = rkInTan;
        return;
    }
    const float fS = 2.0f / fGapSum;
    const float fOneMinusT = 1.0f - fTension;
    const T kToValue = kValue - kPrev;
    const T kToNext = kNext - kValue;
    const float fInPrev = fOneMinusT * (1.0f - fContinuity) * (1.0f + fBias) * 0.5f;
    const float fInNext = fOneMinusT * (1.0f + fContinuity) * (1.0f - fBias) * 0.5f;
    const float fOutPrev = fOneMinusT * (1.0f + fContinuity) * (1.0f + fBias) * 0.5f;
    const float fOutNext = fOneMinusT * (1.0f - fContinuity) * (1.0f - fBias) * 0.5f;
    rkInTan = (fPrevGap * fS) * (fInPrev * kToValue + fInNext * kToNext);
    rkOutTan = (fNextGap * fS) * (fOutPrev * kToValue + fOutNext * kToNext);
}

// TCB tangents of a whole sequence: the records (TBase pointers to TTCBKey records, which
// carry tension, continuity and bias) give their value through pfnGet(key) and take the
// tangents through pfnSet(key, in, out). The first key takes P = 2·v0 - v1, the
// last N = 2·v(n-1) - v(n-2), both with unit gaps; fewer than two keys are left alone.
template <class T, class TTCBKey, class TBase, class TGet, class TSet>
void NiComputeTCBSequence(TBase* const* ppkKeys, uint32_t uiNumKeys, TGet pfnGet, TSet pfnSet) {
    if (uiNumKeys < 2) return;
    auto Value = [&](uint32_t k) { return pfnGet(static_cast<const TTCBKey*>(ppkKeys[k])); };
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        const TTCBKey* pkKey = static_cast<const TTCBKey*>(ppkKeys[i]);
        const T kValue = pfnGet(pkKey);
        T kPrev, kNext;
        float fPrevGap = 1.0f, fNextGap = 1.0f;
        if (i == 0) {
            kNext = Value(1);
            kPrev = 2.0f * kValue - kNext;
        } else if (i + 1 == uiNumKeys) {
            kPrev = Value(i - 1);
            kNext = 2.0f * kValue - kPrev;
        } else {
            kPrev = Value(i - 1);
            kNext = Value(i + 1);
            fPrevGap = pkKey->m_fTime - ppkKeys[i - 1]->m_fTime;
            fNextGap = ppkKeys[i + 1]->m_fTime - pkKey->m_fTime;
        }
        T kIn, kOut;
        NiComputeTCBTangentPair(kValue, kPrev, kNext, fPrevGap, fNextGap, pkKey->m_fTension,
                                pkKey->m_fContinuity, pkKey->m_fBias, kIn, kOut);
        pfnSet(static_cast<TTCBKey*>(ppkKeys[i]), kIn, kOut);
    }
}

// The index of the key that starts the segment holding t, for keys in non-decreasing time
// order with time(k0) < t < time(k(n-1)) (the callers handle the ends): the cursor
// restarts at 0 when t is earlier than its key (or when it is out of range), then moves on
// while the next key's time is not above t. The segment [cursor, cursor + 1] then has
// time(cursor) <= t < time(cursor + 1), so its length is positive.
template <class TKey>
uint32_t NiAdvanceKeyCursor(float fTime, TKey* const* ppkKeys, uint32_t uiNumKeys,
                            uint32_t& ruiCursor) {
    if (ruiCursor + 1 >= uiNumKeys || fTime < ppkKeys[ruiCursor]->m_fTime) ruiCursor = 0;
    uint32_t uiNext = ruiCursor + 1;
    while (uiNext + 1 < uiNumKeys && fTime >= ppkKeys[uiNext]->m_fTime) {
        ruiCursor = uiNext;
        ++uiNext;
    }
    return ruiCursor;
}

// The value of a non-empty run of keys in time order at t: the first key's value up to its
// time, the last key's from its time on, otherwise pfnInterpolate(u, k0, k1) over the
// segment holding t (u in [0, 1), the cursor moved to k0). pValue names the key's value.
template <class TKey, class TValue, class TOwner, class TInterpolate>
TValue NiEvaluateKeyRun(float fTime, TKey* const* ppkKeys, uint32_t uiNumKeys,
                        uint32_t& ruiCursor, TValue TOwner::*pValue,
                        TInterpolate pfnInterpolate) {
    if (fTime <= ppkKeys[0]->m_fTime) {
        ruiCursor = 0;
        return ppkKeys[0]->*pValue;
    }
    if (fTime >= ppkKeys[uiNumKeys - 1]->m_fTime) {
        ruiCursor = uiNumKeys - 1;
        return ppkKeys[uiNumKeys - 1]->*pValue;
    }
    const uint32_t i = NiAdvanceKeyCursor(fTime, ppkKeys, uiNumKeys, ruiCursor);
    const TKey* pkKey0 = ppkKeys[i];
    const TKey* pkKey1 = ppkKeys[i + 1];
    const float fU = (fTime - pkKey0->m_fTime) / (pkKey1->m_fTime - pkKey0->m_fTime);
    return pfnInterpolate(fU, pkKey0, pkKey1);
}

// One key sequence of a family: count, array of individually allocated records and key
// type. TTable is the family's operation table (NiPosKeyTable...), which provides
//   using Key = <record base>;
//   static const Operations* GetOperations(uint32_t eType);  (null for unknown types)
// with Operations members pfnReadKey, pfnWriteKey, pfnKeysEqual, pfnFillDerived,
// uiMinStreamBytes (bytes of a key with no values) and uiBytesPerValue (bytes each of the
// per-key values, type-5 float keys only). The sequence owns its records.
// An owned new[] array of plain key records (visibility, text keys) takes over pkNew of
// uiNew records; a null array or a count of 0 leaves it empty (pkNew is freed).
template <class TKey>
void NiReplaceKeyArray(TKey*& rpkKeys, uint32_t& ruiNumKeys, TKey* pkNew, uint32_t uiNew) {
    if (pkNew == rpkKeys) return;
    delete[] rpkKeys;
    rpkKeys = nullptr;
    ruiNumKeys = 0;
    if (!pkNew || uiNew == 0) {
        delete[] pkNew;
        return;
    }
    rpkKeys = pkNew;
    ruiNumKeys = uiNew;
}

// uiNumKeys plain key records read with their ReadFromStream into a new[] array; null when
// there are none or one fails (nothing is kept then).
template <class TKey>
TKey* NiReadKeyArray(NiStream& kStream, uint32_t uiNumKeys) {
    if (uiNumKeys == 0) return nullptr;
    TKey* pkKeys = new TKey[uiNumKeys];
    for (uint32_t i = 0; i < uiNumKeys; ++i) {
        if (!pkKeys[i].ReadFromStream(kStream)) {
            delete[] pkKeys;
            return nullptr;
        }
    }
    return pkKeys;
}

template <class TTable>
class NiKeySequence {
public:
    using Key = typename TTable::Key;

    NiKeySequence() = default;
    ~NiKeySequence() { Clear(); }
    NiKeySequence(const NiKeySequence&) = delete;
    NiKeySequence& operator=(const NiKeySequence&) = delete;

    uint32_t GetNumKeys() const { return m_uiNumKeys; }
    Key** GetKeys() const { return m_ppkKeys; }
    uint32_t GetKeyType() const { return m_eType; }
    Key* GetKeyAt(uint32_t uiIndex) const {
        return uiIndex < m_uiNumKeys ? m_ppkKeys[uiIndex] : nullptr;
    }

    // Frees every record and the array: count 0, no array, type 0.
    void Clear() {
        FreeKeys(m_ppkKeys, m_uiNumKeys);
        m_ppkKeys = nullptr;
        m_uiNumKeys = 0;
        m_eType = NiAnimationKey::KEY_NONE;
    }

    // Takes over a new[] array of new'd records (the array is the sequence's in every
    // case). With no array or a count of 0 the sequence becomes empty.
    void Replace(Key** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        if (ppkKeys == m_ppkKeys) return;
        Clear();
        if (!ppkKeys || uiNumKeys == 0) {
            delete[] ppkKeys;
            return;
        }
        m_ppkKeys = ppkKeys;
        m_uiNumKeys = uiNumKeys;
        m_eType = eType;
    }

    // Reads count, and when it is not 0 the type and the keys (uiValues: values per key of
    // type-5 float keys), then fills the derived fields. A count of 0 leaves the sequence
    // as it was. A type without a stream form, a count beyond the data or a short record
    // fails the load and also leaves the sequence as it was. False on failure.
    bool Read(NiStream& kStream, uint32_t uiValues = 0, const char* pcWhat = "key count") {
        uint32_t uiNumKeys = 0;
        if (!kStream.ReadUInt32(uiNumKeys)) return false;
        if (uiNumKeys == 0) return true;
        uint32_t eType = 0;
        if (!kStream.ReadUInt32(eType)) return false;
        return ReadKeysOfType(kStream, uiNumKeys, eType, uiValues, pcWhat);
    }

    // The keys alone, for records that store the count and the type elsewhere: reads
    // uiNumKeys keys of the type and fills the derived fields; the sequence is replaced
    // only on success (a count of 0 empties it).
    bool ReadKeysOfType(NiStream& kStream, uint32_t uiNumKeys, uint32_t eType,
                        uint32_t uiValues = 0, const char* pcWhat = "key count") {
        if (uiNumKeys == 0) {
            Clear();
            return !kStream.HasFailed();
        }
        const auto* pkOps = TTable::GetOperations(eType);
        if (!pkOps || !pkOps->pfnReadKey) {
            // The records of such a type have no known length: nothing after them could
            // be read correctly.
            kStream.Fail(NI_STREAM_BAD_VALUE, "key type without a stream form");
            return false;
        }
        const uint64_t uiKeyBytes =
            pkOps->uiMinStreamBytes + uint64_t(pkOps->uiBytesPerValue) * uiValues;
        if (!kStream.CheckCount(uiNumKeys, uiKeyBytes, pcWhat)) return false;
        Key** ppkKeys = new Key*[uiNumKeys]();
        for (uint32_t i = 0; i < uiNumKeys; ++i) {
            ppkKeys[i] = pkOps->pfnReadKey(kStream, uiValues);
            if (!ppkKeys[i] || kStream.HasFailed()) {
                FreeKeys(ppkKeys, uiNumKeys);
                return false;
            }
        }
        if (pkOps->pfnFillDerived) pkOps->pfnFillDerived(ppkKeys, uiNumKeys, uiValues);
        Clear();
        m_ppkKeys = ppkKeys;
        m_uiNumKeys = uiNumKeys;
        m_eType = eType;
        return true;
    }

    // Count, and when it is not 0 the type and every key in the type's layout. A sequence
    // whose type has no stream form (possible only through code) is written as empty, so
    // that the file stays readable.
    void Write(NiStream& kStream) const {
        if (!HasStreamForm()) {
            kStream.WriteUInt32(0);
            return;
        }
        kStream.WriteUInt32(m_uiNumKeys);
        if (m_uiNumKeys == 0) return;
        kStream.WriteUInt32(m_eType);
        WriteKeys(kStream);
    }
    // The keys alone, in the type's layout.
    void WriteKeys(NiStream& kStream) const {
        const auto* pkOps = TTable::GetOperations(m_eType);
        if (!pkOps || !pkOps->pfnWriteKey) return;
        for (uint32_t i = 0; i < m_uiNumKeys; ++i) pkOps->pfnWriteKey(kStream, m_ppkKeys[i]);
    }
    // True for an empty sequence and for one whose type can be written.
    bool HasStreamForm() const {
        if (m_uiNumKeys == 0) return true;
        const auto* pkOps = TTable::GetOperations(m_eType);
        return pkOps && pkOps->pfnWriteKey;
    }

    bool HasSameShape(const NiKeySequence& kOther) const {
        return m_uiNumKeys == kOther.m_uiNumKeys && m_eType == kOther.m_eType;
    }
    // The keys pairwise with the type's KeysEqual (the shapes are compared first).
    bool KeysEqual(const NiKeySequence& kOther) const {
        if (!HasSameShape(kOther)) return false;
        const auto* pkOps = TTable::GetOperations(m_eType);
        for (uint32_t i = 0; i < m_uiNumKeys; ++i) {
            if (!pkOps || !pkOps->pfnKeysEqual) return false;
            if (!pkOps->pfnKeysEqual(m_ppkKeys[i], kOther.m_ppkKeys[i])) return false;
        }
        return true;
    }

    static void FreeKeys(Key** ppkKeys, uint32_t uiNumKeys) {
        if (!ppkKeys) return;
        for (uint32_t i = 0; i < uiNumKeys; ++i) delete ppkKeys[i];
        delete[] ppkKeys;
    }

private:
    uint32_t m_uiNumKeys = 0;
    Key** m_ppkKeys = nullptr;
    uint32_t m_eType = NiAnimationKey::KEY_NONE;
};
