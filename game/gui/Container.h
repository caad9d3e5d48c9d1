// Container: the control that groups others. A menu screen is one; the screen manager's
// root is one. It owns its children (placed relative to itself when loaded), shows and
// hides them with itself, draws an optional background image (opaque and at once, or
// through the draw list), and routes input: a press goes to the activated child under the
// pointer with the smallest z (the first listed on ties); moves give enter and leave events.
#pragma once

#include <memory>
#include <string>

#include "game/gui/CTiledImage.h"
#include "game/gui/Control.h"

class Container : public Control {
public:
    Container();
    ~Container() override;

    const char* GetClassName() const override;
    Anything* FindByName(std::string_view kName) override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Children placed as fractions of the container, the background found or loaded,
    // then the control's load step.
    void OnLoaded() override;
    void OnSceneLoaded() override;

    void OnMouseDown(float fX, float fY, int iButton) override;
    void OnMouseUp(float fX, float fY, int iButton) override;
    void OnMouseMove(float fX, float fY, int iButtons, float fWheel) override;
    // Characters go to the activated children, keys to every child.
    void OnChar(int iCharacter) override;
    void OnKey(int iKey) override;
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    void SetActivated(bool bActivated) override;
    void SetPressed(bool bPressed) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void SetAlpha(float fAlpha) override;

    // Erases the first occurrence (the control is not deleted; the caller owns it again).
    virtual void RemoveChild(Control* pkChild);
    // Appends a control made in code; the container owns it from now on.
    virtual void AddChild(Control* pkChild);
    // Pixel entry points (from the lower-left corner of the render target). Moves arrive
    // only while the screen manager's mouse input is enabled.
    virtual void MouseDownAt(int iX, int iY, int iButton);
    virtual void MouseUpAt(int iX, int iY, int iButton);
    virtual void MouseMoveAt(int iX, int iY, int iButtons, float fWheel);

    // The opaque background, drawn at once (before the GUI camera's scene).
    void DrawBackground();
    // Puts the background tiles into the draw list.
    void ShowBackground();

    // The topmost activated child strictly inside whose rectangle the point lies, or null.
    Control* FindChildAt(float fX, float fY) const;

    int GetChildCount() const { return m_kChildren.GetCount(); }
    // Null for an index outside the list.
    Control* GetChild(int iIndex) const;
    void SetBackgroundName(const std::string& kName) { m_kBackground = kName; }
    const std::string& GetBackgroundName() const { return m_kBackground; }
    void SetBackContainer(bool bOn) { m_bBackContainer = bOn; }
    bool IsBackContainer() const { return m_bBackContainer; }
    bool IsBackgroundShared() const { return m_bShared; }
    CTiledImage* GetBackground() const { return m_pkBackground; }

    // Deletes the shared full-screen backgrounds (the program's shut-down).
    static void ReleaseSharedBackgrounds();

private:
    template <class F>
    void ForEachChild(F kCall)
    {
        for (int i = 0; i < m_kChildren.GetCount(); ++i)
            if (Control* pkChild = GetChild(i))
                kCall(pkChild);
    }
    static bool IsUnder(const Control* pkChild, float fX, float fY);

    // The children, owned (script objects of kind "Control"), in script order.
    ScriptObjectList m_kChildren;
    std::string m_kBackground;
    bool m_bShared = false;
    bool m_bBackContainer = true;
    // Owned unless shared.
    CTiledImage* m_pkBackground = nullptr;
};
