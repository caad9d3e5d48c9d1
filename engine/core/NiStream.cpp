// NiStream: header check, record loop, link passes, primitive reads and writes, and the
// whole-file writer.
#include "engine/core/NiStream.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/NiSystem.h"

int32_t NiStreamErrorCode = 0;
char NiStreamErrorText[256] = {};

namespace {

constexpr const char* TOP_LEVEL_MARKER = "Top Level Object";
constexpr const char* END_MARKER = "End Of File";
// The three lines after the header have these lengths (line feed not counted).
constexpr std::size_t HEADER_LINE_LENGTHS[3] = {47, 23, 19};
// The header characters that every version shares (up to and including "Version ").
constexpr std::size_t HEADER_PREFIX_LENGTH = 32;
constexpr std::size_t FILE_BUFFER_SIZE = 10240;

// Reads the bytes of a load held in memory, for the line reader.
class MemoryInput : public NiBinaryStream {
public:
    MemoryInput(const std::vector<uint8_t>& kData, std::size_t& ruiPos)
        : m_kData(kData), m_ruiPos(ruiPos) {}
    bool IsGood() const override { return true; }
    unsigned int Read(void* pvDest, unsigned int uiBytes) override {
        std::size_t uiLeft = m_kData.size() - m_ruiPos;
        std::size_t uiCount = uiBytes < uiLeft ? uiBytes : uiLeft;
        if (uiCount) std::memcpy(pvDest, m_kData.data() + m_ruiPos, uiCount);
        m_ruiPos += uiCount;
        return static_cast<unsigned int>(uiCount);
    }
    unsigned int Write(const void*, unsigned int) override { return 0; }

private:
    const std::vector<uint8_t>& m_kData;
    std::size_t& m_ruiPos;
};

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

struct NiStream::LinkEntry {
    uint32_t m_uiLinkId;
    NiObject* m_pkObject;
    std::unique_ptr<NiLinkRecord> m_spRecord;
    LinkEntry* m_pkNext;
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

bool NiStream::LoadFile(const char* pcFileName) {
    if (pcFileName) m_kFileName = pcFileName;
    m_bFailed = false;
    NiBufferedFile kFile(m_kFileName.c_str(), NiBufferedFile::READ,
                         static_cast<unsigned int>(FILE_BUFFER_SIZE));
    if (!kFile.IsGood()) {
        Fail(NI_STREAM_CANNOT_OPEN, Format("%s %s", m_kFileName.c_str(), "cannot load file").c_str());
        return false;
    }
    return LoadFromInput(kFile);
}

bool NiStream::LoadFromInput(NiBinaryStream& kInput) {
    m_kInput.clear();
    uint8_t aucChunk[FILE_BUFFER_SIZE];
    for (;;) {
        unsigned int uiRead = kInput.Read(aucChunk, sizeof(aucChunk));
        if (uiRead == 0) break;
        m_kInput.insert(m_kInput.end(), aucChunk, aucChunk + uiRead);
    }
    return LoadObjects();
}

bool NiStream::LoadFromMemory(const void* pvData, std::size_t uiBytes) {
    const uint8_t* pucData = static_cast<const uint8_t*>(pvData);
    if (pucData && uiBytes) m_kInput.assign(pucData, pucData + uiBytes);
    else m_kInput.clear();
    return LoadObjects();
}

bool NiStream::ReadHeaderFrom(NiBinaryStream& kInput) {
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
    m_uiInputPos = 0;
    m_kCurrentClass.clear();
    MemoryInput kInput(m_kInput, m_uiInputPos);
    if (!ReadHeaderFrom(kInput)) {
        ReleaseLoadState();
        return false;
    }

    // The header passed: the previous load's objects go.
    m_kTopLevel.clear();
    m_kObjectList.clear();

    for (;;) {
        char* pcName = nullptr;
        if (!ReadString(pcName)) break;
        std::string kName = pcName ? pcName : "";
        delete[] pcName;
        if (kName == END_MARKER) break;

        bool bTopLevel = false;
        if (kName == TOP_LEVEL_MARKER) {
            bTopLevel = true;
            if (!ReadString(pcName)) break;
            kName = pcName ? pcName : "";
            delete[] pcName;
        }
        if (kName.empty()) {
            Fail(NI_STREAM_BAD_VALUE, "missing class name");
            break;
        }

        NiCreateFunction pfnCreate = NiClassLoaderMap::Find(kName.c_str());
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
        if (bTopLevel) {
            bool bPresent = false;
            for (const NiRef<NiObject>& rspTop : m_kTopLevel) bPresent |= rspTop.Get() == pkObject;
            if (!bPresent) m_kTopLevel.emplace_back(pkObject);
        }
        m_pkCurrentRecord = nullptr;
        m_spPendingRecord.reset();
    }
    m_kCurrentClass.clear();

    if (!m_bFailed) {
        for (uint32_t uiLinkId : m_kObjectList) {
            LinkEntry* pkEntry = FindLinkEntry(uiLinkId);
            if (!pkEntry || !pkEntry->m_pkObject) continue;
            m_pkCurrentRecord = pkEntry->m_spRecord.get();
            pkEntry->m_pkObject->ResolveLinks(*this);
            if (m_bFailed) break;
        }
    }
    if (!m_bFailed) {
        for (uint32_t uiLinkId : m_kObjectList) {
            LinkEntry* pkEntry = FindLinkEntry(uiLinkId);
            if (!pkEntry || !pkEntry->m_pkObject) continue;
            m_pkCurrentRecord = pkEntry->m_spRecord.get();
            pkEntry->m_pkObject->AfterLinks(*this);
            if (m_bFailed) break;
        }
    }
    bool bSucceeded = !m_bFailed;
    ReleaseLoadState();
    return bSucceeded;
}

void NiStream::ReleaseLoadState() {
    ClearLinkMap();
    m_pkCurrentRecord = nullptr;
    m_spPendingRecord.reset();
    // Objects that nothing else took a reference to are deleted here.
    std::vector<NiRef<NiObject>> kRead;
    kRead.swap(m_kReadObjects);
    kRead.clear();
    m_kInput.clear();
    m_kInput.shrink_to_fit();
    m_uiInputPos = 0;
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

bool NiStream::Take(void* pvDest, std::size_t uiBytes) {
    if (!m_bFailed && uiBytes <= m_kInput.size() - m_uiInputPos) {
        if (uiBytes) std::memcpy(pvDest, m_kInput.data() + m_uiInputPos, uiBytes);
        m_uiInputPos += uiBytes;
        return true;
    }
    if (uiBytes) std::memset(pvDest, 0, uiBytes);
    if (!m_bFailed) {
        std::string kText = "unexpected end of file";
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_TRUNCATED, kText.c_str());
    }
    return false;
}

std::size_t NiStream::GetRemainingBytes() const { return m_kInput.size() - m_uiInputPos; }

bool NiStream::ReadUInt8(uint8_t& ruiValue) { return Take(&ruiValue, 1); }

bool NiStream::ReadInt8(int8_t& riValue) {
    uint8_t uiValue;
    bool bOk = ReadUInt8(uiValue);
    riValue = static_cast<int8_t>(uiValue);
    return bOk;
}

bool NiStream::ReadUInt16(uint16_t& ruiValue) {
    uint8_t aucBytes[2];
    bool bOk = Take(aucBytes, 2);
    ruiValue = static_cast<uint16_t>(aucBytes[0] | (aucBytes[1] << 8));
    return bOk;
}

bool NiStream::ReadInt16(int16_t& riValue) {
    uint16_t uiValue;
    bool bOk = ReadUInt16(uiValue);
    riValue = static_cast<int16_t>(uiValue);
    return bOk;
}

bool NiStream::ReadUInt32(uint32_t& ruiValue) {
    uint8_t aucBytes[4];
    bool bOk = Take(aucBytes, 4);
    ruiValue = static_cast<uint32_t>(aucBytes[0]) | (static_cast<uint32_t>(aucBytes[1]) << 8) |
               (static_cast<uint32_t>(aucBytes[2]) << 16) |
               (static_cast<uint32_t>(aucBytes[3]) << 24);
    return bOk;
}

bool NiStream::ReadInt32(int32_t& riValue) {
    uint32_t uiValue;
    bool bOk = ReadUInt32(uiValue);
    riValue = static_cast<int32_t>(uiValue);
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
    bool bOk = true;
    for (uint32_t i = 0; i < uiCount; ++i) bOk = ReadUInt16(puiValues[i]) && bOk;
    return bOk;
}

bool NiStream::ReadUInt32Array(uint32_t* puiValues, uint32_t uiCount) {
    bool bOk = true;
    for (uint32_t i = 0; i < uiCount; ++i) bOk = ReadUInt32(puiValues[i]) && bOk;
    return bOk;
}

bool NiStream::ReadFloatArray(float* pfValues, uint32_t uiCount) {
    bool bOk = true;
    for (uint32_t i = 0; i < uiCount; ++i) bOk = ReadFloat(pfValues[i]) && bOk;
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

void NiStream::Put(const void* pvSource, std::size_t uiBytes) {
    const uint8_t* pucSource = static_cast<const uint8_t*>(pvSource);
    if (uiBytes) m_kOutput.insert(m_kOutput.end(), pucSource, pucSource + uiBytes);
}

void NiStream::WriteUInt8(uint8_t uiValue) { Put(&uiValue, 1); }

void NiStream::WriteInt8(int8_t iValue) { WriteUInt8(static_cast<uint8_t>(iValue)); }

void NiStream::WriteUInt16(uint16_t uiValue) {
    uint8_t aucBytes[2] = {static_cast<uint8_t>(uiValue), static_cast<uint8_t>(uiValue >> 8)};
    Put(aucBytes, 2);
}

void NiStream::WriteInt16(int16_t iValue) { WriteUInt16(static_cast<uint16_t>(iValue)); }

void NiStream::WriteUInt32(uint32_t uiValue) {
    uint8_t aucBytes[4] = {static_cast<uint8_t>(uiValue), static_cast<uint8_t>(uiValue >> 8),
                           static_cast<uint8_t>(uiValue >> 16), static_cast<uint8_t>(uiValue >> 24)};
    Put(aucBytes, 4);
}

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
    for (uint32_t i = 0; i < uiCount; ++i) WriteUInt16(puiValues[i]);
}

void NiStream::WriteUInt32Array(const uint32_t* puiValues, uint32_t uiCount) {
    for (uint32_t i = 0; i < uiCount; ++i) WriteUInt32(puiValues[i]);
}

void NiStream::WriteFloatArray(const float* pfValues, uint32_t uiCount) {
    for (uint32_t i = 0; i < uiCount; ++i) WriteFloat(pfValues[i]);
}

void NiStream::WriteBytes(const void* pvSource, uint32_t uiBytes) { Put(pvSource, uiBytes); }

void NiStream::WriteString(const char* pcText) {
    std::size_t uiLength = pcText ? std::strlen(pcText) : 0;
    WriteUInt32(static_cast<uint32_t>(uiLength));
    Put(pcText, uiLength);
}

void NiStream::WriteLinkId(const NiObject* pkObject) { WriteUInt32(GetLinkIdFor(pkObject)); }

// ------------------------------------------------------------------------------ links

void NiStream::StartObject(NiObject* pkObject, NiLinkRecord* pkLinkRecord) {
    if (pkObject) m_kReadObjects.emplace_back(pkObject);
    m_spPendingRecord.reset(pkLinkRecord ? pkLinkRecord : new NiLinkRecord);
    m_pkCurrentRecord = m_spPendingRecord.get();
}

NiStream::LinkEntry* NiStream::FindLinkEntry(uint32_t uiLinkId) const {
    if (!m_spLinkBuckets) return nullptr;
    for (LinkEntry* p = m_spLinkBuckets[HashLinkId(uiLinkId)]; p; p = p->m_pkNext) {
        if (p->m_uiLinkId == uiLinkId) return p;
    }
    return nullptr;
}

bool NiStream::InsertLink(uint32_t uiLinkId, NiObject* pkObject) {
    if (FindLinkEntry(uiLinkId)) {
        std::string kText = Format("duplicate link id %u", uiLinkId);
        if (!m_kCurrentClass.empty()) kText += " in " + m_kCurrentClass;
        Fail(NI_STREAM_DUPLICATE_LINK, kText.c_str());
        return false;
    }
    if (!m_spLinkBuckets) m_spLinkBuckets.reset(new LinkEntry*[LINK_BUCKET_COUNT]());
    uint32_t uiBucket = HashLinkId(uiLinkId);
    std::unique_ptr<NiLinkRecord> spRecord;
    if (m_spPendingRecord && m_spPendingRecord.get() == m_pkCurrentRecord) {
        spRecord = std::move(m_spPendingRecord);
    } else {
        spRecord = std::make_unique<NiLinkRecord>();
    }
    m_spLinkBuckets[uiBucket] =
        new LinkEntry{uiLinkId, pkObject, std::move(spRecord), m_spLinkBuckets[uiBucket]};
    ++m_uiLinkCount;
    m_kObjectList.push_back(uiLinkId);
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
    pkEntry->m_pkObject = pkObject;
    if (pkObject) m_kReadObjects.emplace_back(pkObject);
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
    if (m_spLinkBuckets && m_uiLinkCount) {
        for (uint32_t i = 0; i < LINK_BUCKET_COUNT; ++i) {
            LinkEntry* pkEntry = m_spLinkBuckets[i];
            m_spLinkBuckets[i] = nullptr;
            while (pkEntry) {
                LinkEntry* pkNext = pkEntry->m_pkNext;
                delete pkEntry;
                pkEntry = pkNext;
            }
        }
    }
    m_uiLinkCount = 0;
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

bool NiStream::SaveToMemory(std::vector<uint8_t>& rkBytes) {
    m_bFailed = false;
    m_kOutput.clear();
    m_kWriteList.clear();
    m_kWriteIds.clear();
    for (const NiRef<NiObject>& rspTop : m_kTopLevel) rspTop->CollectForWrite(*this);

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
        bool bTopLevel = false;
        for (const NiRef<NiObject>& rspTop : m_kTopLevel) bTopLevel |= rspTop.Get() == pkObject;
        if (bTopLevel) WriteString(TOP_LEVEL_MARKER);
        pkObject->WriteToStream(*this);
    }
    WriteString(END_MARKER);

    rkBytes.swap(m_kOutput);
    m_kOutput.clear();
    m_kWriteList.clear();
    m_kWriteIds.clear();
    return !m_bFailed;
}

bool NiStream::SaveFile(const char* pcFileName) {
    if (pcFileName) m_kFileName = pcFileName;
    std::vector<uint8_t> kBytes;
    if (!SaveToMemory(kBytes)) return false;
    std::FILE* pkFile = std::fopen(m_kFileName.c_str(), "wb");
    bool bOk = pkFile && std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    if (pkFile && std::fclose(pkFile) != 0) bOk = false;
    if (!bOk) {
        Fail(NI_STREAM_CANNOT_SAVE, Format("%s %s", m_kFileName.c_str(), "cannot save file").c_str());
    }
    return bOk;
}

// ------------------------------------------------------------------------------ failures

void NiStream::Fail(int32_t iCode, const char* pcText) {
    if (m_bFailed) return;
    m_bFailed = true;
    NiStreamErrorCode = iCode;
    std::snprintf(NiStreamErrorText, sizeof(NiStreamErrorText), "%s", pcText ? pcText : "");
}
