// TextBox: the single-line text entry of the menu scripts (profile names, server names,
// chat lines). A click gives it the keyboard focus; it takes typed characters within its
// width and count limits (never the column separator '|'), erases with backspace or the
// erase action (7) and validates with action 11; its text is a FastFont behind which an
// optional background image sits, and a cursor image blinks after the last character
// while it has the focus. Losing the focus counts as validating unless the script says
// otherwise. The owning screen polls IsEntered and takes the text with TakeText.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/NiRgba.h"
#include "game/gui/Control.h"

class FastFont;

class TextBox : public Control {
public:
    // The change callback: called with the text at the start of every rebuild of the
    // shown text (each accepted character, erase, focus change, show); it may change the
    // text, so screens use it as a character filter.
    using ChangeCallback = std::function<void(std::string& rkText)>;

    // Menu action codes the box answers.
    static constexpr int ACTION_ERASE = 7;
    static constexpr int ACTION_VALIDATE = 11;
    static constexpr int CHARACTER_BACKSPACE = 8;
    // The cursor changes state once this many seconds of the menu clock have passed.
    static constexpr float BLINK_SECONDS = 0.3f;
    // Width of the cursor from the first rebuild on (at the build: BUILD_CURSOR_WIDTH).
    static constexpr float CURSOR_WIDTH = 0.02f;
    static constexpr float BUILD_CURSOR_WIDTH = 0.03f;
    // The text and the cursor lie this much in front of the box.
    static constexpr float FRONT_OFFSET = 0.03f;

    TextBox();
    ~TextBox() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The control's load step, then the text area in screen units, the background quad
    // (when the state images were given with preloading) and the cursor quad.
    void OnLoaded() override;

    void OnChar(int iCharacter) override;
    void OnKey(int iKey) override;
    // Focus changes (click sound, rebuild), the text's over flag, the blinking cursor,
    // then the timed move and fade.
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    void SetFocus(bool bFocus) override;
    bool AcceptsFocus() const override;
    // Moves the built quads, the text area and the text with the control (a box placed
    // by its container after it was built).
    void SetPosition(float fX, float fY, float fZ) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // The text takes the alpha; the cursor keeps its look.
    void SetAlpha(float fAlpha) override;

    bool IsEntered() const { return m_bEntered; }
    // Clears the entered flag and answers the text.
    std::string TakeText();
    // Clears the entered flag and the text, then rebuilds.
    void ClearText();
    // Replaces the text (the box's own text may be given), then rebuilds.
    void AssignText(const std::string& kText);
    const std::string& GetText() const { return m_kText; }

    // The screen that owns the box installs its filter here (an empty callback removes
    // it). The callback must not delete the box.
    void SetChangeCallback(ChangeCallback kCallback) { m_kChange = std::move(kCallback); }
    bool HasChangeCallback() const { return static_cast<bool>(m_kChange); }

    // The text area in screen units (after the build) and the limits.
    float GetTextX() const { return m_fTextX; }
    float GetTextY() const { return m_fTextY; }
    float GetTextSizeX() const { return m_fTextSizeX; }
    int GetTextMax() const { return m_iTextMax; }
    // The FastFont of the shown text, or null (hidden box or empty text).
    FastFont* GetTextFont() const { return m_spFont.get(); }
    NiScreenPolygon* GetCursorPolygon() const { return m_spCursor; }
    bool IsCursorVisible() const { return m_bCursorVisible; }
    float GetCursorHeight() const { return m_fCursorHeight; }

protected:
    // The callback, a new FastFont for a shown box with text, the cursor after it.
    void RebuildText();
    // Puts the cursor at the offset from the text's left edge.
    void PlaceCursor(float fOffset);
    void RemoveLastCharacter();
    float ShownTextWidth() const;

    ChangeCallback m_kChange;
    NiRef<NiScreenPolygon> m_spCursor;
    NiRef<NiTextureProperty> m_spCursorTexture;
    bool m_bKeepFocusOnEnter = false;
    bool m_bGenerateEnterOnMissClick = true;
    std::string m_kText;
    int m_iFont = 0;
    float m_fLastBlink = 0.0f;
    float m_fSinceBlink = 0.0f;
    bool m_bCursorVisible = false;
    bool m_bBoxShown = false;
    std::unique_ptr<FastFont> m_spFont;
    float m_fTextX = 0.0f;
    float m_fTextY = 0.0f;
    float m_fTextSizeX = 0.0f;
    float m_fCharRatioX = 1.0f;
    float m_fCharRatioY = 1.0f;
    NiRgba m_kInitialColour{1.0f, 1.0f, 1.0f, 1.0f};
    NiRgba m_kSelectColour{1.0f, 1.0f, 1.0f, 1.0f};
    NiRgba m_kOverColour{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fCursorHeight = 0.035f;
    float m_fCursorBottom = 0.0f;
    std::string m_kCursorImage;
    bool m_bEntered = false;
    bool m_bFocusSeen = false;
    int m_iTextMax = 0;
    bool m_bBuilt = false;
};
