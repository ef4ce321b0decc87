// The program's pictures, built into it: the logo shown while no data are open and in the
// About box, the small pictures of the Setup and Exit menu entries, and the window icon.
#pragma once

class Fl_Pixmap;
class Fl_RGB_Image;

// A new 390 x 95 logo in three colours (transparent, blue, grey); the caller owns it.
Fl_Pixmap* NewLogoPicture();
// The 16 x 16 picture of "Setup..." and the 15 x 17 picture of "Exit"; the program keeps them.
Fl_Pixmap* SetupMenuPicture();
Fl_Pixmap* ExitMenuPicture();
// The 32 x 32 window icon; the program keeps it.
const Fl_RGB_Image* WindowIcon();
