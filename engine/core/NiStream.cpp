// NiStream: header check, record loop, link passes, primitive reads and writes, and the
// whole-file writer.
#include "engine/core/NiStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "engine/core/NiHoldingLinksWalk.h"
#include "engine/core/NiSystem.h"
#include "platform/win32/Win32File.h"

int32_t NiStreamErrorCode = 0;
char NiStreamErrorText[256] = {};

namespace {

constexpr const char* TOP_LEVEL_MARKER = "Top Level Object";
constexpr const char* END_MARKER = "End Of File";
// The three lines after the header have these lengths (line feed not counted).
constexpr std::size_t HEADER_LINE_LENGTHS[3] = {47, 23, 19};
// The header characters that every version shares (up to and including "Version ").
constexpr std::size_t HEADER_PREFIX_LENGTH = 32;

// The files this thread is loading, outermost first (keys from FileKey), so that a file
// that names itself, or files that name each other, are refused instead of recursing.
thread_local std::vector<std::string> t_kFilesLoading;
NiStream::FileSource g_pfnFileSource = nullptr;
std::size_t g_uiArenaMinBytes = NiStream::DEFAULT_ARENA_MIN_BYTES;

// The key of a file in t_kFilesLoading: its real path when the file system has it, the
// name as the source knows it otherwise (letter case and separators folded as the
// resolver folds them).
std::string FileKey(const char* pcName, bool bFromSource) {
    if (!bFromSource) {
        std::string kResolved = KartResolvePath(pcName);
        if (char* pcReal = realpath(kResolved.c_str(), nullptr)) {
            std::string kKey = pcReal;
            std::free(pcReal);
            return kKey;
        }
    }
    std::string kKey = pcName;
    for (char& c : kKey) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return "source:" + kKey;
}

std::string Format(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pcFormat, ...) {
    va_list kArgs;
    va_start(kArgs, pcFormat);
    va_list kCopy;
    va_copy(kCopy, kArgs);
    int iLength = std::vsnprintf(nullptr, 0, pcFormat, kCopy);
    va_end(kCopy);
    std::string kText(iLength > 0 ? static_cast<std::size_t>(iLength) : 0, '\0');
    std::vsnprintf(kText.data(), kText.size() + 1, pcFormat, kArgs);
    va_end(kArgs);
    return kText;
}

char* CopyText(const std::string& kText) {
    char* pcCopy = new char[kText.size() + 1];
    std::memcpy(pcCopy, kText.c_str(), kText.size() + 1);
    return pcCopy;
}

}  // namespace

namespace {

// A file read through the C library, as a byte stream (a failed read ends the data).
class FileInput : public NiBinaryStream {
public:
    explicit FileInput(std::FILE* pkFile) : m_pkFile(pkFile) {}
    bool IsGood() const override { return true; }
    unsigned int Read(void* pvDest, unsigned int uiBytes) override {
        return static_cast<unsigned int>(std::fread(pvDest, 1, uiBytes, m_pkFile));
    }
    unsigned int Write(const void*, unsigned int) override { return 0; }

private:
    std::FILE* m_pkFile;
};

}  // namespace

// The header lines are read through the line reader from the stream's input.
class NiStream::InputLines : public NiBinaryStream {
public:
    explicit InputLines(NiStream& kStream) : m_kStream(kStream) {}
    bool IsGood() const override { return true; }
    unsigned int Read(void* pvDest, unsigned int uiBytes) override {
        std::size_t uiLeft = m_kStream.GetRemainingBytes();
        std::size_t uiCount = uiBytes < uiLeft ? uiBytes : uiLeft;
        return m_kStream.Take(pvDest, uiCount) ? static_cast<unsigned int>(uiCount) : 0;
    }
    unsigned int Write(const void*, unsigned int) override { return 0; }

private:
    NiStream& m_kStream;
};

NiStream::NiStream() : m_kSharedObjects(37) {
    NiStreamErrorCode = 0;
    NiStreamErrorText[0] = '\0';
}

NiStream::~NiStream() {
    ReleaseLoadState();
    m_kTopLevel.clear();
}

// ------------------------------------------------------------------------------ loading

NiStream::FileSource NiStream::SetFileSource(FileSource pfnSource) {
    FileSource pfnOld = g_pfnFileSource;
    g_pfnFileSource = pfnSource;
    return pfnOld;
}

std::size_t NiStream::SetArenaMinBytes(std::size_t uiBytes) {
    std::size_t uiOld = g_uiArenaMinBytes;
    g_uiArenaMinBytes = uiBytes;
    return uiOld;
}

bool NiStream::LoadFile(const char* pcFileName) {
    if (pcFileName) m_kFileName = pcFileName;
    m_bFailed = false;
    const uint8_t* pucSourceData = nullptr;
    std::size_t uiSourceBytes = 0;
    const bool bFromSource =
        g_pfnFileSource && g_pfnFileSource(m_kFileName.c_str(), pucSourceData, uiSourceBytes);

    const std::string kKey = FileKey(m_kFileName.c_str(), bFromSource);
    const char* pcRefusal = nullptr;
    if (t_kFilesLoading.size() >= MAX_NESTED_LOADS) pcRefusal = "nested too deep";
    for (const std::string& kLoading : t_kFilesLoading) {
        if (kLoading == kKey) pcRefusal = "is being loaded already";
    }
    if (pcRefusal) {
        std::string kText = Format("%s %s", m_kFileName.c_str(), pcRefusal);
        NiOutputDebugString(Format("NiStream: %s: the load is refused\n", kText.c_str()).c_str());
        Fail(NI_STREAM_NESTED_LOAD, kText.c_str());
        return false;
    }
    t_kFilesLoading.push_back(kKey);
    bool bLoaded = bFromSource ? LoadFromMemory(pucSourceData, uiSourceBytes)
                               : LoadFileUnguarded();
    t_kFilesLoading.pop_back();
    return bLoaded;
}

bool NiStream::LoadFileUnguarded() {
    std::FILE* pkFile = KartFopen(m_kFileName.c_str(), "rb");
    if (!pkFile) {
        Fail(NI_STREAM_CANNOT_OPEN, Format("%s %s", m_kFileName.c_str(), "cannot load file").c_str());
        return false;
    }
    // This object does the buffering, a chunk at a time.
    std::setvbuf(pkFile, nullptr, _IONBF, 0);
    struct stat kInfo;
    if (fstat(fileno(pkFile), &kInfo) != 0 || !S_ISREG(kInfo.st_mode)) {
        // Not a plain file (a pipe, a folder): its size is not known beforehand, so it is
        // read whole, as any byte stream.
        FileInput kInput(pkFile);
        bool bLoaded = LoadFromInput(kInput);
        std::fclose(pkFile);
        return bLoaded;
    }
    const long lSize = static_cast<long>(kInfo.st_size);
    m_pkInputFile = pkFile;
    // The read buffer lives as long as the records are read: a small one weighs little in
    // the peak memory of a load and is as quick to fill; long arrays skip it (TakeSlow).
    m_kInputBuffer.resize(FILE_CHUNK_BYTES / 16);
    m_pucWindow = m_kInputBuffer.data();
    m_uiWindowSize = 0;
    m_uiWindowStart = 0;
    m_uiInputSize = static_cast<uint64_t>(lSize);
    return LoadObjects();
}

