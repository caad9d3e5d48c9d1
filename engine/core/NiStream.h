// NiStream: reads scene files into linked objects and writes objects back; the one set of
// checked little-endian primitive reads and writes that every record uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiLoadArena.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiStringMap.h"

class NiBinaryStream;

// Error codes of the last failed load or save (NiStreamErrorCode).
enum NiStreamError : int32_t {
    NI_STREAM_OK = 0,
    NI_STREAM_CANNOT_OPEN = 1,         // "<file> cannot load file"
    NI_STREAM_NOT_NIF = 2,             // "is not a NIF file"
    NI_STREAM_OLDER_VERSION = 3,       // "<version> is older version, expecting 3.1"
    NI_STREAM_LATER_VERSION = 4,       // "<version> is later version, expecting 3.1"
    NI_STREAM_NO_CREATE_FUNCTION = 5,  // "cannot find create function <class>"
    NI_STREAM_TRUNCATED = 6,           // a read ran past the end of the data
    NI_STREAM_DUPLICATE_LINK = 7,      // two records carry the same link id
    NI_STREAM_ABSTRACT_CLASS = 8,      // a record of a class that makes no object
    NI_STREAM_BAD_VALUE = 9,           // a count, length, index or value out of range
    NI_STREAM_WRONG_LINK_CLASS = 10,   // a link names an object of an unsuitable class
    NI_STREAM_CANNOT_SAVE = 11,        // the output file cannot be written
    NI_STREAM_NESTED_LOAD = 12,        // a file that is being loaded already, or nested too deep
};

// Process-wide state of the last failure: cleared at start-up and by every NiStream
// constructor; a successful load does not clear it. The text is cut at 255 characters.
extern int32_t NiStreamErrorCode;
extern char NiStreamErrorText[256];

// Blocks of link ids for the link records of one load, let go together when it ends.
class NiLinkIdArena {
public:
    NiLinkIdArena() = default;
    NiLinkIdArena(const NiLinkIdArena&) = delete;
    NiLinkIdArena& operator=(const NiLinkIdArena&) = delete;
    // Room for uiCount ids (not cleared).
    uint32_t* Allocate(uint32_t uiCount);
    void Release();

private:
    static constexpr uint32_t BLOCK_IDS = 16384;
    std::vector<std::unique_ptr<uint32_t[]>> m_kBlocks;
    uint32_t* m_puiNext = nullptr;
    uint32_t m_uiLeft = 0;
};

// Per-object scratch of a load: the link ids an object's records read, by field. Field 0
// receives the object's own id from NiObject's part; a class whose first link shares that
// field overwrites it (SetLinkId(0, ...)). Classes append their further link ids in the
// order they read them. A class may derive its own record to keep more scratch.
class NiLinkRecord {
public:
    NiLinkRecord() = default;
    virtual ~NiLinkRecord();
    NiLinkRecord(const NiLinkRecord&) = delete;
    NiLinkRecord& operator=(const NiLinkRecord&) = delete;
    // 0 for a field that was never set.
    uint32_t GetLinkId(uint32_t uiField) const { return uiField < m_uiCount ? m_puiIds[uiField] : 0; }
    void SetLinkId(uint32_t uiField, uint32_t uiLinkId) {
        if (uiField >= m_uiCount) {
            // The next field, with room for it: the way records are mostly filled.
            if (uiField == m_uiCount && uiField < m_uiCapacity) {
                m_puiIds[m_uiCount++] = uiLinkId;
                return;
            }
            Grow(uiField + 1);
        }
        m_puiIds[uiField] = uiLinkId;
    }
    void AppendLinkId(uint32_t uiLinkId) { SetLinkId(m_uiCount, uiLinkId); }
    uint32_t GetLinkCount() const { return m_uiCount; }

private:
    friend class NiStream;
    // Most records hold a few ids (an empty node six): those stay in the record. Longer
    // lists move to the arena of the load (the stream gives each record it takes its
    // arena) or, for a record outside a load, to the heap.
    static constexpr uint32_t INLINE_IDS = 6;
    // Makes uiCount fields, the new ones 0.
    void Grow(uint32_t uiCount);
    // No fields (the room stays).
    void Clear() { m_uiCount = 0; }
    // No fields, and the ids back in the record.
    void ReleaseIds();
    // Longer lists go to the arena from now on (those on the heap move there).
    void UseArena(NiLinkIdArena* pkArena);
    // The ids are a new[] block of this record's own.
    bool OnHeap() const { return m_puiIds != m_auiInline && !m_pkArena; }

