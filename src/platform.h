// What start-up and shutdown do differently on each platform, at the
// moments the library leaves for it (src/platform_x11.cpp,
// src/platform_windows.cpp, src/platform_web.cpp).
#pragma once

#include <filesystem>
#include <string>

// Before the library starts: on X11 it makes the window inside allegro_init,
// taking the icon and the window's class from what is set here.
void prepare_window();

// Once the graphics mode is set: on Windows the library has opened the window
// with an icon of its own, which is then replaced.
void finish_window();

// The program's own file, as the system names it; empty if it cannot tell.
// Needs the library started.
std::filesystem::path program_path();

// Before the library starts, and again once the program is ending: the
// signals that ask a program to end are held back, so that the threads the
// library starts keep them blocked and one that comes meanwhile waits.
void hold_end_signals();

// Once the library has started, having set handlers of its own for some of
// those signals: the program's handlers, which only call `end`, take their
// place, and a signal held back meanwhile reaches them. One that was ignored
// when the program started stays ignored.
void end_on_signals(void (*end)());

// When start-up says it cannot use a picture: the name the person knows the
// file at `path` by, where that is not the name it was looked for by (on
// the page, the name of the file they chose); empty everywhere else.
std::string own_picture_name(const std::filesystem::path &path);
