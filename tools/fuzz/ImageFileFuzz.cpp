// Fuzz target of the image files: the input's first byte picks the file name's extension
// (".tga", ".bmp", ".rgb", ".rgba", ".int" or ".inta"), the rest is the file. The file is
// read as the menus read a picture and cut into tiles: a corner copied into an RGBA tile
// and a few pixels looked up. An image of up to a million pixels is then made a texture as
// a scene's texture property makes one: an image of the renderer's factory naming it (with
// and without mipmaps) goes through the texture manager of a renderer on the recording
// device, which reads it, chooses a format, fills the surface and every mipmap level from
// the one above; a small image is also filled into a surface of each format the device
// offers. (A few bytes may claim 65535 x 1024 pixels: the reader gives them all, but their
// texture, converted and halved pixel by pixel, took seconds per input under the
// sanitizers, and a larger texture reaches no code a smaller one does not.)
// Built with IMAGE_FILE_SEEDS it writes the seeds instead: TGA files of each kind
// (palettized, true colour with and without alpha, run-length coded, top-down), BMP files
// (24-bit, 8-bit palettized, 4-bit, run-length coded) and SGI files (verbatim and
// run-length, one, three and four channels), each behind the byte that picks its name;
// and headers of the tallest images allowed with few or no pixels stored.
#ifndef IMAGE_FILE_SEEDS

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "engine/render/d3d/NiD3DFramebuffer.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiDDImage.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

constexpr const char* EXTENSIONS[] = {".tga", ".bmp", ".rgb", ".rgba", ".int", ".inta"};
constexpr int EXTENSION_COUNT = 6;
// Images up to this many pixels are made textures, and up to this many filled into a
// surface of every format.
constexpr uint64_t TEXTURE_PIXELS = 1024 * 1024;
constexpr uint64_t EVERY_FORMAT_PIXELS = 256 * 256;

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// A renderer on the recording device, made once.
struct Renderer {
    NiRef<NiD3DRender> m_spRender;
    std::string m_kFolder;
    Renderer() {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        m_kFolder = win32_testing::ProcessScratchFolder("image_file_fuzz").string();
        WNDCLASSA kClass{};
        kClass.lpfnWndProc = WindowProc;
        kClass.lpszClassName = "image_file_fuzz";
        RegisterClassA(&kClass);
        HWND hWnd = CreateWindowExA(0, "image_file_fuzz", "image_file_fuzz", WS_POPUP, 0, 0, 64, 48, nullptr,
                                    nullptr, nullptr, nullptr);
        d3d7::SetBackend(d3d7::Backend::Recording);
        NiD3DRender::ResetDeviceList();
        m_spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, 64, 48, 3, hWnd, nullptr, nullptr);
        if (!m_spRender) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize) {
    static Renderer s_kRenderer;
    if (uiSize == 0) return 0;
    const std::string kPath = s_kRenderer.m_kFolder + "/image" + EXTENSIONS[pData[0] % EXTENSION_COUNT];
    if (std::FILE* pkFile = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(pData + 1, 1, uiSize - 1, pkFile);
        std::fclose(pkFile);
    }
    // The menus' picture: pixels looked up and a corner copied into a tile.
    uint64_t uiPixels = 0;
    if (NiRawImageData* pkRaw = NiImage::ReadRawImage(kPath.c_str())) {
        uiPixels = uint64_t(pkRaw->GetWidth()) * pkRaw->GetHeight();
        if (pkRaw->GetPixels()) {
            const uint32_t w = pkRaw->GetWidth();
            const uint32_t h = pkRaw->GetHeight();
            volatile uint32_t uiSum = pkRaw->GetRgb(0, 0) + pkRaw->GetRgb(w - 1, h - 1) + pkRaw->GetRgb(w, h);
            (void)uiSum;
            NiRef<NiRawImageData> spTile = new NiRawImageData(NiRawImageData::FORMAT_RGBA, 16, 16);
            if (spTile->GetPixels()) spTile->BlitFrom(pkRaw, w / 2, h / 2, 0.5f);
        }
    }
    if (uiPixels > TEXTURE_PIXELS) {
        d3d7::ClearRecordedCalls();
        return 0;
    }

    NiD3DTextureManager* pkManager = s_kRenderer.m_spRender->GetTextureManager();
    IDirectDraw7* pkDD = s_kRenderer.m_spRender->GetFramebuffer()->GetDevice()->GetDirectDraw();
    for (uint32_t uiMipmaps : {NiImage::OPTION_OFF, NiImage::OPTION_ON}) {
        NiRef<NiImage> spImage =
            NiImage::CreateFromFile(kPath.c_str(), uiMipmaps, NiImage::TEX_DEFAULT, NiImage::OPTION_OFF);
        if (!spImage) continue;
        NiRef<NiImage> spSlot;
        IDirectDrawSurface7* pkSurface = nullptr;
        bool bChanged = false;
        bool bMipmaps = false;
        pkManager->GetTexture(-1, spImage, spSlot, pkSurface, bChanged, bMipmaps);
        auto* pkImage = NiCastTo<NiDDImage>(spImage.Get());
        if (pkImage && uint64_t(spImage->GetWidth()) * spImage->GetHeight() <= EVERY_FORMAT_PIXELS) {
            for (uint32_t i = 0; i < NiD3DTextureManager::FORMAT_COUNT; ++i) {
                if (const NiD3DTextureFormat* pkFormat = pkManager->GetFormat(i)) {
                    NiD3DTextureFormat kFormat = *pkFormat;
                    pkImage->GetSurfaceFor(pkDD, kFormat);
                }
            }
        }
        pkManager->Purge(spImage, true, -1);
    }
    d3d7::ClearRecordedCalls();
    return 0;
}

