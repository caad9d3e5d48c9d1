// BaseGUI: the script object under every GUI element: a position and size in screen units,
// six event actions, three state images and the state flags, and the GUI's virtual
// operations (mouse and keyboard events, the per-frame update, showing and hiding,
// activation, pressing, focus and placement). A control never paints itself: showing puts
// its screen polygon into the GUI camera's draw list, hiding takes it out.
#pragma once

#include <string>

#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"
#include "game/shell/Action.h"
#include "game/shell/PersistControl.h"

class BaseGUI : public PersistControl {
public:
    // The nearest depth a control may take.
    static constexpr float MIN_Z = 0.0001f;

    BaseGUI();
    ~BaseGUI() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // z floor, the event actions told their owner, the script's image names set.
    void OnLoaded() override;
    void OnSceneLoaded() override;

    // --- GUI operations.
    // With preload on, each name becomes a texture-cache index (loading the file when it
    // is not cached; none gives -1); with preload off the given names are kept. The flags
    // take no further part.
    virtual void SetImages(const char* pcInitial, bool bInitial, const char* pcOver, bool bOver,
                           const char* pcSelect, bool bSelect);
    virtual void OnMouseDown(float fX, float fY, int iButton);
    virtual void OnMouseUp(float fX, float fY, int iButton);
    virtual void OnMouseMove(float fX, float fY, int iButtons, float fWheel);
    virtual void OnChar(int iCharacter);
    virtual void OnKey(int iKey);
    virtual void UpdateFrame();
    virtual void Hide();
    virtual void Show();
    virtual void SetActivated(bool bActivated);
    virtual void SetPressed(bool bPressed);
    virtual void SetFocus(bool bFocus);
    virtual bool AcceptsFocus() const;
    // z below MIN_Z is raised to it.
    virtual void SetPosition(float fX, float fY, float fZ);
    virtual void SetPositionVec(const float afPosition[3]);
    virtual void SetSize(float fWidth, float fHeight);

    // --- State.
    bool IsOver() const { return m_bOver; }
    void SetOver(bool bOver) { m_bOver = bOver; }
    bool IsPressed() const { return m_bPressed; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool bSelected) { m_bSelected = bSelected; }
    bool IsPreload() const { return m_bPreload; }
    bool IsActivated() const { return m_bActivated; }
    bool HasFocus() const { return m_bFocus; }
    bool IsShown() const { return m_bShown; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetZ() const { return m_fZ; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    NiScreenPolygon* GetGeometry() const { return m_spGeometry; }
    NiTextureProperty* GetTextureProperty() const { return m_spTexture; }
    int GetImageIndex(int iState) const { return m_aiImageIndex[iState]; }
    NiImage* GetImage(int iState) const { return m_aspImage[iState]; }
    const std::string& GetStoredImageName(int iState) const { return m_akStoredImageName[iState]; }

    // Image states: the initial, over and select images.
    enum ImageState { IMAGE_INITIAL = 0, IMAGE_OVER = 1, IMAGE_SELECT = 2, IMAGE_STATES = 3 };
    // Event actions in their fixed order.
    enum Event { ON_IDLE, ON_CLICK, ON_OVER, ON_RELEASE, ON_ENTER, ON_EXIT, EVENT_COUNT };
    Action* GetEventAction(Event eEvent) const;
    // Runs the event's action when it is set.
    void RunEvent(Event eEvent);

protected:
    // Applies the function to each event action that is set, in the fixed order.
    template <class F>
    void ForEachEventAction(F kCall)
    {
        for (int i = 0; i < EVENT_COUNT; ++i)
            if (Action* pkAction = GetEventAction(static_cast<Event>(i)))
                kCall(pkAction);
    }

    bool m_bOver = false;
    bool m_bPressed = false;
    bool m_bSelected = false;
    bool m_bPreload = true;
    bool m_bActivated = true;
    bool m_bFocus = false;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.5f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    // The event actions, owned (script objects of kind "Action").
    Anything* m_apkEvent[EVENT_COUNT] = {};
    NiRef<NiScreenPolygon> m_spGeometry;
    NiRef<NiTextureProperty> m_spTexture;
    std::string m_akImageName[IMAGE_STATES];
    bool m_bShown = false;
    NiRef<NiImage> m_aspImage[IMAGE_STATES];
    int m_aiImageIndex[IMAGE_STATES] = {-1, -1, -1};
    std::string m_akStoredImageName[IMAGE_STATES];
};
