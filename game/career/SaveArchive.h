// SaveArchive and ArchiveSection: named tables with typed, named columns and rows in one
// file (player profiles and saved games). While an archive is open each section lives in a
// temporary file of its own once it has changed (a loaded section keeps the bytes the file
// held until then, so reading an archive writes no file); only the selected section holds
// its rows in memory. Closing
// writes the whole archive to a new file beside the old one and renames it over it, so a
// save interrupted at any point leaves the old file or the new one whole.
#pragma once

#include "game/career/CBinaryFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Cell types, stored in the file.
enum ArchiveCellType : int {
    CELL_STRING = 0,
    CELL_INT = 1,
    CELL_FLOAT = 2,
    CELL_BYTE = 3,
    CELL_BOOL = 4,
    CELL_RAW = 5
};

constexpr int ARCHIVE_TEXT_MAX = 255;
constexpr int ARCHIVE_COLUMN_NAME_MAX = 31;
constexpr const char* ARCHIVE_DELETE_COLUMN = "Del";
constexpr int ARCHIVE_SIGNATURE_SIZE = 8;
constexpr const char* PROFILE_SIGNATURE = "VERSION1";
constexpr int PROFILE_CHECKSUM_CAPACITY = 2000;
constexpr const char* SAVED_GAME_SIGNATURE = "SAV 1.00";
constexpr int SAVED_GAME_CHECKSUM_CAPACITY = 200;

struct ArchiveCell {
    std::string kText;
    // Int, float and raw bits, byte and bool values.
    std::uint32_t uiBits = 0;
};

// The parsed content of one section blob.
struct ArchiveSectionData {
    std::uint8_t ucFlagA = 0;
    std::uint8_t ucFlagB = 0;
    std::string kName;
    std::vector<std::string> kColumnNames;
    std::vector<std::int32_t> kColumnTypes;
    std::vector<std::vector<ArchiveCell>> kRows;
};

// Parses a blob; false when it does not hold what its counts say (nothing is allocated
// for counts the blob cannot hold) or when its rows × columns exceed its size in bytes.
bool ParseSectionBlob(const std::uint8_t* pucBytes, std::size_t uiSize, ArchiveSectionData& kData);
// The blob of a section (header with row ids and header length, then the cells).
std::vector<std::uint8_t> BuildSectionBlob(const ArchiveSectionData& kData);
// Signed byte sum from offset 12 up to min(capacity, size).
std::int32_t ArchiveChecksum(const std::uint8_t* pucBytes, std::size_t uiSize, int iCapacity);

// Writes the bytes to a new file beside the path, pushes them to the disk and renames the
// file over the path, so the old file stays whole until the rename; false (the old file
// untouched) when the new file cannot be written.
bool ReplaceFileWhole(const std::string& kPath, const std::vector<std::uint8_t>& kBytes);
// What that new file's path adds to the path at most: ".~" and a temporary file name.
constexpr std::size_t REPLACE_SUFFIX_MAX = 2 + TEMP_FILE_NAME_MAX;

// Called after an archive's new file is on the disk and before it is renamed over the old
// one; tests install it to stop a process at that point.
void SetArchiveBeforeRenameHook(void (*pfnHook)());
// Whether a closed archive waits until its file is on the disk before the rename (on by
// default; a fuzzer writing throwaway archives turns it off).
void SetArchiveDiskSync(bool bSync);

class ArchiveSection {
public:
    ArchiveSection();
    ~ArchiveSection();
    ArchiveSection(const ArchiveSection&) = delete;
    ArchiveSection& operator=(const ArchiveSection&) = delete;

    // Selected: rows read from the working copy (a new section gets its file). Not
    // selected: the temporary file rewritten when something changed, rows freed.
    bool Activate(bool bSelect);
    // Rewrites the temporary file when something changed, keeping the rows.
    bool Flush();
    // Takes the section's blob as the archive file holds it (while unpacking an archive):
    // it is the working copy until the section changes, and only then gets a temporary
    // file, so an archive that is only read writes nothing.
    void SetLoadedBlob(std::vector<std::uint8_t> kBlob);
    // The working copy's bytes.
    bool ReadBlob(std::vector<std::uint8_t>& kBlob);