bool NiStream::LoadFromInput(NiBinaryStream& kInput) {
    // The size is not known beforehand: the bytes are gathered (the buffer doubling as it
    // fills) and let go once the records are read.
    m_kInputBuffer.clear();
    std::size_t uiUsed = 0;
    for (;;) {
        if (m_kInputBuffer.size() - uiUsed < FILE_CHUNK_BYTES / 16) {
            m_kInputBuffer.resize(m_kInputBuffer.empty() ? FILE_CHUNK_BYTES / 16
                                                         : m_kInputBuffer.size() * 2);
        }
        std::size_t uiRoom = m_kInputBuffer.size() - uiUsed;
        unsigned int uiAsk = uiRoom > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(uiRoom);
        unsigned int uiRead = kInput.Read(m_kInputBuffer.data() + uiUsed, uiAsk);
        if (uiRead == 0) break;
        uiUsed += uiRead;
    }
    m_pucWindow = m_kInputBuffer.data();
    m_uiWindowSize = uiUsed;
    m_uiWindowStart = 0;
    m_uiInputSize = uiUsed;
    return LoadObjects();
}

bool NiStream::LoadFromMemory(const void* pvData, std::size_t uiBytes) {
    m_pucWindow = pvData ? static_cast<const uint8_t*>(pvData) : nullptr;
    m_uiWindowSize = m_pucWindow ? uiBytes : 0;
    m_uiWindowStart = 0;
    m_uiInputSize = m_uiWindowSize;
    return LoadObjects();
}

bool NiStream::ReadHeader() {
    InputLines kInput(*this);
    char acLine[HEADER_LINE_CAPACITY];
    NiReadLine(kInput, acLine, HEADER_LINE_CAPACITY);
    if (std::strcmp(acLine, HEADER_TEXT) == 0) {
        m_kVersion = CURRENT_VERSION;
    } else {
        std::size_t uiHeaderLength = std::strlen(HEADER_TEXT);
        std::size_t uiMatch = 0;
        while (uiMatch < uiHeaderLength && acLine[uiMatch] == HEADER_TEXT[uiMatch]) ++uiMatch;
        if (uiMatch < HEADER_PREFIX_LENGTH) {
            Fail(NI_STREAM_NOT_NIF, "is not a NIF file");
            return false;
        }
        m_kVersion = acLine + HEADER_PREFIX_LENGTH;
        if (m_kVersion.size() == 3) m_kVersion += "0";
        if (std::strcmp("3.0", m_kVersion.c_str()) > 0) {
            Fail(NI_STREAM_OLDER_VERSION, Format("%s %s %s", m_kVersion.c_str(),
                                                 "is older version, expecting", CURRENT_VERSION)
                                              .c_str());
            return false;
        }
        if (std::strcmp(m_kVersion.c_str(), CURRENT_VERSION) > 0) {
            Fail(NI_STREAM_LATER_VERSION, Format("%s %s %s", m_kVersion.c_str(),
                                                 "is later version, expecting", CURRENT_VERSION)
                                              .c_str());
            return false;
        }
    }
    for (std::size_t uiLength : HEADER_LINE_LENGTHS) {
        NiReadLine(kInput, acLine, HEADER_LINE_CAPACITY);
        if (std::strlen(acLine) != uiLength) {
            Fail(NI_STREAM_NOT_NIF, "is not a NIF file");
            return false;
        }
    }
    return true;
}

bool NiStream::LoadObjects() {
    m_bFailed = false;
    m_uiWindowPos = 0;
    m_kCurrentClass.clear();
    // Ids up to the most objects the input can hold are indexed by an array (an id
    // entered before the load keeps the map, for all).
    m_uiDenseLimit = 0;
    if (m_uiEntryCount == 0 && m_kSparseIndex.empty()) {
        const uint64_t uiMost = m_uiInputSize / MIN_RECORD_BYTES + 1;
        m_uiDenseLimit = static_cast<uint32_t>(uiMost < UINT32_MAX ? uiMost : UINT32_MAX);
    }
    // A large input's link tables come from large pages, a small one's from the heap: a
    // table of a few bytes per object would otherwise take a page fault for every few
    // hundred objects.
    m_kScratch.SetPages(m_uiInputSize >= NiLoadArena::CHUNK_BYTES ? NiLoadArena::Pages::LARGE
                                                                  : NiLoadArena::Pages::HEAP);
    if (!ReadHeader()) {
        ReleaseLoadState();
        return false;
    }

    // The header passed: the previous load's objects go.
    m_kTopLevel.clear();
    if (m_uiInputSize >= g_uiArenaMinBytes) {
        m_pkArena = NiLoadArena::Create();
    }
    std::unordered_set<const NiObject*> kTopLevelSet;

    std::string kName;
    // Records of a few classes mostly alternate (a shape, its data; a group, its
    // property): the classes found last are tried first, the latest in front.
    constexpr std::size_t RECENT_CLASSES = 4;
    std::string akRecentName[RECENT_CLASSES];
    NiCreateFunction apfnRecent[RECENT_CLASSES] = {};
    for (;;) {
        if (!ReadStringInto(kName)) break;
        if (kName == END_MARKER) break;

        bool bTopLevel = false;
        if (kName == TOP_LEVEL_MARKER) {
            bTopLevel = true;
            if (!ReadStringInto(kName)) break;
        }
        if (kName.empty()) {
            Fail(NI_STREAM_BAD_VALUE, "missing class name");
            break;
        }

        std::size_t uiRecent = 0;
        while (uiRecent < RECENT_CLASSES && apfnRecent[uiRecent] && akRecentName[uiRecent] != kName) {
            ++uiRecent;
        }
        NiCreateFunction pfnCreate = nullptr;
        if (uiRecent < RECENT_CLASSES && apfnRecent[uiRecent]) {
            pfnCreate = apfnRecent[uiRecent];
        } else if ((pfnCreate = NiClassLoaderMap::Find(kName.c_str()))) {
            if (uiRecent == RECENT_CLASSES) --uiRecent;  // the oldest makes room
            apfnRecent[uiRecent] = pfnCreate;
            akRecentName[uiRecent] = kName;
        }
        for (; pfnCreate && uiRecent > 0; --uiRecent) {
            std::swap(apfnRecent[uiRecent], apfnRecent[uiRecent - 1]);
            std::swap(akRecentName[uiRecent], akRecentName[uiRecent - 1]);
        }
        if (!pfnCreate) {
            NiOutputDebugString(
                Format("\nNiStream: Unable to find loader for class %s.\n", kName.c_str()).c_str());
            NiOutputDebugString("* Make sure you are linking in the library ");
            NiOutputDebugString("that contains this class.\n");
            NiOutputDebugString("* Make sure one of your source files ");
            NiOutputDebugString("includes the top level header file for ");
            NiOutputDebugString("that library\n\n");
            Fail(NI_STREAM_NO_CREATE_FUNCTION,
                 Format("%s %s", "cannot find create function", kName.c_str()).c_str());
            break;
        }

        m_kCurrentClass = kName;
        NiObject* pkObject = nullptr;
        pfnCreate(*this, pkObject);
        if (m_bFailed) break;
        if (!pkObject) {
            // A class that makes no object reads no body: the rest of the file could not
            // be read in step.
            Fail(NI_STREAM_ABSTRACT_CLASS,
                 Format("%s %s", "cannot create object of abstract class", kName.c_str()).c_str());
            break;
        }
        if (bTopLevel && kTopLevelSet.insert(pkObject).second) m_kTopLevel.emplace_back(pkObject);
        FinishRecord();
        m_pkCurrentRecord = nullptr;
        m_pkPendingRecord = nullptr;
    }
    m_kCurrentClass.clear();
    // Every record is read: the input bytes are not needed any more.
    ReleaseInput();

    if (!m_bFailed) {
        FinishRecord();
        m_kPackedLinks.Rewind();
        for (uint32_t i = 0; i < m_uiEntryCount; ++i) {
            LinkEntry& rkEntry = Entry(i);
            NiLinkRecord* pkRecord = NextRecord(i);
            if (!rkEntry.m_pkObject) continue;
            m_pkCurrentRecord = pkRecord;
            rkEntry.m_pkObject->ResolveLinks(*this);
            if (m_bFailed) break;
        }
    }
    if (!m_bFailed) {
        m_kPackedLinks.Rewind();
        for (uint32_t i = 0; i < m_uiEntryCount; ++i) {
            LinkEntry& rkEntry = Entry(i);
            NiLinkRecord* pkRecord = NextRecord(i);
            if (!rkEntry.m_pkObject) continue;
            m_pkCurrentRecord = pkRecord;
            rkEntry.m_pkObject->AfterLinks(*this);
            if (m_bFailed) break;
        }
    }
    // Every object read is still held by the load here.
    RunOnceLinkedSteps();
    bool bSucceeded = !m_bFailed;
    ReleaseLoadState();
    return bSucceeded;
}

