// MenuButton: the button of almost every menu choice. Its script keys say in plain terms
// what a click does (images, a screen to change to, a container to show, a numbered
// request, two labels); once its block is read they become ordinary machinery: image
// animations in its state lists and an action list as its on_click. Every press hands its
// return value to the menu driver; a deactivated button is drawn grey and half
// transparent; screens hide and show it in code.
#pragma once

#include <memory>
#include <string>

#include "engine/core/NiRgba.h"
#include "game/gui/Button.h"

class FastFont;

class MenuButton : public Button {
public:
    // Built-in look: twelve pointer-over images and eleven resting ones.
    static constexpr int SELECT_IMAGES = 12;
    static constexpr int REST_IMAGES = 10;
    static constexpr float DEFAULT_WIDTH = 0.13f;
    static constexpr float DEFAULT_HEIGHT = 0.08f;

    MenuButton();
    ~MenuButton() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The generated animations, click actions and labels, then the button's load step.
    void OnLoaded() override;
    void OnSceneLoaded() override;
    // The return value goes to the menu driver, then the button's press.
    void OnMouseDown(float fX, float fY, int iButton) override;
    // The grey look follows the activation; the labels follow the pointer and selection.
    void UpdateFrame() override;
    void Hide() override;
    // Only a visible button shows itself and its labels.
    void Show() override;
    // The labels stay centred when the button moves or changes size.
    void SetPosition(float fX, float fY, float fZ) override;
    void SetSize(float fWidth, float fHeight) override;

    void ShowAndActivate();
    void HideAndDeactivate();
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    void LayoutLabels();
    // Label 0 (text) or 1 (text2); null for another index or a missing label.
    FastFont* GetLabel(int iIndex) const;
    // Label texts of a button made in code (before its load step).
    void SetLabelTexts(const std::string& kText, const std::string& kText2)
    {
        m_kText = kText;
        m_kText2 = kText2;
    }
    int GetReturnValue() const { return m_iReturnValue; }
    void SetReturnValue(int iValue) { m_iReturnValue = iValue; }

private:
    void AddAnimation(ScriptObjectList& rkList, const std::string& kListText, const std::string& kTick,
                      const std::string& kDelay);
    std::unique_ptr<FastFont> MakeLabel(const std::string& kText) const;

    std::string m_kNormalImage = "0";
    std::string m_kHighlightImage = "0";
    std::string m_kWarpTo;
    std::string m_kFadeTo;
    std::string m_kChangeScript;
    std::string m_kChangeContainer;
    std::string m_kChangeNoFade;
    std::string m_kStateManager;
    std::string m_kUiManager;
    bool m_bVisible = true;
    int m_iReturnValue = -1;
    std::string m_kText;
    std::string m_kText2;
    NiRgba m_kTextInitial{0.99f, 0.61f, 0.0f, 1.0f};
    NiRgba m_kTextSelected{1.0f, 1.0f, 1.0f, 1.0f};
    NiRgba m_kTextOver{0.0f, 0.66f, 1.0f, 1.0f};
    float m_fTextSize = 0.23f;
    std::unique_ptr<FastFont> m_apkLabels[2];
    bool m_bWasActivated = true;
};
