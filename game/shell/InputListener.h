// InputListener (receives the events of the device kinds its filter names) and
// InputTextSink (receives typed characters).
#pragma once

#include "game/shell/InputEvent.h"

#include <cstdint>

class InputListener {
public:
    virtual ~InputListener() = default;
    // A copy of one event, on the game thread while the input mutex is held. A listener
    // may call the input driver again; it must not wait for the input thread.
    virtual void OnInputEvent(const InputEvent* pkEvent) = 0;

    // The device kind received, or InputEvent::KIND_ALL. Written by InputDriver::AddListener.
    std::int32_t m_iFilter = 6;
};

class InputTextSink {
public:
    virtual ~InputTextSink() = default;
    virtual void OnCharacter(std::uint8_t ucCharacter) = 0;
};