    uint32_t* m_puiIds = m_auiInline;
    uint32_t m_uiCount = 0;
    uint32_t m_uiCapacity = INLINE_IDS;
    NiLinkIdArena* m_pkArena = nullptr;
    uint32_t m_auiInline[INLINE_IDS] = {};
};

// What a load's top-level objects hold, directly or through others, by the links a writer
// follows (NiStream::OnceLinked).
class NiHeldObjects {
public:
    bool Contains(const NiObject* pkObject) const {
        return pkObject && m_kObjects.count(pkObject) != 0;
    }

private:
    friend class NiStream;
    std::unordered_map<const NiObject*, uint32_t> m_kObjects;  // a writer's collection
};

class NiStream {
public:
    static constexpr const char* CURRENT_VERSION = "3.1";
    static constexpr const char* HEADER_TEXT = "Nimbusware File Format, Version 3.1";
    static constexpr uint32_t LINK_BUCKET_COUNT = 32768;
    static constexpr uint32_t HEADER_LINE_CAPACITY = 128;
    // Files are written through a buffer of this size (read through a quarter of it).
    static constexpr std::size_t FILE_CHUNK_BYTES = 1u << 20;
    // Loads of files named by files being loaded (keyframe files named by a manager) nest
    // at most this deep.
    static constexpr uint32_t MAX_NESTED_LOADS = 8;

    // Where LoadFile finds a file's bytes: the installed source answers first (the bytes
    // stay the source's and must outlive the load); false sends the name on to the file
    // system. Tests and fuzz targets serve their own in-memory files with it.
    using FileSource = bool (*)(const char* pcName, const uint8_t*& rpucData,
                                std::size_t& ruiBytes);
    // Installs a source (null removes it) and returns the one installed before.
    static FileSource SetFileSource(FileSource pfnSource);

    // Inputs of at least this many bytes are loaded into an arena (NiLoadArena): their
    // objects (made by NiCreateFromStream) and the arrays their records read through
    // AllocArray share large chunks instead of taking a heap allocation each. Smaller
    // inputs use the heap. Returns the size set before.
    static constexpr std::size_t DEFAULT_ARENA_MIN_BYTES = 256 * 1024;
    static std::size_t SetArenaMinBytes(std::size_t uiBytes);

    NiStream();
    ~NiStream();
    NiStream(const NiStream&) = delete;
    NiStream& operator=(const NiStream&) = delete;

    // ---------------------------------------------------------------- loading
    // Loads the named file (or the stream's file name when pcFileName is null). False on
    // failure with NiStreamErrorCode and NiStreamErrorText set; everything the failed load
    // read is released (objects the top-level list took before the failure stay there).
    // The stream holds every object it reads until linking ends; then an object that
    // nothing took a reference to (no owner, not top-level) is deleted. A plain,
    // non-owning link therefore stays valid only while something owns its object.
    // Order of a load: header check; records (create function, ReadFromStream); then
    // ResolveLinks on every object in read order; then AfterLinks likewise.
    // The file is read in chunks of FILE_CHUNK_BYTES / 16; its bytes are let go once the
    // records are read. A file that this thread is loading already (a file that names
    // itself, or files that name each other) and a load nested deeper than
    // MAX_NESTED_LOADS fail with NI_STREAM_NESTED_LOAD and a debug line.
    bool LoadFile(const char* pcFileName);
    // Loads from any byte stream (read to its end first, then let go once the records are
    // read) or from memory (read in place; the caller keeps the bytes until it returns).
    bool LoadFromInput(NiBinaryStream& kInput);
    bool LoadFromMemory(const void* pvData, std::size_t uiBytes);

