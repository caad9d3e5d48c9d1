// NiObject: the root of every engine class (reference count, type record, copy, equality,
// stream hooks and debug lines), with the macros of the per-class pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTypeRecord.h"

class NiLoadArena;
class NiStream;

// The list that AppendDebugStrings fills: heap strings made by the NiDebugLine functions
// (engine/core/NiDebugLine.h), freed by NiFreeDebugLines.
using NiDebugLines = NiPtrArray<char>;

class NiObject {
public:
    static const NiTypeRecord ms_kTypeRecord;

    NiObject() = default;
    // Deleting an object directly is for objects nobody holds (count 0); held objects go
    // through DecRefCount.
    virtual ~NiObject() = default;
    // An object is copied only through the copy protocol below.
    NiObject(const NiObject&) = delete;
    NiObject& operator=(const NiObject&) = delete;

    // --- Memory. Objects come from the heap, or from the arena of the load that read them
    // (new (arena) T; a null arena, or an object too large for one, gives the heap). Delete
    // gives the memory back to wherever it came from.
    static void* operator new(std::size_t uiBytes);
    static void* operator new(std::size_t uiBytes, const std::nothrow_t& kTag) noexcept;
    static void* operator new(std::size_t, void* pvPlace) noexcept { return pvPlace; }
    static void* operator new(std::size_t uiBytes, NiLoadArena* pkArena);
    // Objects in an arena are aligned to this: no class of objects needs more (checked
    // where a load makes them), and a shape and its data then pack without gaps.
    static constexpr std::size_t ARENA_ALIGN = alignof(void*);
    static void operator delete(void* pvObject, std::size_t uiBytes) noexcept;
    static void operator delete(void*, void*) noexcept {}
    static void operator delete(void* pvObject, NiLoadArena*) noexcept;

    // --- Reference counting. Objects start at 0; the first holder adds the first
    // reference. DecRefCount deletes the object when the count drops to 0; an object that
    // nobody ever held is never deleted by the count.
    void AddRef() { ++m_iRefCount; }
    void DecRefCount() {
        if (--m_iRefCount == 0) delete this;
    }
    int32_t GetRefCount() const { return m_iRefCount; }

    // --- Type records.
    virtual const NiTypeRecord* GetTypeRecord() const;
    bool DerivesFrom(const NiTypeRecord* pkRecord) const {
        return GetTypeRecord()->DerivesFrom(pkRecord);
    }
    // Exact-class test.
    bool IsExactly(const NiTypeRecord* pkRecord) const { return GetTypeRecord() == pkRecord; }
    const char* GetClassName() const { return GetTypeRecord()->GetClassName(); }

    // --- Copy protocol. MakeCopy returns a deep copy with count 0 (the caller takes the
    // first reference):
    //   1. copy = CreateCopy(); a concrete class makes a default object and calls its
    //      CopyMembers, base class first. Objects that copies share (data objects) return
    //      themselves; abstract classes return null. While copying, named objects record
    //      each source-to-copy pair in the copy map (a clone record on the source).
    //   2. FinishCopy(copy) on the source re-points references between copied objects
    //      through the copy map (LookupCopy of the object referred to).
    //   3. ReleaseCopyMap() on the source removes the copy-map records.
    // A class that copies an object it holds calls CopyOnce on it, never CreateCopy: an
    // object held by several holders (a shared property) is then copied once and the copies
    // share that one copy, as the sources shared the original.
    NiObject* MakeCopy();
    virtual NiObject* CreateCopy();
    virtual void FinishCopy(NiObject* pkCopy);
    virtual void ReleaseCopyMap();
    // The copy already made of this object in the current copy operation, or null. Named
    // objects answer from the clone record at the head of their extra-data list.
    virtual NiObject* LookupCopy() const;
    // LookupCopy when this object was already copied in this operation, else CreateCopy.
    NiObject* CopyOnce();

