// The page's preview for messengers (tools/preview.h), as the tool writes it
// and ImageMagick, which no one here wrote, reads it: its size, the toy's
// frame in flight pixel for pixel as the program composes it, the title in
// the library's font enlarged whole, and nothing in colours other than the
// frame picture's.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "ball.h"
#include "desktop.h"
#include "draw.h"
#include "headless_toy.h"
#include "layout.h"
#include "preview.h"

namespace {

// A messenger shows the picture about 500 pixels wide: each of the font's
// pixels a square of 6 or more keeps the letters 20 pixels high there.
constexpr int smallest_title_scale = 6;

// The flight the preview shows, flown here by the rules, and the number of
// its turns (each a change of speed).
ball_state preview_flight(BITMAP *frame_image, int &turns)
{
    ball_state s = launched_toward(preview_aim_x, preview_aim_y);
    turns = 0;
    for (int step = 0; step < preview_steps; step++) {
        const float speed_x = s.speed_x, speed_y = s.speed_y;
        flight_step(s, frame_image);
        turns += s.speed_x != speed_x || s.speed_y != speed_y;
    }
    return s;
}

// The preview written once and decoded by ImageMagick; the toy's pictures,
// and its flight flown here.
class Preview : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        set_color_depth(32);
        toy_ = std::make_unique<toy_pictures>(BALLTOY_DATA_DIR);
        if (toy_->loaded())
            flight_ = preview_flight(toy_->frame_image, turns_);
        scratch_dir dir;
        const std::string png = dir.file("preview.png");
        made_ = write_preview(BALLTOY_DATA_DIR, BALLTOY_TITLE, png, problem_);
        const command_result size = run({"identify", "-format", "%w %h", png});
        if (std::sscanf(size.output.c_str(), "%d %d", &w_, &h_) != 2) {
            made_ = false;
            problem_ += "identify read no size: " + size.output;
        }
        rgb_ = run({"convert", png, "-depth", "8", "rgb:-"}).output;
    }

    static void TearDownTestSuite() { toy_.reset(); }  // while the library runs

    void SetUp() override
    {
        ASSERT_TRUE(toy_->loaded()) << toy_->problem;
        ASSERT_TRUE(made_) << problem_;
        ASSERT_EQ(rgb_.size(), static_cast<size_t>(w_) * h_ * 3) << "ImageMagick read other than the pixels";
    }

    // The decoded pixel at (x, y) as the library packs it at 32 bits.
    static int pixel(int x, int y)
    {
        const size_t at = (static_cast<size_t>(y) * w_ + x) * 3;
        return makecol32(static_cast<unsigned char>(rgb_[at]), static_cast<unsigned char>(rgb_[at + 1]),
                         static_cast<unsigned char>(rgb_[at + 2]));
    }

    static bool on_frame(int x, int y)
    {
        return x >= preview_frame_x && x < preview_frame_x + window_w && y >= preview_frame_y &&
               y < preview_frame_y + window_h;
    }

    static inline std::unique_ptr<toy_pictures> toy_;
    static inline ball_state flight_;
    static inline int turns_ = 0;
    static inline bool made_ = false;
    static inline std::string problem_;
    static inline int w_ = 0, h_ = 0;
    static inline std::string rgb_;
};

TEST_F(Preview, IsTheSizeMessengersShowLarge)
{
    EXPECT_EQ(w_, 1200);
    EXPECT_EQ(h_, 630);
}

TEST_F(Preview, ShowsTheToysFrameInFlightPixelForPixel)
{
    compose_frame(flight_, toy_->back_buffer, toy_->ball_sprite, toy_->frame_image);
    int wrong = 0;
    for (int y = 0; y < window_h; y++)
        for (int x = 0; x < window_w; x++)
            if (pixel(preview_frame_x + x, preview_frame_y + y) != getpixel(toy_->back_buffer, x, y) && wrong++ < 5)
                ADD_FAILURE() << "the frame's pixel (" << x << ", " << y << ")";
    EXPECT_EQ(wrong, 0);
}