    // The top-level objects of the last load, in file order. The stream keeps a reference
    // to each until the next load that passes the header check, or its destruction; a
    // caller that keeps one adds its own reference.
    uint32_t GetTopLevelCount() const;
    NiObject* TopLevelObject(uint32_t uiIndex) const;

    // "3.1", or the version of the file being read ("3.00", "3.02"...).
    const char* GetVersionText() const { return m_kVersion.c_str(); }
    // Byte-wise text comparison with the version, as the record readers use it: a field
    // read "above version 3.05" is read when IsVersionAbove("3.05").
    bool IsVersionAbove(const char* pcVersion) const;
    bool IsVersionBelow(const char* pcVersion) const;

    const char* GetFileName() const { return m_kFileName.empty() ? nullptr : m_kFileName.c_str(); }
    void SetFileName(const char* pcFileName) { m_kFileName = pcFileName ? pcFileName : ""; }

    // ---------------------------------------------------------------- primitive reads
    // Little-endian, natural widths, field by field. A read past the end of the data
    // fails the load (NI_STREAM_TRUNCATED), stores 0 (false, empty, none) and returns
    // false; once the load has failed every read does the same, so a record reader may
    // read on and let the load loop see the failure.
    bool ReadUInt8(uint8_t& ruiValue);
    bool ReadInt8(int8_t& riValue);
    bool ReadUInt16(uint16_t& ruiValue);
    bool ReadInt16(int16_t& riValue);
    bool ReadUInt32(uint32_t& ruiValue);
    bool ReadInt32(int32_t& riValue);
    bool ReadFloat(float& rfValue);
    bool ReadDouble(double& rdValue);
    // An 8-bit boolean: any non-zero byte is true.
    bool ReadBool(bool& rbValue);
    // Arrays of values: one check of the whole array against the data, one copy.
    bool ReadUInt8Array(uint8_t* puiValues, uint32_t uiCount);
    bool ReadUInt16Array(uint16_t* puiValues, uint32_t uiCount);
    bool ReadUInt32Array(uint32_t* puiValues, uint32_t uiCount);
    bool ReadFloatArray(float* pfValues, uint32_t uiCount);
    // Raw bytes.
    bool ReadBytes(void* pvDest, uint32_t uiBytes);
    // A string: a 32-bit length, then that many bytes without terminator. A length below
    // 1 (as a signed number) gives no text (null). Otherwise rpcText receives a new[] text
    // of length + 1 bytes, zero-terminated, which the caller frees with delete[]. A
    // length beyond the bytes left in the data fails the load (no allocation).
    bool ReadString(char*& rpcText);
    // A 32-bit link id (0 means no object).
    bool ReadLinkId(uint32_t& ruiLinkId);
    // Reads a link id and appends it to the current link record.
    bool ReadLinkIdToRecord();

    // Bytes not yet read.
    std::size_t GetRemainingBytes() const;
    // The arena of the load in progress, or null (heap).
    NiLoadArena* GetLoadArena() const { return m_pkArena; }
    // A zero-filled array for the object being read, in the load's arena when it has one;
    // the object frees it with NiFreeArray as any other. Call CheckCount first.
    template <class T>
    T* AllocArray(std::size_t uiCount) {
        return NiAllocArray<T>(m_pkArena, uiCount);
    }
    // True when uiCount elements of at least uiBytesEach bytes can still be in the data;
    // otherwise fails the load with NI_STREAM_BAD_VALUE naming pcWhat. A record reader
    // calls it before allocating by a count read from the file.
    bool CheckCount(uint64_t uiCount, uint64_t uiBytesEach, const char* pcWhat);

