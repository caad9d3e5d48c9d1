// Window classes, windows and the process-wide message queue, backed by SDL2 windows and
// events (or by scripted events only). Sent messages call the window procedure at once;
// posted messages wait in the queue; input from the event source becomes messages when
// the pump looks for one, after the posted messages and the quit request.
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/sdl/SdlWindow.h"
#include "platform/win32/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Non-client metrics used by AdjustWindowRect and CreateWindowExA, so that a window made
// from an adjusted rectangle has exactly the client size asked for.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 22;
constexpr int kWheelDelta = 120;

struct WindowClass {
    std::string name;
    WNDCLASSA wc{};
};

struct Window {
    std::uintptr_t id = 0;
    std::string className;
    std::string caption;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;  // outer position on the screen
    int y = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    bool visible = false;
    bool shownOnce = false;
    bool destroying = false;
    SDL_Window* sdl = nullptr;
};

struct State {
    std::mutex lock;  // guards the queue, the scripted events and the tables
    std::map<std::string, WindowClass> classes;  // keyed by lower-case name
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::uintptr_t nextId = 0x100;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<ScriptedEvent> scripted;
    bool quitRequested = false;
    int quitCode = 0;
    bool scriptedOnly = false;
    bool sdlVideo = false;      // SDL video is initialised by this layer
    bool sdlVideoFailed = false;
    SdlWindowGoingHook windowGoing = nullptr;
    bool appActive = false;
    HWND activeWindow = nullptr;
    BYTE keyState[256] = {};    // bit 7 down, bit 0 toggled
    int cursorCount = 0;
    HCURSOR cursor = nullptr;
    POINT cursorPos{0, 0};
};

struct Observer {
    int id = 0;
    SdlEventObserver fn = nullptr;
    void* context = nullptr;
};

// Observers have their own lock: they are called with no lock of this layer held.
struct Observers {
    std::mutex lock;
    std::vector<Observer> list;
    int nextId = 1;
};

Observers& O() {
    static Observers observers;
    return observers;
}

State& S() {
    static State state;
    return state;
}

std::string Lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return s;
}

DWORD NowMs() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uintptr_t IdOf(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

HWND HandleOf(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

// Caller holds the lock.
Window* FindLocked(HWND hwnd) {
    auto it = S().windows.find(IdOf(hwnd));
    return it == S().windows.end() ? nullptr : it->second.get();
}

Window* Find(HWND hwnd) {
    std::lock_guard<std::mutex> guard(S().lock);
    return FindLocked(hwnd);
}

void NonClient(DWORD style, int& left, int& top, int& right, int& bottom) {
    left = top = right = bottom = 0;
    if (style & (WS_BORDER | WS_THICKFRAME | WS_CAPTION)) {
        left = top = right = bottom = kFrameBorder;
    }
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += kCaptionHeight;
}

void StartSdlVideo() {
    State& s = S();
    if (s.scriptedOnly || s.sdlVideo || s.sdlVideoFailed)
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
        s.sdlVideo = true;
        // Without a display SDL settles on a driver that shows nothing: a player who asked
        // for no such driver is told so, once.
        const char* pcDriver = SDL_GetCurrentVideoDriver();
        const char* pcAsked = std::getenv("SDL_VIDEODRIVER");
        static bool s_bToldNoDisplay = false;
        if (pcDriver && (std::strcmp(pcDriver, "offscreen") == 0 || std::strcmp(pcDriver, "dummy") == 0) &&
            !(pcAsked && *pcAsked) && !s_bToldNoDisplay) {
            s_bToldNoDisplay = true;
            std::fprintf(stderr, "Window layer: no display was found; windows are drawn offscreen and nothing "
                                 "is shown\n");
        }
        // Message boxes go to the display from now on (standard error when there is none).
        static bool s_presenterInstalled = false;
        if (!s_presenterInstalled) {
            s_presenterInstalled = true;
            KartInstallSdlMessageBoxPresenter();
        }
    } else {
        s.sdlVideoFailed = true;
        std::fprintf(stderr, "Window layer: no SDL video (%s); windows have no display\n", SDL_GetError());
    }
}

void StopSdlVideoIfUnused() {
    State& s = S();
    if (s.sdlVideo && s.windows.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        s.sdlVideo = false;
    }
}

// Takes a window's SDL window away from it (SdlWindowFromHwnd no longer answers it) and
// tells the hook, without the lock, before it is destroyed. Answers the SDL window to
// destroy (null when it had none).
SDL_Window* TakeSdlWindowAway(HWND hwnd) {
    State& s = S();
    SDL_Window* sdl = nullptr;
    SdlWindowGoingHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (Window* w = FindLocked(hwnd))
            sdl = std::exchange(w->sdl, nullptr);
        hook = s.windowGoing;
    }
    if (sdl && hook)
        hook(sdl);
    return sdl;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = NowMs();
    m.pt = S().cursorPos;
    return m;
}