// Mid-path after some turns: the ball whole in the window, on open space.
TEST_F(Preview, ShowsTheBallPastTurnsInTheOpen)
{
    EXPECT_GE(turns_, 3);
    const int x = static_cast<int>(flight_.ball_x), y = static_cast<int>(flight_.ball_y);
    EXPECT_TRUE(x >= sprite_half && y >= sprite_half && x + sprite_half <= window_w && y + sprite_half <= window_h)
        << "the ball at (" << flight_.ball_x << ", " << flight_.ball_y << ")";
    EXPECT_NE(getpixel(toy_->frame_image, x, y), 0) << "the ball on a wall";
}

// The black beside the frame is the title, its font's pixels as squares of
// one whole size, large.
TEST_F(Preview, ShowsTheTitleInTheLibrarysFontEnlargedWhole)
{
    const std::string title = BALLTOY_TITLE;
    using bitmap = std::unique_ptr<BITMAP, decltype(&destroy_bitmap)>;
    const bitmap small(create_bitmap(text_length(font, title.c_str()), text_height(font)), destroy_bitmap);
    clear_bitmap(small.get());
    const int ink = makecol(255, 255, 255);
    textout_ex(small.get(), font, title.c_str(), 0, 0, ink, -1);
    // The ink's bounds in the font and in the preview.
    int u0 = small->w, v0 = small->h, u1 = -1, v1 = -1;
    for (int v = 0; v < small->h; v++)
        for (int u = 0; u < small->w; u++)
            if (getpixel(small.get(), u, v) == ink)
                u0 = std::min(u0, u), v0 = std::min(v0, v), u1 = std::max(u1, u), v1 = std::max(v1, v);
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    const int black = makecol32(0, 0, 0);
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            if (!on_frame(x, y) && pixel(x, y) == black)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "no title beside the frame";
    const int scale = (x1 - x0 + 1) / (u1 - u0 + 1);
    ASSERT_EQ(x1 - x0 + 1, scale * (u1 - u0 + 1)) << "the title's width is no whole enlargement of the font's";
    ASSERT_EQ(y1 - y0 + 1, scale * (v1 - v0 + 1)) << "the title's height is not enlarged as its width";
    EXPECT_GE(scale, smallest_title_scale);
    int wrong = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const bool want = getpixel(small.get(), u0 + (x - x0) / scale, v0 + (y - y0) / scale) == ink;
            if ((pixel(x, y) == black) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the title, at " << scale << " times";
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Preview, IsInTheFramePicturesOwnColours)
{
    std::set<int> colours;
    for (int y = 0; y < toy_->frame_image->h; y++)
        for (int x = 0; x < toy_->frame_image->w; x++)
            colours.insert(getpixel(toy_->frame_image, x, y));
    int wrong = 0;
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            if (!on_frame(x, y) && colours.count(pixel(x, y)) == 0 && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// What the tool refuses to draw, each with its reason.
struct refusal_case {
    const char *name;
    std::string pictures_dir, title, reason;
};

std::ostream &operator<<(std::ostream &os, const refusal_case &c) { return os << c.name; }

class PreviewRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(PreviewRefusal, WritesNothingAndSaysWhy)
{
    const refusal_case &c = GetParam();
    scratch_dir dir;
    std::string problem;
    EXPECT_FALSE(write_preview(c.pictures_dir, c.title, dir.file("preview.png"), problem));
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    EXPECT_FALSE(std::ifstream(dir.file("preview.png")));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewRefusal, testing::Values(
    refusal_case{"no_pictures", "/nonexistent", "Ball toy", "cannot load the pictures from /nonexistent"},
    // At one pixel a font pixel, 90 letters are wider than the room beside the frame.
    refusal_case{"title_too_long", BALLTOY_DATA_DIR, std::string(90, 'x'), "does not fit beside the frame"},
    refusal_case{"no_title", BALLTOY_DATA_DIR, "", "does not fit beside the frame"}),
    [](const testing::TestParamInfo<refusal_case> &i) { return std::string(i.param.name); });

}  // namespace
