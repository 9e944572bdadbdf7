#include "platform.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture_file.h"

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
// into the working directory as the picture looked for (web/page/toy.js).
std::string own_picture_name(const std::filesystem::path &path)
{
    std::error_code error;
    const std::filesystem::path chosen = std::filesystem::read_symlink(path, error);
    return error ? std::string() : chosen.filename().u8string();
}

// For the page, which draws on a frame picture, saves it and shares it: the
// picture file at `from`, read as start-up reads it, written to `to` in the
// reader's plain form (web/page/bmp.js reads it). "" once written, or why the
// picture is refused. Called while the toy is not running.
extern "C" EMSCRIPTEN_KEEPALIVE const char *plain_picture_file(const char *from, const char *to)
{
    static std::string why;
    why.clear();
    const std::vector<unsigned char> plain = plain_picture(from, why);
    if (plain.empty())
        return why.c_str();
    std::FILE *out = open_file(to, "wb");
    if (!out || std::fwrite(plain.data(), 1, plain.size(), out) != plain.size())
        why = "it cannot be written";
    if (out)
        std::fclose(out);
    return why.c_str();
}