// The window an input event without a handle goes to. Caller holds the lock.
HWND DefaultTargetLocked() {
    State& s = S();
    if (s.activeWindow && FindLocked(s.activeWindow))
        return s.activeWindow;
    if (!s.windows.empty())
        return HandleOf(s.windows.begin()->first);
    return nullptr;
}

WPARAM MouseKeyFlags() {
    const State& s = S();
    WPARAM flags = 0;
    if (s.keyState[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
    if (s.keyState[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
    if (s.keyState[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
    if (s.keyState[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
    if (s.keyState[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
    return flags;
}

// The system cursor follows the mouse as the events arrive, ahead of the messages (as
// GetCursorPos does on Windows). Caller holds the lock.
void MoveCursorLocked(const Window& w, int clientX, int clientY) {
    int l, t, r, b;
    NonClient(w.style, l, t, r, b);
    S().cursorPos = POINT{w.x + l + clientX, w.y + t + clientY};
}

// Turns one event into input messages. Caller holds the lock.
void QueueInputLocked(const ScriptedEvent& e) {
    State& s = S();
    HWND hwnd = e.hwnd ? e.hwnd : DefaultTargetLocked();
    Window* w = FindLocked(hwnd);
    if (!w)
        return;
    switch (e.kind) {
    case ScriptedEvent::Close:
        s.input.push_back(MakeMsg(hwnd, WM_CLOSE, 0, 0));
        break;
    case ScriptedEvent::FocusGained:
    case ScriptedEvent::FocusLost: {
        bool active = e.kind == ScriptedEvent::FocusGained;
        if (active != s.appActive) {
            s.appActive = active;
            if (active)
                s.activeWindow = hwnd;
            s.input.push_back(MakeMsg(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0));
        }
        break;
    }
    case ScriptedEvent::KeyDown:
    case ScriptedEvent::KeyUp: {
        if (e.vk <= 0 || e.vk > 255)
            break;
        bool up = e.kind == ScriptedEvent::KeyUp;
        KeyCode code = ScanCodeOfVirtualKey(e.vk);
        LPARAM lp = 1 | (static_cast<LPARAM>(code.scan & 0xFF) << 16);
        if (code.extended) lp |= KF_EXTENDED_BIT;
        bool alt = e.alt || e.vk == VK_MENU;
        if (alt) lp |= KF_ALTDOWN_BIT;
        if (up) lp |= KF_REPEAT_BIT | static_cast<LPARAM>(KF_UP_BIT);
        else if (e.repeat) lp |= KF_REPEAT_BIT;
        bool sys = alt || e.vk == VK_F10;
        UINT msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
        s.input.push_back(MakeMsg(hwnd, msg, static_cast<WPARAM>(e.vk), lp));
        break;
    }
    case ScriptedEvent::MouseMove:
        MoveCursorLocked(*w, e.x, e.y);
        s.input.push_back(MakeMsg(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(e.x, e.y)));
        break;
    case ScriptedEvent::ButtonDown:
    case ScriptedEvent::ButtonUp: {
        bool up = e.kind == ScriptedEvent::ButtonUp;
        UINT msg = 0;
        if (e.button == 1) msg = up ? WM_LBUTTONUP : WM_LBUTTONDOWN;
        else if (e.button == 2) msg = up ? WM_MBUTTONUP : WM_MBUTTONDOWN;
        else if (e.button == 3) msg = up ? WM_RBUTTONUP : WM_RBUTTONDOWN;
        MoveCursorLocked(*w, e.x, e.y);
        if (msg)
            s.input.push_back(MakeMsg(hwnd, msg, MouseKeyFlags(), MAKELPARAM(e.x, e.y)));
        break;
    }
    case ScriptedEvent::Wheel: {
        int delta = e.delta * kWheelDelta;
        s.input.push_back(MakeMsg(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                                  MAKELPARAM(s.cursorPos.x, s.cursorPos.y)));
        break;
    }
    case ScriptedEvent::Resized:
        w->clientWidth = std::max(0, e.x);
        w->clientHeight = std::max(0, e.y);
        s.input.push_back(MakeMsg(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->clientWidth, w->clientHeight)));
        break;
    case ScriptedEvent::Moved: {
        int l, t, r, b;
        NonClient(w->style, l, t, r, b);
        w->x = e.x - l;
        w->y = e.y - t;
        s.input.push_back(MakeMsg(hwnd, WM_MOVE, 0, MAKELPARAM(e.x, e.y)));
        break;
    }
    }
}

// Converts one SDL event into a platform event. Answers false for events of no interest.
bool FromSdlEvent(const SDL_Event& ev, ScriptedEvent& out) {
    out = ScriptedEvent{};
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        out.hwnd = HwndFromSdlWindowId(ev.window.windowID);
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = ScriptedEvent::Close; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = ScriptedEvent::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = ScriptedEvent::FocusLost; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = ScriptedEvent::Resized;
            out.x = ev.window.data1;
            out.y = ev.window.data2;
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out.kind = ScriptedEvent::Moved;
            out.x = ev.window.data1;
            out.y = ev.window.data2;
            return true;
        default: return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKeyOfSdlScancode(ev.key.keysym.scancode);
        if (vk == 0)
            return false;
        out.hwnd = HwndFromSdlWindowId(ev.key.windowID);
        out.kind = ev.type == SDL_KEYDOWN ? ScriptedEvent::KeyDown : ScriptedEvent::KeyUp;
        out.vk = vk;
        out.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
        out.repeat = ev.key.repeat != 0;
        return true;
    }
    case SDL_MOUSEMOTION:
        out.hwnd = HwndFromSdlWindowId(ev.motion.windowID);
        out.kind = ScriptedEvent::MouseMove;
        out.x = ev.motion.x;
        out.y = ev.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.hwnd = HwndFromSdlWindowId(ev.button.windowID);
        out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? ScriptedEvent::ButtonDown : ScriptedEvent::ButtonUp;
        out.button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                   : ev.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
        out.x = ev.button.x;
        out.y = ev.button.y;
        return out.button != 0;
    case SDL_MOUSEWHEEL:
        out.hwnd = HwndFromSdlWindowId(ev.wheel.windowID);
        out.kind = ScriptedEvent::Wheel;
        out.delta = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        return true;
    default:
        return false;
    }
}

// Moves everything the event sources have into the input list.
void GatherInput() {
    State& s = S();
    std::vector<ScriptedEvent> fromSdl;
    bool poll;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        poll = s.sdlVideo && !s.scriptedOnly;
    }
    std::vector<Observer> observers;
    {
        std::lock_guard<std::mutex> guard(O().lock);
        observers = O().list;
    }
    if (poll || (!observers.empty() && SDL_WasInit(SDL_INIT_EVENTS))) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            for (const Observer& o : observers)
                o.fn(ev, o.context);
            ScriptedEvent e;
            if (!poll) {
                // Polled for the observers only: the window layer takes nothing.
            } else if (ev.type == SDL_QUIT) {
                // A request to end the program (SDL turns SIGINT and SIGTERM into it):
                // the active window is asked to close, as by its close button.
                e.kind = ScriptedEvent::Close;
                fromSdl.push_back(e);
            } else if (FromSdlEvent(ev, e) && e.hwnd) {
                fromSdl.push_back(e);
            }
        }
    }
    std::lock_guard<std::mutex> guard(s.lock);
    for (const ScriptedEvent& e : fromSdl)
        QueueInputLocked(e);
    while (!s.scripted.empty()) {
        QueueInputLocked(s.scripted.front());
        s.scripted.pop_front();
    }
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

void SetKey(int vk, bool down) {
    BYTE& k = S().keyState[vk & 0xFF];
    if (down && !(k & 0x80))
        k ^= 0x01;  // toggle on each press
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Key state follows the messages as they are taken from the queue. Caller holds the lock.
void TrackInputStateLocked(const MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
    case WM_KEYUP: case WM_SYSKEYUP: {
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        int vk = static_cast<int>(m.wParam & 0xFF);
        SetKey(vk, down);
        if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT) SetKey(VK_SHIFT, down);
        if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL) SetKey(VK_CONTROL, down);
        if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) SetKey(VK_MENU, down);
        break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: SetKey(VK_LBUTTON, m.message == WM_LBUTTONDOWN); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: SetKey(VK_RBUTTON, m.message == WM_RBUTTONDOWN); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: SetKey(VK_MBUTTON, m.message == WM_MBUTTONDOWN); break;
    default: break;
    }
}

}  // namespace

// ---- accessors for the other layers and tests ----

int AddSdlEventObserver(SdlEventObserver observer, void* context) {
    std::lock_guard<std::mutex> guard(O().lock);
    Observer o;
    o.id = O().nextId++;
    o.fn = observer;
    o.context = context;
    O().list.push_back(o);
    return o.id;
}

void RemoveSdlEventObserver(int id) {
    std::lock_guard<std::mutex> guard(O().lock);
    auto& list = O().list;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Observer& o) { return o.id == id; }), list.end());
}

