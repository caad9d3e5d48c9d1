// The GUI library's script classes and resources: the one function that registers every
// script class a menu or HUD script may create, and the program's release of what the GUI
// holds of the renderer.
#pragma once

// Registers the class creators with the script manager in the order of the menu scripts'
// class list; a class already registered is left as it is. Later GUI classes join the
// table in GuiRegistration.cpp.
void RegisterGuiScriptClasses();
// Removes those creators again (tests that register them for one case).
void UnregisterGuiScriptClasses();

// The program's shut-down, before the renderer goes: the root is hidden and forgotten with
// the render targets, and the bitmap fonts, shared properties, shared backgrounds and
// cached images are let go (none is released by a static destructor after the renderer).
void ReleaseGuiResources();
