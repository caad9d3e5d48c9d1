// Diagnostic text drawn with GDI on the back buffer.
#include "game/shell/DebugTextOverlay.h"

#include "platform/d3d7/ddraw.h"
#include "platform/win32/Gdi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

DebugTextOverlay* s_pkCurrentOverlay = nullptr;

// Formats a line into the buffer; a null format or a failed formatting gives an empty line.
void FormatLine(char* pcText, std::size_t uiSize, const char* pcFormat, va_list kArgs)
{
    pcText[0] = '\0';
    if (pcFormat && std::vsnprintf(pcText, uiSize, pcFormat, kArgs) < 0)
        pcText[0] = '\0';
}

} // namespace

DebugTextOverlay::DebugTextOverlay(IDirectDrawSurface7* pkSurface)
    : m_pkSurface(pkSurface), m_iBackMode(TRANSPARENT)
{
    m_kQueue.reserve(25);
    CreateTextFont();
    s_pkCurrentOverlay = this;
}

DebugTextOverlay::~DebugTextOverlay()
{
    EndDraw();
    DeleteTextFont();
    if (s_pkCurrentOverlay == this)
        s_pkCurrentOverlay = nullptr;
}

void DebugTextOverlay::CreateTextFont()
{
    HFONT hNew = CreateFontA(m_iFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             VARIABLE_PITCH, m_kFaceName.c_str());
    if (!hNew)
        return; // the old font stays in use
    // Select the new font before deleting the old one, which may be selected now.
    if (m_hDC)
        SelectObject(m_hDC, reinterpret_cast<HGDIOBJ>(hNew));
    DeleteTextFont();
    m_hFont = hNew;
}

void DebugTextOverlay::DeleteTextFont()
{
    if (m_hFont)
        DeleteObject(reinterpret_cast<HGDIOBJ>(m_hFont));
    m_hFont = nullptr;
}

void DebugTextOverlay::BeginDraw()
{
    if (m_bDrawing)
        return;
    m_sY = 0;
    if (!m_pkSurface)
        return;
    m_bDrawing = true;
    // A surface's device context holds a copy of its picture: a disabled overlay, which
    // draws nothing, does without one until it is enabled during the pass.
    if (m_bEnabled && !TakeContext())
        m_bDrawing = false;
}

bool DebugTextOverlay::TakeContext()
{
    HDC hDC = nullptr;
    if (m_pkSurface->GetDC(&hDC) != DD_OK || !hDC)
        return false;
    m_hDC = hDC;
    if (m_hFont)
        SelectObject(m_hDC, reinterpret_cast<HGDIOBJ>(m_hFont));
    ::SetTextColor(m_hDC, m_uiTextColor);
    ::SetBkColor(m_hDC, m_uiBackColor);
    ::SetBkMode(m_hDC, m_iBackMode);
    return true;
}

void DebugTextOverlay::Printf(const char* pcFormat, ...)
{
    char acText[PRINT_BUFFER_SIZE];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    FormatLine(acText, sizeof(acText), pcFormat, kArgs);
    va_end(kArgs);
    int iTextLength = static_cast<int>(std::strlen(acText));

    if (m_pkLogFile && m_bLogToFile)
        std::fputs(acText, m_pkLogFile);
    if (m_bDrawing && m_bEnabled && (m_hDC || TakeContext()))
        TextOutA(m_hDC, m_sX, m_sY, acText, iTextLength);
    m_sY = static_cast<short>(m_sY + m_sLineStep);
}

void DebugTextOverlay::QueueLine(const char* pcFormat, ...)
{
    if (!m_bEnabled || GetQueuedCount() >= MAX_QUEUED_LINES)
        return;
    char acText[QUEUE_BUFFER_SIZE];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    FormatLine(acText, sizeof(acText), pcFormat, kArgs);
    va_end(kArgs);
    m_kQueue.emplace_back(acText);
}

void DebugTextOverlay::FlushQueue()
{
    // The queued text is printed as it is, never read as a format.
    for (const std::string& kLine : m_kQueue)
        Printf("%s", kLine.c_str());
    m_kQueue.clear();
}

void DebugTextOverlay::EndDraw()
{
    if (!m_bDrawing)
        return;
    if (m_hDC)
        m_pkSurface->ReleaseDC(m_hDC);
    m_hDC = nullptr;
    m_bDrawing = false;
}

void DebugTextOverlay::SetFontSize(int iHeight)
{
    m_iFontHeight = iHeight;
    m_sLineStep = static_cast<short>(iHeight - 2);
    CreateTextFont();
}

void DebugTextOverlay::SetFaceName(const char* pcFaceName)
{
    m_kFaceName = pcFaceName ? pcFaceName : "";
    CreateTextFont();
}

DebugTextOverlay* GetDebugTextOverlay()
{
    return s_pkCurrentOverlay;
}