void NiStream::ReleaseInput() {
    if (m_pkInputFile) std::fclose(m_pkInputFile);
    m_pkInputFile = nullptr;
    std::vector<uint8_t>().swap(m_kInputBuffer);
    m_pucWindow = nullptr;
    m_uiWindowSize = 0;
    m_uiWindowPos = 0;
    m_uiWindowStart = 0;
    m_uiInputSize = 0;
}

void NiStream::ReleaseLoadState() {
    ReleaseInput();
    ClearLinkMap();
    for (auto& rkMarks : m_akLoadMarks) std::unordered_set<const void*>().swap(rkMarks);
    m_kLoadStates.clear();
    std::vector<std::function<void(const NiHeldObjects&)>>().swap(m_kOnceLinkedSteps);
    // Objects that nothing else took a reference to are deleted here (those held by
    // link entries went with the map).
    m_spStartedObject = nullptr;
    std::vector<NiRef<NiObject>> kRead;
    kRead.swap(m_kReadObjects);
    kRead.clear();
    // From now on the arena lives as long as the objects and arrays in it.
    if (m_pkArena) m_pkArena->Release();
    m_pkArena = nullptr;
}

uint32_t NiStream::GetTopLevelCount() const { return static_cast<uint32_t>(m_kTopLevel.size()); }

NiObject* NiStream::TopLevelObject(uint32_t uiIndex) const {
    return uiIndex < m_kTopLevel.size() ? m_kTopLevel[uiIndex].Get() : nullptr;
}

bool NiStream::IsVersionAbove(const char* pcVersion) const {
    return std::strcmp(m_kVersion.c_str(), pcVersion ? pcVersion : "") > 0;
}

bool NiStream::IsVersionBelow(const char* pcVersion) const {
    return std::strcmp(m_kVersion.c_str(), pcVersion ? pcVersion : "") < 0;
}

// ------------------------------------------------------------------------------ reads

bool NiStream::TakeSlow(void* pvDest, std::size_t uiBytes) {
    if (!m_bFailed && uiBytes <= GetRemainingBytes()) {
        // The bytes run past the window: the rest of it, then the next chunks of the file.
        uint8_t* pucDest = static_cast<uint8_t*>(pvDest);
        for (;;) {
            std::size_t uiHere = m_uiWindowSize - m_uiWindowPos;
            if (uiHere > uiBytes) uiHere = uiBytes;
            if (uiHere) std::memcpy(pucDest, m_pucWindow + m_uiWindowPos, uiHere);
            pucDest += uiHere;
            m_uiWindowPos += uiHere;
            uiBytes -= uiHere;
            if (uiBytes == 0) return true;
            if (!m_pkInputFile) break;
            m_uiWindowStart += m_uiWindowSize;
            m_uiWindowPos = 0;
            m_uiWindowSize = 0;
            if (uiBytes >= m_kInputBuffer.size()) {
                // A long array goes straight from the file to its place, whole buffers of it.
                const std::size_t uiDirect = uiBytes - uiBytes % m_kInputBuffer.size();
                const std::size_t uiGot = std::fread(pucDest, 1, uiDirect, m_pkInputFile);
                pucDest += uiGot;
                uiBytes -= uiGot;
                m_uiWindowStart += uiGot;
                if (uiGot < uiDirect) {
                    m_uiInputSize = m_uiWindowStart;
                    break;
                }
                if (uiBytes == 0) return true;
            }
            m_uiWindowSize = std::fread(m_kInputBuffer.data(), 1, m_kInputBuffer.size(), m_pkInputFile);
            // A file that became shorter than it was when opened.
            if (m_uiWindowSize == 0) {
                m_uiInputSize = m_uiWindowStart;
                break;
            }
        }
        pvDest = pucDest;
    }
    if (uiBytes) std::memset(pvDest, 0, uiBytes);
    if (!m_bFailed) {
        std::string kText = "unexpected end of file";
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_TRUNCATED, kText.c_str());
    }
    return false;
}

std::size_t NiStream::GetRemainingBytes() const {
    return static_cast<std::size_t>(m_uiInputSize - (m_uiWindowStart + m_uiWindowPos));
}

namespace {

constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

// Values arrive little-endian; a big-endian host turns them round in place.
template <class T>
void FromLittleEndian(T* pValues, std::size_t uiCount) {
    if constexpr (!LITTLE_ENDIAN_HOST && sizeof(T) > 1) {
        for (std::size_t i = 0; i < uiCount; ++i) {
            uint8_t* puc = reinterpret_cast<uint8_t*>(pValues + i);
            std::reverse(puc, puc + sizeof(T));
        }
    } else {
        (void)pValues;
        (void)uiCount;
    }
}

}  // namespace