void PumpSdlEvents() {
    GatherInput();
}

SDL_Window* SdlWindowFromHwnd(HWND hwnd) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    return w ? w->sdl : nullptr;
}

HWND HwndFromSdlWindowId(std::uint32_t windowId) {
    std::lock_guard<std::mutex> guard(S().lock);
    for (auto& [id, w] : S().windows) {
        if (w->sdl && SDL_GetWindowID(w->sdl) == windowId)
            return HandleOf(id);
    }
    return nullptr;
}

void SetScriptedEventsOnly(bool scriptedOnly) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().scriptedOnly = scriptedOnly;
}

bool IsScriptedEventsOnly() {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().scriptedOnly;
}

void PushScriptedEvent(const ScriptedEvent& event) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().scripted.push_back(event);
}

void SetSdlWindowGoingHook(SdlWindowGoingHook hook) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().windowGoing = hook;
}

void ResetWindowSystem() {
    State& s = S();
    std::vector<HWND> handles;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, w] : s.windows)
            handles.push_back(HandleOf(id));
    }
    std::vector<SDL_Window*> going;
    for (HWND hwnd : handles)
        if (SDL_Window* sdl = TakeSdlWindowAway(hwnd))
            going.push_back(sdl);
    std::lock_guard<std::mutex> guard(s.lock);
    for (SDL_Window* sdl : going)
        SDL_DestroyWindow(sdl);
    s.windows.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.scripted.clear();
    s.quitRequested = false;
    s.quitCode = 0;
    s.appActive = false;
    s.activeWindow = nullptr;
    std::memset(s.keyState, 0, sizeof(s.keyState));
    s.cursorCount = 0;
    s.cursor = nullptr;
    s.cursorPos = POINT{0, 0};
    StopSdlVideoIfUnused();
    s.sdlVideoFailed = false;
}

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::lock_guard<std::mutex> guard(S().lock);
    std::string key = Lower(wc->lpszClassName);
    if (key.empty() || S().classes.count(key))
        return 0;
    WindowClass c;
    c.name = wc->lpszClassName;
    c.wc = *wc;
    c.wc.lpszClassName = nullptr;  // the copy of the name lives in c.name
    c.wc.lpszMenuName = nullptr;
    S().classes.emplace(key, std::move(c));
    return static_cast<ATOM>(0xC000 + S().classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard<std::mutex> guard(S().lock);
    std::string key = Lower(className);
    auto it = S().classes.find(key);
    if (it == S().classes.end())
        return FALSE;
    for (auto& [id, w] : S().windows) {
        if (Lower(w->className.c_str()) == key)
            return FALSE;  // windows of the class still exist
    }
    S().classes.erase(it);
    return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    // There are no icon resources; a non-null token keeps callers' checks happy.
    return reinterpret_cast<HICON>(const_cast<char*>(name ? name : "icon"));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    return reinterpret_cast<HCURSOR>(const_cast<char*>(name ? name : "cursor"));
}

