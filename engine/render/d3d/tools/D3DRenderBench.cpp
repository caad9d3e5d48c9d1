// d3drenderbench: draws a frame of 500 shapes with mixed properties (materials, textures,
// alpha, fog, z-buffer and texture modes) through the whole renderer and prints frames per
// second and the render and texture-stage states sent per frame, then the same with the
// render-state shadow bypassed (every state sent again).
//
//   d3drenderbench [--frames N] [--width W] [--height H]
//
// Run it pinned, e.g.: taskset -c 0,1 d3drenderbench
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "platform/win32/Win32Window.h"

namespace {

LRESULT WindowProc(HWND hWnd, UINT uiMessage, WPARAM w, LPARAM l) { return DefWindowProcA(hWnd, uiMessage, w, l); }

template <class T>
T* Array(std::initializer_list<T> k) {
    T* p = NiAllocArray<T>(k.size());
    std::copy(k.begin(), k.end(), p);
    return p;
}

// A small box (12 triangles) with normals and texture coordinates, half-size s.
NiTriShape* Box(float s) {
    const int n = 24;
    NiVec3* pkV = NiAllocArray<NiVec3>(n);
    NiVec3* pkN = NiAllocArray<NiVec3>(n);
    NiVec2* pkT = NiAllocArray<NiVec2>(n);
    uint16_t* pusI = NiAllocArray<uint16_t>(36);
    const NiVec3 akAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int v = 0, i = 0;
    for (int a = 0; a < 3; ++a) {
        for (float fSign : {-1.0f, 1.0f}) {
            const NiVec3 kN = akAxes[a] * fSign, kU = akAxes[(a + 1) % 3], kW = akAxes[(a + 2) % 3];
            const uint16_t b = static_cast<uint16_t>(v);
            const float afC[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : afC) {
                pkV[v] = (kN + kU * c[0] + kW * c[1]) * s;
                pkN[v] = kN;
                pkT[v] = NiVec2(0.5f + 0.5f * c[0], 0.5f + 0.5f * c[1]);
                ++v;
            }
            for (uint16_t k : {0, 1, 2, 0, 2, 3}) pusI[i++] = static_cast<uint16_t>(b + k);
        }
    }
    return new NiTriShape(n, pkV, pkN, nullptr, pkT, 12, pusI);
}

NiImage* Checker(uint8_t r, uint8_t g, uint8_t b) {
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 32, 32);
    uint8_t* p = spRaw->GetPixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x, p += 3) {
            const bool bOn = ((x / 8) + (y / 8)) % 2;
            p[0] = bOn ? r : r / 4;
            p[1] = bOn ? g : g / 4;
            p[2] = bOn ? b : b / 4;
        }
    return NiImage::CreateFromRawData(spRaw, NiImage::OPTION_ON, NiImage::TEX_DEFAULT, NiImage::OPTION_OFF);
}

struct Result {
    double m_dFps;
    double m_dStates;
};

Result Measure(NiD3DRender* pkRender, NiCamera* pkCamera, int iFrames) {
    for (int i = 0; i < 5; ++i) {  // warm up: textures, programs, buffers
        pkRender->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        pkCamera->DrawScene();
        pkRender->PresentFrame();
    }
    pkRender->ResetStatesSent();
    const auto kStart = std::chrono::steady_clock::now();
    for (int i = 0; i < iFrames; ++i) {
        pkRender->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        pkCamera->DrawScene();
        pkRender->PresentFrame();
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
    return {iFrames / dSeconds, double(pkRender->GetStatesSent()) / iFrames};
}

}  // namespace