    ArchiveSectionData m_kData;
    int m_iRowCount = 0;
    bool m_bSelected = false;
    bool m_bHeaderChanged = false;
    bool m_bRowsChanged = false;
    int m_iCurrentRow = 0;

private:
    bool Rewrite();

    CBinaryFile m_kTempFile;
    // The blob as loaded, while the section has no temporary file.
    std::vector<std::uint8_t> m_kLoadedBlob;
};

class SaveArchive {
public:
    SaveArchive(const char* pcSignature, int iCapacity);
    ~SaveArchive();
    SaveArchive(const SaveArchive&) = delete;
    SaveArchive& operator=(const SaveArchive&) = delete;

    // Starts a new, empty archive for the path; nothing on disk changes before Close.
    bool Create(const char* pcPath);
    // Loads the file; IsInvalid tells whether it was refused (missing, empty, wrong
    // signature or checksum, or offsets, counts or blobs that the file cannot hold).
    void Load(const char* pcPath);
    bool IsInvalid() const { return m_bInvalid; }
    bool IsOpen() const { return m_bOpen; }
    // Writes the archive back when it changed; false when that failed (the file on disk is
    // then the old one, untouched). Every section and temporary file is dropped.
    bool Close();
    void SetPath(const char* pcPath);
    static bool FileExists(const char* pcPath) { return ::FileExists(pcPath); }

    void AddSection(const char* pcName);
    bool SelectSection(const char* pcName);
    int SectionCount() const { return static_cast<int>(m_kSections.size()); }
    // Name of section i; null outside.
    const char* GetSectionName(int i) const;
    bool SelectSectionAt(int i);

    // Ignored for a type outside CELL_STRING..CELL_RAW.
    void AddColumn(int iType, const char* pcName);
    int ColumnCount() const;
    // Name and type of column i of the current section; null / -1 outside.
    const char* GetColumnName(int i) const;
    int GetColumnType(int i) const;
    void AddRow();
    void FirstRow();
    void NextRow();
    int RowCount() const;
    int CurrentRow() const;
    // Removes the current row; the index stays, or moves to the last row when the last
    // row was removed.
    bool DeleteCurrentRow();

    void PutString(const char* pcColumn, const char* pcText);
    void PutInt(const char* pcColumn, std::int32_t iValue);
    void PutFloat(const char* pcColumn, float fValue);
    void PutByte(const char* pcColumn, std::uint8_t ucValue);
    void PutBool(const char* pcColumn, std::uint8_t ucValue);
    // Each leaves the destination unchanged when there is no such cell of that type.
    void GetString(const char* pcColumn, char* pcBuffer) const;
    void GetString(const char* pcColumn, std::string& kText) const;
    void GetInt(const char* pcColumn, std::int32_t& iValue) const;
    void GetFloat(const char* pcColumn, float& fValue) const;
    void GetByte(const char* pcColumn, std::uint8_t& ucValue) const;
    void GetBool(const char* pcColumn, std::uint8_t& ucValue) const;
    // Cell of column i in the current row as text (for inspection); false outside.
    bool FormatCell(int iColumn, std::string& kText) const;

    // Row count of section n without unpacking; 0 when it cannot be read.
    int PeekRowCount(int iSection);

private:
    ArchiveSection* Current() const;
    ArchiveCell* FindCell(const char* pcColumn, int iType) const;
    void Reset();

    bool m_bInvalid = true;
    bool m_bOpen = false;
    bool m_bChanged = true;
    int m_iCurrentSection = 0;
    std::string m_kName;
    std::vector<std::unique_ptr<ArchiveSection>> m_kSections;
    char m_acSignature[ARCHIVE_SIGNATURE_SIZE];
    int m_iCapacity;
};
