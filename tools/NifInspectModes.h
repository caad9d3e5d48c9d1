// The inspector's picture modes: "--render" draws a scene file through the renderer and
// writes the frame as a BMP; "--image" writes an image file's pixels as a PAM.
#pragma once

// -1 when the command line is not one of these modes; otherwise the exit status.
int RunNifInspectMode(int argc, char** argv);