    // ---------------------------------------------------------------- primitive writes
    void WriteUInt8(uint8_t uiValue);
    void WriteInt8(int8_t iValue);
    void WriteUInt16(uint16_t uiValue);
    void WriteInt16(int16_t iValue);
    void WriteUInt32(uint32_t uiValue);
    void WriteInt32(int32_t iValue);
    void WriteFloat(float fValue);
    void WriteDouble(double dValue);
    void WriteBool(bool bValue);
    void WriteUInt8Array(const uint8_t* puiValues, uint32_t uiCount);
    void WriteUInt16Array(const uint16_t* puiValues, uint32_t uiCount);
    void WriteUInt32Array(const uint32_t* puiValues, uint32_t uiCount);
    void WriteFloatArray(const float* pfValues, uint32_t uiCount);
    void WriteBytes(const void* pvSource, uint32_t uiBytes);
    // The length (0 for none) and the bytes, without terminator.
    void WriteString(const char* pcText);
    // The link id the writer gave the object (1, 2, 3... in collection order); 0 for null
    // and for an object that was not collected.
    void WriteLinkId(const NiObject* pkObject);
    // A presence word: 1 when present, 0 when absent (never an address).
    void WritePresence(bool bPresent) { WriteUInt32(bPresent ? 1u : 0u); }

    // ---------------------------------------------------------------- link machinery
    // Called by a create function for the object it made, before ReadFromStream: the link
    // record (a plain NiLinkRecord when null; the stream takes it over) becomes the current
    // link record, and the stream holds a reference to the object until the load ends.
    // A plain record is the current record only while its object is read: its ids are
    // then kept packed, and the link steps see them in a plain record again.
    void StartObject(NiObject* pkObject, NiLinkRecord* pkLinkRecord = nullptr);
    NiLinkRecord* GetCurrentLinkRecord() const { return m_pkCurrentRecord; }
    // Enters {id, object, current link record} and appends the id to the object list.
    // False when the id is already in the map: that fails the load with
    // NI_STREAM_DUPLICATE_LINK (two objects can never share an id).
    bool InsertLink(uint32_t uiLinkId, NiObject* pkObject);
    // The object read under the id, or null (also for 0).
    NiObject* LookupLink(uint32_t uiLinkId) const;
    // The linked object as a T. An object of another class fails the load with
    // NI_STREAM_WRONG_LINK_CLASS and gives null; an id naming no object gives null.
    template <class T>
    T* LookupLinkAs(uint32_t uiLinkId) {
        NiObject* pkObject = LookupLink(uiLinkId);
        if (!pkObject) return nullptr;
        if (!pkObject->DerivesFrom(&T::ms_kTypeRecord)) {
            FailWrongLinkClass(pkObject, T::ms_kTypeRecord.GetClassName());
            return nullptr;
        }
        return static_cast<T*>(pkObject);
    }
    // LookupLinkAs of a field of the current link record.
    template <class T>
    T* LookupLinkField(uint32_t uiField) {
        return m_pkCurrentRecord ? LookupLinkAs<T>(m_pkCurrentRecord->GetLinkId(uiField))
                                 : nullptr;
    }
    // Makes an id already in the map name another object (nothing when absent). The
    // substitute then gets ResolveLinks and AfterLinks in the read object's place; the
    // stream still holds (and finally releases) the object it replaced.
    void ReplaceLinkedObject(uint32_t uiLinkId, NiObject* pkObject);
    // floor(frac(id * 0.6180339887498949) * 32768): the bucket of the fixed-size map that
    // files were first read with. A load indexes ids by an array instead (see m_kDenseIndex).
    static uint32_t HashLinkId(uint32_t uiLinkId);
    void ClearLinkMap();

