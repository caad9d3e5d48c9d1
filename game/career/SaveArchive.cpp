// The keyed save archive.
#include "game/career/SaveArchive.h"

#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int32_t RESERVED_2 = -1;
// Fixed part of a blob: two flags, six ints, then the name string.
constexpr std::size_t BLOB_FIXED_SIZE = 26;
// Fixed part of an archive header: signature, checksum, section count.
constexpr std::size_t HEADER_FIXED_SIZE = 12;
constexpr int TEXT_CAPACITY = ARCHIVE_TEXT_MAX + 1;
constexpr int COLUMN_NAME_CAPACITY = ARCHIVE_COLUMN_NAME_MAX + 1;

// A checked reader over a byte block: every read fails once the block ends.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* pucBytes, std::size_t uiSize) : m_pucBytes(pucBytes), m_uiSize(uiSize) {}

    bool Int(std::int32_t& iValue)
    {
        if (Remaining() < 4)
            return false;
        std::uint32_t uiValue = 0;
        for (int i = 0; i < 4; ++i)
            uiValue |= static_cast<std::uint32_t>(m_pucBytes[m_uiPos + i]) << (8 * i);
        m_uiPos += 4;
        iValue = static_cast<std::int32_t>(uiValue);
        return true;
    }
    bool Byte(std::uint8_t& ucValue)
    {
        if (Remaining() < 1)
            return false;
        ucValue = m_pucBytes[m_uiPos++];
        return true;
    }
    // A string up to its end byte, cut to iCapacity - 1 characters; false when the block
    // ends before the end byte.
    bool String(std::string& kText, int iCapacity)
    {
        kText.clear();
        while (m_uiPos < m_uiSize) {
            std::uint8_t uc = m_pucBytes[m_uiPos++];
            if (uc == BINARY_STRING_END)
                return true;
            if (static_cast<int>(kText.size()) < iCapacity - 1)
                kText.push_back(static_cast<char>(uc));
        }
        return false;
    }
    std::size_t Remaining() const { return m_uiSize - m_uiPos; }
    std::size_t Position() const { return m_uiPos; }

private:
    const std::uint8_t* m_pucBytes;
    std::size_t m_uiSize;
    std::size_t m_uiPos = 0;
};

class ByteWriter {
public:
    void Int(std::int32_t iValue)
    {
        std::uint32_t uiValue = static_cast<std::uint32_t>(iValue);
        for (int i = 0; i < 4; ++i)
            m_kBytes.push_back(static_cast<std::uint8_t>(uiValue >> (8 * i)));
    }
    void Byte(std::uint8_t ucValue) { m_kBytes.push_back(ucValue); }
    void String(const std::string& kText)
    {
        m_kBytes.insert(m_kBytes.end(), kText.begin(), kText.end());
        m_kBytes.push_back(BINARY_STRING_END);
    }
    void PatchInt(std::size_t uiAt, std::int32_t iValue)
    {
        std::uint32_t uiValue = static_cast<std::uint32_t>(iValue);
        for (int i = 0; i < 4; ++i)
            m_kBytes[uiAt + i] = static_cast<std::uint8_t>(uiValue >> (8 * i));
    }
    std::vector<std::uint8_t> m_kBytes;
};

// Bytes a cell of the type takes at least on disk.
std::size_t MinCellSize(std::int32_t iType)
{
    switch (iType) {
    case CELL_STRING:
    case CELL_BYTE:
    case CELL_BOOL:
        return 1;
    case CELL_INT:
    case CELL_FLOAT:
    case CELL_RAW:
        return 4;
    default:
        return 0;
    }
}

bool ReadCell(ByteCursor& kCursor, std::int32_t iType, ArchiveCell& kCell)
{
    std::int32_t iValue = 0;
    std::uint8_t ucValue = 0;
    switch (iType) {
    case CELL_STRING:
        return kCursor.String(kCell.kText, TEXT_CAPACITY);
    case CELL_INT:
    case CELL_FLOAT:
    case CELL_RAW:
        if (!kCursor.Int(iValue))
            return false;
        kCell.uiBits = static_cast<std::uint32_t>(iValue);
        return true;
    case CELL_BYTE:
        if (!kCursor.Byte(ucValue))
            return false;
        kCell.uiBits = ucValue;
        return true;
    case CELL_BOOL:
        if (!kCursor.Byte(ucValue))
            return false;
        kCell.uiBits = ucValue != 0 ? 1 : 0;
        return true;
    default:
        return true;
    }
}

