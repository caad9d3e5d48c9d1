// The GDI subset over lent pixel memory: memory device contexts, fonts (one bitmap font
// of our own, scaled to the requested height), text output, compatible bitmaps, BitBlt
// and GetDIBits.
#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/win32/sdl/GdiFont.h"

namespace {

struct GdiObject {
    enum Kind { Font, Bitmap } kind;
    virtual ~GdiObject() = default;
    explicit GdiObject(Kind k) : kind(k) {}
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(Font) {}
    int height = 12;
    bool bold = false;
};

// A bitmap keeps 0x00RRGGBB pixels, rows top-down.
struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(Bitmap) {}
    int width = 0, height = 0;
    int bitsPerPixel = 32;  // what GetDIBits reports
    std::vector<std::uint32_t> pixels;
};

struct DeviceContext {
    GdiPixelMemory memory{};  // lent memory (pBits null for a memory DC)
    BitmapObject* bitmap = nullptr;  // selected bitmap of a compatible DC
    FontObject* font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int formatBits = 32;
};

std::mutex g_mutex;
std::set<DeviceContext*> g_dcs;
std::set<GdiObject*> g_objects;

DeviceContext* Dc(HDC h) {
    auto* dc = reinterpret_cast<DeviceContext*>(h);
    return g_dcs.count(dc) ? dc : nullptr;
}
GdiObject* Obj(HGDIOBJ h) {
    auto* o = reinterpret_cast<GdiObject*>(h);
    return g_objects.count(o) ? o : nullptr;
}

