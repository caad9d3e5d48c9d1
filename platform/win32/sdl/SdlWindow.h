// What the other SDL2-backed layers and the tests need of the window layer beyond the
// Windows-shaped calls: the SDL window behind an HWND, and a scripted event source that
// feeds the message queue without a display.
#pragma once

#include "platform/win32/Win32Types.h"

struct SDL_Window;
union SDL_Event;

// The SDL window behind a window handle; null for an unknown handle or a window that has
// no SDL window (scripted mode, or SDL video could not start). Windows are created with
// SDL_WINDOW_OPENGL when the video driver offers OpenGL.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// Called before an SDL window of this layer is destroyed (DestroyWindow, ResetWindowSystem),
// on the destroying thread with no lock of this layer held, once SdlWindowFromHwnd no longer
// answers it: a layer that draws into windows from threads of its own (the GL layer's
// presenting thread) lets go of the window there, since drawing into a window already
// destroyed is an error of the window system (an X error ends the process). One hook, the
// last one set; null for none.
using SdlWindowGoingHook = void (*)(SDL_Window* window);
void SetSdlWindowGoingHook(SdlWindowGoingHook hook);

// The window handle of an SDL window id (as carried by SDL events); null when unknown.
HWND HwndFromSdlWindowId(std::uint32_t windowId);

// One input happening, as a platform event source reports it. The pump turns each into
// the window messages Windows would produce (key, char through TranslateMessage, mouse,
// activation, close, size and move messages).
struct ScriptedEvent {
    enum Kind {
        Close,        // the close button: WM_CLOSE
        FocusGained,  // WM_ACTIVATEAPP 1 (only when the application was inactive)
        FocusLost,    // WM_ACTIVATEAPP 0 (only when the application was active)
        KeyDown,      // vk (VK_* or upper-case ASCII), alt: the Alt key is held
        KeyUp,
        MouseMove,    // x, y in client coordinates
        ButtonDown,   // button 1 left, 2 middle, 3 right; x, y in client coordinates
        ButtonUp,
        Wheel,        // delta in notches (positive away from the user)
        Resized,      // x, y: the new client width and height
        Moved,        // x, y: the new client origin on the screen
    };
    Kind kind = Close;
    HWND hwnd = nullptr;  // null: the active window (else the first window alive)
    int vk = 0;
    bool alt = false;
    bool repeat = false;
    int x = 0;
    int y = 0;
    int button = 0;
    int delta = 0;
};

// Scripted mode: windows get no SDL window and SDL is never polled; the events pushed
// here are the only input. Switch it on before creating windows (tests do).
void SetScriptedEventsOnly(bool scriptedOnly);
bool IsScriptedEventsOnly();
void PushScriptedEvent(const ScriptedEvent& event);

// The one SDL event pump of the process. Other SDL-backed layers (input devices) do not
// poll SDL themselves: they register an observer, which sees every SDL event the pump
// takes, on the pumping thread (the main thread), before the window layer turns it into
// messages. While an observer is registered the pump polls SDL even when the window
// layer itself would not (scripted mode, no SDL video); window events are then dropped
// as usual when no window of this layer owns them. Observers must not call the pump.
using SdlEventObserver = void (*)(const SDL_Event& event, void* context);
int AddSdlEventObserver(SdlEventObserver observer, void* context);  // answers an id
void RemoveSdlEventObserver(int id);
// Takes every pending SDL event now (the message functions call it too).
void PumpSdlEvents();

// Destroys every window (without messages), forgets the classes, empties the queue, the
// quit request, the key states and the scripted events. For tests, between cases.
void ResetWindowSystem();
