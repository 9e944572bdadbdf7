// What X knows of a window, read with Xlib (kept apart from the library's
// headers, whose names clash with Xlib's), and the request a window manager
// sends it when its close button is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window's icon as 0xRRGGBB values row by row (on a 24-bit TrueColor
// display), with its size in w and h; empty if it has none.
std::vector<uint32_t> window_icon(const std::string &display, const std::string &window, int &w, int &h);

// The first icon of the window's _NET_WM_ICON as 0xAARRGGBB values row by
// row, with its size in w and h; empty if it has none. (Wine gives the
// Windows program's window icon to X this way.)
std::vector<uint32_t> net_wm_icon(const std::string &display, const std::string &window, int &w, int &h);

// A property of the window as its bytes, with the name of its type in
// `type` ("" when the window has no such property).
std::string text_property(const std::string &display, const std::string &window, const std::string &name,
                          std::string &type);

// The first value of the window's CARDINAL property; -1 if it has none.
long cardinal_property(const std::string &display, const std::string &window, const std::string &name);

// Sends the window WM_DELETE_WINDOW, as a window manager does for its close
// button; false if the window does not take that request (WM_PROTOCOLS).
bool send_close_request(const std::string &display, const std::string &window);
