// Windows only, run under Wine by the Linux tests: draws text, a flood fill,
// sprites and the program's own frame into bitmaps whose pixels lie above
// 4 GiB, and checks they come out exactly as the same drawing in bitmaps
// below it. On Win64 a long is 32 bits: a library that keeps a pixel address
// in one crashes here, or draws elsewhere.
//   exit 0  the same pixels            2  no bitmap above 4 GiB could be had
//   exit 3  the pixels differ          4  the library could not start
#include <allegro.h>
#include <winalleg.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ball.h"
#include "draw.h"

namespace {

constexpr uintptr_t four_gib = uintptr_t{1} << 32;
constexpr uintptr_t allocation_granularity = 0x10000;
// Large enough at 8 bits (1 MiB) that the heap takes fresh pages for the pixels.
constexpr int side = 1024;

void *address(uintptr_t a)
{
    return reinterpret_cast<void *>(a);  // NOLINT(performance-no-int-to-ptr): plain addresses are the point here
}

// Reserves every free range below 4 GiB, so that new memory comes from above.
void reserve_low_memory()
{
    MEMORY_BASIC_INFORMATION m;
    for (uintptr_t at = allocation_granularity; at < four_gib && VirtualQuery(address(at), &m, sizeof m) != 0;) {
        const uintptr_t end = reinterpret_cast<uintptr_t>(m.BaseAddress) + m.RegionSize;
        if (m.State == MEM_FREE) {
            const uintptr_t start = (at + allocation_granularity - 1) & ~(allocation_granularity - 1);
            const uintptr_t stop = std::min(end, four_gib);
            if (start < stop)
                VirtualAlloc(address(start), stop - start, MEM_RESERVE, PAGE_NOACCESS);
        }
        at = end;
    }
}

bool above_4gib(const BITMAP *b)
{
    return reinterpret_cast<uintptr_t>(b->line[0]) >= four_gib;
}

struct pictures {
    BITMAP *target, *sprite;
};

pictures make_pictures()
{
    pictures p{create_bitmap(side, side), create_bitmap(side, side)};
    if (!p.target || !p.sprite)
        std::exit(2);
    // A sprite of rings with the mask colour between them.
    clear_to_color(p.sprite, bitmap_mask_color(p.sprite));
    for (int r = side / 2; r > 0; r -= 24)
        circle(p.sprite, side / 2, side / 2, r, makecol(255, 40 + r % 200, 45));
    return p;
}

void draw_scene(const pictures &p, bool truecolour)
{
    BITMAP *b = p.target;
    clear_to_color(b, makecol(200, 225, 255));
    rect(b, 100, 100, 500, 300, makecol(0, 0, 0));
    floodfill(b, 200, 200, makecol(255, 128, 0));
    for (int y = 5; y < side; y += 40)
        textprintf_ex(b, font, 10, y, makecol(100, 100, 255), -1, "Szybkosc x: %f, Szybkosc y: %f", 1.0, -0.5);
    draw_sprite(b, p.sprite, 300, 300);
    masked_blit(p.sprite, b, 0, 0, 40, 600, side, side);
    if (truecolour)  // the 8-bit form needs a colour map
        draw_gouraud_sprite(b, p.sprite, 500, 20, 0, 90, 180, 255);
    ball_state s;
    s.speed_x = 1.0f;
    s.speed_y = 0.5f;
    compose_frame(s, b, p.sprite, p.sprite);
}

long differing_pixels(BITMAP *a, BITMAP *b)
{
    long n = 0;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            n += getpixel(a, x, y) != getpixel(b, x, y);
    return n;
}

}  // namespace

int main()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 4;
    set_trans_blender(0, 0, 0, 128);
    const int depths[] = {8, 15, 16, 24, 32};
    pictures low[5];
    for (int i = 0; i < 5; i++) {
        set_color_depth(depths[i]);
        low[i] = make_pictures();
    }
    reserve_low_memory();
    int status = 0;
    for (int i = 0; i < 5; i++) {
        set_color_depth(depths[i]);
        pictures high = make_pictures();
        if (!above_4gib(high.target) || !above_4gib(high.sprite) || above_4gib(low[i].target)) {
            std::fprintf(stderr, "depth %d: pixels at %p and %p, not above 4 GiB\n", depths[i],
                         static_cast<void *>(high.target->line[0]), static_cast<void *>(high.sprite->line[0]));
            return 2;
        }
        draw_scene(low[i], depths[i] > 8);
        draw_scene(high, depths[i] > 8);
        const long differ = differing_pixels(low[i].target, high.target);
        std::fprintf(stderr, "depth %d: pixels at %p, %ld differ from the same drawing below 4 GiB\n", depths[i],
                     static_cast<void *>(high.target->line[0]), differ);
        if (differ != 0)
            status = 3;
    }
    return status;
}
END_OF_MAIN()