bool NiStream::ReadUInt8(uint8_t& ruiValue) { return Take(&ruiValue, 1); }

bool NiStream::ReadInt8(int8_t& riValue) { return Take(&riValue, 1); }

bool NiStream::ReadUInt16(uint16_t& ruiValue) {
    bool bOk = Take(&ruiValue, 2);
    FromLittleEndian(&ruiValue, 1);
    return bOk;
}

bool NiStream::ReadInt16(int16_t& riValue) {
    bool bOk = Take(&riValue, 2);
    FromLittleEndian(&riValue, 1);
    return bOk;
}

bool NiStream::ReadUInt32(uint32_t& ruiValue) {
    bool bOk = Take(&ruiValue, 4);
    FromLittleEndian(&ruiValue, 1);
    return bOk;
}

bool NiStream::ReadInt32(int32_t& riValue) {
    bool bOk = Take(&riValue, 4);
    FromLittleEndian(&riValue, 1);
    return bOk;
}

bool NiStream::ReadFloat(float& rfValue) {
    uint32_t uiBits;
    bool bOk = ReadUInt32(uiBits);
    std::memcpy(&rfValue, &uiBits, sizeof(rfValue));
    return bOk;
}

bool NiStream::ReadDouble(double& rdValue) {
    uint32_t uiLow, uiHigh;
    bool bOk = ReadUInt32(uiLow);
    bOk = ReadUInt32(uiHigh) && bOk;
    uint64_t uiBits = (static_cast<uint64_t>(uiHigh) << 32) | uiLow;
    std::memcpy(&rdValue, &uiBits, sizeof(rdValue));
    return bOk;
}

bool NiStream::ReadBool(bool& rbValue) {
    uint8_t uiValue;
    bool bOk = ReadUInt8(uiValue);
    rbValue = uiValue != 0;
    return bOk;
}

bool NiStream::ReadUInt8Array(uint8_t* puiValues, uint32_t uiCount) {
    return Take(puiValues, uiCount);
}

bool NiStream::ReadUInt16Array(uint16_t* puiValues, uint32_t uiCount) {
    bool bOk = Take(puiValues, static_cast<std::size_t>(uiCount) * 2);
    FromLittleEndian(puiValues, uiCount);
    return bOk;
}

bool NiStream::ReadUInt32Array(uint32_t* puiValues, uint32_t uiCount) {
    bool bOk = Take(puiValues, static_cast<std::size_t>(uiCount) * 4);
    FromLittleEndian(puiValues, uiCount);
    return bOk;
}

bool NiStream::ReadFloatArray(float* pfValues, uint32_t uiCount) {
    static_assert(sizeof(float) == 4);
    bool bOk = Take(pfValues, static_cast<std::size_t>(uiCount) * 4);
    FromLittleEndian(pfValues, uiCount);
    return bOk;
}

bool NiStream::ReadBytes(void* pvDest, uint32_t uiBytes) { return Take(pvDest, uiBytes); }

bool NiStream::ReadString(char*& rpcText) {
    rpcText = nullptr;
    int32_t iLength = 0;
    if (!ReadInt32(iLength)) return false;
    if (iLength < 1) return true;
    std::size_t uiLength = static_cast<std::size_t>(iLength);
    if (uiLength > GetRemainingBytes()) {
        // Refused before allocating: a length the data cannot hold.
        std::string kText = Format("string length %d beyond the end of file", iLength);
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_TRUNCATED, kText.c_str());
        return false;
    }
    rpcText = new char[uiLength + 1];
    Take(rpcText, uiLength);
    rpcText[uiLength] = '\0';
    return true;
}

bool NiStream::ReadStringInto(std::string& rkText) {
    rkText.clear();
    int32_t iLength = 0;
    if (!ReadInt32(iLength)) return false;
    if (iLength < 1) return true;
    std::size_t uiLength = static_cast<std::size_t>(iLength);
    if (uiLength > GetRemainingBytes()) {
        // Refused before allocating: a length the data cannot hold.
        std::string kText = Format("string length %d beyond the end of file", iLength);
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_TRUNCATED, kText.c_str());
        return false;
    }
    rkText.resize(uiLength);
    Take(rkText.data(), uiLength);
    // As ReadString's text reads: up to its first zero byte.
    rkText.resize(std::strlen(rkText.c_str()));
    return true;
}

bool NiStream::ReadLinkId(uint32_t& ruiLinkId) { return ReadUInt32(ruiLinkId); }

bool NiStream::ReadLinkIdToRecord() {
    uint32_t uiLinkId = 0;
    bool bOk = ReadLinkId(uiLinkId);
    if (m_pkCurrentRecord) m_pkCurrentRecord->AppendLinkId(uiLinkId);
    return bOk;
}

bool NiStream::CheckCount(uint64_t uiCount, uint64_t uiBytesEach, const char* pcWhat) {
    if (m_bFailed) return false;
    uint64_t uiRemaining = GetRemainingBytes();
    if (uiBytesEach == 0 || uiCount <= uiRemaining / uiBytesEach) return true;
    std::string kText = Format("%s %llu beyond the end of file", pcWhat ? pcWhat : "count",
                               static_cast<unsigned long long>(uiCount));
    if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
    Fail(NI_STREAM_BAD_VALUE, kText.c_str());
    return false;
}

// ------------------------------------------------------------------------------ writes

void NiStream::PutSlow(const void* pvSource, std::size_t uiBytes) {
    if (m_pkOutputFile) {
        // A save to a file sends the buffer on and reuses it; bytes that would not fit
        // in it go straight to the file.
        FlushOutput();
        if (uiBytes >= m_kOutput.size()) {
            if (std::fwrite(pvSource, 1, uiBytes, m_pkOutputFile) != uiBytes && !m_bFailed) {
                Fail(NI_STREAM_CANNOT_SAVE,
                     Format("%s %s", m_kFileName.c_str(), "cannot save file").c_str());
            }
            return;
        }
    } else {
        // A save to memory doubles its buffer.
        std::size_t uiSize = m_kOutput.size() ? m_kOutput.size() : FILE_CHUNK_BYTES / 16;
        while (uiSize - m_uiOutputUsed < uiBytes) uiSize *= 2;
        m_kOutput.resize(uiSize);
    }
    std::memcpy(m_kOutput.data() + m_uiOutputUsed, pvSource, uiBytes);
    m_uiOutputUsed += uiBytes;
}

bool NiStream::FlushOutput() {
    if (!m_pkOutputFile) return true;
    bool bOk = std::fwrite(m_kOutput.data(), 1, m_uiOutputUsed, m_pkOutputFile) == m_uiOutputUsed;
    m_uiOutputUsed = 0;
    if (!bOk && !m_bFailed) {
        Fail(NI_STREAM_CANNOT_SAVE, Format("%s %s", m_kFileName.c_str(), "cannot save file").c_str());
    }
    return bOk;
}

