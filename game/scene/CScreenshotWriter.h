// CScreenshotWriter: captures the window's client area from the back buffer's device
// context and writes it as "Screen%.4i.bmp" in its folder (numbers 0 to 99, the first free
// one), a standard BMP at the display's depth.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Win32Types.h"

class NiImage;

class CScreenshotWriter {
public:
    static constexpr size_t MAX_FOLDER = 99;

    CScreenshotWriter() = default;
    ~CScreenshotWriter();
    CScreenshotWriter(const CScreenshotWriter&) = delete;
    CScreenshotWriter& operator=(const CScreenshotWriter&) = delete;

    void SetImage(NiImage* pkImage) { m_pkImage = pkImage; }
    void SetWindow(HWND hWnd) { m_hWnd = hWnd; }
    void SetDC(HDC hDC) { m_hDC = hDC; }
    // The folder (ending with a path separator) names are made in. A path longer than
    // MAX_FOLDER characters is refused and the folder stays as it was.
    bool SetFolder(const char* pcPath);
    const std::string& GetFolder() const { return m_kFolder; }

    // Copies the top-left client-size area of the device context into a bitmap.
    bool Capture();
    // Writes the captured bitmap under the first free name of the folder; the file name
    // written, or empty when nothing was written (every name taken, or a failure).
    std::string Write();
    // Writes the captured bitmap to this path.
    bool WriteTo(const char* pcPath);

private:
    void FreeBitmap();

    NiImage* m_pkImage = nullptr;
    HWND m_hWnd = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HDC m_hDC = nullptr;
    std::string m_kFolder = "C:\\";
};
