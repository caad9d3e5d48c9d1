// A program that leaks a block of its own on purpose: with the system libraries' leaks
// passed over, the leak checker must still report this one.
#include <cstdio>

int main()
{
    char* pcLost = new char[100];
    std::snprintf(pcLost, 100, "ours");
    pcLost = nullptr;
    return 0;
}
