// Fixtures of the renderer's tests: a window, a captured debug output, renderers on the
// recording device or the GL back end, and small scenes built by code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"

namespace d3dtest {

inline LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// A window whose client area is width x height.
inline HWND MakeWindow(int iWidth, int iHeight) {
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSA kClass{};
        kClass.lpfnWndProc = TestWindowProc;
        kClass.lpszClassName = "d3dtest";
        RegisterClassA(&kClass);
        s_bRegistered = true;
    }
    return CreateWindowExA(0, "d3dtest", "d3dtest", WS_POPUP, 0, 0, iWidth, iHeight, nullptr, nullptr,
                           nullptr, nullptr);
}

// Collects the renderer's debug lines while alive.
struct DebugCapture {
    std::vector<std::string> m_kLines;
    DebugCapture() {
        KartSetDebugOutputSink([this](const char* pcText) { m_kLines.emplace_back(pcText); });
    }
    ~DebugCapture() { KartSetDebugOutputSink({}); }
    bool Has(const std::string& kText) const {
        for (const auto& kLine : m_kLines)
            if (kLine.find(kText) != std::string::npos) return true;
        return false;
    }
    // Index of the first line holding the text, or -1.
    int IndexOf(const std::string& kText) const {
        for (size_t i = 0; i < m_kLines.size(); ++i)
            if (m_kLines[i].find(kText) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

// A renderer (one reference held) on the chosen back end, windowed at the window's size.
struct RendererFixture {
    HWND m_hWnd = nullptr;
    NiRef<NiD3DRender> m_spRender;

    RendererFixture(d3d7::Backend eBackend, uint32_t uiFlags = 3, int iWidth = 64, int iHeight = 48,
                    uint32_t uiMode = NiD3DRender::MODE_WINDOWED) {
        d3d7::SetBackend(eBackend);
        NiD3DRender::ResetDeviceList();
        m_hWnd = MakeWindow(iWidth, iHeight);
        m_spRender = NiD3DRender::CreateRenderer(uiMode, static_cast<uint32_t>(iWidth),
                                                 static_cast<uint32_t>(iHeight), uiFlags, m_hWnd,
                                                 nullptr, nullptr);
        d3d7::ClearRecordedCalls();
    }
    ~RendererFixture() {
        m_spRender = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    NiD3DRender* operator->() const { return m_spRender; }
};

// An image of one colour (RGB or RGBA), made through the renderer's image factory.
inline NiImage* SolidImage(uint32_t uiWidth, uint32_t uiHeight, uint8_t r, uint8_t g, uint8_t b,
                           int iAlpha = -1) {
    NiRef<NiRawImageData> spRaw = new NiRawImageData(
        iAlpha < 0 ? NiRawImageData::FORMAT_RGB : NiRawImageData::FORMAT_RGBA, uiWidth, uiHeight);
    uint8_t* p = spRaw->GetPixels();
    const uint32_t uiStride = spRaw->GetPixelStride();
    for (uint32_t i = 0; i < uiWidth * uiHeight; ++i) {
        p[i * uiStride] = r;
        p[i * uiStride + 1] = g;
        p[i * uiStride + 2] = b;
        if (iAlpha >= 0) p[i * uiStride + 3] = static_cast<uint8_t>(iAlpha);
    }
    return NiImage::CreateFromRawData(spRaw, NiImage::OPTION_OFF, NiImage::TEX_DEFAULT, NiImage::OPTION_OFF);
}

inline std::vector<d3d7::RecordedCall> Calls(const char* pcMethod) { return d3d7::GetRecordedCalls(pcMethod); }

// Render-state calls that set this state.
inline std::vector<uint64_t> StateValues(uint64_t uiState) {
    std::vector<uint64_t> kOut;
    for (const auto& kCall : d3d7::GetRecordedCalls("SetRenderState"))
        if (kCall.args.size() >= 2 && kCall.args[0] == uiState) kOut.push_back(kCall.args[1]);
    return kOut;
}

}  // namespace d3dtest

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPropertyState.h"
#include "engine/geometry/NiGeometryRegistration.h"

namespace d3dtest {

inline void EnsureClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    s_bDone = true;
}

// A property state (defaults in every slot) with the given properties, held while alive.
struct States {
    NiPropertyState* m_pkState;
    explicit States(std::initializer_list<NiProperty*> kProperties = {}) : m_pkState(new NiPropertyState) {
        m_pkState->AddRef();
        for (NiProperty* p : kProperties) m_pkState->SetProperty(p);
    }
    ~States() { m_pkState->DecRefCount(); }
    States(const States&) = delete;
    States& operator=(const States&) = delete;
};

struct Effects {
    NiEffectState* m_pkState;
    explicit Effects(std::initializer_list<NiDynamicEffect*> kEffects = {}) : m_pkState(new NiEffectState) {
        m_pkState->AddRef();
        for (NiDynamicEffect* p : kEffects) m_pkState->AddEffect(p);
    }
    ~Effects() { m_pkState->DecRefCount(); }
    Effects(const Effects&) = delete;
    Effects& operator=(const Effects&) = delete;
};

template <class T>
T* Array(std::initializer_list<T> kValues) {
    T* p = NiAllocArray<T>(kValues.size());
    std::copy(kValues.begin(), kValues.end(), p);
    return p;
}

inline std::vector<uint64_t> Tail(const d3d7::RecordedCall& kCall, size_t uiFrom) {
    return std::vector<uint64_t>(kCall.args.begin() + static_cast<long>(uiFrom), kCall.args.end());
}

}  // namespace d3dtest