void WriteCell(ByteWriter& kWriter, std::int32_t iType, const ArchiveCell& kCell)
{
    switch (iType) {
    case CELL_STRING:
        kWriter.String(kCell.kText);
        break;
    case CELL_INT:
    case CELL_FLOAT:
    case CELL_RAW:
        kWriter.Int(static_cast<std::int32_t>(kCell.uiBits));
        break;
    case CELL_BYTE:
    case CELL_BOOL:
        kWriter.Byte(static_cast<std::uint8_t>(kCell.uiBits));
        break;
    default:
        break;
    }
}

std::string CutText(const char* pcText, std::size_t uiMax)
{
    std::string kText = pcText ? pcText : "";
    if (kText.size() > uiMax)
        kText.resize(uiMax);
    return kText;
}

// The parsed archive header.
struct ArchiveHeader {
    std::string kName;
    std::vector<std::int32_t> kOffsets;
    std::int32_t iHeaderLength = 0;
};

// Checks signature, checksum, counts and offsets of a whole archive file: every blob must
// lie inside the file behind the header, in order, and be at least a blob's fixed size.
bool ParseArchiveHeader(const std::uint8_t* pucBytes, std::size_t uiSize, const char* pcSignature,
                        int iCapacity, ArchiveHeader& kHeader)
{
    if (uiSize < HEADER_FIXED_SIZE || std::memcmp(pucBytes, pcSignature, ARCHIVE_SIGNATURE_SIZE) != 0)
        return false;
    ByteCursor kCursor(pucBytes, uiSize);
    std::int32_t iSkip = 0;
    kCursor.Int(iSkip);
    kCursor.Int(iSkip);
    std::int32_t iChecksum = 0;
    std::int32_t iCount = 0;
    if (!kCursor.Int(iChecksum) || iChecksum != ArchiveChecksum(pucBytes, uiSize, iCapacity) ||
        !kCursor.Int(iCount) || iCount < 0)
        return false;
    std::string kSecond;
    if (!kCursor.String(kHeader.kName, TEXT_CAPACITY) || !kCursor.String(kSecond, TEXT_CAPACITY))
        return false;
    // Each offset takes 4 bytes and each blob at least its fixed part.
    if (static_cast<std::size_t>(iCount) > kCursor.Remaining() / (4 + BLOB_FIXED_SIZE))
        return false;
    kHeader.kOffsets.resize(static_cast<std::size_t>(iCount));
    for (std::int32_t& iOffset : kHeader.kOffsets)
        if (!kCursor.Int(iOffset))
            return false;
    if (!kCursor.Int(kHeader.iHeaderLength) ||
        static_cast<std::size_t>(kHeader.iHeaderLength) != kCursor.Position())
        return false;
    std::int64_t llPrevious = kHeader.iHeaderLength;
    for (std::size_t i = 0; i < kHeader.kOffsets.size(); ++i) {
        std::int64_t llOffset = kHeader.kOffsets[i];
        std::int64_t llEnd = i + 1 < kHeader.kOffsets.size() ? kHeader.kOffsets[i + 1]
                                                              : static_cast<std::int64_t>(uiSize);
        if (llOffset != llPrevious || llEnd > static_cast<std::int64_t>(uiSize) ||
            llEnd - llOffset < static_cast<std::int64_t>(BLOB_FIXED_SIZE))
            return false;
        llPrevious = llEnd;
    }
    return true;
}

// A path the file object cannot hold whole would name another file.
bool FitsFileName(const std::string& kPath)
{
    return kPath.size() < CBinaryFile::NAME_CAPACITY;
}

bool ReadWholeFile(const char* pcPath, std::vector<std::uint8_t>& kBytes)
{
    if (!FitsFileName(pcPath))
        return false;
    CBinaryFile kFile;
    kFile.SetFileName(pcPath);
    kFile.SetOpenMode(CBinaryFile::MODE_READ);
    kFile.OpenDataFile();
    if (!kFile.IsOpen())
        return false;
    long lRead = 0;
    const std::uint8_t* pucBytes = kFile.ReadBlock(0, &lRead);
    if (!pucBytes)
        return false;
    kBytes.assign(pucBytes, pucBytes + lRead);
    return true;
}

void (*g_pfnBeforeRename)() = nullptr;
bool g_bDiskSync = true;

} // namespace

