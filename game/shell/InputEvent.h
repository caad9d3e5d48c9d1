// InputEvent: the one record in which every key, mouse button, mouse movement, joystick
// button and joystick deflection reaches the game, and the codes it carries.
#pragma once

#include <cstdint>

struct InputEvent {
    // Device kinds
    static constexpr std::int32_t KIND_MOUSE = 0;
    static constexpr std::int32_t KIND_KEYBOARD_1 = 1;  // the race key map
    static constexpr std::int32_t KIND_KEYBOARD_2 = 2;  // the menu key map
    static constexpr std::int32_t KIND_JOYSTICK = 3;
    static constexpr std::int32_t KIND_ALL = 4;         // listener filter only
    // States
    static constexpr std::int32_t RELEASED = 0;
    static constexpr std::int32_t PRESSED = 1;
    static constexpr std::int32_t MOVED = 2;
    // Joystick direction codes (raw Y below its centre is the stick pushed forward)
    static constexpr std::uint8_t CODE_X_NEGATIVE = 16;  // left
    static constexpr std::uint8_t CODE_X_POSITIVE = 17;  // right
    static constexpr std::uint8_t CODE_Y_NEGATIVE = 18;  // up
    static constexpr std::uint8_t CODE_Y_POSITIVE = 19;  // down
    static constexpr std::uint8_t CODE_Z_NEGATIVE = 20;
    static constexpr std::uint8_t CODE_Z_POSITIVE = 21;
    static constexpr std::uint8_t CODE_CENTRED = 25;     // back within the threshold
    static constexpr std::uint8_t NO_AXIS = 255;
    // Actions of the race key maps (the player's key and joystick bindings): the kart's
    // controls, and putting the player's kart back onto the racing line.
    static constexpr std::uint8_t ACTION_ACCELERATE = 179;
    static constexpr std::uint8_t ACTION_BRAKE = 180;
    static constexpr std::uint8_t ACTION_STEER_PLUS = 181;   // toward +1 (left)
    static constexpr std::uint8_t ACTION_STEER_MINUS = 182;  // toward -1 (right)
    static constexpr std::uint8_t ACTION_BACK_ON_LINE = 186;
    static constexpr std::uint8_t ACTION_CARBURETTOR = 187;

    std::uint8_t action = 0;  // from the key map of the device kind; 0 without an entry
    std::uint8_t code = 0;    // scan code, button number or direction code
    std::int32_t x = 0;       // mouse x, or the raw joystick X
    std::int32_t y = 0;       // mouse y counted upwards, or the raw joystick Y
    std::int32_t z = 0;       // latest wheel movement, or the raw joystick Z
    float axisX = 0.0f;       // joystick direction events: -1..1
    float axisY = 0.0f;       // joystick direction events: -1..1, positive upwards
    float axisZ = 0.0f;
    std::int32_t state = 0;
    std::int32_t deviceKind = 0;
    std::uint8_t axisIndex = NO_AXIS;  // 0-2 for joystick direction events
};
static_assert(sizeof(InputEvent) == 40, "InputEvent is a 40-byte record");
