#include "platform.h"

#include <allegro.h>
#include <xalleg.h>

// The library's X11 window icon, as XPM data.
extern "C" void *allegro_icon;

namespace {
#include "balltoy_icon.xpm"
}

void prepare_window()
{
    allegro_icon = const_cast<char **>(balltoy_icon_xpm);
    // The library's default class, "allegro", is every Allegro program's: a
    // dock would tie them all to this toy's desktop entry.
    xwin_set_window_name(BALLTOY_WM_NAME, BALLTOY_WM_CLASS);
}

void finish_window() {}

std::filesystem::path program_path()
{
    char name[1024];
    get_executable_name(name, sizeof name);
    // The library takes each byte of the system's name for a character and
    // re-encodes it: back to the system's bytes, so that a folder named in
    // any language is found.
    char bytes[1024];
    do_uconvert(name, U_CURRENT, bytes, U_ASCII, sizeof bytes);
    return bytes;
}
