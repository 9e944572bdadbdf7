// The frames the toy must show, composed natively by the library from the
// pictures with the program's own rules and drawing (src/ball.cpp,
// src/draw.cpp), for the page's tests to hold the canvas against:
//   native_frames PICTURES_DIR
// reads requests, one a line, and answers each on standard output:
//   aim X Y [X Y ...]  the waiting ball aimed at each pointer position in turn
//   turns X Y STEPS    aimed at (X, Y) and released: the steps of flight, up
//                      to STEPS, after which the speed has changed
//   find X Y FROM      followed by a frame's W x H pixels: the first step of
//                      that flight, from FROM on, whose frame they are
//   picture NAME       the bytes of a frame picture: the odd one NAME of
//                      tests/support/picture_cases.h, or the reference of
//                      tests/support/bmp_forms.h in the form NAME, or plain
//                      in the colours of a form of 2, 4 or 16 colours
//                      ("reference_16"); whether the toy runs with it, and
//                      if not, why it refuses it
//   forms              the names of the reference's forms, each with the
//                      number of its colours after a colon
// A frame's pixels are red, green, blue and alpha bytes, the order a
// canvas's getImageData gives. A frame comes as "frame W H" on a line and
// then its pixels; turns as "turns" and the step numbers on a line; a step
// found as "step N", or "step -1" if none is within max_search_steps; a
// picture as "picture LENGTH RUNS WHY" (RUNS 1 or 0, WHY the rest of the
// line) and its bytes; the forms as "forms" and their names on a line.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ball.h"
#include "bmp_forms.h"
#include "draw.h"
#include "headless_toy.h"
#include "layout.h"
#include "picture_cases.h"

namespace {

// Far more steps than any sampling falls behind by: at 60 a second, an hour.
constexpr long max_search_steps = 216000;

void write_frame(const ball_state &s, const toy_pictures &p)
{
    compose_frame(s, p.back_buffer, p.ball_sprite, p.frame_image);
    const int w = p.back_buffer->w, h = p.back_buffer->h;
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int c = getpixel(p.back_buffer, x, y);
            rgba.insert(rgba.end(), {static_cast<unsigned char>(getr32(c)), static_cast<unsigned char>(getg32(c)),
                                     static_cast<unsigned char>(getb32(c)), 255});
        }
    std::cout << "frame " << w << ' ' << h << '\n';
    std::cout.write(reinterpret_cast<const char *>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
}

// The given RGBA pixels as the bitmap packs them; alpha must be opaque.
std::vector<uint32_t> packed(const std::vector<unsigned char> &rgba, bool &opaque)
{
    std::vector<uint32_t> p(rgba.size() / 4);
    opaque = true;
    for (size_t i = 0; i < p.size(); i++) {
        p[i] = static_cast<uint32_t>(makecol32(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]));
        opaque = opaque && rgba[4 * i + 3] == 255;
    }
    return p;
}

// The frame picture `name` (see above), false if there is none of that name.
bool write_picture(const std::string &name, const std::string &pictures_dir)
{
    auto picture = [](const std::string &bytes, bool runs, const std::string &why) {
        std::cout << "picture " << bytes.size() << ' ' << (runs ? 1 : 0) << ' ' << why << '\n' << bytes;
        return true;
    };
    for (int colours : {2, 4, 16})
        if (name == "reference_" + std::to_string(colours))
            return picture(bmp_forms::plain_reference(colours), true, "");
    for (const bmp_forms::form &f : bmp_forms::all())
        if (f.name == name)
            return picture(bmp_forms::write(f), true, "");
    for (const picture_cases::picture_case &c : picture_cases::all(pictures_dir))
        if (c.name == name && c.what == picture_cases::bytes && c.file == std::string(frame_file))
            return picture(c.content, c.runs, c.why);
    return false;
}

bool shows(const toy_pictures &p, const std::vector<uint32_t> &want)
{
    const int w = p.back_buffer->w;
    for (int y = 0; y < p.back_buffer->h; y++)
        if (std::memcmp(p.back_buffer->line[y], &want[static_cast<size_t>(y) * w], w * sizeof(uint32_t)) != 0)
            return false;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_frames PICTURES_DIR\n");
        return EXIT_FAILURE;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    set_color_depth(32);  // the web platform's desktop depth
    const std::string dir = argv[1];
    const toy_pictures p(dir);
    if (!p.loaded()) {
        std::fprintf(stderr, "native_frames: cannot load the pictures from %s: %s\n", dir.c_str(), p.problem.c_str());
        return EXIT_FAILURE;
    }

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string what;
        int x = 0, y = 0, steps = 0;
        in >> what;
        if (what == "aim") {
            ball_state s;
            while (in >> x >> y) {
                mouse_x = x;
                mouse_y = y;
                aim_step(s);
            }
            write_frame(s, p);
        } else if (what == "find" && in >> x >> y >> steps) {
            std::vector<unsigned char> rgba(static_cast<size_t>(window_w) * window_h * 4);
            if (!std::cin.read(reinterpret_cast<char *>(rgba.data()), static_cast<std::streamsize>(rgba.size())))
                return EXIT_FAILURE;
            bool opaque = false;
            const std::vector<uint32_t> want = packed(rgba, opaque);
            ball_state s = launched_toward(x, y);
            long found = -1;
            for (long i = 0; opaque && found < 0 && i < steps + max_search_steps; i++) {
                if (i >= steps) {
                    compose_frame(s, p.back_buffer, p.ball_sprite, p.frame_image);
                    if (shows(p, want))
                        found = i;
                }
                flight_step(s, p.frame_image);
            }
            std::cout << "step " << found << '\n';
        } else if (what == "turns" && in >> x >> y >> steps) {
            ball_state s = launched_toward(x, y);
            std::cout << "turns";
            for (int i = 1; i <= steps; i++) {
                const float sx = s.speed_x, sy = s.speed_y;
                flight_step(s, p.frame_image);
                if (s.speed_x != sx || s.speed_y != sy)
                    std::cout << ' ' << i;
            }
            std::cout << '\n';
        } else if (std::string name; what == "picture" && in >> name) {
            if (!write_picture(name, dir)) {
                std::fprintf(stderr, "native_frames: no frame picture \"%s\"\n", name.c_str());
                return EXIT_FAILURE;
            }
        } else if (what == "forms") {
            std::cout << "forms";
            for (const bmp_forms::form &f : bmp_forms::all())
                std::cout << ' ' << f.name << ':' << bmp_forms::colours_of(f);
            std::cout << '\n';
        } else {
            std::fprintf(stderr, "native_frames: cannot read the request \"%s\"\n", line.c_str());
            return EXIT_FAILURE;
        }
        std::cout.flush();
    }
    return EXIT_SUCCESS;
}
