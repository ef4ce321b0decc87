// The desktop versions of the library's user-interface hooks: FLTK message boxes and beeps,
// the program's own file and folder chooser, and the desktop's opener for documents and
// addresses.
#pragma once

// Installs them for the rest of the program's life.
void InstallDesktopUiHooks();
