// KartInputEvent: the part of an input event a kart's controls read, and the race action
// codes. The input library's event record carries the same fields; until it is wired here
// the race code and its tests use this record (see CKartPhysics::OnInputEvent).
#pragma once

#include <cstdint>

// Race actions (the event's action byte).
constexpr uint8_t KART_ACTION_ACCELERATE = 0xb3;
constexpr uint8_t KART_ACTION_BRAKE = 0xb4;
constexpr uint8_t KART_ACTION_STEER_PLUS = 0xb5;
constexpr uint8_t KART_ACTION_STEER_MINUS = 0xb6;
constexpr uint8_t KART_ACTION_CARBURETTOR = 0xbb;

// Event states.
constexpr uint8_t KART_EVENT_RELEASED = 0;
constexpr uint8_t KART_EVENT_PRESSED = 1;
constexpr uint8_t KART_EVENT_ANALOG = 2;

// The code byte of a joystick axis back at its centre.
constexpr uint8_t KART_CODE_CENTRE = 25;

struct KartInputEvent {
    uint8_t m_ucAction = 0;
    uint8_t m_ucState = 0;
    uint8_t m_ucCode = 0;
    uint8_t m_ucAxisIndex = 0;  // which axis value an analog event carries
    float m_afAxis[3] = {};

    float GetValue() const { return m_afAxis[m_ucAxisIndex < 3 ? m_ucAxisIndex : 0]; }
};