HGDIOBJ GetStockObject(int object) {
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x1000 + object));
}

// ---- windows ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    State& s = S();
    HWND hwnd;
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.classes.find(Lower(className));
        if (it == s.classes.end())
            return nullptr;
        auto w = std::make_unique<Window>();
        w->id = s.nextId++;
        w->className = it->second.name;
        w->caption = windowName ? windowName : "";
        w->proc = it->second.wc.lpfnWndProc;
        w->style = style;
        w->exStyle = exStyle;
        w->x = x;
        w->y = y;
        int l, t, r, b;
        NonClient(style, l, t, r, b);
        w->clientWidth = std::max(0, width - l - r);
        w->clientHeight = std::max(0, height - t - b);
        StartSdlVideo();
        if (s.sdlVideo) {
            Uint32 flags = SDL_WINDOW_HIDDEN;
            if (!(style & WS_CAPTION))
                flags |= SDL_WINDOW_BORDERLESS;
            int sw = std::max(1, w->clientWidth), sh = std::max(1, w->clientHeight);
            w->sdl = SDL_CreateWindow(w->caption.c_str(), x + l, y + t, sw, sh, flags | SDL_WINDOW_OPENGL);
            if (!w->sdl)
                w->sdl = SDL_CreateWindow(w->caption.c_str(), x + l, y + t, sw, sh, flags);
            if (!w->sdl)
                std::fprintf(stderr, "Window layer: SDL_CreateWindow failed (%s)\n", SDL_GetError());
        }
        hwnd = HandleOf(w->id);
        proc = w->proc;
        s.windows.emplace(w->id, std::move(w));
    }
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    State& s = S();
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindLocked(hwnd);
        if (!w || w->destroying)
            return FALSE;
        w->destroying = true;
        proc = w->proc;
    }
    proc(hwnd, WM_DESTROY, 0, 0);
    proc(hwnd, WM_NCDESTROY, 0, 0);
    SDL_Window* sdl = TakeSdlWindowAway(hwnd);
    std::lock_guard<std::mutex> guard(s.lock);
    if (sdl)
        SDL_DestroyWindow(sdl);
    s.windows.erase(IdOf(hwnd));
    if (s.activeWindow == hwnd)
        s.activeWindow = nullptr;
    // With its last window gone the application is no longer active; the next window
    // shown activates it again.
    if (s.windows.empty())
        s.appActive = false;
    // Input for a window that is gone is dropped; posted messages stay (dispatching them
    // does nothing), as Windows does.
    s.input.erase(std::remove_if(s.input.begin(), s.input.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                  s.input.end());
    StopSdlVideoIfUnused();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    State& s = S();
    bool wasVisible, firstShow = false, activate = false;
    int cw = 0, ch = 0, cx = 0, cy = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindLocked(hwnd);
        if (!w)
            return FALSE;
        wasVisible = w->visible;
        switch (cmdShow) {
        case SW_HIDE:
            w->visible = false;
            if (w->sdl) SDL_HideWindow(w->sdl);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            w->visible = true;
            if (w->sdl) { SDL_ShowWindow(w->sdl); SDL_MinimizeWindow(w->sdl); }
            break;
        default:
            w->visible = true;
            if (w->sdl) {
                SDL_ShowWindow(w->sdl);
                if (cmdShow == SW_RESTORE) SDL_RestoreWindow(w->sdl);
            }
            activate = !s.appActive;
            if (activate) {
                s.appActive = true;
                s.activeWindow = hwnd;
            }
            break;
        }
        if (w->visible && !w->shownOnce) {
            w->shownOnce = true;
            firstShow = true;
            int l, t, r, b;
            NonClient(w->style, l, t, r, b);
            cw = w->clientWidth;
            ch = w->clientHeight;
            cx = w->x + l;
            cy = w->y + t;
        }
    }
    // The first showing of a window activates the application and reports its size and
    // position, as Windows does.
    if (activate)
        SendMessageA(hwnd, WM_ACTIVATEAPP, 1, 0);
    if (firstShow) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(cx, cy));
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    return IsWindow(hwnd);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    State& s = S();
    bool sized = false, moved = false;
    int cw = 0, ch = 0, px = 0, py = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = FindLocked(hwnd);
        if (!w)
            return FALSE;
        int l, t, r, b;
        NonClient(w->style, l, t, r, b);
        if (!(flags & SWP_NOSIZE)) {
            int nw = std::max(0, cx - l - r), nh = std::max(0, cy - t - b);
            sized = nw != w->clientWidth || nh != w->clientHeight;
            w->clientWidth = nw;
            w->clientHeight = nh;
            if (w->sdl) SDL_SetWindowSize(w->sdl, std::max(1, nw), std::max(1, nh));
        }
        if (!(flags & SWP_NOMOVE)) {
            moved = x != w->x || y != w->y;
            w->x = x;
            w->y = y;
            if (w->sdl) SDL_SetWindowPosition(w->sdl, x + l, y + t);
        }
        if (flags & SWP_SHOWWINDOW) { w->visible = true; if (w->sdl) SDL_ShowWindow(w->sdl); }
        if (flags & SWP_HIDEWINDOW) { w->visible = false; if (w->sdl) SDL_HideWindow(w->sdl); }
        cw = w->clientWidth;
        ch = w->clientHeight;
        px = w->x + l;
        py = w->y + t;
    }
    if (sized)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    if (moved)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(px, py));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w || !rect)
        return FALSE;
    int l, t, r, b;
    NonClient(w->style, l, t, r, b);
    *rect = RECT{w->x, w->y, w->x + l + w->clientWidth + r, w->y + t + w->clientHeight + b};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w || !point)
        return FALSE;
    int l, t, r, b;
    NonClient(w->style, l, t, r, b);
    point->x += w->x + l;
    point->y += w->y + t;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w || !point)
        return FALSE;
    int l, t, r, b;
    NonClient(w->style, l, t, r, b);
    point->x -= w->x + l;
    point->y -= w->y + t;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL) {
    if (!rect)
        return FALSE;
    int l, t, r, b;
    NonClient(style, l, t, r, b);
    rect->left -= l;
    rect->top -= t;
    rect->right += r;
    rect->bottom += b;
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    w->caption = text ? text : "";
    if (w->sdl)
        SDL_SetWindowTitle(w->sdl, w->caption.c_str());
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(S().lock);
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    S().activeWindow = hwnd;
    if (w->sdl)
        SDL_RaiseWindow(w->sdl);
    return TRUE;
}

