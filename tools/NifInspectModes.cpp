// nifinspect --render OUT.bmp [--size WxH] FILE.nif
//   Loads the scene file, updates it at time 0 and draws one frame (cleared to black) with
//   the first camera found depth first under the top-level objects, or a camera placed
//   before the scene's bound looking along +X; writes the back buffer as a BMP.
// nifinspect --image OUT.pam FILE
//   Reads an image the way the engine does (by extension) and writes it as a binary PAM
//   (RGB_ALPHA, 8 bits, top row first; alpha 255 where the image has none).
#include "tools/NifInspectModes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/scene/CScreenshotWriter.h"
#include "platform/win32/Win32Window.h"

namespace {

constexpr int EXIT_USAGE = 64;

int Usage() {
    std::fprintf(stderr,
                 "usage: nifinspect --render OUT.bmp [--size WxH] FILE.nif\n"
                 "       nifinspect --image OUT.pam FILE\n");
    return EXIT_USAGE;
}

// ------------------------------------------------------------------ --image

int RunImage(const char* pcOut, const char* pcIn) {
    NiRef<NiRawImageData> spRaw = new NiRawImageData;
    if (!NiLoadImageFile(pcIn, spRaw) || !spRaw->GetPixels()) {
        std::fprintf(stderr, "nifinspect: %s: the image cannot be read\n", pcIn);
        return 1;
    }
    const uint32_t w = spRaw->GetWidth(), h = spRaw->GetHeight();
    std::vector<uint8_t> kRgba(static_cast<size_t>(w) * h * 4);
    const uint8_t* pucPal = spRaw->GetPalette();
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* pucRow = spRaw->GetPixels() + static_cast<size_t>(y) * spRaw->GetRowStride();
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* o = &kRgba[(static_cast<size_t>(y) * w + x) * 4];
            switch (spRaw->GetFormat()) {
                case NiRawImageData::FORMAT_PALETTIZED: {
                    const uint8_t* e = pucPal + 4 * pucRow[x];
                    o[0] = e[0], o[1] = e[1], o[2] = e[2], o[3] = 255;
                    break;
                }
                case NiRawImageData::FORMAT_RGB:
                    o[0] = pucRow[3 * x], o[1] = pucRow[3 * x + 1], o[2] = pucRow[3 * x + 2], o[3] = 255;
                    break;
                default:
                    std::memcpy(o, pucRow + 4 * x, 4);
                    break;
            }
        }
    }
    std::FILE* pkFile = std::fopen(pcOut, "wb");
    if (!pkFile) {
        std::fprintf(stderr, "nifinspect: %s: cannot be written\n", pcOut);
        return 1;
    }
    std::fprintf(pkFile, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    const bool bOk = std::fwrite(kRgba.data(), 1, kRgba.size(), pkFile) == kRgba.size();
    if (std::fclose(pkFile) != 0 || !bOk) {
        std::fprintf(stderr, "nifinspect: %s: cannot be written\n", pcOut);
        return 1;
    }
    return 0;
}

// ------------------------------------------------------------------ --render

LRESULT WindowProc(HWND hWnd, UINT uiMessage, WPARAM w, LPARAM l) { return DefWindowProcA(hWnd, uiMessage, w, l); }

NiCamera* FindCamera(NiObject* pkObject) {
    if (auto* pkCamera = NiCastTo<NiCamera>(pkObject)) return pkCamera;
    if (auto* pkNode = NiCastTo<NiNode>(pkObject)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            if (NiCamera* pkFound = FindCamera(pkNode->GetChildAt(i))) return pkFound;
    }
    return nullptr;
}

bool ParseSize(const char* pcText, uint32_t& ruiW, uint32_t& ruiH) {
    char* pcEnd = nullptr;
    const long lW = std::strtol(pcText, &pcEnd, 10);
    if (pcEnd == pcText || (*pcEnd != 'x' && *pcEnd != 'X')) return false;
    const char* pcH = pcEnd + 1;
    const long lH = std::strtol(pcH, &pcEnd, 10);
    if (pcEnd == pcH || *pcEnd || lW < 1 || lH < 1 || lW > 4096 || lH > 4096) return false;
    ruiW = static_cast<uint32_t>(lW);
    ruiH = static_cast<uint32_t>(lH);
    return true;
}

struct RenderRun {
    HWND m_hWnd = nullptr;
    NiRef<NiD3DRender> m_spRender;
    ~RenderRun() {
        m_spRender = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
};

int RunRender(const char* pcOut, const char* pcIn, uint32_t uiW, uint32_t uiH) {
    RenderRun kRun;
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = WindowProc;
    kClass.lpszClassName = "nifinspect";
    RegisterClassA(&kClass);
    kRun.m_hWnd = CreateWindowExA(0, "nifinspect", "nifinspect", WS_POPUP, 0, 0, static_cast<int>(uiW),
                                  static_cast<int>(uiH), nullptr, nullptr, nullptr, nullptr);
    // The renderer first: images read from the file become its images.
    kRun.m_spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, uiW, uiH,
                                                  NiD3DRender::CREATE_ZBUFFER | NiD3DRender::CREATE_DEEP_ZBUFFER,
                                                  kRun.m_hWnd, nullptr, nullptr);
    if (!kRun.m_spRender) {
        std::fprintf(stderr, "nifinspect: no renderer: %s\n", NiD3DGetLastError());
        return 1;
    }
    NiD3DRender* pkRender = kRun.m_spRender;

