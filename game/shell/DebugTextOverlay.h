// DebugTextOverlay: lines of diagnostic text drawn with GDI on the renderer's back buffer,
// optionally copied to a log file, and a queue of lines printed in one go.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdio>
#include <string>
#include <vector>

struct IDirectDrawSurface7;

class DebugTextOverlay {
public:
    // Lines kept by QueueLine at most; later ones are dropped until the queue is flushed.
    static constexpr int MAX_QUEUED_LINES = 256;
    // Longest text of one Printf and of one queued line (terminating zero included).
    static constexpr int PRINT_BUFFER_SIZE = 256;
    static constexpr int QUEUE_BUFFER_SIZE = 1024;

    // Draws on the surface (not owned; null draws nothing) and becomes the current overlay.
    explicit DebugTextOverlay(IDirectDrawSurface7* pkSurface);
    ~DebugTextOverlay();

    DebugTextOverlay(const DebugTextOverlay&) = delete;
    DebugTextOverlay& operator=(const DebugTextOverlay&) = delete;

    // Starts a drawing pass: back to the top line, the surface's device context taken with
    // the font and colours selected. Nothing when a pass has begun already. A disabled
    // overlay takes the device context only when it is enabled during the pass and
    // prints: the context costs a copy of the whole picture.
    void BeginDraw();
    // One line: copied to the log file when logging is on, drawn when a pass has begun and
    // the overlay is enabled; the next line goes one line step lower.
    void Printf(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
    // Keeps a formatted line for FlushQueue, when enabled and the queue is not full.
    void QueueLine(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
    // Prints every queued line in order and empties the queue.
    void FlushQueue();
    // Ends the drawing pass and gives the device context back.
    void EndDraw();
    void SetFontSize(int iHeight);
    void SetFaceName(const char* pcFaceName);

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsLogToFile() const { return m_bLogToFile; }
    void SetLogToFile(bool bLog) { m_bLogToFile = bLog; }
    // The log file (not owned; null for none).
    void SetLogFile(std::FILE* pkFile) { m_pkLogFile = pkFile; }
    void SetTextColor(COLORREF uiColor) { m_uiTextColor = uiColor; }
    void SetBackColor(COLORREF uiColor) { m_uiBackColor = uiColor; }
    // TRANSPARENT or OPAQUE.
    void SetBackMode(int iMode) { m_iBackMode = iMode; }

    bool IsDrawing() const { return m_bDrawing; }
    int GetY() const { return m_sY; }
    int GetLineStep() const { return m_sLineStep; }
    int GetFontHeight() const { return m_iFontHeight; }
    const std::string& GetFaceName() const { return m_kFaceName; }
    int GetQueuedCount() const { return static_cast<int>(m_kQueue.size()); }

private:
    // Takes the surface's device context with the font and colours selected.
    bool TakeContext();
    void CreateTextFont();
    void DeleteTextFont();

    IDirectDrawSurface7* m_pkSurface;
    short m_sX = 1;
    short m_sY = 0;
    short m_sLineStep = 10;
    bool m_bDrawing = false;
    HDC m_hDC = nullptr;
    bool m_bEnabled = true;
    bool m_bLogToFile = true;
    int m_iFontHeight = 12;
    std::string m_kFaceName = "Arial";
    HFONT m_hFont = nullptr;
    COLORREF m_uiTextColor = 0;
    COLORREF m_uiBackColor = 0x00FFFFFF;
    int m_iBackMode;
    std::FILE* m_pkLogFile = nullptr;
    std::vector<std::string> m_kQueue;
};

// The most recently constructed overlay; null when it has been destroyed.
DebugTextOverlay* GetDebugTextOverlay();
