// CRenderSettings: the Render.* settings record of the render driver, with its defaults,
// its script variables, the video-mode comparison and the safe mode.
#pragma once

class CRenderSettings {
public:
    // Values outside these bounds (from a hand-edited settings file) are replaced by the
    // defaults when the settings are checked: a window of 0 or 100,000 pixels a side, or
    // a device number below -1, is never handed to the renderer.
    static constexpr int MIN_SIDE = 320;
    static constexpr int MAX_SIDE = 8192;
    static constexpr int MAX_KART_RESOLUTION = 2;

    bool m_bFullScreen = true;
    bool m_b32Bits = false;
    bool m_bTrilerp = true;
    bool m_bLensFlareEffect = true;
    bool m_bKartReflection = false;
    bool m_bKartShading = false;
    bool m_bParticleEffect = true;
    bool m_bMultitexture = true;
    int m_iHeight = 600;
    int m_iWidth = 800;
    int m_iDevice = -1;
    int m_iKartResolution = 0;

    // Registers the twelve Render.* variables with the script manager, in the settings
    // file's order. The record must outlive the registration (UnregisterVariables).
    void RegisterVariables();
    void UnregisterVariables();

    // Brings values read from the settings file into their bounds; answers whether any
    // value was changed.
    bool Check();

    // Full screen, 800 x 600, 16-bit colour, the default device; the rest is kept.
    void SetSafeVideoMode();

    // Whether two records give the same video mode: every field but the kart resolution.
    bool IsSameVideoMode(const CRenderSettings& kOther) const;
};