int Shift(DWORD mask) {
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
int Count(DWORD mask) {
    mask >>= Shift(mask);
    int n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    return n;
}
std::uint32_t Expand(DWORD v, DWORD mask) {
    if (!mask) return 0;
    const int n = Count(mask);
    std::uint32_t c = (v & mask) >> Shift(mask);
    return n >= 8 ? c >> (n - 8) : (c << (8 - n)) | (c >> (2 * n - 8 > 0 ? 2 * n - 8 : 0));
}
DWORD Narrow(std::uint32_t c8, DWORD mask) {
    if (!mask) return 0;
    const int n = Count(mask);
    const std::uint32_t c = n >= 8 ? c8 << (n - 8) : c8 >> (8 - n);
    return (c << Shift(mask)) & mask;
}

// Pixels of a device context, as 0x00RRGGBB.
std::uint32_t GetPixelRgb(const DeviceContext& dc, int x, int y) {
    if (dc.bitmap) return dc.bitmap->pixels[size_t(y) * dc.bitmap->width + x];
    const GdiPixelMemory& m = dc.memory;
    const auto* row = static_cast<const std::uint8_t*>(m.pBits) + size_t(y) * m.iPitch;
    if (m.iBitsPerPixel == 24) {
        const std::uint8_t* p = row + size_t(x) * 3;
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    DWORD v = 0;
    std::memcpy(&v, row + size_t(x) * (m.iBitsPerPixel / 8), size_t(m.iBitsPerPixel / 8));
    return (Expand(v, m.dwRMask) << 16) | (Expand(v, m.dwGMask) << 8) | Expand(v, m.dwBMask);
}

void SetPixelRgb(DeviceContext& dc, int x, int y, std::uint32_t rgb) {
    if (dc.bitmap) {
        dc.bitmap->pixels[size_t(y) * dc.bitmap->width + x] = rgb;
        return;
    }
    const GdiPixelMemory& m = dc.memory;
    auto* row = static_cast<std::uint8_t*>(m.pBits) + size_t(y) * m.iPitch;
    if (m.iBitsPerPixel == 24) {
        std::uint8_t* p = row + size_t(x) * 3;
        p[0] = rgb & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = (rgb >> 16) & 0xFF;
        return;
    }
    const int bytes = m.iBitsPerPixel / 8;
    DWORD v = 0;
    std::memcpy(&v, row + size_t(x) * bytes, size_t(bytes));
    const DWORD rgbMask = m.dwRMask | m.dwGMask | m.dwBMask;
    v = (v & ~rgbMask) | Narrow((rgb >> 16) & 0xFF, m.dwRMask) | Narrow((rgb >> 8) & 0xFF, m.dwGMask) |
        Narrow(rgb & 0xFF, m.dwBMask);
    std::memcpy(row + size_t(x) * bytes, &v, size_t(bytes));
}

int Width(const DeviceContext& dc) { return dc.bitmap ? dc.bitmap->width : (dc.memory.pBits ? dc.memory.iWidth : 0); }
int Height(const DeviceContext& dc) { return dc.bitmap ? dc.bitmap->height : (dc.memory.pBits ? dc.memory.iHeight : 0); }

std::uint32_t ColorRefToRgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Glyph cell size at a font height: the font's rows scaled to the height.
int Scale(const FontObject* f) { return std::max(1, (f ? f->height : 12) / kGdiFontCellHeight); }

}  // namespace

HDC GdiCreateMemoryDC(const GdiPixelMemory& memory) {
    if (!memory.pBits || memory.iWidth <= 0 || memory.iHeight <= 0) return nullptr;
    if (memory.iBitsPerPixel != 16 && memory.iBitsPerPixel != 24 && memory.iBitsPerPixel != 32) return nullptr;
    if (memory.iPitch < memory.iWidth * (memory.iBitsPerPixel / 8)) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* dc = new DeviceContext;
    dc->memory = memory;
    dc->formatBits = memory.iBitsPerPixel;
    g_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

void GdiDestroyMemoryDC(HDC hdc) { DeleteDC(hdc); }

HDC CreateCompatibleDC(HDC hdc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* dc = new DeviceContext;
    if (DeviceContext* src = hdc ? Dc(hdc) : nullptr) dc->formatBits = src->formatBits;
    g_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc) return FALSE;
    g_dcs.erase(dc);
    delete dc;
    return TRUE;
}

HFONT CreateFontA(int cHeight, int, int, int, int cWeight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, LPCSTR) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* f = new FontObject;
    f->height = cHeight < 0 ? -cHeight : (cHeight == 0 ? 12 : cHeight);
    f->bold = cWeight >= FW_BOLD;
    g_objects.insert(f);
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(f));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* b = new BitmapObject;
    b->width = cx;
    b->height = cy;
    if (DeviceContext* dc = Dc(hdc)) b->bitsPerPixel = dc->formatBits;
    b->pixels.assign(size_t(cx) * cy, 0);
    g_objects.insert(b);
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(b));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    GdiObject* o = Obj(h);
    if (!dc || !o) return nullptr;
    if (o->kind == GdiObject::Font) {
        GdiObject* old = dc->font;
        dc->font = static_cast<FontObject*>(o);
        return reinterpret_cast<HGDIOBJ>(old);
    }
    if (dc->memory.pBits) return nullptr;  // a surface's context has its own pixels
    GdiObject* old = dc->bitmap;
    dc->bitmap = static_cast<BitmapObject*>(o);
    return reinterpret_cast<HGDIOBJ>(old);
}

BOOL DeleteObject(HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    GdiObject* o = Obj(h);
    if (!o) return FALSE;
    for (DeviceContext* dc : g_dcs) {
        if (dc->font == o) dc->font = nullptr;
        if (dc->bitmap == o) dc->bitmap = nullptr;
    }
    g_objects.erase(o);
    delete o;
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color;
    return old;
}

