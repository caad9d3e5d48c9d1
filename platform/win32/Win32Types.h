// Basic Windows-shaped scalar and handle types used by the platform layers and the code
// written against them. Widths follow the 32-bit Windows ABI where a file or a peer could
// see them (DWORD, LONG, WORD are 32/32/16 bits); handles are opaque pointers.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using FLOAT = float;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using HRESULT = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles: each kind is a distinct pointer type, as on Windows.
#define KART_DECLARE_HANDLE(name) \
    struct name##__;              \
    using name = name##__*
KART_DECLARE_HANDLE(HWND);
KART_DECLARE_HANDLE(HINSTANCE);
KART_DECLARE_HANDLE(HDC);
KART_DECLARE_HANDLE(HICON);
KART_DECLARE_HANDLE(HCURSOR);
KART_DECLARE_HANDLE(HBRUSH);
KART_DECLARE_HANDLE(HMENU);
KART_DECLARE_HANDLE(HFONT);
KART_DECLARE_HANDLE(HBITMAP);
KART_DECLARE_HANDLE(HGDIOBJ);
KART_DECLARE_HANDLE(HMONITOR);
using HMODULE = HINSTANCE;
using HANDLE = void*;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using REFGUID = const GUID&;
using IID = GUID;
using REFIID = const IID&;

// HRESULT helpers.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)

#define MAKEWORD(lo, hi) static_cast<WORD>((static_cast<BYTE>(lo)) | (static_cast<WORD>(static_cast<BYTE>(hi)) << 8))
#define MAKELONG(lo, hi) static_cast<LONG>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))
#define LOWORD(l) static_cast<WORD>(static_cast<DWORD>(l) & 0xFFFF)
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD>(l) >> 16) & 0xFFFF)
#define LOBYTE(w) static_cast<BYTE>(static_cast<DWORD>(w) & 0xFF)
#define HIBYTE(w) static_cast<BYTE>((static_cast<DWORD>(w) >> 8) & 0xFF)
#define RGB(r, g, b) static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16))

#define MAX_PATH 260

using SIZE_T = std::size_t;
using LPLONG = LONG*;

// Security attributes are accepted and ignored by every call that takes them.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
