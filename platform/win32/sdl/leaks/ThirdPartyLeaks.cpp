// Linked into the programs that open a display (the game and the race viewer): the leak
// checker of a sanitizer build passes over what the system's libraries keep until the
// process ends (the D-Bus connection SDL opens on a desktop, the GL driver's own state),
// so that a report at exit names only our leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:_dri.so\n";
}