    NiStream kStream;
    if (!kStream.LoadFile(pcIn)) {
        const int iCode = NiStreamErrorCode > 0 && NiStreamErrorCode < EXIT_USAGE ? NiStreamErrorCode : 1;
        std::fprintf(stderr, "nifinspect: %s: error %d: %s\n", pcIn, NiStreamErrorCode, NiStreamErrorText);
        return iCode;
    }
    // Every top-level object at time 0; their world bounds together.
    NiBoundSphere kBound;
    bool bHaveBound = false;
    NiCamera* pkFileCamera = nullptr;
    NiRef<NiNode> spRoot = new NiNode;
    std::vector<NiRef<NiAVObject>> kTop;
    for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i) {
        auto* pkObject = NiCastTo<NiAVObject>(kStream.TopLevelObject(i));
        if (!pkObject) continue;
        kTop.emplace_back(pkObject);
        if (!pkFileCamera) pkFileCamera = FindCamera(pkObject);
    }
    for (auto& spObject : kTop) {
        if (spObject->GetParent()) continue;
        spRoot->InsertChild(spObject);
    }
    spRoot->UpdateSubtree(0.0f);
    spRoot->RefreshPropertyState();
    spRoot->RefreshEffectState();
    for (auto& spObject : kTop) {
        const NiBoundSphere& kWorld = *spObject->GetWorldBound();
        if (kWorld.radius <= 0.0f && kWorld.centre == NiVec3()) continue;
        if (!bHaveBound) kBound = kWorld, bHaveBound = true;
        else kBound.Merge(kWorld);
    }

    const float fAspect = static_cast<float>(uiW) / static_cast<float>(uiH);
    NiRef<NiCamera> spCamera;
    if (pkFileCamera) {
        // The file's camera, with its frustum widened or narrowed to the picture's aspect.
        NiFrustum kFrustum = pkFileCamera->GetFrustum();
        const float fMid = 0.5f * (kFrustum.m_fLeft + kFrustum.m_fRight);
        const float fHalf = 0.5f * (kFrustum.m_fTop - kFrustum.m_fBottom) * fAspect;
        kFrustum.m_fLeft = fMid - fHalf;
        kFrustum.m_fRight = fMid + fHalf;
        pkFileCamera->SetFrustum(kFrustum);
        pkFileCamera->UpdateSubtree(0.0f);
        spCamera = pkFileCamera;
        if (!pkFileCamera->GetScene() && !pkFileCamera->SetScene(spRoot)) {
            // A camera inside the tree it would draw: a free copy of its view draws it.
            NiRef<NiCamera> spFree = new NiCamera;
            spFree->m_localRotate = pkFileCamera->m_worldRotate;
            spFree->m_localTranslate = pkFileCamera->m_worldTranslate;
            spFree->SetFrustum(kFrustum);
            spFree->SetViewport(pkFileCamera->GetViewport());
            spFree->UpdateSubtree(0.0f);
            spFree->SetScene(spRoot);
            spCamera = spFree;
        }
    } else {
        const float fRadius = bHaveBound && kBound.radius > 0.0f ? kBound.radius : 1.0f;
        spCamera = new NiCamera;  // identity rotation: looks along +X with +Y up
        spCamera->m_localTranslate = kBound.centre - NiVec3(3.0f * fRadius, 0.0f, 0.0f);
        const float fTop = std::tan(22.5f * 3.14159265f / 180.0f);
        spCamera->SetFrustum(NiFrustum{-fTop * fAspect, fTop * fAspect, fTop, -fTop, 0.5f, 10.0f * fRadius});
        spCamera->UpdateSubtree(0.0f);
        spCamera->SetScene(spRoot);
    }
    spCamera->SetRenderer(pkRender);
    pkRender->SetClearColour(NiRgb(0.0f, 0.0f, 0.0f));
    pkRender->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH | NiRender::CLEAR_STENCIL);
    spCamera->DrawScene();

    IDirectDrawSurface7* pkBack = pkRender->GetBackSurface();
    HDC hDC = nullptr;
    bool bWritten = false;
    if (pkBack && SUCCEEDED(pkBack->GetDC(&hDC))) {
        CScreenshotWriter kWriter;
        kWriter.SetDC(hDC);
        kWriter.SetWindow(kRun.m_hWnd);
        kWriter.SetImage(pkRender->GetBufferImage(NiRender::BUFFER_BACK));
        bWritten = kWriter.Capture() && kWriter.WriteTo(pcOut);
        pkBack->ReleaseDC(hDC);
    }
    spCamera->SetScene(nullptr);
    spCamera->SetRenderer(nullptr);
    if (!bWritten) {
        std::fprintf(stderr, "nifinspect: %s: the picture cannot be written\n", pcOut);
        return 1;
    }
    return 0;
}

}  // namespace

int RunNifInspectMode(int argc, char** argv) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "--image") == 0) {
        if (argc != 4) return Usage();
        return RunImage(argv[2], argv[3]);
    }
    if (std::strcmp(argv[1], "--render") != 0) return -1;
    if (argc != 4 && argc != 6) return Usage();
    uint32_t uiW = 320, uiH = 240;
    const char* pcIn = argv[3];
    if (argc == 6) {
        if (std::strcmp(argv[3], "--size") != 0 || !ParseSize(argv[4], uiW, uiH)) return Usage();
        pcIn = argv[5];
    }
    return RunRender(argv[2], pcIn, uiW, uiH);
}
