// The program's entry point. Kept apart so that only programs that define
// CreateApplication pull it in.
#include "game/shell/CApplication.h"

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int iShowCmd) {
    return RunApplication(CreateApplication, hInstance, iShowCmd);
}
