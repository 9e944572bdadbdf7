#include "platform.h"

// What the page and the library's web platform rely on of each other:
// web/allegro/include/allegro/platform/alweb.h.

// The page gives the toy its title and icon, and the canvas is the window:
// nothing to set before or after the library opens it.
void prepare_window() {}

void finish_window() {}

// A page's program is no file: the pictures are in its working directory.
std::filesystem::path program_path()
{
    return {};
}

// A page has no signals: the tab is closed or the page left.
void hold_end_signals() {}

void end_on_signals(void (* /*end*/)()) {}