    // ---------------------------------------------------------------- link checks
    // Marks that link steps leave on what they checked, so that each check runs once per
    // load (cleared when the load ends). MarkObject is true when the mark is new.
    enum LoadMark : uint32_t { MARK_TARGET_CHAIN_WALKED = 0, MARK_TARGET_CONFIRMED = 1 };
    bool MarkObject(const void* pvObject, LoadMark eMark);
    bool IsMarked(const void* pvObject, LoadMark eMark) const;
    // True when pkTo is pkFrom or is held, directly or through others, by one of the
    // objects: the links a writer follows (CollectForWrite) are the links that hold. A
    // link step that takes a reference to an object calls it to refuse a reference loop
    // (an object that would hold, through others, what holds it is never freed).
    bool HoldsThroughLinks(NiObject* const* ppkFrom, std::size_t uiCount, const NiObject* pkTo);
    // A plain link read from a file (one that does not hold its object) may name an object
    // that goes when the load ends, or with the object that alone holds it, and would then
    // dangle. A link step hands here a step that drops such links: once every object's
    // AfterLinks has run, and so every holding link is taken or dropped, the stream collects
    // what the top-level objects hold with one walk and runs each step with it. After a
    // failed load each step gets nothing held.
    void OnceLinked(std::function<void(const NiHeldObjects&)> kStep);

    // ---------------------------------------------------------------- load state
    // State that the records of one load share (a limit a class keeps across the whole
    // file, say), filed under a key of the class's own: null until set; let go when the
    // load ends.
    std::shared_ptr<void> GetLoadState(const void* pvKey) const;
    void SetLoadState(const void* pvKey, std::shared_ptr<void> spState);

    // ---------------------------------------------------------------- shared objects
    // Objects shared by name across the loads of this stream (the map holds a reference;
    // a name already present gets the new object).
    void AddSharedObject(const char* pcName, NiObject* pkObject);
    NiObject* FindSharedObject(const char* pcName) const;

    // Finds a file a record names: the name as given, then its file name and extension
    // alone, then the same in the folder of the stream's own file. The first that exists
    // replaces rpcPath (a new[] text; the old one freed with delete[]) and the answer is
    // true; otherwise rpcPath is unchanged.
    bool FindReferencedFile(char*& rpcPath) const;

    // ---------------------------------------------------------------- writing
    // Adds an object to the top-level list (with a reference; once only).
    void AddTopLevelObject(NiObject* pkObject);
    // Writes the header lines, every object collected from the top-level objects (the
    // top-level ones marked) and the end marker.
    // The bytes replace rkBytes' contents (written into its storage when it has room).
    bool SaveToMemory(std::vector<uint8_t>& rkBytes);
    bool SaveFile(const char* pcFileName);
    // NiObject::CollectForWrite: gives the object the next link id; false when the object
    // was already collected.
    bool RegisterObjectForWrite(NiObject* pkObject);
    // 0 for null or an object not collected.
    uint32_t GetLinkIdFor(const NiObject* pkObject) const;

    // ---------------------------------------------------------------- failures
    // Fails the current load or save: the first failure's code and text are kept.
    void Fail(int32_t iCode, const char* pcText);
    bool HasFailed() const { return m_bFailed; }

private:
    // Walks the links that hold (CollectForWrite under NiHoldingLinksWalk) from each of the
    // objects in turn, with a collection of its own (a save in progress keeps its own),
    // until pkStopAt (when given) is met: true when it was. What the walk met goes to
    // pkMet when given.
    bool WalkHoldingLinks(NiObject* const* ppkFrom, std::size_t uiCount, const NiObject* pkStopAt,
                          NiHeldObjects* pkMet);
    // The steps handed to OnceLinked, each once, with what the top-level objects hold.
    void RunOnceLinkedSteps();

