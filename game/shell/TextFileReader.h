// TextFileReader: reads script files line by line in text mode as the data expects it
// (CR LF read as LF), paths from data resolved case-insensitively with backslashes
// accepted.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class TextFileReader {
public:
    TextFileReader() = default;
    virtual ~TextFileReader();

    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // 0 when the file is open for reading, -1 otherwise. An open file is closed first.
    virtual int Open(const char* pcPath);
    virtual void Close();
    // True when there is nothing more to read (or no file is open).
    virtual bool AtEnd();
    // Longest line kept whole; the rest of a longer line is read and dropped.
    static constexpr std::size_t MAX_LINE_LENGTH = 1u << 20;

    // Reads one whole line without its line end (LF or CR LF). Answers 0, or -1 at the end
    // of the data (the line is then empty). A line longer than MAX_LINE_LENGTH is consumed
    // whole but only its start is kept, and WasLineCut answers true until the next read.
    virtual int ReadLine(std::string& kLine);
    bool WasLineCut() const { return m_bLineCut; }
    // Reads at most iSize - 1 characters of a line with its LF kept; a longer line is
    // continued by the next call. The last byte of the buffer is always zero. Answers 0, or
    // -1 at the end (the buffer is then empty).
    virtual int ReadLine(char* pcBuffer, int iSize);
    // Lines read since the file was opened.
    virtual int GetLineNumber() const { return m_iLineNumber; }

    bool IsOpen() const { return m_pkFile != nullptr; }
    // The path given to Open (empty before).
    const std::string& GetPath() const { return m_kPath; }
    // Stops the reading of the open file: AtEnd answers true from now on, until the next
    // Open. Used when the file cannot be read on at all (its structure is broken), so that
    // no caller goes on with the lines that follow.
    void Abandon() { m_bAbandoned = true; }
    bool WasAbandoned() const { return m_bAbandoned; }

private:
    // Next character with CR LF folded into LF; EOF at the end.
    int GetChar();

    std::FILE* m_pkFile = nullptr;
    std::string m_kPath;
    int m_iLineNumber = 0;
    bool m_bLineCut = false;
    bool m_bAbandoned = false;
};

// Whether the file can be opened for reading (it is closed again at once).
bool CanOpenFile(const char* pcPath);
