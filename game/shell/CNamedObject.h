// CNamedObject: the part every driver, mode, task and kart handle carries: an input
// listener (its filter word is 6 until the input driver registers it) with a name.
#pragma once

#include "game/shell/InputListener.h"

class CNamedObject : public InputListener {
public:
    explicit CNamedObject(const char* pcName) : m_pcName(pcName) {}
    // Input that reaches an object which does not use it is dropped.
    void OnInputEvent(const InputEvent*) override {}
    const char* GetName() const { return m_pcName; }

protected:
    const char* m_pcName;
};