#else

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/testing/ImageFileBytes.h"

namespace {

using namespace image_bytes;

// The 18-byte TGA header (no ID field), then the colour map (if any) and the pixel bytes given.
Bytes Tga(uint32_t uiType, uint32_t uiMapLength, uint32_t uiMapBits, uint32_t w, uint32_t h, uint32_t uiDepth,
          uint32_t uiDescriptor, const Bytes& kBody) {
    return TgaHeader(0, uiMapLength ? 1 : 0, uiType, 0, uiMapLength, uiMapBits, w, h, uiDepth, uiDescriptor)
        .Raw(kBody)
        .k;
}

// A BMP with the 40-byte info header and a palette of uiColours made up colours; the rows as
// stored.
Bytes SeedBmp(int32_t w, int32_t h, uint32_t uiBits, uint32_t uiCompression, uint32_t uiColours, const Bytes& kBody) {
    Out kPalette;
    for (uint32_t i = 0; i < uiColours; ++i) kPalette.U8(i * 3).U8(i * 5).U8(i * 7).U8(0);
    return Bmp(w, h, uiBits, uiCompression, uiColours, kPalette.k, kBody, 0, 40, uint32_t(kBody.size()));
}

Bytes SgiVerbatim(uint32_t x, uint32_t y, uint32_t z) {
    Out o = SgiHeader(0, 1, x, y, z);
    o.Ramp(size_t(x) * y * z);
    return o.k;
}

// Run-length SGI: each (channel, row) one run of x copies of a value, then the end mark.
Bytes SgiRle(uint32_t x, uint32_t y, uint32_t z) {
    Out o = SgiHeader(1, 1, x, y, z);
    const uint32_t uiRows = y * z;
    for (uint32_t i = 0; i < uiRows; ++i) o.BE32(512 + 8 * uiRows + 3 * i);
    for (uint32_t i = 0; i < uiRows; ++i) o.BE32(3);
    for (uint32_t i = 0; i < uiRows; ++i) o.U8(0x80 | x).U8(i * 40).U8(0);
    return o.k;
}

bool Write(const std::string& kFolder, const std::string& kName, uint8_t ucPick, const Bytes& kFile) {
    std::FILE* pk = std::fopen((kFolder + "/" + kName).c_str(), "wb");
    if (!pk) return false;
    std::fputc(ucPick, pk);
    std::fwrite(kFile.data(), 1, kFile.size(), pk);
    return std::fclose(pk) == 0;
}

}  // namespace

