// The frame the window shows, composed in memory: the frame picture, the
// speed line over it, the ball over both. The window tests compare the
// screen with this same composition, so this is where it is held to what
// the window must show.
#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "ball.h"
#include "draw.h"
#include "layout.h"

namespace {

using picture = std::unique_ptr<BITMAP, decltype(&destroy_bitmap)>;

picture make_picture(int w, int h) { return {create_bitmap(w, h), destroy_bitmap}; }

struct draw_case {
    const char *name;
    float ball_x, ball_y, speed_x, speed_y;
    int corner_x, corner_y;  // where the sprite's top-left pixel must land
};

std::ostream &operator<<(std::ostream &os, const draw_case &c) { return os << c.name; }

class ComposeFrame : public testing::TestWithParam<draw_case> {};

TEST_P(ComposeFrame, ShowsThePictureTheSpeedLineAndTheBallOverBoth)
{
    const draw_case &c = GetParam();
    set_color_depth(32);
    picture frame = make_picture(window_w, window_h);
    for (int y = 0; y < window_h; y++)
        for (int x = 0; x < window_w; x++)
            putpixel(frame.get(), x, y, makecol(x % 251, y % 241, (x + y) % 7));
    // A ball with a transparent ring, and its top-left pixel marked.
    picture sprite = make_picture(2 * sprite_half, 2 * sprite_half);
    clear_to_color(sprite.get(), bitmap_mask_color(sprite.get()));
    circlefill(sprite.get(), sprite_half, sprite_half, sprite_half - 4, makecol(250, 250, 250));
    putpixel(sprite.get(), 0, 0, makecol(0, 255, 0));
    // The speed line's words alone, where they must stand.
    picture words = make_picture(window_w, window_h);
    clear_bitmap(words.get());
    textprintf_ex(words.get(), font, speed_text_x, speed_text_y, makecol(255, 255, 255), -1,
                  "Szybkosc x: %f, Szybkosc y: %f", c.speed_x, c.speed_y);

    ball_state s;
    s.ball_x = c.ball_x;
    s.ball_y = c.ball_y;
    s.speed_x = c.speed_x;
    s.speed_y = c.speed_y;
    picture shown = make_picture(window_w, window_h);
    clear_bitmap(shown.get());
    compose_frame(s, shown.get(), sprite.get(), frame.get());

    const int speed_colour = makecol(speed_text_r, speed_text_g, speed_text_b);
    int wrong = 0;
    for (int y = 0; y < window_h; y++)
        for (int x = 0; x < window_w; x++) {
            int want = getpixel(frame.get(), x, y);
            if (getpixel(words.get(), x, y) != 0)
                want = speed_colour;
            const int u = x - c.corner_x, v = y - c.corner_y;
            if (u >= 0 && v >= 0 && u < sprite->w && v < sprite->h &&
                getpixel(sprite.get(), u, v) != bitmap_mask_color(sprite.get()))
                want = getpixel(sprite.get(), u, v);
            if (getpixel(shown.get(), x, y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeFrame, testing::Values(
    draw_case{"at_the_start", 140, 160, 0, 0, 124, 144},
    // The corner is the centre less the half, in float, truncated toward
    // zero: 140.75 - 16 gives 124; 15.5 - 16 gives 0, not -1.
    draw_case{"between_pixels", 140.75f, 160.5f, 1.0f, 1.0f / 3.0f, 124, 144},
    draw_case{"past_the_top_left_edge", 15.5f, 3.25f, -1.0f, -0.5f, 0, -12},
    draw_case{"cut_at_the_bottom_right", 470.5f, 475.0f, 0.25f, 1.0f, 454, 459},
    draw_case{"over_the_speed_line", 40, 12, -0.75f, 1.0f, 24, -4},
    draw_case{"out_of_sight", 900, -300, 1.0f, 0, 884, -316}),
    [](const testing::TestParamInfo<draw_case> &i) { return std::string(i.param.name); });

}  // namespace