bool ReplaceFileWhole(const std::string& kPath, const std::vector<std::uint8_t>& kBytes)
{
    std::string kTarget = KartResolvePathForCreate(kPath.c_str());
    std::size_t uiSlash = kTarget.find_last_of('/');
    std::string kFolder = uiSlash == std::string::npos ? "." : kTarget.substr(0, uiSlash + 1);
    std::string kFileName = uiSlash == std::string::npos ? kTarget : kTarget.substr(uiSlash + 1);
    // What an earlier write of this file left when its process died goes first.
    DeleteStaleTempFiles(kFolder, kFileName + ".~");
    std::string kTemp = kTarget + ".~" + MakeTempFileName();
    if (!FitsFileName(kTemp))
        return false;
    CBinaryFile kFile;
    kFile.SetFileName(kTemp.c_str());
    kFile.SetOpenMode(CBinaryFile::MODE_WRITE);
    kFile.OpenDataFile();
    if (!kFile.IsOpen())
        return false;
    bool bWritten = static_cast<std::size_t>(kFile.WriteBlock(kBytes.data(), kBytes.size())) == kBytes.size() &&
                    (!g_bDiskSync || kFile.FlushToDisk());
    kFile.CloseDataFile();
    if (bWritten && g_pfnBeforeRename)
        g_pfnBeforeRename();
    if (!bWritten || std::rename(kTemp.c_str(), kTarget.c_str()) != 0) {
        std::remove(kTemp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int iFolder = !g_bDiskSync ? -1 : ::open(kFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFolder >= 0) {
        ::fsync(iFolder);
        ::close(iFolder);
    }
    return true;
}

void SetArchiveBeforeRenameHook(void (*pfnHook)())
{
    g_pfnBeforeRename = pfnHook;
}

void SetArchiveDiskSync(bool bSync)
{
    g_bDiskSync = bSync;
}

std::int32_t ArchiveChecksum(const std::uint8_t* pucBytes, std::size_t uiSize, int iCapacity)
{
    std::uint32_t uiSum = 0;
    std::size_t uiEnd = std::min(uiSize, static_cast<std::size_t>(iCapacity > 0 ? iCapacity : 0));
    for (std::size_t i = HEADER_FIXED_SIZE; i < uiEnd; ++i)
        uiSum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(pucBytes[i])));
    return static_cast<std::int32_t>(uiSum);
}

bool ParseSectionBlob(const std::uint8_t* pucBytes, std::size_t uiSize, ArchiveSectionData& kData)
{
    ByteCursor kCursor(pucBytes, uiSize);
    std::int32_t iRows = 0;
    std::int32_t iColumns = 0;
    std::int32_t iReserved = 0;
    if (!kCursor.Byte(kData.ucFlagA) || !kCursor.Byte(kData.ucFlagB) || !kCursor.Int(iRows) ||
        !kCursor.Int(iColumns) || iRows < 0 || iColumns < 0)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!kCursor.Int(iReserved))
            return false;
    if (!kCursor.String(kData.kName, TEXT_CAPACITY))
        return false;
    // A column takes at least a type and an end byte, a row id four bytes.
    if (static_cast<std::size_t>(iColumns) > kCursor.Remaining() / 5)
        return false;
    kData.kColumnNames.assign(static_cast<std::size_t>(iColumns), std::string());
    kData.kColumnTypes.assign(static_cast<std::size_t>(iColumns), 0);
    std::size_t uiMinRowSize = 0;
    for (std::int32_t i = 0; i < iColumns; ++i) {
        if (!kCursor.Int(kData.kColumnTypes[i]) ||
            !kCursor.String(kData.kColumnNames[i], COLUMN_NAME_CAPACITY))
            return false;
        uiMinRowSize += MinCellSize(kData.kColumnTypes[i]);
    }
    if (static_cast<std::size_t>(iRows) > kCursor.Remaining() / 4)
        return false;
    for (std::int32_t i = 0; i < iRows; ++i)
        if (!kCursor.Int(iReserved))
            return false;
    std::int32_t iHeaderLength = 0;
    if (!kCursor.Int(iHeaderLength) || static_cast<std::size_t>(iHeaderLength) != kCursor.Position())
        return false;
    if (uiMinRowSize > 0 && static_cast<std::size_t>(iRows) > kCursor.Remaining() / uiMinRowSize)
        return false;
    // Columns of an unknown type take no bytes but still get a cell in every row: the cells
    // may not outnumber the blob's bytes (true of every section the writer makes, where each
    // cell takes a byte at least), so memory stays a small multiple of the file's size.
    if (static_cast<std::uint64_t>(iRows) * static_cast<std::uint64_t>(iColumns) > uiSize)
        return false;
    kData.kRows.assign(static_cast<std::size_t>(iRows), std::vector<ArchiveCell>());
    for (std::vector<ArchiveCell>& kRow : kData.kRows) {
        kRow.resize(static_cast<std::size_t>(iColumns));
        for (std::int32_t c = 0; c < iColumns; ++c)
            if (!ReadCell(kCursor, kData.kColumnTypes[c], kRow[c]))
                return false;
    }
    return true;
}

