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

// The page links a frame picture the person chose, under the name it had,
// into the working directory as the picture looked for (web/index.html.in).
std::string own_picture_name(const std::filesystem::path &path)
{
    std::error_code error;
    const std::filesystem::path chosen = std::filesystem::read_symlink(path, error);
    return error ? std::string() : chosen.filename().u8string();
}
