// Giving the window the program's icon: the one thing start-up does
// differently on each platform, because the library takes the icon at
// different moments (src/window_icon_x11.cpp, src/window_icon_windows.cpp).
#pragma once

// Before the library starts: on X11 it reads the icon when it creates the window.
void prepare_window_icon();

// Once the graphics mode is set: on Windows the library opens the window with
// an icon of its own, which is then replaced.
void show_window_icon();
