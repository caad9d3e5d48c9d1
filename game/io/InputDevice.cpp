// InputDevice: the common part of every input device.
#include "game/io/InputDevice.h"

InputDevice::~InputDevice() = default;

bool InputDevice::MarkCreated() {
    m_bCreated = true;
    return true;
}

void InputDevice::SetupDefaultAxes() {
    for (Axis& kAxis : m_akAxes) {
        kAxis.iMin = 0;
        kAxis.iMax = 65535;
        kAxis.iCenter = 32767;
        kAxis.fScale = 0.0f;
    }
}
