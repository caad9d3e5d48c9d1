// The Windows-shaped interface of this layer: include this where code calls Win32,
// WINMM or C-runtime functions by their Windows names. Each area has its own header.
#pragma once

#include "platform/win32/Win32Types.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Handle.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Sync.h"
#include "platform/win32/Win32Module.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Gdi.h"