namespace {

// Little-endian copies of values for the writer (the values themselves on such a host).
template <class T>
void PutArray(NiStream& kStream, const T* pValues, uint32_t uiCount,
              void (NiStream::*pfnPut)(const void*, uint32_t)) {
    if constexpr (LITTLE_ENDIAN_HOST || sizeof(T) == 1) {
        (kStream.*pfnPut)(pValues, static_cast<uint32_t>(uiCount * sizeof(T)));
    } else {
        for (uint32_t i = 0; i < uiCount; ++i) {
            T kValue = pValues[i];
            uint8_t* puc = reinterpret_cast<uint8_t*>(&kValue);
            std::reverse(puc, puc + sizeof(T));
            (kStream.*pfnPut)(&kValue, sizeof(T));
        }
    }
}

}  // namespace

void NiStream::WriteUInt8(uint8_t uiValue) { Put(&uiValue, 1); }

void NiStream::WriteInt8(int8_t iValue) { Put(&iValue, 1); }

void NiStream::WriteUInt16(uint16_t uiValue) { PutArray(*this, &uiValue, 1, &NiStream::WriteBytes); }

void NiStream::WriteInt16(int16_t iValue) { WriteUInt16(static_cast<uint16_t>(iValue)); }

void NiStream::WriteUInt32(uint32_t uiValue) { PutArray(*this, &uiValue, 1, &NiStream::WriteBytes); }

void NiStream::WriteInt32(int32_t iValue) { WriteUInt32(static_cast<uint32_t>(iValue)); }

void NiStream::WriteFloat(float fValue) {
    uint32_t uiBits;
    std::memcpy(&uiBits, &fValue, sizeof(uiBits));
    WriteUInt32(uiBits);
}

void NiStream::WriteDouble(double dValue) {
    uint64_t uiBits;
    std::memcpy(&uiBits, &dValue, sizeof(uiBits));
    WriteUInt32(static_cast<uint32_t>(uiBits));
    WriteUInt32(static_cast<uint32_t>(uiBits >> 32));
}

void NiStream::WriteBool(bool bValue) { WriteUInt8(bValue ? 1 : 0); }

void NiStream::WriteUInt8Array(const uint8_t* puiValues, uint32_t uiCount) {
    Put(puiValues, uiCount);
}

void NiStream::WriteUInt16Array(const uint16_t* puiValues, uint32_t uiCount) {
    PutArray(*this, puiValues, uiCount, &NiStream::WriteBytes);
}

void NiStream::WriteUInt32Array(const uint32_t* puiValues, uint32_t uiCount) {
    PutArray(*this, puiValues, uiCount, &NiStream::WriteBytes);
}

void NiStream::WriteFloatArray(const float* pfValues, uint32_t uiCount) {
    PutArray(*this, pfValues, uiCount, &NiStream::WriteBytes);
}

void NiStream::WriteBytes(const void* pvSource, uint32_t uiBytes) { Put(pvSource, uiBytes); }

void NiStream::WriteString(const char* pcText) {
    std::size_t uiLength = pcText ? std::strlen(pcText) : 0;
    WriteUInt32(static_cast<uint32_t>(uiLength));
    Put(pcText, uiLength);
}

void NiStream::WriteLinkId(const NiObject* pkObject) { WriteUInt32(GetLinkIdFor(pkObject)); }

// ------------------------------------------------------------------------------ link records

uint32_t* NiLinkIdArena::Allocate(uint32_t uiCount) {
    if (uiCount > BLOCK_IDS / 4) {
        // A long list gets a block of its own; the current block stays in use.
        m_kBlocks.emplace_back(new uint32_t[uiCount]);
        return m_kBlocks.back().get();
    }
    if (uiCount > m_uiLeft) {
        m_kBlocks.emplace_back(new uint32_t[BLOCK_IDS]);
        m_puiNext = m_kBlocks.back().get();
        m_uiLeft = BLOCK_IDS;
    }
    uint32_t* puiIds = m_puiNext;
    m_puiNext += uiCount;
    m_uiLeft -= uiCount;
    return puiIds;
}

void NiLinkIdArena::Release() {
    std::vector<std::unique_ptr<uint32_t[]>>().swap(m_kBlocks);
    m_puiNext = nullptr;
    m_uiLeft = 0;
}

NiLinkRecord::~NiLinkRecord() {
    if (OnHeap()) delete[] m_puiIds;
}

void NiLinkRecord::UseArena(NiLinkIdArena* pkArena) {
    if (OnHeap()) {
        uint32_t* puiIds = pkArena->Allocate(m_uiCapacity);
        std::memcpy(puiIds, m_puiIds, static_cast<std::size_t>(m_uiCount) * sizeof(uint32_t));
        delete[] m_puiIds;
        m_puiIds = puiIds;
    }
    m_pkArena = pkArena;
}

void NiLinkRecord::Grow(uint32_t uiCount) {
    if (uiCount > m_uiCapacity) {
        uint64_t uiWanted = static_cast<uint64_t>(m_uiCapacity) * 2;
        if (uiWanted < uiCount) uiWanted = uiCount;
        if (uiWanted > UINT32_MAX) uiWanted = UINT32_MAX;
        const uint32_t uiCapacity = static_cast<uint32_t>(uiWanted);
        uint32_t* puiIds = m_pkArena ? m_pkArena->Allocate(uiCapacity) : new uint32_t[uiCapacity];
        std::memcpy(puiIds, m_puiIds, static_cast<std::size_t>(m_uiCount) * sizeof(uint32_t));
        if (OnHeap()) delete[] m_puiIds;
        m_puiIds = puiIds;
        m_uiCapacity = uiCapacity;
    }
    std::fill(m_puiIds + m_uiCount, m_puiIds + uiCount, 0u);
    m_uiCount = uiCount;
}

void NiLinkRecord::ReleaseIds() {
    if (OnHeap()) delete[] m_puiIds;
    m_puiIds = m_auiInline;
    m_uiCount = 0;
    m_uiCapacity = INLINE_IDS;
}

namespace {
// One packed number (see PackedLinks); most take a byte.
inline void WritePackedNumber(uint8_t*& rpuc, uint32_t uiValue) {
    while (uiValue >= 0x80) {
        *rpuc++ = static_cast<uint8_t>(uiValue | 0x80);
        uiValue >>= 7;
    }
    *rpuc++ = static_cast<uint8_t>(uiValue);
}
}  // namespace

