// NiRef: a pointer that holds one reference to an engine object while it points at it.
#pragma once

#include <cstddef>
#include <utility>

// T is NiObject or a class derived from it (complete wherever a NiRef<T> is constructed,
// assigned or destroyed). Every operation accepts null.
template <class T>
class NiRef {
public:
    NiRef() : m_pkObject(nullptr) {}
    NiRef(std::nullptr_t) : m_pkObject(nullptr) {}
    NiRef(T* pkObject) : m_pkObject(pkObject) { if (m_pkObject) m_pkObject->AddRef(); }
    NiRef(const NiRef& kOther) : NiRef(kOther.m_pkObject) {}
    // From a reference to a derived class (implicit upcast only).
    template <class U>
    NiRef(const NiRef<U>& kOther) : NiRef(kOther.Get()) {}
    NiRef(NiRef&& kOther) noexcept : m_pkObject(kOther.m_pkObject) { kOther.m_pkObject = nullptr; }
    ~NiRef() { Release(); }

    // Assigning the object already held changes nothing; otherwise the new object gains a
    // reference before the old one is released (so a chain that holds the new object
    // through the old one survives).
    NiRef& operator=(T* pkObject) {
        if (pkObject != m_pkObject) {
            if (pkObject) pkObject->AddRef();
            T* pkOld = m_pkObject;
            m_pkObject = pkObject;
            if (pkOld) pkOld->DecRefCount();
        }
        return *this;
    }
    NiRef& operator=(const NiRef& kOther) { return *this = kOther.m_pkObject; }
    NiRef& operator=(NiRef&& kOther) noexcept {
        if (this != &kOther) {
            T* pkOld = m_pkObject;
            m_pkObject = kOther.m_pkObject;
            kOther.m_pkObject = nullptr;
            if (pkOld) pkOld->DecRefCount();
        }
        return *this;
    }

    // Drops the reference; the pointer becomes null.
    void Release() {
        T* pkOld = m_pkObject;
        m_pkObject = nullptr;
        if (pkOld) pkOld->DecRefCount();
    }

    T* Get() const { return m_pkObject; }
    T* operator->() const { return m_pkObject; }
    T& operator*() const { return *m_pkObject; }
    operator T*() const { return m_pkObject; }

private:
    T* m_pkObject;
};