int SetBkMode(HDC hdc, int mode) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int c, SIZE* size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc || !size || c < 0 || (c > 0 && !text)) return FALSE;
    const int s = Scale(dc->font);
    size->cx = c * kGdiFontCellWidth * s;
    size->cy = kGdiFontCellHeight * s;
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int c) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dc = Dc(hdc);
    if (!dc || c < 0 || (c > 0 && !text)) return FALSE;
    const int s = Scale(dc->font);
    const bool bold = dc->font && dc->font->bold;
    const int w = Width(*dc), h = Height(*dc);
    const std::uint32_t fg = ColorRefToRgb(dc->textColor), bg = ColorRefToRgb(dc->bkColor);
    for (int i = 0; i < c; ++i) {
        const int cellX = x + i * kGdiFontCellWidth * s;
        for (int row = 0; row < kGdiFontCellHeight; ++row) {
            for (int col = 0; col < kGdiFontCellWidth; ++col) {
                bool on = GdiGlyphPixel(static_cast<unsigned char>(text[i]), col, row);
                if (bold && !on && col > 0) on = GdiGlyphPixel(static_cast<unsigned char>(text[i]), col - 1, row);
                if (!on && dc->bkMode == TRANSPARENT) continue;
                for (int sy = 0; sy < s; ++sy)
                    for (int sx = 0; sx < s; ++sx) {
                        const int px = cellX + col * s + sx, py = y + row * s + sy;
                        if (px >= 0 && py >= 0 && px < w && py < h) SetPixelRgb(*dc, px, py, on ? fg : bg);
                    }
            }
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    std::lock_guard<std::mutex> lock(g_mutex);
    DeviceContext* dst = Dc(hdc);
    DeviceContext* src = Dc(hdcSrc);
    if (!dst || !src || rop != SRCCOPY || cx < 0 || cy < 0) return FALSE;
    const int dw = Width(*dst), dh = Height(*dst), sw = Width(*src), sh = Height(*src);
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            const int sx = x1 + i, sy = y1 + j, dx = x + i, dy = y + j;
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh || dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
            SetPixelRgb(*dst, dx, dy, GetPixelRgb(*src, sx, sy));
        }
    return TRUE;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
    std::lock_guard<std::mutex> lock(g_mutex);
    GdiObject* o = Obj(reinterpret_cast<HGDIOBJ>(hbm));
    if (!Dc(hdc) || !o || o->kind != GdiObject::Bitmap || !bmi || usage != DIB_RGB_COLORS) return 0;
    auto* b = static_cast<BitmapObject*>(o);
    BITMAPINFOHEADER& hd = bmi->bmiHeader;
    if (!bits) {
        // Fill in the header: the bitmap's size and format, with masks for 16 and 32 bits.
        hd.biWidth = b->width;
        hd.biHeight = b->height;
        hd.biPlanes = 1;
        hd.biBitCount = WORD(b->bitsPerPixel);
        hd.biCompression = (b->bitsPerPixel == 16 || b->bitsPerPixel == 32) ? BI_BITFIELDS : BI_RGB;
        const DWORD stride = ((DWORD(b->width) * b->bitsPerPixel + 31) / 32) * 4;
        hd.biSizeImage = stride * DWORD(b->height);
        if (hd.biCompression == BI_BITFIELDS) {
            DWORD masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
            if (b->bitsPerPixel == 16) {
                masks[0] = 0xF800u;
                masks[1] = 0x07E0u;
                masks[2] = 0x001Fu;
            }
            std::memcpy(bmi->bmiColors, masks, sizeof masks);
        }
        return b->height;
    }
    const int bpp = hd.biBitCount;
    if (bpp != 16 && bpp != 24 && bpp != 32) return 0;
    DWORD masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bpp == 16) {
        masks[0] = 0x7C00u;
        masks[1] = 0x03E0u;
        masks[2] = 0x001Fu;
    }
    if (hd.biCompression == BI_BITFIELDS) std::memcpy(masks, bmi->bmiColors, sizeof masks);
    const DWORD stride = ((DWORD(hd.biWidth) * bpp + 31) / 32) * 4;
    const bool bottomUp = hd.biHeight > 0;
    const int width = std::min<int>(hd.biWidth, b->width);
    int copied = 0;
    for (UINT line = start; line < start + cLines && line < UINT(b->height); ++line) {
        // Line numbers count from the bottom for a bottom-up bitmap.
        const int srcRow = bottomUp ? b->height - 1 - int(line) : int(line);
        auto* dst = static_cast<std::uint8_t*>(bits) + size_t(line - start) * stride;
        for (int xx = 0; xx < width; ++xx) {
            const std::uint32_t rgb = b->pixels[size_t(srcRow) * b->width + xx];
            if (bpp == 24) {
                dst[xx * 3 + 0] = rgb & 0xFF;
                dst[xx * 3 + 1] = (rgb >> 8) & 0xFF;
                dst[xx * 3 + 2] = (rgb >> 16) & 0xFF;
            } else {
                const DWORD v = Narrow((rgb >> 16) & 0xFF, masks[0]) | Narrow((rgb >> 8) & 0xFF, masks[1]) |
                                Narrow(rgb & 0xFF, masks[2]);
                std::memcpy(dst + size_t(xx) * (bpp / 8), &v, size_t(bpp / 8));
            }
        }
        ++copied;
    }
    return copied;
}