void NiStream::PackedLinks::Append(uint32_t uiIndex, const NiLinkRecord* pkRecord,
                                   NiLoadArena& rkScratch) {
    const uint32_t uiCount = pkRecord ? pkRecord->m_uiCount : 0;
    // The item's number, the number of ids kept, the ids: five bytes at most each.
    const std::size_t uiMost = 5 * (static_cast<std::size_t>(uiCount) + 2);
    if (m_kBlocks.empty() || m_kBlocks.back().m_uiCapacity - m_kBlocks.back().m_uiUsed < uiMost) {
        const std::size_t uiCapacity = uiMost > BLOCK_BYTES ? uiMost : BLOCK_BYTES;
        m_kBlocks.push_back(Block{static_cast<uint8_t*>(rkScratch.Allocate(uiCapacity, 16)), uiCapacity, 0});
    }
    Block& rkBlock = m_kBlocks.back();
    uint8_t* const pucStart = rkBlock.m_pucBytes + rkBlock.m_uiUsed;
    uint8_t* puc = pucStart;
    if (!pkRecord) {
        *puc++ = 0;
    } else {
        WritePackedNumber(puc, uiCount + 1);
        if (uiCount > 0) {
            const uint32_t* const puiIds = pkRecord->m_puiIds;
            const uint32_t uiFirst = puiIds[0] ^ (uiIndex + 1);
            uint32_t uiKept = uiCount;
            while (uiKept > 1 && puiIds[uiKept - 1] == 0) --uiKept;
            if (uiKept == 1 && uiFirst == 0) uiKept = 0;
            WritePackedNumber(puc, uiKept);
            if (uiKept > 0) WritePackedNumber(puc, uiFirst);
            for (uint32_t i = 1; i < uiKept; ++i) WritePackedNumber(puc, puiIds[i]);
        }
    }
    rkBlock.m_uiUsed += static_cast<std::size_t>(puc - pucStart);
}

void NiStream::PackedLinks::Rewind() {
    m_uiReadBlock = 0;
    m_uiReadPos = 0;
}

namespace {
// One packed number (see PackedLinks); most take a byte.
inline uint32_t ReadPackedNumber(const uint8_t*& rpuc) {
    uint32_t uiValue = *rpuc++;
    if (uiValue < 0x80) return uiValue;
    uiValue &= 0x7f;
    for (uint32_t uiShift = 7;; uiShift += 7) {
        const uint8_t ucByte = *rpuc++;
        uiValue |= static_cast<uint32_t>(ucByte & 0x7f) << uiShift;
        if (!(ucByte & 0x80)) return uiValue;
    }
}
}  // namespace

bool NiStream::PackedLinks::Next(uint32_t uiIndex, NiLinkRecord& rkRecord) {
    while (m_uiReadBlock < m_kBlocks.size() && m_uiReadPos == m_kBlocks[m_uiReadBlock].m_uiUsed) {
        ++m_uiReadBlock;
        m_uiReadPos = 0;
    }
    if (m_uiReadBlock == m_kBlocks.size()) return false;
    const uint8_t* const pucBlock = m_kBlocks[m_uiReadBlock].m_pucBytes;
    const uint8_t* puc = pucBlock + m_uiReadPos;
    const uint32_t uiItem = ReadPackedNumber(puc);
    if (uiItem > 0) {
        const uint32_t uiCount = uiItem - 1;
        rkRecord.Clear();
        if (uiCount > rkRecord.m_uiCapacity) rkRecord.Grow(uiCount);
        rkRecord.m_uiCount = uiCount;
        if (uiCount > 0) {
            uint32_t* const puiIds = rkRecord.m_puiIds;
            const uint32_t uiKept = ReadPackedNumber(puc);
            for (uint32_t i = 0; i < uiKept; ++i) puiIds[i] = ReadPackedNumber(puc);
            for (uint32_t i = uiKept; i < uiCount; ++i) puiIds[i] = 0;
            puiIds[0] ^= uiIndex + 1;
        }
    }
    m_uiReadPos = static_cast<std::size_t>(puc - pucBlock);
    return uiItem > 0;
}

void NiStream::PackedLinks::Release() {
    std::vector<Block>().swap(m_kBlocks);
    Rewind();
}

void NiStream::FinishRecord() {
    for (; m_uiPackedEntries < m_uiEntryCount; ++m_uiPackedEntries) {
        const bool bPlain = m_uiPackedEntries + 1 == m_uiPendingEntry;
        m_kPackedLinks.Append(m_uiPackedEntries, bPlain ? &m_kPlainRecord : nullptr, m_kScratch);
    }
    m_uiPendingEntry = 0;
}

NiLinkRecord* NiStream::NextRecord(uint32_t uiIndex) {
    if (m_kPackedLinks.Next(uiIndex, m_kPlainRecord)) return &m_kPlainRecord;
    if (!m_kOwnedRecordOf.empty()) {
        auto kIter = m_kOwnedRecordOf.find(uiIndex);
        if (kIter != m_kOwnedRecordOf.end()) return kIter->second;
    }
    m_kPlainRecord.Clear();
    return &m_kPlainRecord;
}

// ------------------------------------------------------------------------------ links

void NiStream::StartObject(NiObject* pkObject, NiLinkRecord* pkLinkRecord) {
    // The object started before, when a create function starts two.
    FinishRecord();
    if (m_spStartedObject) m_kReadObjects.push_back(std::move(m_spStartedObject));
    m_spStartedObject = pkObject;
    if (pkLinkRecord) {
        m_kOwnedRecords.emplace_back(pkLinkRecord);
        pkLinkRecord->UseArena(&m_kLinkIdArena);
    } else {
        m_kPlainRecord.Clear();
        pkLinkRecord = &m_kPlainRecord;
    }
    m_pkPendingRecord = pkLinkRecord;
    m_pkCurrentRecord = pkLinkRecord;
}

NiStream::LinkEntry* NiStream::FindLinkEntry(uint32_t uiLinkId) const {
    if (uiLinkId != 0 && uiLinkId <= m_uiSequentialIds) return &Entry(uiLinkId - 1);
    uint32_t uiSlot = 0;
    if (uiLinkId < m_kDenseIndex.size()) {
        uiSlot = m_kDenseIndex[uiLinkId];
    } else if (!m_kSparseIndex.empty()) {
        auto kIter = m_kSparseIndex.find(uiLinkId);
        if (kIter != m_kSparseIndex.end()) uiSlot = kIter->second;
    }
    return uiSlot ? &Entry(uiSlot - 1) : nullptr;
}

