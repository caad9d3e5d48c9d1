// The engine's system services: clock, debug output, case-insensitive compares, message
// box, file access test, path splitting and joining, the abstract byte stream, the
// buffered file and the line reader. Everything here goes through platform/win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Seconds from a monotonic clock with sub-millisecond resolution (performance counter
// divided by its frequency, both read at each call), or from the clock installed with
// NiSetClock.
double NiSecondsNow();

// Replaces the clock behind NiSecondsNow; null puts the performance counter back. Tests
// step the time of fades, timed moves and animations with it instead of sleeping.
using NiClockFunction = double (*)();
void NiSetClock(NiClockFunction pfnClock);

// Sends the text to the debug output unchanged; no line end is added.
void NiOutputDebugString(const char* pcText);

// Case-insensitive compares with the C runtime's rule (lower case in the C locale).
// Negative, 0 or positive. A null text sorts before any other text.
int NiCompareTextNoCase(const char* pcA, const char* pcB);
int NiCompareTextNoCaseN(const char* pcA, const char* pcB, std::size_t uiCount);

// Modal message box with an OK button and no owner window.
void NiMessageBox(const char* pcText, const char* pcCaption);

// 0 when the path is accessible in the given mode (0 = exists). The path goes through the
// file resolver: backslashes and letter case as in the data are accepted.
int NiFileAccess(const char* pcPath, int iMode);

// Size of the path buffers that callers build paths in.
constexpr unsigned int NI_MAX_PATH = 260;
unsigned int NiMaxPathLength();

// A path split into drive ("C:"), directory (with its trailing separator), file name and
// extension (with its point). The parts are strings: any length is split and merged
// without truncation or overrun.
class NiPathParts {
public:
    NiPathParts() = default;
    ~NiPathParts() = default;

    void Split(const char* pcPath);

    // Joins the parts: a separator is added after a directory that lacks one and a point
    // before an extension that lacks one.
    std::string Merge() const;
    // The same into a caller's buffer of uiCapacity bytes (terminating zero included).
    // Returns false, and writes an empty text, when the path does not fit.
    bool Merge(char* pcOut, std::size_t uiCapacity) const;

    std::string m_kDrive;
    std::string m_kDirectory;
    std::string m_kFileName;
    std::string m_kExtension;
};

// Abstract byte stream. Values pass through in the machine's (little-endian) order.
class NiBinaryStream {
public:
    virtual ~NiBinaryStream() = default;
    virtual bool IsGood() const = 0;
    // Returns the number of bytes read; fewer than asked at the end of the data.
    virtual unsigned int Read(void* pvDest, unsigned int uiBytes) = 0;
    // Returns the number of bytes taken from the source; 0 on failure.
    virtual unsigned int Write(const void* pvSource, unsigned int uiBytes) = 0;
};

// A file read or written through a buffer. Opened "rb" (mode 0) or "wb" (any other mode);
// the path goes through the file resolver. Not good when the open failed, after a failed
// flush and after a failed seek; then reads and writes return 0.
class NiBufferedFile : public NiBinaryStream {
public:
    enum { READ = 0, WRITE = 1 };
    enum SeekOrigin { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
    // The buffer size the scene-file stream and the image readers use.
    static constexpr unsigned int DEFAULT_BUFFER_SIZE = 10240;

    NiBufferedFile(const char* pcPath, int iMode, unsigned int uiBufferSize = DEFAULT_BUFFER_SIZE);
    ~NiBufferedFile() override;

    NiBufferedFile(const NiBufferedFile&) = delete;
    NiBufferedFile& operator=(const NiBufferedFile&) = delete;

    bool IsGood() const override;
    unsigned int Read(void* pvDest, unsigned int uiBytes) override;
    unsigned int Write(const void* pvSource, unsigned int uiBytes) override;
    // Moves the read position; nothing when not good. Good afterwards exactly when the
    // seek succeeded (a seek inside the buffered bytes always succeeds).
    void Seek(long lOffset, int iOrigin);

private:
    bool Flush();
    void DiscardBuffer();

    std::FILE* m_pkFile = nullptr;
    unsigned char* m_pucBuffer = nullptr;
    unsigned int m_uiBufferSize = 0;
    unsigned int m_uiFilled = 0;
    unsigned int m_uiPosition = 0;
    bool m_bReadMode = false;
    bool m_bGood = false;
};

// Reads one line (up to and including its line feed) into pcBuffer of uiCapacity bytes
// and returns the bytes consumed. The text is every byte consumed except the line feed,
// zero-terminated; a carriage return before the line feed stays in it. A line longer than
// the buffer is cut after uiCapacity - 1 bytes and the next call continues with the rest.
// At the end of the data, and when uiCapacity is below 2: 0 and an empty text (nothing
// is written when uiCapacity is 0).
unsigned int NiReadLine(NiBinaryStream& kStream, char* pcBuffer, unsigned int uiCapacity);