HWND GetActiveWindow() {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().appActive ? S().activeWindow : nullptr;
}

HWND SetFocus(HWND hwnd) {
    std::lock_guard<std::mutex> guard(S().lock);
    HWND previous = S().activeWindow;
    if (FindLocked(hwnd))
        S().activeWindow = hwnd;
    return previous;
}

// ---- messages ----

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close; other system keys do nothing here (there is no
        // window menu to enter).
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(S().lock);
        Window* w = FindLocked(hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    return proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(S().lock);
    if (hwnd && !FindLocked(hwnd))
        return FALSE;
    S().posted.push_back(MakeMsg(hwnd, msg, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().quitRequested = true;
    S().quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg)
        return FALSE;
    GatherInput();
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    bool remove = (removeMsg & PM_REMOVE) != 0;
    // Posted messages first, then the quit request, then input.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (Matches(*it, hwnd, filterMin, filterMax)) {
            *msg = *it;
            if (remove)
                s.posted.erase(it);
            return TRUE;
        }
    }
    if (s.quitRequested && ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove)
            s.quitRequested = false;
        return TRUE;
    }
    for (auto it = s.input.begin(); it != s.input.end(); ++it) {
        if (Matches(*it, hwnd, filterMin, filterMax)) {
            *msg = *it;
            if (remove) {
                TrackInputStateLocked(*it);
                s.input.erase(it);
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        bool sdl;
        {
            std::lock_guard<std::mutex> guard(S().lock);
            sdl = S().sdlVideo && !S().scriptedOnly;
        }
        if (sdl)
            SDL_WaitEventTimeout(nullptr, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    bool shift = (s.keyState[VK_SHIFT] & 0x80) != 0;
    bool caps = (s.keyState[VK_CAPITAL] & 0x01) != 0;
    bool ctrl = (s.keyState[VK_CONTROL] & 0x80) != 0;
    int ch = CharacterOfVirtualKey(static_cast<int>(msg->wParam & 0xFF), shift, caps, ctrl);
    if (ch <= 0)
        return FALSE;
    // The character comes next, before anything else in the queue.
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG m = *msg;
    m.message = charMsg;
    m.wParam = static_cast<WPARAM>(ch);
    s.posted.push_front(m);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

SHORT GetKeyState(int virtKey) {
    std::lock_guard<std::mutex> guard(S().lock);
    BYTE k = S().keyState[virtKey & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtKey) {
    std::lock_guard<std::mutex> guard(S().lock);
    return static_cast<SHORT>((S().keyState[virtKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

// ---- cursor ----

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> guard(S().lock);
    HCURSOR previous = S().cursor;
    S().cursor = cursor;
    if (S().sdlVideo)
        SDL_ShowCursor(cursor && S().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return previous;
}

int ShowCursor(BOOL show) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().cursorCount += show ? 1 : -1;
    if (S().sdlVideo)
        SDL_ShowCursor(S().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return S().cursorCount;
}

BOOL ClipCursor(const RECT*) {
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> guard(S().lock);
    *point = S().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().cursorPos = POINT{x, y};
    return TRUE;
}
