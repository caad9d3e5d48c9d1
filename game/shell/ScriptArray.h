// ScriptArray: the growable array behind the list-typed script properties, and the small
// float vectors that vector properties and vector lists hold.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>

// N floats, the element of the vector list types (two, three or four components).
template <int N>
struct ScriptVector {
    float m_af[N] = {};
    float& operator[](int i) { return m_af[i]; }
    float operator[](int i) const { return m_af[i]; }
    bool operator==(const ScriptVector&) const = default;
};
using ScriptVec2 = ScriptVector<2>;
using ScriptVec3 = ScriptVector<3>;
using ScriptVec4 = ScriptVector<4>;

// Capacity, count and grow step as the script properties use them. Growing copies the
// old capacity's worth of elements (long arrays grow by half their capacity); new elements are value-initialised (zero vectors,
// empty strings). Running out of memory ends the program.
template <class T>
class ScriptArray {
public:
    static constexpr int DEFAULT_GROW_STEP = 8;

    explicit ScriptArray(int iGrowStep = DEFAULT_GROW_STEP)
        : m_iGrowStep(iGrowStep > 0 ? iGrowStep : 1)
    {
    }
    ScriptArray(const ScriptArray& kOther) : m_iGrowStep(kOther.m_iGrowStep) { Assign(kOther); }
    ScriptArray& operator=(const ScriptArray& kOther)
    {
        Assign(kOther);
        return *this;
    }
    ~ScriptArray() = default;

    // Makes room for the index: nothing when it is below a non-zero capacity, else the
    // capacity becomes index + grow step, or index + half the capacity when that is more:
    // appending to a long list (a file's thousands of objects) then costs linear time
    // instead of a copy of the whole array every few elements.
    void Reserve(int iIndex)
    {
        if (iIndex < 0)
            return;
        if (iIndex < m_iCapacity && m_iCapacity != 0)
            return;
        const int iStep = m_iCapacity / 2 > m_iGrowStep ? m_iCapacity / 2 : m_iGrowStep;
        int iNewCapacity = iIndex + iStep;
        std::unique_ptr<T[]> pkNew(new (std::nothrow) T[iNewCapacity]());
        if (!pkNew)
            std::abort();
        for (int i = 0; i < m_iCapacity; ++i)
            pkNew[i] = m_pkData[i];
        m_pkData = std::move(pkNew);
        m_iCapacity = iNewCapacity;
    }

    // Stores at the index, growing as needed; the count covers the index afterwards.
    void SetAt(int iIndex, const T& kValue)
    {
        if (iIndex < 0)
            return;
        Reserve(iIndex);
        m_pkData[iIndex] = kValue;
        if (iIndex >= m_iCount)
            m_iCount = iIndex + 1;
    }

    void Add(const T& kValue) { SetAt(m_iCount, kValue); }

    // Copies another array: capacity, count and grow step, then the elements.
    void Assign(const ScriptArray& kOther)
    {
        if (&kOther == this)
            return;
        if (kOther.m_iCapacity == 0) {
            Clear();
            return;
        }
        if (kOther.m_iCapacity != m_iCapacity) {
            std::unique_ptr<T[]> pkNew(new (std::nothrow) T[kOther.m_iCapacity]());
            if (!pkNew)
                std::abort();
            m_pkData = std::move(pkNew);
            m_iCapacity = kOther.m_iCapacity;
        }
        m_iCount = kOther.m_iCount;
        m_iGrowStep = kOther.m_iGrowStep;
        for (int i = 0; i < m_iCapacity; ++i)
            m_pkData[i] = kOther.m_pkData[i];
    }

    // Frees the storage; capacity and count 0, grow step kept.
    void Clear()
    {
        m_pkData.reset();
        m_iCapacity = 0;
        m_iCount = 0;
    }

    // Element access; callers keep the index below GetCount().
    T& operator[](int iIndex) { return m_pkData[iIndex]; }
    const T& operator[](int iIndex) const { return m_pkData[iIndex]; }
    T& GetAt(int iIndex) { return m_pkData[iIndex]; }
    const T& GetAt(int iIndex) const { return m_pkData[iIndex]; }

    int GetCount() const { return m_iCount; }
    int GetCapacity() const { return m_iCapacity; }
    int GetGrowStep() const { return m_iGrowStep; }

    T* begin() { return m_pkData.get(); }
    T* end() { return m_pkData.get() + m_iCount; }
    const T* begin() const { return m_pkData.get(); }
    const T* end() const { return m_pkData.get() + m_iCount; }

private:
    int m_iCapacity = 0;
    int m_iCount = 0;
    int m_iGrowStep;
    std::unique_ptr<T[]> m_pkData;
};
