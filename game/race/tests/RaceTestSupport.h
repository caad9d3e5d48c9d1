// Fixtures of the kart physics tests: temporary folders with text files, generated ground,
// a recording of debug output, joystick direction events.
#pragma once

#include "game/shell/InputEvent.h"
#include "platform/physkit/KitWorld.h"
#include "platform/win32/Win32Debug.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        static int s_iCount = 0;
        m_kPath = std::filesystem::temp_directory_path() /
                  ("kart_race_" + std::to_string(::getpid()) + "_" + std::to_string(s_iCount++));
        std::filesystem::create_directories(m_kPath);
    }
    ~TempFolder()
    {
        std::error_code k;
        std::filesystem::remove_all(m_kPath, k);
    }
    std::string Write(const std::string& kName, const std::string& kText) const
    {
        const std::string kPath = (m_kPath / kName).string();
        std::ofstream(kPath) << kText;
        return kPath;
    }
    std::string Path() const { return m_kPath.string() + "/"; }

private:
    std::filesystem::path m_kPath;
};

// Captures debug output lines while alive.
class DebugCapture {
public:
    DebugCapture()
    {
        m_kOld = KartSetDebugOutputSink([this](const char* pc) { m_kText += pc; });
    }
    ~DebugCapture() { KartSetDebugOutputSink(m_kOld); }
    const std::string& Text() const { return m_kText; }

private:
    std::string m_kText;
    KartDebugSink m_kOld;
};

// A flat square of ground at height y made of triangles.
inline std::shared_ptr<KitShape> MakeFlatGround(float fY, float fHalf = 50.0f, int iCells = 10)
{
    KitSurfaceBuilder kBuilder;
    const float fCell = 2.0f * fHalf / iCells;
    for (int i = 0; i < iCells; ++i) {
        for (int j = 0; j < iCells; ++j) {
            const float x0 = -fHalf + i * fCell, x1 = x0 + fCell;
            const float z0 = -fHalf + j * fCell, z1 = z0 + fCell;
            kBuilder.AddTriangle({x0, fY, z0}, {x0, fY, z1}, {x1, fY, z1});
            kBuilder.AddTriangle({x0, fY, z0}, {x1, fY, z1}, {x1, fY, z0});
        }
    }
    return kBuilder.Compile();
}

// A joystick direction event: the value stands on the axis the index names (0 x, 1 y, 2 z).
inline InputEvent JoystickDirection(std::uint8_t ucAction, std::uint8_t ucCode, std::uint8_t ucAxis, float fValue)
{
    InputEvent e;
    e.action = ucAction;
    e.code = ucCode;
    e.state = InputEvent::MOVED;
    e.deviceKind = InputEvent::KIND_JOYSTICK;
    e.axisIndex = ucAxis;
    (ucAxis == 0 ? e.axisX : ucAxis == 1 ? e.axisY : e.axisZ) = fValue;
    return e;
}