std::vector<std::uint8_t> BuildSectionBlob(const ArchiveSectionData& kData)
{
    ByteWriter kWriter;
    kWriter.Byte(kData.ucFlagA);
    kWriter.Byte(kData.ucFlagB);
    kWriter.Int(static_cast<std::int32_t>(kData.kRows.size()));
    kWriter.Int(static_cast<std::int32_t>(kData.kColumnNames.size()));
    kWriter.Int(0);
    kWriter.Int(RESERVED_2);
    kWriter.Int(0);
    kWriter.Int(0);
    kWriter.String(kData.kName);
    for (std::size_t c = 0; c < kData.kColumnNames.size(); ++c) {
        kWriter.Int(kData.kColumnTypes[c]);
        kWriter.String(kData.kColumnNames[c]);
    }
    for (std::size_t r = 0; r < kData.kRows.size(); ++r)
        kWriter.Int(static_cast<std::int32_t>(r));
    kWriter.Int(static_cast<std::int32_t>(kWriter.m_kBytes.size() + 4));
    for (const std::vector<ArchiveCell>& kRow : kData.kRows)
        for (std::size_t c = 0; c < kData.kColumnTypes.size(); ++c)
            WriteCell(kWriter, kData.kColumnTypes[c], kRow[c]);
    return kWriter.m_kBytes;
}

// ---- sections -------------------------------------------------------------------------

ArchiveSection::ArchiveSection()
{
    m_kTempFile.SetFileName(MakeTempFileName().c_str());
}

ArchiveSection::~ArchiveSection()
{
    std::string kPath = m_kTempFile.GetFileName();
    bool bHadFile = m_kTempFile.IsOpen();
    m_kTempFile.CloseDataFile();
    if (bHadFile)
        std::remove(kPath.c_str());
}

bool ArchiveSection::Rewrite()
{
    m_kTempFile.CloseDataFile();
    m_kTempFile.SetOpenMode(CBinaryFile::MODE_WRITE_UPDATE);
    m_kTempFile.OpenDataFile();
    if (!m_kTempFile.IsOpen())
        return false;
    std::vector<std::uint8_t> kBlob = BuildSectionBlob(m_kData);
    if (static_cast<std::size_t>(m_kTempFile.WriteBlock(kBlob.data(), kBlob.size())) != kBlob.size())
        return false;
    m_kLoadedBlob.clear();
    m_kLoadedBlob.shrink_to_fit();
    m_bHeaderChanged = false;
    m_bRowsChanged = false;
    return true;
}

void ArchiveSection::SetLoadedBlob(std::vector<std::uint8_t> kBlob)
{
    m_kLoadedBlob = std::move(kBlob);
}

bool ArchiveSection::ReadBlob(std::vector<std::uint8_t>& kBlob)
{
    if (!m_kTempFile.IsOpen()) {
        if (m_kLoadedBlob.empty())
            return false;
        kBlob = m_kLoadedBlob;
        return true;
    }
    m_kTempFile.Seek(0);
    long lRead = 0;
    const std::uint8_t* pucBytes = m_kTempFile.ReadBlock(0, &lRead);
    if (!pucBytes)
        return false;
    kBlob.assign(pucBytes, pucBytes + lRead);
    m_kTempFile.FreeReadBuffer();
    return true;
}

bool ArchiveSection::Activate(bool bSelect)
{
    if (bSelect) {
        m_iCurrentRow = 0;
        if (m_bSelected)
            return true;
        if (!m_kLoadedBlob.empty()) {
            ArchiveSectionData kData;
            if (!ParseSectionBlob(m_kLoadedBlob.data(), m_kLoadedBlob.size(), kData))
                return false;
            m_kData = std::move(kData);
        } else if (m_kTempFile.IsOpen()) {
            std::vector<std::uint8_t> kBlob;
            ArchiveSectionData kData;
            if (!ReadBlob(kBlob) || !ParseSectionBlob(kBlob.data(), kBlob.size(), kData))
                return false;
            m_kData = std::move(kData);
        } else if (!Rewrite()) {
            return false;
        }
        m_iRowCount = static_cast<int>(m_kData.kRows.size());
        m_bSelected = true;
        return true;
    }
    bool bWritten = true;
    if (m_bSelected && (m_bHeaderChanged || m_bRowsChanged))
        bWritten = Rewrite();
    if (m_bSelected) {
        m_iRowCount = static_cast<int>(m_kData.kRows.size());
        m_kData.kRows.clear();
        m_kData.kRows.shrink_to_fit();
    }
    m_bSelected = false;
    m_iCurrentRow = 0;
    return bWritten;
}

