// CDataFile and CBinaryFile: a file whose path is held as folder, name and extension, with
// typed little-endian reads and writes, strings ended by one 0xFF byte, an end-of-file
// test that peeks one byte, and a whole-block read into a buffer the file object owns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CDataFile {
public:
    virtual ~CDataFile() = default;
    virtual void OpenDataFile() = 0;
    virtual void CloseDataFile() = 0;
    virtual void OnOpened() {}
    virtual void OnClosed() {}
    virtual void SetFileName(const char* pcName) = 0;
    virtual const char* GetFileName() const = 0;
    virtual void SetFileExtension(const char* pcExtension) = 0;
    virtual const char* GetFileExtension() const = 0;
    virtual void SetFileFolder(const char* pcFolder) = 0;
    virtual const char* GetFileFolder() const = 0;
};

// The byte that ends a string on disk.
constexpr unsigned char BINARY_STRING_END = 0xFF;

class CBinaryFile : public CDataFile {
public:
    enum State : int { STATE_CLOSED = 6, STATE_OPEN = 8 };
    enum Error : int { ERROR_NONE = 0, ERROR_ALREADY_OPEN = 1, ERROR_NO_NAME = 2, ERROR_CANNOT_OPEN = 5 };
    // 0 "rb", 1 "wb", 2 "r+b", 3 "w+b", 4 "ab", 5 "a+b", 6 none.
    enum OpenMode : int {
        MODE_READ = 0,
        MODE_WRITE = 1,
        MODE_READ_UPDATE = 2,
        MODE_WRITE_UPDATE = 3,
        MODE_APPEND = 4,
        MODE_APPEND_UPDATE = 5,
        MODE_NONE = 6
    };
    static constexpr std::size_t NAME_CAPACITY = 256;
    static constexpr std::size_t EXTENSION_CAPACITY = 16;

    CBinaryFile() = default;
    ~CBinaryFile() override;
    CBinaryFile(const CBinaryFile&) = delete;
    CBinaryFile& operator=(const CBinaryFile&) = delete;

    void OpenDataFile() override;
    void CloseDataFile() override;
    void SetFileName(const char* pcName) override;
    const char* GetFileName() const override { return m_kName.c_str(); }
    void SetFileExtension(const char* pcExtension) override;
    const char* GetFileExtension() const override { return m_kExtension.c_str(); }
    void SetFileFolder(const char* pcFolder) override;
    const char* GetFileFolder() const override { return m_kFolder.c_str(); }

    void SetOpenMode(int iMode);
    bool IsOpen() const { return m_iState == STATE_OPEN && m_pkStream; }
    int GetState() const { return m_iState; }
    int GetLastError() const { return m_iLastError; }
    const std::string& GetPath() const { return m_kPath; }

    int WriteInt(std::int32_t iValue);
    int WriteFloat(float fValue);
    int WriteString(const char* pcText);
    int WriteByte(std::uint8_t ucValue);
    int WriteBool(int iValue);
    int WriteBlock(const void* pvBytes, std::size_t uiCount);

    bool ReadInt(std::int32_t& iValue);
    bool ReadFloat(float& fValue);
    bool ReadByte(std::uint8_t& ucValue);
    bool ReadBool(bool& bValue);
    // Stores at most iCapacity - 1 characters (the rest up to the end byte is consumed and
    // dropped); answers the bytes consumed, the end byte included.
    int ReadString(char* pcBuffer, int iCapacity);

    long Tell();
    // The file's length (the position stays); 0 when closed, -1 when unknown.
    long GetSize();
    // Absolute; beyond the end lands at the end.
    bool Seek(long lPosition);
    bool AtEnd();
    // Up to n bytes from the current position (n 0: the whole file's length) into a buffer
    // the file owns until the next call; the position stays. Null when closed.
    const std::uint8_t* ReadBlock(long lCount, long* plRead = nullptr);
    void FreeReadBuffer() { m_pkReadBuffer.reset(); }

    // Pushes written data to the disk (stdio buffer and the system's cache); false when
    // that fails.
    bool FlushToDisk();

private:
    bool ReadRaw(void* pvTarget, std::size_t uiCount);

    std::string m_kName;
    std::string m_kExtension;
    std::string m_kFolder;
    std::FILE* m_pkStream = nullptr;
    int m_iState = STATE_CLOSED;
    int m_iLastError = ERROR_NONE;
    int m_iOpenMode = MODE_NONE;
    std::string m_kPath;
    std::unique_ptr<std::uint8_t[]> m_pkReadBuffer;
};

// True when the path can be opened for reading.
bool FileExists(const char* pcPath);

// Temporary files of the save archives: "kart_<process>_<n>.TMP" in the current folder.
// A new unique name of this process.
std::string MakeTempFileName();
// The longest such name: a process number of up to 7 digits (the system's limit is
// 4194304) and a 32-bit counter of up to 10.
constexpr std::size_t TEMP_FILE_NAME_MAX = 5 + 7 + 1 + 10 + 4;
// Deletes the archive temporary files of the current folder that processes which no
// longer run left behind. Files of running processes (this one included) and every other
// file stay, so one archive never deletes another's working files.
void DeleteTempFiles();
// The same for the temporary files named kNamePrefix + "kart_<process>_<n>.TMP" in a
// folder (the new file an archive writes beside its old one).
void DeleteStaleTempFiles(const std::string& kFolder, const std::string& kNamePrefix);
