// A program that leaks a block of its own on purpose: with the system libraries' leaks
// passed over, the leak checker must still report this one.
#include <cstdio>

// The block goes through a volatile pointer: an optimiser may drop an allocation that is
// never read (clang at -O1 does), and the probe would then leak nothing.
static char* volatile g_pcLost = nullptr;

[[gnu::noinline]] static void LoseBlock()
{
    g_pcLost = new char[100];
    std::snprintf(g_pcLost, 100, "ours");
    g_pcLost = nullptr;
}

int main()
{
    LoseBlock();
    return 0;
}