bool ArchiveSection::Flush()
{
    if (m_bSelected && (m_bHeaderChanged || m_bRowsChanged))
        return Rewrite();
    return true;
}

// ---- archive --------------------------------------------------------------------------

SaveArchive::SaveArchive(const char* pcSignature, int iCapacity) : m_iCapacity(iCapacity)
{
    std::memset(m_acSignature, 0, sizeof(m_acSignature));
    if (pcSignature)
        std::memcpy(m_acSignature, pcSignature, std::min<std::size_t>(std::strlen(pcSignature), ARCHIVE_SIGNATURE_SIZE));
    // Leftovers of crashed runs go once per process; live files of other archives stay.
    static bool s_bCleaned = false;
    if (!s_bCleaned) {
        s_bCleaned = true;
        DeleteTempFiles();
    }
}

SaveArchive::~SaveArchive()
{
    if (m_bOpen)
        Close();
}

void SaveArchive::Reset()
{
    m_kSections.clear();
    m_iCurrentSection = 0;
    m_bOpen = false;
}

bool SaveArchive::Create(const char* pcPath)
{
    if (m_bOpen) {
        m_bInvalid = true;
        return false;
    }
    Reset();
    m_kName = pcPath ? pcPath : "";
    m_bOpen = !m_kName.empty();
    m_bInvalid = !m_bOpen;
    m_bChanged = true;
    return m_bOpen;
}

void SaveArchive::SetPath(const char* pcPath)
{
    if (!m_bOpen)
        m_kName = pcPath ? pcPath : "";
}

void SaveArchive::Load(const char* pcPath)
{
    m_bInvalid = true;
    Reset();
    m_kName = pcPath ? pcPath : "";
    m_bChanged = true;
    std::vector<std::uint8_t> kBytes;
    ArchiveHeader kHeader;
    if (m_kName.empty() || !ReadWholeFile(m_kName.c_str(), kBytes) || kBytes.empty() ||
        !ParseArchiveHeader(kBytes.data(), kBytes.size(), m_acSignature, m_iCapacity, kHeader))
        return;
    // Every blob is checked before anything is unpacked. A section keeps its header and
    // its bytes; its rows are read again when it is selected.
    std::vector<std::unique_ptr<ArchiveSection>> kSections;
    for (std::size_t i = 0; i < kHeader.kOffsets.size(); ++i) {
        std::size_t uiBegin = static_cast<std::size_t>(kHeader.kOffsets[i]);
        std::size_t uiEnd = i + 1 < kHeader.kOffsets.size() ? static_cast<std::size_t>(kHeader.kOffsets[i + 1])
                                                            : kBytes.size();
        auto pkSection = std::make_unique<ArchiveSection>();
        if (!ParseSectionBlob(kBytes.data() + uiBegin, uiEnd - uiBegin, pkSection->m_kData))
            return;
        pkSection->m_iRowCount = static_cast<int>(pkSection->m_kData.kRows.size());
        pkSection->m_kData.kRows.clear();
        pkSection->m_kData.kRows.shrink_to_fit();
        pkSection->SetLoadedBlob(std::vector<std::uint8_t>(kBytes.begin() + static_cast<std::ptrdiff_t>(uiBegin),
                                                           kBytes.begin() + static_cast<std::ptrdiff_t>(uiEnd)));
        kSections.push_back(std::move(pkSection));
    }
    m_bOpen = true;
    m_kSections = std::move(kSections);
    m_iCurrentSection = 0;
    if (!m_kSections.empty() && !m_kSections[0]->Activate(true)) {
        Reset();
        return;
    }
    m_bInvalid = false;
    m_bChanged = false;
}