    // The object read under an id; the entry holds a reference to it until the load
    // ends. Its link record is the entry's item in PackedLinks, or one of its class's own
    // (m_kOwnedRecordOf), or none.
    struct LinkEntry {
        NiObject* m_pkObject;
    };
    // Plain link records once their object is read: one item per link entry, in entry
    // order, read back in that order by the link steps. An item is a number n (0: the
    // entry has no plain record); for n > 1, the record's n - 1 ids follow, up to the last
    // that is not 0 (their number, then the ids), the first xor the entry's number (index
    // plus one), which is the id a file written here gives it. Numbers are 7-bit groups,
    // low first, a set top bit telling that more follow. An empty node's record, its own
    // id and five zeros, takes two bytes. Blocks are let go together.
    class PackedLinks {
    public:
        // Appends the item of entry uiIndex (no record: null); new blocks come from
        // rkScratch, which keeps them until the map is cleared.
        void Append(uint32_t uiIndex, const NiLinkRecord* pkRecord, NiLoadArena& rkScratch);
        // The next item is the first again.
        void Rewind();
        // Reads the next item, of entry uiIndex, into the record: false when it has none.
        bool Next(uint32_t uiIndex, NiLinkRecord& rkRecord);
        void Release();

    private:
        struct Block {
            uint8_t* m_pucBytes;
            std::size_t m_uiCapacity;
            std::size_t m_uiUsed;
        };
        static constexpr std::size_t BLOCK_BYTES = 1u << 16;
        std::vector<Block> m_kBlocks;
        std::size_t m_uiReadBlock = 0;
        std::size_t m_uiReadPos = 0;
    };
    // Entries come in blocks of this many.
    static constexpr uint32_t LINK_BLOCK_SHIFT = 12;
    static constexpr uint32_t LINK_BLOCK_SIZE = 1u << LINK_BLOCK_SHIFT;
    // The fewest bytes a record takes in a file: a class name of one character (with its
    // length) and a link id. Ids below the input's size over this (the most objects it can
    // hold) are indexed by an array.
    static constexpr uint64_t MIN_RECORD_BYTES = 9;
    class InputLines;
    void ReleaseLoadState();
    void ReleaseInput();
    bool ReadHeader();
    bool LoadObjects();
    // ReadString into a text the load reuses (an empty text for no text), up to its first
    // zero byte as ReadString's text would be read.
    bool ReadStringInto(std::string& rkText);
    bool LoadFileUnguarded();
    // The input's next bytes: the fast path copies from the window, TakeSlow refills it.
    bool Take(void* pvDest, std::size_t uiBytes) {
        if (uiBytes <= m_uiWindowSize - m_uiWindowPos && !m_bFailed) {
            if (uiBytes) std::memcpy(pvDest, m_pucWindow + m_uiWindowPos, uiBytes);
            m_uiWindowPos += uiBytes;
            return true;
        }
        return TakeSlow(pvDest, uiBytes);
    }
    bool TakeSlow(void* pvDest, std::size_t uiBytes);
    void Put(const void* pvSource, std::size_t uiBytes) {
        if (uiBytes > m_kOutput.size() - m_uiOutputUsed) {
            PutSlow(pvSource, uiBytes);
            return;
        }
        if (uiBytes) std::memcpy(m_kOutput.data() + m_uiOutputUsed, pvSource, uiBytes);
        m_uiOutputUsed += uiBytes;
    }
    void PutSlow(const void* pvSource, std::size_t uiBytes);
    bool FlushOutput();
    bool WriteAll();
    void FailWrongLinkClass(const NiObject* pkObject, const char* pcExpected);
    LinkEntry* FindLinkEntry(uint32_t uiLinkId) const;
    LinkEntry& Entry(uint32_t uiIndex) const {
        return m_kEntryBlocks[uiIndex >> LINK_BLOCK_SHIFT][uiIndex & (LINK_BLOCK_SIZE - 1)];
    }
    // The items of the entries made since the last call, the plain record read last
    // among them.
    void FinishRecord();
    // The link record of entry uiIndex, for the link steps, which take the entries in
    // order from the first (after a rewind of m_kPackedLinks).
    NiLinkRecord* NextRecord(uint32_t uiIndex);

    std::string m_kVersion;
    std::string m_kFileName;

