// The game program's entry: runs the application; a start-up that had to end the
// program answers its exit code.
#include "game/shell/CApplication.h"
#include "game/shell/CKartApplication.h"

int main() {
    int iCode = RunApplication(CreateApplication, nullptr, SW_SHOWNORMAL);
    return GetFatalExitCode() != 0 ? GetFatalExitCode() : iCode;
}