bool SaveArchive::Close()
{
    if (m_bInvalid || !m_bOpen) {
        Reset();
        m_bInvalid = true;
        return !m_bOpen;
    }
    bool bWritten = true;
    if (ArchiveSection* pkSection = Current())
        bWritten = pkSection->Flush();
    if (bWritten && m_bChanged) {
        ByteWriter kWriter;
        for (int i = 0; i < ARCHIVE_SIGNATURE_SIZE; ++i)
            kWriter.Byte(static_cast<std::uint8_t>(m_acSignature[i]));
        kWriter.Int(-1);
        kWriter.Int(SectionCount());
        kWriter.String(m_kName);
        kWriter.String(std::string());
        std::size_t uiOffsets = kWriter.m_kBytes.size();
        for (int i = 0; i < SectionCount(); ++i)
            kWriter.Int(0);
        kWriter.Int(static_cast<std::int32_t>(kWriter.m_kBytes.size() + 4));
        for (int i = 0; i < SectionCount() && bWritten; ++i) {
            std::vector<std::uint8_t> kBlob;
            bWritten = m_kSections[i]->ReadBlob(kBlob);
            kWriter.PatchInt(uiOffsets + 4 * static_cast<std::size_t>(i),
                             static_cast<std::int32_t>(kWriter.m_kBytes.size()));
            kWriter.m_kBytes.insert(kWriter.m_kBytes.end(), kBlob.begin(), kBlob.end());
        }
        kWriter.PatchInt(8, ArchiveChecksum(kWriter.m_kBytes.data(), kWriter.m_kBytes.size(), m_iCapacity));
        bWritten = bWritten && ReplaceFileWhole(m_kName, kWriter.m_kBytes);
    }
    Reset();
    m_bChanged = true;
    m_bInvalid = true;
    return bWritten;
}

ArchiveSection* SaveArchive::Current() const
{
    if (!m_bOpen || m_iCurrentSection < 0 || m_iCurrentSection >= SectionCount())
        return nullptr;
    return m_kSections[static_cast<std::size_t>(m_iCurrentSection)].get();
}

void SaveArchive::AddSection(const char* pcName)
{
    if (!pcName || !*pcName || !m_bOpen)
        return;
    if (ArchiveSection* pkOld = Current())
        pkOld->Activate(false);
    auto pkSection = std::make_unique<ArchiveSection>();
    pkSection->m_kData.kName = CutText(pcName, ARCHIVE_TEXT_MAX);
    pkSection->m_bHeaderChanged = true;
    pkSection->Activate(true);
    m_kSections.push_back(std::move(pkSection));
    m_iCurrentSection = SectionCount() - 1;
    m_bChanged = true;
}

bool SaveArchive::SelectSectionAt(int i)
{
    if (!m_bOpen || i < 0 || i >= SectionCount())
        return false;
    if (i == m_iCurrentSection && Current()->m_bSelected)
        return true;
    if (ArchiveSection* pkOld = Current())
        pkOld->Activate(false);
    m_iCurrentSection = i;
    return m_kSections[static_cast<std::size_t>(i)]->Activate(true);
}

bool SaveArchive::SelectSection(const char* pcName)
{
    if (!pcName)
        return false;
    for (int i = 0; i < SectionCount(); ++i)
        if (m_kSections[static_cast<std::size_t>(i)]->m_kData.kName == pcName)
            return SelectSectionAt(i);
    return false;
}

const char* SaveArchive::GetSectionName(int i) const
{
    if (i < 0 || i >= SectionCount())
        return nullptr;
    return m_kSections[static_cast<std::size_t>(i)]->m_kData.kName.c_str();
}

void SaveArchive::AddColumn(int iType, const char* pcName)
{
    ArchiveSection* pkSection = Current();
    // Only the known cell types: a section of other columns could outgrow what the reader takes.
    if (!pkSection || !pcName || iType < CELL_STRING || iType > CELL_RAW)
        return;
    ArchiveSectionData& kData = pkSection->m_kData;
    auto kAppend = [&](int iColumnType, const std::string& kName) {
        kData.kColumnNames.push_back(kName);
        kData.kColumnTypes.push_back(iColumnType);
        for (std::vector<ArchiveCell>& kRow : kData.kRows)
            kRow.emplace_back();
    };
    if (kData.kColumnNames.empty())
        kAppend(CELL_BOOL, ARCHIVE_DELETE_COLUMN);
    kAppend(iType, CutText(pcName, ARCHIVE_COLUMN_NAME_MAX));
    pkSection->m_bHeaderChanged = true;
    pkSection->m_bRowsChanged = true;
    m_bChanged = true;
}

int SaveArchive::ColumnCount() const
{
    const ArchiveSection* pkSection = Current();
    return pkSection ? static_cast<int>(pkSection->m_kData.kColumnNames.size()) : 0;
}

