// The quillmoor program: the slideshow starter.
#include "starter/SplashState.h"

int main() {
    return RunSplash();
}
