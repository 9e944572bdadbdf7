// Draws the toy's pictures and writes them into the folder given on the
// command line (default: the working directory).
//   frame picture: open space in bright colours, walls of pure black (BMP)
//   ball sprite:   32 x 32, the ball centred, magenta (the mask colour) around it (BMP)
//   icon:          32 x 32 in 256 colours, a black A over an orange sweep, as a
//                  Windows icon, as XPM data for the X11 window, as PNG
//                  for the desktop's icon theme and, enlarged, for the page
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "frame_picture.h"
#include "layout.h"
#include "png_file.h"

namespace {

// The frame: black mouldings, gilt fillets between them, the picture's
// sweep inside and around. The mouldings are the walls that keep the ball in
// play (tools/scan_aims counts the aims they keep):
// - each is wider than the ten steps a turn looks ahead, so a ball that
//   enters one is sent back inward whichever side it looks to;
// - a ball that crosses one at a shallow angle meets the next one from open
//   space and turns again;
// - a ball sent along a moulding's inner edge runs into the corner, where the
//   mitre lines take it out of the black and into it again, so it turns back.
constexpr int frame_left = 5;  // as wide on the right and at the bottom
constexpr int mouldings = 3, moulding_w = 15, fillet_w = 5;
// Two gilt lines across each moulding's corner, either side of its diagonal.
constexpr int mitre_offset = 4, mitre_w = 2, mitre_length = 14;

// The mitre lines of one moulding whose inner corner is (x, y), its outside
// toward (dx, dy): each starts on the fillet or the picture inside, a few
// pixels along one side, and runs outward across the corner's black.
void draw_mitre(BITMAP *b, int x, int y, int dx, int dy, int gilt)
{
    for (int i = mitre_offset; i < mitre_offset + mitre_w; i++) {
        line(b, x - dx * i, y, x - dx * i + dx * mitre_length, y + dy * (mitre_length + 1), gilt);
        line(b, x, y - dy * i, x + dx * (mitre_length + 1), y - dy * i + dy * mitre_length, gilt);
    }
}

void draw_frame_picture(BITMAP *b)
{
    for (int y = 0; y < b->h; y++)
        hline(b, 0, y, b->w - 1, colour_of(sweep_colour(y, b->h)));
    // A pale band under the speed line keeps it readable.
    rectfill(b, 0, 0, b->w - 1, frame_top - 1, colour_of(band_colour));

    const int wall = colour_of(wall_colour);
    const int gilt = colour_of(gilt_colour);
    const int right = b->w - 1 - frame_left, bottom = b->h - 1 - frame_left;
    for (int m = 0; m < mouldings; m++) {
        const int out = m * (moulding_w + fillet_w), in = out + moulding_w;
        rectfill(b, frame_left + out, frame_top + out, right - out, bottom - out, wall);
        rectfill(b, frame_left + in, frame_top + in, right - in, bottom - in, gilt);
        draw_mitre(b, frame_left + in, frame_top + in, -1, -1, gilt);
        draw_mitre(b, right - in, frame_top + in, 1, -1, gilt);
        draw_mitre(b, frame_left + in, bottom - in, -1, 1, gilt);
        draw_mitre(b, right - in, bottom - in, 1, 1, gilt);
    }
    const int inside = (mouldings - 1) * (moulding_w + fillet_w) + moulding_w;
    for (int y = frame_top + inside; y <= bottom - inside; y++)
        hline(b, frame_left + inside, y, right - inside, colour_of(sweep_colour(y, b->h)));

    circlefill(b, 330, 140, 38, wall);
    circlefill(b, 120, 345, 46, wall);
    rectfill(b, 240, 300, 400, 326, wall);
    const int bar[] = {170, 270, 186, 270, 290, 196, 274, 196};  // a slanted bar
    polygon(b, 4, bar, wall);
    const int wedge[] = {300, 405, 415, 365, 415, 425};
    polygon(b, 3, wedge, wall);
}

void draw_ball_sprite(BITMAP *b)
{
    clear_to_color(b, makecol(255, 0, 255));
    const int c = sprite_half;
    circlefill(b, c, c, 13, makecol(110, 10, 20));
    circlefill(b, c, c, 12, makecol(215, 40, 45));
    circlefill(b, c - 1, c - 1, 9, makecol(235, 70, 70));
    circlefill(b, c - 4, c - 5, 4, makecol(255, 170, 165));
    circlefill(b, c - 5, c - 6, 1, makecol(255, 240, 235));
}

bool write_picture(const std::string &dir, const char *name, int w, int h, void (*draw)(BITMAP *))
{
    BITMAP *b = create_bitmap(w, h);
    if (!b)
        return false;
    draw(b);
    std::string path = dir + "/" + name;
    bool ok = save_bmp(path.c_str(), b, nullptr) == 0;
    destroy_bitmap(b);
    if (!ok)
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

// The icon in palette indices: 0 is black, 1..icon_oranges the sweep.
constexpr int icon_size = 32;
constexpr int icon_oranges = 48;

// The page's icons for a home screen, whole enlargements of the icon.
struct web_icon {
    int size;
    const char *file;
};
constexpr web_icon web_icon_files[] = {{192, "balltoy_icon_192.png"}, {512, "balltoy_icon_512.png"}};
constexpr bool whole_enlargements()
{
    for (const web_icon &i : web_icon_files)
        if (i.size % icon_size != 0)
            return false;
    return true;
}
static_assert(whole_enlargements(), "each size is the icon's pixels enlarged whole");

void make_icon_palette(PALETTE pal)
{
    for (int i = 0; i < PAL_SIZE; i++)
        pal[i] = RGB{0, 0, 0, 0};
    for (int i = 1; i <= icon_oranges; i++) {
        int t = (i - 1) * 255 / (icon_oranges - 1);  // 6-bit palette channels
        pal[i] = RGB{63, static_cast<unsigned char>(50 - t * 28 / 255), static_cast<unsigned char>(12 - t * 12 / 255), 0};
    }
}

void draw_icon(BITMAP *b)
{
    // The sweep: the shade turns with the angle about the bottom-left corner.
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            double a = std::atan2(b->h - 0.5 - y, x + 0.5) / (M_PI / 2);  // 0 .. 1
            int r = static_cast<int>(std::hypot(x + 0.5, b->h - 0.5 - y));
            int shade = static_cast<int>(a * (icon_oranges - 1)) + (r % 8 < 2 ? 6 : 0);
            putpixel(b, x, y, 1 + std::min(shade, icon_oranges - 1));
        }
    const int left_leg[] = {14, 3, 18, 3, 9, 29, 4, 29};
    const int right_leg[] = {14, 3, 18, 3, 28, 29, 23, 29};
    polygon(b, 4, left_leg, 0);
    polygon(b, 4, right_leg, 0);
    rectfill(b, 10, 19, 22, 21, 0);
}

void put_le(std::ofstream &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// One 32 x 32 image of 8 bits per pixel: header, palette, pixels bottom-up, opaque mask.
bool write_ico(const std::string &path, BITMAP *b, const PALETTE pal)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t mask_row = ((b->w + 31) / 32) * 4;
    const uint32_t image_bytes = 40 + 4 * PAL_SIZE + b->w * b->h + mask_row * b->h;
    put_le(out, 0, 2);  // icon directory: reserved, type 1 (icon), one image
    put_le(out, 1, 2);
    put_le(out, 1, 2);
    put_le(out, b->w, 1);  // the image's entry; 0 colours means 256
    put_le(out, b->h, 1);
    put_le(out, 0, 1);
    put_le(out, 0, 1);
    put_le(out, 1, 2);
    put_le(out, 8, 2);
    put_le(out, image_bytes, 4);
    put_le(out, 6 + 16, 4);
    put_le(out, 40, 4);  // BITMAPINFOHEADER; the height counts the mask too
    put_le(out, b->w, 4);
    put_le(out, 2 * b->h, 4);
    put_le(out, 1, 2);
    put_le(out, 8, 2);
    put_le(out, 0, 4);
    put_le(out, b->w * b->h + mask_row * b->h, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    put_le(out, PAL_SIZE, 4);
    put_le(out, 0, 4);
    for (int i = 0; i < PAL_SIZE; i++) {
        out.put(static_cast<char>(_rgb_scale_6[pal[i].b]));
        out.put(static_cast<char>(_rgb_scale_6[pal[i].g]));
        out.put(static_cast<char>(_rgb_scale_6[pal[i].r]));
        out.put(0);
    }
    for (int y = b->h - 1; y >= 0; y--)
        for (int x = 0; x < b->w; x++)
            out.put(static_cast<char>(getpixel(b, x, y)));
    for (uint32_t i = 0; i < mask_row * b->h; i++)
        out.put(0);
    return static_cast<bool>(out);
}

// XPM as C source, two characters a colour, for the library's allegro_icon.
bool write_xpm(const std::string &path, BITMAP *b, const PALETTE pal)
{
    std::ofstream out(path);
    auto code = [](int i) { return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; };
    out << "/* XPM */\n/* The window's icon, drawn by tools/make_pictures.cpp. */\n"
        << "static const char *balltoy_icon_xpm[] = {\n"
        << "\"" << b->w << " " << b->h << " " << icon_oranges + 1 << " 2\",\n";
    for (int i = 0; i <= icon_oranges; i++) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", _rgb_scale_6[pal[i].r], _rgb_scale_6[pal[i].g],
                      _rgb_scale_6[pal[i].b]);
        out << "\"" << code(i) << " c " << colour << "\",\n";
    }
    for (int y = 0; y < b->h; y++) {
        out << "\"";
        for (int x = 0; x < b->w; x++)
            out << code(getpixel(b, x, y));
        out << (y + 1 < b->h ? "\",\n" : "\"};\n");
    }
    return static_cast<bool>(out);
}

bool write_icons(const std::string &dir)
{
    PALETTE pal;
    make_icon_palette(pal);
    BITMAP *b = create_bitmap_ex(8, icon_size, icon_size);
    if (!b)
        return false;
    draw_icon(b);
    bool ok = write_ico(dir + "/" + icon_file, b, pal) && write_xpm(dir + "/" + icon_xpm_file, b, pal) &&
              write_palette_png(dir + "/" + icon_png_file, b, pal, icon_oranges + 1);
    for (const auto &[size, file] : web_icon_files)
        ok = ok && write_palette_png(dir + "/" + file, b, pal, icon_oranges + 1, size / icon_size);
    destroy_bitmap(b);
    if (!ok)
        std::fprintf(stderr, "make_pictures: cannot write the icon into %s\n", dir.c_str());
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    set_color_depth(24);
    bool ok = write_picture(dir, frame_file, window_w, window_h, draw_frame_picture) &&
              write_picture(dir, sprite_file, 2 * sprite_half, 2 * sprite_half, draw_ball_sprite) &&
              write_icons(dir);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