// <target>_seeds <corpus folder>
int main(int argc, char** argv) {
    if (argc != 2) return 64;
    const std::string kFolder = argv[1];
    // The picking byte: 0 ".tga", 1 ".bmp", 2 ".rgb", 3 ".rgba", 4 ".int", 5 ".inta".
    Out kPalette, kRle;
    for (uint32_t i = 0; i < 4; ++i) kPalette.U8(i * 60).U8(255 - i * 60).U8(i * 20);
    kRle.U8(0x80 | 7).U8(10).U8(20).U8(30).U8(0x07).Ramp(8 * 3).U8(0x80 | 15).U8(1).U8(2).U8(3);
    Out kBmp8, kBmp4, kBmpRle8;
    kBmp8.Ramp(8 * 4);
    kBmp4.Ramp(4 * 4);
    // Run-length 8-bit: a run, an absolute run, an end of line, the end of the picture.
    kBmpRle8.U8(4).U8(2).U8(0).U8(4).U8(1).U8(2).U8(3).U8(1).U8(0).U8(0).U8(8).U8(5).U8(0).U8(1);
    bool bOk = Write(kFolder, "tga_rgb24", 0, Tga(2, 0, 0, 4, 3, 24, 0x00, Out().Ramp(4 * 3 * 3).k)) &&
               Write(kFolder, "tga_rgba32_top_down", 0, Tga(2, 0, 0, 4, 4, 32, 0x28, Out().Ramp(4 * 4 * 4).k)) &&
               Write(kFolder, "tga_rgb16", 0, Tga(2, 0, 0, 3, 3, 16, 0x00, Out().Ramp(3 * 3 * 2).k)) &&
               Write(kFolder, "tga_palette", 0, Tga(1, 4, 24, 4, 2, 8, 0x00, [&] {
                   Out o = kPalette;
                   o.U8(0).U8(1).U8(2).U8(3).U8(3).U8(2).U8(1).U8(0);
                   return o.k;
               }())) &&
               Write(kFolder, "tga_grey", 0, Tga(3, 0, 0, 4, 2, 8, 0x00, Out().Ramp(8).k)) &&
               Write(kFolder, "tga_rle24", 0, Tga(10, 0, 0, 8, 4, 24, 0x20, kRle.k)) &&
               Write(kFolder, "bmp_24", 1, SeedBmp(3, 2, 24, 0, 0, Out().Ramp(12 * 2).k)) &&
               Write(kFolder, "bmp_24_top_down", 1, SeedBmp(3, -2, 24, 0, 0, Out().Ramp(12 * 2).k)) &&
               Write(kFolder, "bmp_8", 1, SeedBmp(4, 8, 8, 0, 16, kBmp8.k)) &&
               Write(kFolder, "bmp_4", 1, SeedBmp(8, 4, 4, 0, 16, kBmp4.k)) &&
               Write(kFolder, "bmp_rle8", 1, SeedBmp(8, 2, 8, 1, 16, kBmpRle8.k)) &&
               Write(kFolder, "sgi_rgb", 2, SgiVerbatim(4, 4, 3)) &&
               Write(kFolder, "sgi_rgba_rle", 3, SgiRle(8, 4, 4)) &&
               Write(kFolder, "sgi_grey", 4, SgiVerbatim(5, 3, 1)) &&
               Write(kFolder, "sgi_grey_alpha_rle", 5, SgiRle(6, 2, 2)) &&
               // The tallest images allowed, cut short: 64 MiB of pixels for the BMP files.
               Write(kFolder, "bmp_8_tall_no_pixels", 1, Bmp(1, -67108864, 8, 0, 0, {}, {})) &&
               Write(kFolder, "bmp_4_tall_one_row", 1, SeedBmp(1, 67108864, 4, 0, 2, Out().U8(0x10).Zeros(3).k)) &&
               Write(kFolder, "bmp_24_tall_cut_in_a_row", 1, SeedBmp(1, -22369621, 24, 0, 0, Out().Ramp(5).k)) &&
               Write(kFolder, "sgi_tall_no_pixels", 3, SgiHeader(0, 2, 1, 65535, 4).k);
    return bOk ? 0 : 1;
}

#endif
