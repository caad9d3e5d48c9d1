// CScreenManager: the one screen manager under the GUI. It holds the renderer, the GUI
// camera and the scene root it is handed, the menu clock, the current root container and
// the mouse position; it switches roots (at once or with a blocking fade to black and
// back), turns mouse input on and off, converts window pixels to screen units, and plays
// the hover and click sounds. Screen units: x 0..1 left to right, y 0..1 bottom to top.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "engine/render/NiScreenPolygon.h"

class Container;

class CScreenManager {
public:
    // Seconds of each half of SwitchScreen's fade: the level moves by 4 per second.
    static constexpr float FADE_RATE = 4.0f;

    CScreenManager();
    virtual ~CScreenManager();
    CScreenManager(const CScreenManager&) = delete;
    CScreenManager& operator=(const CScreenManager&) = delete;

    // --- Render targets, handed over each time the render device is (re)created.
    void SetRenderTargets(NiRender* pkRenderer, NiCamera* pkCamera, NiNode* pkSceneRoot);
    NiRender* GetRenderer() const { return m_pkRenderer; }
    NiCamera* GetCamera() const { return m_pkCamera; }
    NiNode* GetSceneRoot() const { return m_pkSceneRoot; }

    // The GUI camera's draw list: showing puts the polygon into the first empty slot (or
    // appends it) unless it is already listed; hiding empties its slot. Nothing without a
    // camera.
    void ShowPolygon(NiScreenPolygon* pkPolygon);
    void HidePolygon(NiScreenPolygon* pkPolygon);

    // --- The menu clock: the menu driver's accumulated frame time (seconds).
    float GetMenuClock() const { return m_fMenuClock; }
    void SetMenuClock(float fClock) { m_fMenuClock = fClock; }

    // --- Roots. SetRoot switches at once; SwitchScreen with the fade out and in (about half
    // a second, blocking). A null container leaves no root.
    Container* GetRoot() const { return m_pkRoot; }
    // Counts the screens shown by SetRoot (a new one, or the same one again).
    unsigned GetRootSerial() const { return m_uiRootSerial; }
    void SetRoot(Container* pkContainer);
    // SetRoot without its update of the new root: for a screen just loaded, whose idle
    // actions already ran when it was shown and run again in the frame's own update.
    void ShowRoot(Container* pkContainer);
    // The root changes without hiding the old one or showing the new one (an in-game
    // dialog over the race HUD, which stays on screen).
    void ReplaceRoot(Container* pkContainer) { m_pkRoot = pkContainer; }
    void SwitchScreen(Container* pkContainer);
    // The two halves of the fade on their own; neither changes the root.
    void FadeOut();
    void FadeIn();
    // Store the level and set the corner alphas of the fade polygon (clamped to 0..1).
    void SetFadeOutLevel(float fLevel);
    void SetFadeInLevel(float fLevel);
    float GetFadeLevel() const { return m_fFadeLevel; }
    NiScreenPolygon* GetFadePolygon() const { return m_spFadePolygon; }

    // --- Mouse. Pixels are counted from the lower-left corner of the window's client area.
    void EnableMouse();
    void DisableMouse();
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void OnMouse(int iX, int iY, int iButtons, int iWheel);
    float GetMouseX() const { return m_fMouseX; }
    float GetMouseY() const { return m_fMouseY; }

    // --- Sounds through the game's sound manager; the hover flag animates the cursor.
    void PlayHoverSound();
    void ClearHover() { m_bHover = false; }
    void PlayClickSound();
    bool IsHover() const { return m_bHover; }

    // --- A text box has the keyboard focus.
    void SetTextInput() { m_bTextInput = true; }
    void ClearTextInput() { m_bTextInput = false; }
    bool IsTextInput() const { return m_bTextInput; }

    // --- Images copied into the back buffer (bitmap texts), over the screen polygons:
    // controls queue them while the root is updated (each UpdateRoot starts a new frame's
    // queue, which holds at most MAX_QUEUED_BLITS); the frame's owner draws them after the
    // camera's scene, colour-keyed on black. The fade passes draw them too.
    static constexpr size_t MAX_QUEUED_BLITS = 4096;
    void QueueBlit(NiImage* pkImage, int iX, int iY);
    void DrawQueuedBlits();
    size_t GetQueuedBlitCount() const { return m_kBlits.size(); }

    // Starts the frame's blit queue, then updates the root.
    virtual void UpdateRoot();
    // The fade polygon over everything, then the queued drawing is finished.
    virtual void Render();
    // The root's opaque background, drawn at once.
    virtual void DrawBackground();

    // Forgets the root without hiding it (a root being deleted).
    void ForgetRoot()
    {
        m_pkRoot = nullptr;
        m_bHover = false;
    }
    // Forgets the root and the render targets (the program's shut-down, before the
    // renderer goes).
    void Release();

private:
    // One pass of a blocking fade: background, the GUI camera's scene, the fade polygon,
    // present, and the sound manager kept running.
    void FadePass();
    void SendMousePosition();
    void SetCornerAlphas(const float afFactors[4], float fLevel);

    bool m_bMouseEnabled = true;
    bool m_bTextInput = false;
    NiRender* m_pkRenderer = nullptr;
    NiCamera* m_pkCamera = nullptr;
    NiNode* m_pkSceneRoot = nullptr;
    float m_fMenuClock = 0.0f;
    Container* m_pkRoot = nullptr;
    unsigned m_uiRootSerial = 0;
    float m_fMouseX = 0.0f;
    float m_fMouseY = 0.0f;
    bool m_bHover = false;
    NiRef<NiScreenPolygon> m_spFadePolygon;
    float m_fFadeLevel = 0.0f;
    struct QueuedBlit {
        NiRef<NiImage> m_spImage;
        int m_iX = 0;
        int m_iY = 0;
    };
    std::vector<QueuedBlit> m_kBlits;
};

// The instance, built on the first call and kept to the end of the process (controls
// deleted during static destruction still reach it).
CScreenManager* GetScreenManager();

// The back buffer's size in pixels (read as 16-bit values); false, and 0 x 0, without a
// renderer. A renderer without a back-buffer image answers its screen size.
bool GetScreenPixelSize(int& iWidth, int& iHeight);
// Pixels (16-bit signed) to screen units; 0 without a size.
void PixelsToScreen(int iX, int iY, float& fX, float& fY);
// Screen units to whole pixels: px = W x, py = (1 - y) H, truncated toward zero.
void ScreenToPixels(float fX, float fY, int& iX, int& iY);