bool NiStream::InsertLink(uint32_t uiLinkId, NiObject* pkObject) {
    // While the ids run 1, 2, 3... in read order (as a file written here numbers its
    // objects), an id tells its entry and needs no index.
    const bool bSequential = m_uiSequentialIds == m_uiEntryCount && uiLinkId == m_uiEntryCount + 1;
    uint32_t* puiSlot = nullptr;
    bool bDuplicate = uiLinkId != 0 && uiLinkId <= m_uiSequentialIds;
    if (!bSequential && !bDuplicate) {
        if (uiLinkId < m_uiDenseLimit) {
            if (uiLinkId >= m_kDenseIndex.size()) {
                // Doubling, up to the most objects the input can hold.
                std::size_t uiSize = m_kDenseIndex.size() * 2;
                if (uiSize < static_cast<std::size_t>(uiLinkId) + 1) uiSize = static_cast<std::size_t>(uiLinkId) + 1;
                if (uiSize > m_uiDenseLimit) uiSize = m_uiDenseLimit;
                m_kDenseIndex.resize(uiSize, 0);
            }
            puiSlot = &m_kDenseIndex[uiLinkId];
        } else {
            puiSlot = &m_kSparseIndex[uiLinkId];
        }
        bDuplicate = *puiSlot != 0;
    }
    if (bDuplicate) {
        std::string kText = Format("duplicate link id %u", uiLinkId);
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_DUPLICATE_LINK, kText.c_str());
        return false;
    }
    if ((m_uiEntryCount & (LINK_BLOCK_SIZE - 1)) == 0) {
        m_kEntryBlocks.push_back(
            static_cast<LinkEntry*>(m_kScratch.Allocate(sizeof(LinkEntry) * LINK_BLOCK_SIZE, 16)));
        std::uninitialized_default_construct_n(m_kEntryBlocks.back(), LINK_BLOCK_SIZE);
    }
    Entry(m_uiEntryCount) = LinkEntry{pkObject};
    if (pkObject) {
        // The entry holds the object from now on (the started object's hold moves here).
        pkObject->AddRef();
        if (m_spStartedObject.Get() == pkObject) m_spStartedObject = nullptr;
    }
    // The record being read is this entry's; any other entry gets an empty one.
    if (m_pkPendingRecord && m_pkPendingRecord == m_pkCurrentRecord) {
        if (m_pkPendingRecord == &m_kPlainRecord) m_uiPendingEntry = m_uiEntryCount + 1;
        else m_kOwnedRecordOf[m_uiEntryCount] = m_pkPendingRecord;
        m_pkPendingRecord = nullptr;
    }
    if (puiSlot) *puiSlot = m_uiEntryCount + 1;
    else ++m_uiSequentialIds;
    ++m_uiEntryCount;
    return true;
}

NiObject* NiStream::LookupLink(uint32_t uiLinkId) const {
    if (uiLinkId == 0) return nullptr;
    LinkEntry* pkEntry = FindLinkEntry(uiLinkId);
    return pkEntry ? pkEntry->m_pkObject : nullptr;
}

void NiStream::ReplaceLinkedObject(uint32_t uiLinkId, NiObject* pkObject) {
    LinkEntry* pkEntry = FindLinkEntry(uiLinkId);
    if (!pkEntry) return;
    // The replaced object is still held until the load ends.
    if (pkObject) pkObject->AddRef();
    if (NiObject* pkOld = pkEntry->m_pkObject) {
        m_kReadObjects.emplace_back(pkOld);
        pkOld->DecRefCount();
    }
    pkEntry->m_pkObject = pkObject;
}

uint32_t NiStream::HashLinkId(uint32_t uiLinkId) {
    static const double s_dMultiplier = (std::sqrt(5.0) - 1.0) * 0.5;
    static const double s_dBuckets = static_cast<double>(LINK_BUCKET_COUNT);
    double dProduct = static_cast<double>(uiLinkId) * s_dMultiplier;
    double dFraction = std::fmod(dProduct, 1.0);
    uint32_t uiBucket = static_cast<uint32_t>(std::floor(dFraction * s_dBuckets));
    return uiBucket < LINK_BUCKET_COUNT ? uiBucket : LINK_BUCKET_COUNT - 1;
}

void NiStream::ClearLinkMap() {
    // The entries' objects are let go in read order.
    std::vector<LinkEntry*> kBlocks;
    kBlocks.swap(m_kEntryBlocks);
    const uint32_t uiEntries = m_uiEntryCount;
    m_uiEntryCount = 0;
    m_uiSequentialIds = 0;
    m_uiPendingEntry = 0;
    m_uiPackedEntries = 0;
    for (uint32_t i = 0; i < uiEntries; ++i) {
        if (NiObject* pkObject = kBlocks[i >> LINK_BLOCK_SHIFT][i & (LINK_BLOCK_SIZE - 1)].m_pkObject) {
            pkObject->DecRefCount();
        }
    }
    kBlocks.clear();
    std::vector<uint32_t>().swap(m_kDenseIndex);
    std::unordered_map<uint32_t, uint32_t>().swap(m_kSparseIndex);
    // The records go with the map: the packed ones block by block.
    m_pkCurrentRecord = nullptr;
    m_pkPendingRecord = nullptr;
    m_kPlainRecord.ReleaseIds();
    m_kPackedLinks.Release();
    std::unordered_map<uint32_t, NiLinkRecord*>().swap(m_kOwnedRecordOf);
    std::vector<std::unique_ptr<NiLinkRecord>>().swap(m_kOwnedRecords);
    m_kLinkIdArena.Release();
    m_kScratch.FreeAll();
}

bool NiStream::MarkObject(const void* pvObject, LoadMark eMark) {
    return m_akLoadMarks[eMark].insert(pvObject).second;
}

bool NiStream::IsMarked(const void* pvObject, LoadMark eMark) const {
    return m_akLoadMarks[eMark].count(pvObject) != 0;
}

std::shared_ptr<void> NiStream::GetLoadState(const void* pvKey) const {
    for (const auto& rkState : m_kLoadStates) {
        if (rkState.first == pvKey) return rkState.second;
    }
    return nullptr;
}

void NiStream::SetLoadState(const void* pvKey, std::shared_ptr<void> spState) {
    for (auto& rkState : m_kLoadStates) {
        if (rkState.first == pvKey) {
            rkState.second = std::move(spState);
            return;
        }
    }
    m_kLoadStates.emplace_back(pvKey, std::move(spState));
}

bool NiStream::HoldsThroughLinks(NiObject* const* ppkFrom, std::size_t uiCount,
                                 const NiObject* pkTo) {
    return pkTo && WalkHoldingLinks(ppkFrom, uiCount, pkTo, nullptr);
}

bool NiStream::WalkHoldingLinks(NiObject* const* ppkFrom, std::size_t uiCount,
                                const NiObject* pkStopAt, NiHeldObjects* pkMet) {
    // The writer's collection walks every holding link once; a save in progress keeps
    // its own collection.
    std::vector<NiObject*> kSavedList;
    std::unordered_map<const NiObject*, uint32_t> kSavedIds;
    kSavedList.swap(m_kWriteList);
    kSavedIds.swap(m_kWriteIds);
    bool bMet = false;
    {
        const NiHoldingLinksWalk kHoldingOnly;
        for (std::size_t i = 0; i < uiCount && !bMet; ++i) {
            if (!ppkFrom[i]) continue;
            ppkFrom[i]->CollectForWrite(*this);
            bMet = pkStopAt && m_kWriteIds.count(pkStopAt) != 0;
        }
    }
    if (pkMet) pkMet->m_kObjects.swap(m_kWriteIds);
    kSavedList.swap(m_kWriteList);
    kSavedIds.swap(m_kWriteIds);
    return bMet;
}

void NiStream::OnceLinked(std::function<void(const NiHeldObjects&)> kStep) {
    m_kOnceLinkedSteps.push_back(std::move(kStep));
}