const char* SaveArchive::GetColumnName(int i) const
{
    const ArchiveSection* pkSection = Current();
    if (!pkSection || i < 0 || i >= ColumnCount())
        return nullptr;
    return pkSection->m_kData.kColumnNames[static_cast<std::size_t>(i)].c_str();
}

int SaveArchive::GetColumnType(int i) const
{
    const ArchiveSection* pkSection = Current();
    if (!pkSection || i < 0 || i >= ColumnCount())
        return -1;
    return pkSection->m_kData.kColumnTypes[static_cast<std::size_t>(i)];
}

void SaveArchive::AddRow()
{
    ArchiveSection* pkSection = Current();
    if (!pkSection)
        return;
    ArchiveSectionData& kData = pkSection->m_kData;
    kData.kRows.emplace_back(kData.kColumnNames.size());
    pkSection->m_iCurrentRow = static_cast<int>(kData.kRows.size()) - 1;
    pkSection->m_bHeaderChanged = true;
    pkSection->m_bRowsChanged = true;
    m_bChanged = true;
}

void SaveArchive::FirstRow()
{
    if (ArchiveSection* pkSection = Current())
        pkSection->m_iCurrentRow = 0;
}

void SaveArchive::NextRow()
{
    ArchiveSection* pkSection = Current();
    if (!pkSection)
        return;
    int iRows = static_cast<int>(pkSection->m_kData.kRows.size());
    pkSection->m_iCurrentRow = pkSection->m_iCurrentRow + 1 >= iRows ? 0 : pkSection->m_iCurrentRow + 1;
}

int SaveArchive::RowCount() const
{
    const ArchiveSection* pkSection = Current();
    return pkSection ? static_cast<int>(pkSection->m_kData.kRows.size()) : 0;
}

int SaveArchive::CurrentRow() const
{
    const ArchiveSection* pkSection = Current();
    return pkSection ? pkSection->m_iCurrentRow : 0;
}

bool SaveArchive::DeleteCurrentRow()
{
    ArchiveSection* pkSection = Current();
    if (!pkSection)
        return false;
    std::vector<std::vector<ArchiveCell>>& kRows = pkSection->m_kData.kRows;
    int iRow = pkSection->m_iCurrentRow;
    if (iRow < 0 || iRow >= static_cast<int>(kRows.size()))
        return false;
    kRows.erase(kRows.begin() + iRow);
    if (iRow >= static_cast<int>(kRows.size()))
        pkSection->m_iCurrentRow = kRows.empty() ? 0 : static_cast<int>(kRows.size()) - 1;
    pkSection->m_bHeaderChanged = true;
    pkSection->m_bRowsChanged = true;
    m_bChanged = true;
    return true;
}

ArchiveCell* SaveArchive::FindCell(const char* pcColumn, int iType) const
{
    ArchiveSection* pkSection = Current();
    if (!pkSection || !pcColumn)
        return nullptr;
    ArchiveSectionData& kData = pkSection->m_kData;
    int iRow = pkSection->m_iCurrentRow;
    if (iRow < 0 || iRow >= static_cast<int>(kData.kRows.size()))
        return nullptr;
    for (std::size_t c = 0; c < kData.kColumnNames.size(); ++c)
        if (kData.kColumnNames[c] == pcColumn)
            return kData.kColumnTypes[c] == iType ? &kData.kRows[iRow][c] : nullptr;
    return nullptr;
}

void SaveArchive::PutString(const char* pcColumn, const char* pcText)
{
    if (ArchiveCell* pkCell = FindCell(pcColumn, CELL_STRING)) {
        pkCell->kText = CutText(pcText, ARCHIVE_TEXT_MAX);
        Current()->m_bRowsChanged = true;
    }
    m_bChanged = true;
}

void SaveArchive::PutInt(const char* pcColumn, std::int32_t iValue)
{
    if (ArchiveCell* pkCell = FindCell(pcColumn, CELL_INT)) {
        pkCell->uiBits = static_cast<std::uint32_t>(iValue);
        Current()->m_bRowsChanged = true;
    }
    m_bChanged = true;
}

void SaveArchive::PutFloat(const char* pcColumn, float fValue)
{
    if (ArchiveCell* pkCell = FindCell(pcColumn, CELL_FLOAT)) {
        std::memcpy(&pkCell->uiBits, &fValue, 4);
        Current()->m_bRowsChanged = true;
    }
    m_bChanged = true;
}

void SaveArchive::PutByte(const char* pcColumn, std::uint8_t ucValue)
{
    if (ArchiveCell* pkCell = FindCell(pcColumn, CELL_BYTE)) {
        pkCell->uiBits = ucValue;
        Current()->m_bRowsChanged = true;
    }
    m_bChanged = true;
}