    // --- Stream hooks (driven by NiStream; see engine/core/NiStream.h).
    // Reads the object's link id, enters the object into the stream's link map and stores
    // the id in field 0 of the current link record. Subclasses call the base first.
    virtual void ReadFromStream(NiStream& kStream);
    // Looks up the link ids of the current link record; NiObject has none.
    virtual void ResolveLinks(NiStream& kStream);
    // Runs after every object of the file has resolved its links.
    virtual void AfterLinks(NiStream& kStream);
    // Enters the object into the stream's write set; false when it was already there.
    // Subclasses call the base and, on true, CollectForWrite on the objects they link to.
    virtual bool CollectForWrite(NiStream& kStream);
    // Writes the class name and the link id; subclasses call the base first and then write
    // exactly the fields their ReadFromStream reads, in the same order and widths.
    virtual void WriteToStream(NiStream& kStream) const;

    // --- Equality: true when the other object is present and has the same class name.
    // Subclasses call the base first and compare their own fields (floats exactly).
    virtual bool IsEqualTo(const NiObject* pkOther) const;

    // --- Debug lines: appends the header "--- NiObject ---", "this = <address>" and
    // "m_iRefCount = <count>", each a heap string, at the list's size.
    virtual void AppendDebugStrings(NiDebugLines& kLines) const;

    // Files the class's create function (none: NiObject is abstract) under its name.
    static bool RegisterLoader();

protected:
    // Copies the class's own fields into a copy made by CreateCopy; NiObject has none.
    void CopyMembers(NiObject* pkCopy) const;

private:
    int32_t m_iRefCount = 0;
};

// The object as a T when it is a T or derives from it; null otherwise (and for null).
template <class T>
T* NiCastTo(NiObject* pkObject) {
    return pkObject && pkObject->DerivesFrom(&T::ms_kTypeRecord) ? static_cast<T*>(pkObject)
                                                                 : nullptr;
}
template <class T>
const T* NiCastTo(const NiObject* pkObject) {
    return pkObject && pkObject->DerivesFrom(&T::ms_kTypeRecord)
               ? static_cast<const T*>(pkObject)
               : nullptr;
}

// Per-class pattern. In the class body:
//     NI_DECLARE_CLASS(NiNode)                 type record, GetTypeRecord, RegisterLoader
//     NI_DECLARE_CREATE_FUNCTION               CreateFromStream (concrete classes only)
// In the source file:
//     NI_IMPLEMENT_CLASS(NiNode, NiAVObject)   the record with its base's record
//     NI_IMPLEMENT_CONCRETE_LOADER(NiNode)     RegisterLoader filing CreateFromStream, and
//                                              CreateFromStream itself (NiCreateFromStream)
//  or NI_IMPLEMENT_ABSTRACT_LOADER(NiAVObject) RegisterLoader filing an empty create function
// RegisterLoader answers true on its first call and false (doing nothing) afterwards.
#define NI_DECLARE_CLASS(classname)                                                     \
public:                                                                                 \
    static const NiTypeRecord ms_kTypeRecord;                                           \
    const NiTypeRecord* GetTypeRecord() const override { return &ms_kTypeRecord; }      \
    static bool RegisterLoader();

#define NI_DECLARE_CREATE_FUNCTION                                                      \
public:                                                                                 \
    static void CreateFromStream(NiStream& kStream, NiObject*& rpkObject);

#define NI_IMPLEMENT_CLASS(classname, basename)                                         \
    constinit const NiTypeRecord classname::ms_kTypeRecord(#classname,                  \
                                                           &basename::ms_kTypeRecord);

#define NI_IMPLEMENT_CONCRETE_LOADER(classname)                                         \
    void classname::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {         \
        NiCreateFromStream<classname>(kStream, rpkObject);                              \
    }                                                                                   \
    bool classname::RegisterLoader() {                                                  \
        static bool s_bRegistered = false;                                              \
        if (s_bRegistered) return false;                                                \
        s_bRegistered = true;                                                           \
        NiClassLoaderMap::Insert(#classname, &classname::CreateFromStream);             \
        return true;                                                                    \
    }

#define NI_IMPLEMENT_ABSTRACT_LOADER(classname)                                         \
    bool classname::RegisterLoader() {                                                  \
        static bool s_bRegistered = false;                                              \
        if (s_bRegistered) return false;                                                \
        s_bRegistered = true;                                                           \
        NiClassLoaderMap::Insert(#classname, &NiCreateNothing);                         \
        return true;                                                                    \
    }
