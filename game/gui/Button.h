// Button: a textured rectangle that swaps its image with the pointer, runs per-frame state
// actions (state_normal, state_over) and the event actions, and plays the click and hover
// sounds when it is reactive (it has state_over actions or an over image).
#pragma once

#include "game/gui/Control.h"

class Button : public Control {
public:
    Button();
    // A button made in code (list rows): placed with SetPosition; its creator calls
    // SetImages and then OnLoaded.
    Button(float fX, float fY, float fZ, float fWidth, float fHeight, bool bPreload);
    ~Button() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // State actions told their owner, the z floor, event actions and the script's image
    // names; then the quad, its images from the texture cache and its properties.
    void OnLoaded() override;
    void OnSceneLoaded() override;

    void OnMouseDown(float fX, float fY, int iButton) override;
    void OnMouseUp(float fX, float fY, int iButton) override;
    void OnMouseMove(float fX, float fY, int iButtons, float fWheel) override;
    // Move and fade, then the state action of the state index (state_over while the
    // pointer is over an activated button), else the image swap; then on_idle.
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    void SetActivated(bool bActivated) override;
    // Also moves the quad's vertices (size unchanged).
    void SetPosition(float fX, float fY, float fZ) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void SetAlpha(float fAlpha) override;

    bool IsReactive() const;
    int GetStateIndex() const { return m_iStateIndex; }
    void SetStateIndex(int iIndex) { m_iStateIndex = iIndex; }
    const ScriptObjectList& GetStateNormal() const { return m_kStateNormal; }
    const ScriptObjectList& GetStateOver() const { return m_kStateOver; }

protected:
    // The state actions, state_normal then state_over.
    template <class F>
    void ForEachStateAction(F kCall)
    {
        for (const ScriptObjectList* pkList : {&m_kStateNormal, &m_kStateOver})
            for (Anything* pkObject : *pkList)
                if (auto* pkAction = dynamic_cast<Action*>(pkObject))
                    kCall(pkAction);
    }
    Action* StateAction(const ScriptObjectList& kList) const;
    void WriteQuadPositions();

    ScriptObjectList m_kStateNormal;
    ScriptObjectList m_kStateOver;
    int m_iStateIndex = 0;
};