void NiStream::RunOnceLinkedSteps() {
    if (m_kOnceLinkedSteps.empty()) return;
    std::vector<std::function<void(const NiHeldObjects&)>> kSteps;
    kSteps.swap(m_kOnceLinkedSteps);
    // One walk for every step. A failed load's objects are not walked: the failure may
    // be what made the walk unsafe (a tree too deep).
    NiHeldObjects kHeld;
    if (!m_bFailed) {
        std::vector<NiObject*> kTopLevel;
        kTopLevel.reserve(m_kTopLevel.size());
        for (const NiRef<NiObject>& rspTop : m_kTopLevel) kTopLevel.push_back(rspTop.Get());
        WalkHoldingLinks(kTopLevel.data(), kTopLevel.size(), nullptr, &kHeld);
    }
    for (const auto& rkStep : kSteps) rkStep(kHeld);
}

void NiStream::FailWrongLinkClass(const NiObject* pkObject, const char* pcExpected) {
    std::string kText = Format("link names a %s where a %s is expected", pkObject->GetClassName(),
                               pcExpected);
    Fail(NI_STREAM_WRONG_LINK_CLASS, kText.c_str());
}

// ------------------------------------------------------------------------------ shared objects

void NiStream::AddSharedObject(const char* pcName, NiObject* pkObject) {
    m_kSharedObjects.SetAt(pcName, NiRef<NiObject>(pkObject));
}

NiObject* NiStream::FindSharedObject(const char* pcName) const {
    NiRef<NiObject> spObject;
    return m_kSharedObjects.GetAt(pcName, spObject) ? spObject.Get() : nullptr;
}

bool NiStream::FindReferencedFile(char*& rpcPath) const {
    if (!rpcPath) return false;
    NiPathParts kParts;
    kParts.Split(rpcPath);

    std::vector<std::string> kCandidates;
    kCandidates.emplace_back(rpcPath);
    NiPathParts kNameOnly;
    kNameOnly.m_kFileName = kParts.m_kFileName;
    kNameOnly.m_kExtension = kParts.m_kExtension;
    kCandidates.push_back(kNameOnly.Merge());
    NiPathParts kOwnFolder;
    if (!m_kFileName.empty()) kOwnFolder.Split(m_kFileName.c_str());
    kOwnFolder.m_kFileName = kParts.m_kFileName;
    kOwnFolder.m_kExtension = kParts.m_kExtension;
    kCandidates.push_back(kOwnFolder.Merge());

    for (const std::string& kCandidate : kCandidates) {
        if (!kCandidate.empty() && NiFileAccess(kCandidate.c_str(), 0) == 0) {
            char* pcFound = CopyText(kCandidate);
            delete[] rpcPath;
            rpcPath = pcFound;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------------------ writing

void NiStream::AddTopLevelObject(NiObject* pkObject) {
    if (!pkObject) return;
    for (const NiRef<NiObject>& rspTop : m_kTopLevel) {
        if (rspTop.Get() == pkObject) return;
    }
    m_kTopLevel.emplace_back(pkObject);
}

bool NiStream::RegisterObjectForWrite(NiObject* pkObject) {
    if (!pkObject) return false;
    auto kResult = m_kWriteIds.emplace(pkObject, static_cast<uint32_t>(m_kWriteList.size() + 1));
    if (!kResult.second) return false;
    m_kWriteList.push_back(pkObject);
    return true;
}

uint32_t NiStream::GetLinkIdFor(const NiObject* pkObject) const {
    if (!pkObject) return 0;
    auto kIter = m_kWriteIds.find(pkObject);
    return kIter == m_kWriteIds.end() ? 0 : kIter->second;
}

bool NiStream::WriteAll() {
    m_bFailed = false;
    m_uiOutputUsed = 0;
    m_kWriteList.clear();
    m_kWriteIds.clear();
    for (const NiRef<NiObject>& rspTop : m_kTopLevel) rspTop->CollectForWrite(*this);
    std::unordered_set<const NiObject*> kTopLevelSet;
    for (const NiRef<NiObject>& rspTop : m_kTopLevel) kTopLevelSet.insert(rspTop.Get());

    Put(HEADER_TEXT, std::strlen(HEADER_TEXT));
    WriteUInt8('\n');
    // Free text of the fixed lengths the reader checks.
    static const char* const s_apcLines[3] = {
        "Scene objects, written by the engine's writer.", "Little-endian records.",
        "Links are 1, 2, 3.."};
    for (std::size_t i = 0; i < 3; ++i) {
        std::string kLine = s_apcLines[i];
        kLine.resize(HEADER_LINE_LENGTHS[i], '.');
        Put(kLine.data(), kLine.size());
        WriteUInt8('\n');
    }

    for (NiObject* pkObject : m_kWriteList) {
        if (kTopLevelSet.count(pkObject)) WriteString(TOP_LEVEL_MARKER);
        pkObject->WriteToStream(*this);
    }
    WriteString(END_MARKER);
    m_kWriteList.clear();
    m_kWriteIds.clear();
    return !m_bFailed;
}

bool NiStream::SaveToMemory(std::vector<uint8_t>& rkBytes) {
    m_pkOutputFile = nullptr;
    // The caller's buffer is written into, so a buffer saved into again needs no new
    // memory.
    m_kOutput.swap(rkBytes);
    m_kOutput.resize(m_kOutput.capacity());
    bool bOk = WriteAll();
    m_kOutput.resize(m_uiOutputUsed);
    rkBytes.swap(m_kOutput);
    std::vector<uint8_t>().swap(m_kOutput);
    m_uiOutputUsed = 0;
    return bOk;
}

bool NiStream::SaveFile(const char* pcFileName) {
    if (pcFileName) m_kFileName = pcFileName;
    m_bFailed = false;
    std::FILE* pkFile = std::fopen(m_kFileName.c_str(), "wb");
    if (!pkFile) {
        Fail(NI_STREAM_CANNOT_SAVE, Format("%s %s", m_kFileName.c_str(), "cannot save file").c_str());
        return false;
    }
    // The records go out a buffer at a time, never as a whole copy in memory.
    std::setvbuf(pkFile, nullptr, _IONBF, 0);
    m_pkOutputFile = pkFile;
    m_kOutput.resize(FILE_CHUNK_BYTES);
    bool bOk = WriteAll();
    bOk = FlushOutput() && bOk;
    m_pkOutputFile = nullptr;
    std::vector<uint8_t>().swap(m_kOutput);
    if (std::fclose(pkFile) != 0) bOk = false;
    if (!bOk && !m_bFailed) {
        Fail(NI_STREAM_CANNOT_SAVE, Format("%s %s", m_kFileName.c_str(), "cannot save file").c_str());
    }
    return bOk && !m_bFailed;
}

// ------------------------------------------------------------------------------ failures

void NiStream::Fail(int32_t iCode, const char* pcText) {
    if (m_bFailed) return;
    m_bFailed = true;
    NiStreamErrorCode = iCode;
    std::snprintf(NiStreamErrorText, sizeof(NiStreamErrorText), "%s", pcText ? pcText : "");
}
