// The GDI subset: fonts, text output, memory device contexts, bitmaps, BitBlt and
// GetDIBits. Device contexts draw into pixel memory that their owner (a DirectDraw
// surface's GetDC) lends them; text uses a bitmap font of our own.
#pragma once

#include "platform/win32/Win32Types.h"

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

#define BI_RGB 0u
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u
#define SRCCOPY 0x00CC0020u
#define TRANSPARENT 1
#define OPAQUE 2
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0
#define CLR_INVALID 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(-1)))
#define GDI_ERROR 0xFFFFFFFFu

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                  DWORD iPitchAndFamily, LPCSTR pszFaceName);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ ho);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
              LPBITMAPINFO lpbmi, UINT usage);

// Fonts and bitmaps are GDI objects: these take them where the calls take any object.
inline HGDIOBJ SelectObject(HDC hdc, HFONT h) { return SelectObject(hdc, reinterpret_cast<HGDIOBJ>(h)); }
inline HGDIOBJ SelectObject(HDC hdc, HBITMAP h) { return SelectObject(hdc, reinterpret_cast<HGDIOBJ>(h)); }
inline BOOL DeleteObject(HFONT h) { return DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }
inline BOOL DeleteObject(HBITMAP h) { return DeleteObject(reinterpret_cast<HGDIOBJ>(h)); }

// Pixel memory lent to a device context. Rows run top-down; masks describe a 16- or
// 32-bit RGB layout (24-bit is B, G, R bytes).
struct GdiPixelMemory {
    void* pBits;
    int iWidth;
    int iHeight;
    int iPitch;
    int iBitsPerPixel;
    DWORD dwRMask;
    DWORD dwGMask;
    DWORD dwBMask;
};

// Used by the owner of the memory (a surface's GetDC/ReleaseDC): makes a device context
// over it, and ends it (the memory is not freed). Returns null for an unusable layout.
HDC GdiCreateMemoryDC(const GdiPixelMemory& memory);
void GdiDestroyMemoryDC(HDC hdc);
