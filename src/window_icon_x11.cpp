#include "window_icon.h"

// The library's X11 window icon, as XPM data.
extern "C" void *allegro_icon;

namespace {
#include "balltoy_icon.xpm"
}

void prepare_window_icon()
{
    allegro_icon = const_cast<char **>(balltoy_icon_xpm);
}

void show_window_icon() {}