void SaveArchive::PutBool(const char* pcColumn, std::uint8_t ucValue)
{
    if (ArchiveCell* pkCell = FindCell(pcColumn, CELL_BOOL)) {
        pkCell->uiBits = ucValue == 1 ? 1 : 0;
        Current()->m_bRowsChanged = true;
    }
    m_bChanged = true;
}

void SaveArchive::GetString(const char* pcColumn, char* pcBuffer) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_STRING)) {
        std::size_t uiLength = std::min<std::size_t>(pkCell->kText.size(), ARCHIVE_TEXT_MAX);
        std::memcpy(pcBuffer, pkCell->kText.data(), uiLength);
        pcBuffer[uiLength] = '\0';
    }
}

void SaveArchive::GetString(const char* pcColumn, std::string& kText) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_STRING))
        kText = pkCell->kText;
}

void SaveArchive::GetInt(const char* pcColumn, std::int32_t& iValue) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_INT))
        iValue = static_cast<std::int32_t>(pkCell->uiBits);
}

void SaveArchive::GetFloat(const char* pcColumn, float& fValue) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_FLOAT))
        std::memcpy(&fValue, &pkCell->uiBits, 4);
}

void SaveArchive::GetByte(const char* pcColumn, std::uint8_t& ucValue) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_BYTE))
        ucValue = static_cast<std::uint8_t>(pkCell->uiBits);
}

void SaveArchive::GetBool(const char* pcColumn, std::uint8_t& ucValue) const
{
    if (const ArchiveCell* pkCell = FindCell(pcColumn, CELL_BOOL))
        ucValue = pkCell->uiBits != 0 ? 1 : 0;
}

bool SaveArchive::FormatCell(int iColumn, std::string& kText) const
{
    const ArchiveSection* pkSection = Current();
    if (!pkSection || iColumn < 0 || iColumn >= ColumnCount())
        return false;
    const ArchiveSectionData& kData = pkSection->m_kData;
    int iRow = pkSection->m_iCurrentRow;
    if (iRow < 0 || iRow >= static_cast<int>(kData.kRows.size()))
        return false;
    const ArchiveCell& kCell = kData.kRows[iRow][iColumn];
    char acBuffer[64];
    float fValue = 0.0f;
    switch (kData.kColumnTypes[iColumn]) {
    case CELL_STRING:
        kText = kCell.kText;
        return true;
    case CELL_INT:
        std::snprintf(acBuffer, sizeof(acBuffer), "%d", static_cast<std::int32_t>(kCell.uiBits));
        break;
    case CELL_FLOAT:
        std::memcpy(&fValue, &kCell.uiBits, 4);
        std::snprintf(acBuffer, sizeof(acBuffer), "%g", static_cast<double>(fValue));
        break;
    case CELL_BYTE:
        std::snprintf(acBuffer, sizeof(acBuffer), "%u", kCell.uiBits);
        break;
    case CELL_BOOL:
        std::snprintf(acBuffer, sizeof(acBuffer), "%s", kCell.uiBits ? "true" : "false");
        break;
    case CELL_RAW:
        std::snprintf(acBuffer, sizeof(acBuffer), "0x%08x", kCell.uiBits);
        break;
    default:
        std::snprintf(acBuffer, sizeof(acBuffer), "-");
        break;
    }
    kText = acBuffer;
    return true;
}

int SaveArchive::PeekRowCount(int iSection)
{
    if (m_kName.empty())
        return 0;
    if (m_bOpen) {
        int iPrevious = m_iCurrentSection;
        if (!SelectSectionAt(iSection))
            return 0;
        int iRows = RowCount();
        SelectSectionAt(iPrevious);
        return iRows;
    }
    std::vector<std::uint8_t> kBytes;
    ArchiveHeader kHeader;
    if (!ReadWholeFile(m_kName.c_str(), kBytes) || kBytes.empty() ||
        !ParseArchiveHeader(kBytes.data(), kBytes.size(), m_acSignature, m_iCapacity, kHeader) ||
        iSection < 0 || iSection >= static_cast<int>(kHeader.kOffsets.size()))
        return 0;
    ByteCursor kCursor(kBytes.data() + kHeader.kOffsets[iSection] + 2,
                       kBytes.size() - static_cast<std::size_t>(kHeader.kOffsets[iSection]) - 2);
    std::int32_t iRows = 0;
    kCursor.Int(iRows);
    return iRows < 0 ? 0 : iRows;
}