int main(int argc, char** argv) {
    int iFrames = 100, iW = 640, iH = 480;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) iFrames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--width")) iW = std::max(16, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--height")) iH = std::max(16, std::atoi(argv[i + 1]));
    }
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = WindowProc;
    kClass.lpszClassName = "d3drenderbench";
    RegisterClassA(&kClass);
    HWND hWnd = CreateWindowExA(0, "d3drenderbench", "d3drenderbench", WS_POPUP, 0, 0, iW, iH, nullptr, nullptr,
                                nullptr, nullptr);
    NiRef<NiD3DRender> spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, uint32_t(iW), uint32_t(iH),
                                                              3, hWnd, nullptr, nullptr);
    if (!spRender) {
        std::fprintf(stderr, "d3drenderbench: no renderer: %s\n", NiD3DGetLastError());
        return 1;
    }

    // Shared properties, mixed over the shapes.
    std::vector<NiRef<NiMaterialProperty>> kMaterials;
    for (int m = 0; m < 8; ++m) {
        auto* p = new NiMaterialProperty;
        p->SetDiffuseColor(NiRgb(0.3f + 0.1f * m, 1.0f - 0.1f * m, 0.5f));
        p->SetAmbientColor(NiRgb(0.2f, 0.2f, 0.2f));
        kMaterials.emplace_back(p);
    }
    std::vector<NiRef<NiTextureProperty>> kTextures;
    for (int t = 0; t < 4; ++t) {
        auto* p = new NiTextureProperty;
        p->SetImage(Checker(uint8_t(255 - 60 * t), uint8_t(60 * t), 200));
        kTextures.emplace_back(p);
    }
    NiRef<NiTextureModeProperty> spModulate = new NiTextureModeProperty, spReplace = new NiTextureModeProperty;
    spModulate->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    spModulate->SetFilterMode(NiTextureModeProperty::FILTER_TRILERP);
    spReplace->SetApplyMode(NiTextureModeProperty::APPLY_REPLACE);
    NiRef<NiAlphaProperty> spBlend = new NiAlphaProperty;
    spBlend->SetAlphaBlending(true);
    NiRef<NiFogProperty> spFog = new NiFogProperty;
    spFog->SetFog(true);
    spFog->SetDepth(0.5f);
    spFog->SetFogColor(NiRgb(0.4f, 0.4f, 0.5f));
    NiRef<NiZBufferProperty> spZ = new NiZBufferProperty;
    spZ->SetZBufferTest(true);
    spZ->SetZBufferWrite(true);

    NiRef<NiNode> spRoot = new NiNode;
    spRoot->AttachProperty(spZ);
    auto* pkLight = new NiDirectionalLight;
    pkLight->m_localRotate = NiMat3(NiVec3(0.8f, -0.6f, 0.0f), NiVec3(0.6f, 0.8f, 0.0f), NiVec3(0, 0, 1));
    spRoot->InsertChild(pkLight);
    spRoot->AttachEffect(pkLight);
    for (int i = 0; i < 500; ++i) {
        NiTriShape* pkBox = Box(0.35f);
        const int iRow = i / 25, iColumn = i % 25;
        pkBox->m_localTranslate = NiVec3(12.0f + 0.3f * (i % 7), -4.5f + 0.45f * iRow, -11.0f + 0.9f * iColumn);
        pkBox->AttachProperty(kMaterials[size_t(i % 8)]);
        if (i % 5 != 4) pkBox->AttachProperty(kTextures[size_t((i / 3) % 4)]);
        pkBox->AttachProperty(i % 2 ? spModulate.Get() : spReplace.Get());
        if (i % 10 == 3) pkBox->AttachProperty(spBlend);
        if (i % 4 == 1) pkBox->AttachProperty(spFog);
        spRoot->InsertChild(pkBox);
    }
    spRoot->UpdateSubtree(0.0f);
    spRoot->RefreshPropertyState();
    spRoot->RefreshEffectState();

    NiRef<NiCamera> spCamera = new NiCamera;  // looks along +X
    const float fTop = std::tan(0.5f * 0.9f);
    const float fAspect = float(iW) / float(iH);
    spCamera->SetFrustum(NiFrustum{-fTop * fAspect, fTop * fAspect, fTop, -fTop, 1.0f, 40.0f});
    spCamera->UpdateSubtree(0.0f);
    spCamera->SetRenderer(spRender);
    spCamera->SetScene(spRoot);

    const Result kShadowed = Measure(spRender, spCamera, iFrames);
    spRender->SetStateShadowBypass(true);
    const Result kBypassed = Measure(spRender, spCamera, iFrames);
    spRender->SetStateShadowBypass(false);

    std::printf("d3drenderbench: 500 shapes, %dx%d, %d frames each\n", iW, iH, iFrames);
    std::printf("  with state shadow:    %8.1f fps  %8.1f states per frame\n", kShadowed.m_dFps, kShadowed.m_dStates);
    std::printf("  shadow bypassed:      %8.1f fps  %8.1f states per frame\n", kBypassed.m_dFps, kBypassed.m_dStates);
    std::printf("  states ratio (bypassed / shadowed): %.2f, fps ratio (shadowed / bypassed): %.2f\n",
                kBypassed.m_dStates / std::max(1.0, kShadowed.m_dStates), kShadowed.m_dFps / kBypassed.m_dFps);
    spCamera->SetScene(nullptr);
    spCamera->SetRenderer(nullptr);
    spCamera = nullptr;
    spRoot = nullptr;
    spRender = nullptr;
    DestroyWindow(hWnd);
    return 0;
}
