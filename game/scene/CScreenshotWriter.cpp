#include "game/scene/CScreenshotWriter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Window.h"

CScreenshotWriter::~CScreenshotWriter() { FreeBitmap(); }

void CScreenshotWriter::FreeBitmap() {
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
}

bool CScreenshotWriter::SetFolder(const char* pcPath) {
    if (!pcPath || std::strlen(pcPath) > MAX_FOLDER) return false;
    m_kFolder = pcPath;
    return true;
}

bool CScreenshotWriter::Capture() {
    RECT kClient{};
    if (!m_hDC || !m_hWnd || !GetClientRect(m_hWnd, &kClient)) return false;
    const int iW = kClient.right - kClient.left, iH = kClient.bottom - kClient.top;
    FreeBitmap();
    m_hBitmap = CreateCompatibleBitmap(m_hDC, iW, iH);
    if (!m_hBitmap) return false;
    HDC hMemory = CreateCompatibleDC(m_hDC);
    if (!hMemory) return false;
    HGDIOBJ hOld = SelectObject(hMemory, m_hBitmap);
    const bool bOk = BitBlt(hMemory, 0, 0, iW, iH, m_hDC, 0, 0, SRCCOPY) != 0;
    SelectObject(hMemory, hOld);
    DeleteDC(hMemory);
    return bOk;
}

bool CScreenshotWriter::WriteTo(const char* pcPath) {
    if (!m_hBitmap || !m_hDC) return false;
    // The header with room for three masks or a palette after it.
    std::vector<uint8_t> kInfo(sizeof(BITMAPINFOHEADER) + 4 * 256, 0);
    auto* pkInfo = reinterpret_cast<BITMAPINFO*>(kInfo.data());
    pkInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!GetDIBits(m_hDC, m_hBitmap, 0, 0, nullptr, pkInfo, DIB_RGB_COLORS)) return false;
    BITMAPINFOHEADER& kHeader = pkInfo->bmiHeader;
    const uint32_t uiBits = kHeader.biBitCount;
    const uint32_t uiHeaderSize = uiBits == 24 ? 40 : (uiBits == 16 || uiBits == 32) ? 52 : 40 + 4 * (1u << uiBits);
    // A header may leave the image size 0 for uncompressed rows: stride x height then.
    const uint32_t uiStride = ((static_cast<uint32_t>(kHeader.biWidth) * uiBits + 31) / 32) * 4;
    const uint32_t uiRows = static_cast<uint32_t>(kHeader.biHeight < 0 ? -kHeader.biHeight : kHeader.biHeight);
    if (kHeader.biSizeImage < uiStride * uiRows) kHeader.biSizeImage = uiStride * uiRows;
    std::vector<uint8_t> kPixels(kHeader.biSizeImage, 0);

    // The rows, read while a temporary bitmap stands in the device context.
    HBITMAP hTemporary = CreateCompatibleBitmap(m_hDC, 1, 1);
    HGDIOBJ hOld = hTemporary ? SelectObject(m_hDC, hTemporary) : nullptr;
    const int iRead = GetDIBits(m_hDC, m_hBitmap, 0, uiRows, kPixels.data(), pkInfo, DIB_RGB_COLORS);
    if (hOld) SelectObject(m_hDC, hOld);
    if (hTemporary) DeleteObject(hTemporary);
    if (iRead <= 0) return false;

    std::FILE* pkFile = KartFopen(pcPath, "wb");
    if (!pkFile) return false;
    BITMAPFILEHEADER kFile{};
    kFile.bfType = 0x4D42;  // "BM"
    kFile.bfSize = 14 + uiHeaderSize + kHeader.biSizeImage;
    kFile.bfOffBits = 14 + uiHeaderSize;
    bool bOk = std::fwrite(&kFile, 14, 1, pkFile) == 1 && std::fwrite(kInfo.data(), uiHeaderSize, 1, pkFile) == 1 &&
               std::fwrite(kPixels.data(), kPixels.size(), 1, pkFile) == 1;
    bOk = std::fclose(pkFile) == 0 && bOk;
    return bOk;
}

std::string CScreenshotWriter::Write() {
    for (int i = 0; i <= 99; ++i) {
        char acName[sizeof("Screen-2147483648.bmp")];  // any int fits
        std::snprintf(acName, sizeof acName, "Screen%.4i.bmp", i);
        const std::string kPath = m_kFolder + acName;
        if (std::FILE* pkExisting = KartFopen(kPath.c_str(), "rb")) {
            std::fclose(pkExisting);
            continue;
        }
        return WriteTo(kPath.c_str()) ? kPath : std::string();
    }
    return {};
}