    // Input of the load in progress: a window of bytes (the caller's memory, the whole
    // stream read, or the current chunk of the file) at an offset of the whole input.
    const uint8_t* m_pucWindow = nullptr;
    std::size_t m_uiWindowSize = 0;
    std::size_t m_uiWindowPos = 0;
    uint64_t m_uiWindowStart = 0;
    uint64_t m_uiInputSize = 0;
    std::FILE* m_pkInputFile = nullptr;
    std::vector<uint8_t> m_kInputBuffer;
    bool m_bFailed = false;
    // The load's arena, held by the stream until the load ends (then by what it holds).
    NiLoadArena* m_pkArena = nullptr;
    // Class of the record being read, for error texts.
    std::string m_kCurrentClass;

    // Every object read by the current load is held until linking ends: by its link
    // entry, or, for one that has none (or was replaced in it), here.
    std::vector<NiRef<NiObject>> m_kReadObjects;
    NiRef<NiObject> m_spStartedObject;  // started, not yet in the map
    NiLinkRecord* m_pkCurrentRecord = nullptr;
    NiLinkRecord* m_pkPendingRecord = nullptr;  // current record not yet in the map
    uint32_t m_uiPendingEntry = 0;              // entry (plus one) whose record is being read
    uint32_t m_uiPackedEntries = 0;             // entries whose items are in m_kPackedLinks
    // Link map: the entries in read order (in blocks). The first entries, as long as
    // their ids run 1, 2, 3... (files written here number their objects so), are found by
    // their id alone; for the others, the index of each id's entry (plus one; 0 for
    // none): an array for the ids up to the most objects the input can hold
    // (m_uiDenseLimit), grown as ids arrive, and a map for any other id.
    std::vector<LinkEntry*> m_kEntryBlocks;
    uint32_t m_uiEntryCount = 0;
    uint32_t m_uiSequentialIds = 0;  // the first entries, read under ids 1, 2, 3...
    std::vector<uint32_t> m_kDenseIndex;
    uint32_t m_uiDenseLimit = 0;
    std::unordered_map<uint32_t, uint32_t> m_kSparseIndex;
    // The link records of the load: the plain one being read or linked (one record,
    // refilled for each object), the packed ones, those of classes with records of their
    // own (owned one by one, by entry index) and the ids of their long lists.
    NiLinkRecord m_kPlainRecord;
    PackedLinks m_kPackedLinks;
    std::vector<std::unique_ptr<NiLinkRecord>> m_kOwnedRecords;
    std::unordered_map<uint32_t, NiLinkRecord*> m_kOwnedRecordOf;
    NiLinkIdArena m_kLinkIdArena;
    // The memory of the entry blocks and the packed records, let go with the map.
    NiLoadArena m_kScratch{NiLoadArena::Pages::HEAP};
    std::unordered_set<const void*> m_akLoadMarks[2];
    std::vector<std::pair<const void*, std::shared_ptr<void>>> m_kLoadStates;
    std::vector<std::function<void(const NiHeldObjects&)>> m_kOnceLinkedSteps;

    std::vector<NiRef<NiObject>> m_kTopLevel;
    NiStringMap<NiRef<NiObject>> m_kSharedObjects;

    // Output of the save in progress: m_uiOutputUsed bytes of m_kOutput are written; a
    // save to a file sends them on whenever the buffer is full.
    std::vector<uint8_t> m_kOutput;
    std::size_t m_uiOutputUsed = 0;
    std::FILE* m_pkOutputFile = nullptr;
    std::vector<NiObject*> m_kWriteList;
    std::unordered_map<const NiObject*, uint32_t> m_kWriteIds;
};

// The create function of a concrete class T (NI_IMPLEMENT_CONCRETE_LOADER): a default
// object (in the load's arena when it has one), a plain link record, and the body read by
// ReadFromStream.
template <class T>
void NiCreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    static_assert(alignof(T) <= NiObject::ARENA_ALIGN, "arena objects are aligned to ARENA_ALIGN");
    T* pkObject = new (kStream.GetLoadArena()) T;
    kStream.StartObject(pkObject);
    rpkObject = pkObject;
    pkObject->ReadFromStream(kStream);
}
