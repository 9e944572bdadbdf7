// The ball's rules checked to the bit, against memory bitmaps as frame pictures.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>

#include "ball.h"

namespace {

uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Exact equality that also tells -0.0 from 0.0.
#define EXPECT_SAME_FLOAT(actual, expected) EXPECT_EQ(bits(actual), bits(expected)) \
    << #actual " = " << (actual) << ", expected " << (expected)

struct speed_case {
    float ball_x, ball_y, target_x, target_y;
    float speed_x, speed_y;
};

std::ostream &operator<<(std::ostream &os, const speed_case &c)
{
    return os << "ball (" << c.ball_x << ", " << c.ball_y << ") target (" << c.target_x << ", "
              << c.target_y << ")";
}

class SpeedRule : public testing::TestWithParam<speed_case> {};

TEST_P(SpeedRule, GivesTheSpeedTowardTheTarget)
{
    const speed_case &c = GetParam();
    ball_state s;
    s.ball_x = c.ball_x;
    s.ball_y = c.ball_y;
    s.target_x = c.target_x;
    s.target_y = c.target_y;
    speed_rule(s);
    EXPECT_SAME_FLOAT(s.speed_x, c.speed_x);
    EXPECT_SAME_FLOAT(s.speed_y, c.speed_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedRule, testing::Values(
    // From the start point: the dominant axis is exactly 1, the other the ratio.
    speed_case{140, 160, 300, 240, 1.0f, 0.5f},
    speed_case{140, 160, 100, 100, -(40.0f / 60.0f), -1.0f},
    speed_case{140, 160, 200, 220, 1.0f, 1.0f},        // equal distances: second branch
    speed_case{140, 160, 140, 300, 0.0f, 1.0f},        // 140 is not greater than 140
    speed_case{140, 160, 139, 300, -(1.0f / 140.0f), 1.0f},
    speed_case{140, 160, 20, 159, -1.0f, -(1.0f / 120.0f)},
    // Size from truncated coordinates, sign from the floats: a zero becomes -0.0.
    speed_case{140.5f, 160, 140.25f, 300, -0.0f, 1.0f},
    speed_case{140.25f, 160, 140.5f, 300, 0.0f, 1.0f},
    speed_case{141.9f, 160.9f, 140.1f, 100.1f, -(1.0f / 60.0f), -1.0f},
    // Truncation toward zero, not down: -0.5 counts as 0, three columns from 3.5.
    speed_case{3.5f, 160, -0.5f, 300, -(3.0f / 140.0f), 1.0f},
    speed_case{10, 3.5f, 150, -0.75f, 1.0f, -(3.0f / 140.0f)}));

TEST(SpeedRule, TargetOnTheBallsOwnPixelKeepsTheLastSpeed)
{
    ball_state s;
    s.target_x = 140.9f;  // truncates onto the ball at (140, 160)
    s.target_y = 160.7f;
    speed_rule(s);
    EXPECT_SAME_FLOAT(s.speed_x, 0.0f);  // nothing aimed yet
    EXPECT_SAME_FLOAT(s.speed_y, 0.0f);

    s.target_x = 300;
    s.target_y = 240;
    speed_rule(s);
    s.ball_x = 140.5f;  // the float comparisons would flip a sign: they must not run
    s.target_x = 140.25f;
    s.target_y = 160.0f;
    speed_rule(s);
    EXPECT_SAME_FLOAT(s.speed_x, 1.0f);
    EXPECT_SAME_FLOAT(s.speed_y, 0.5f);
}

TEST(Dlugosc, IsTheDistanceBetweenIntegerPoints)
{
    struct { int x1, y1, x2, y2; float d; } cases[] = {
        {0, 0, 3, 4, 5.0f},
        {3, 4, 0, 0, 5.0f},
        {-3, 1, 1, 1, 4.0f},
        {7, 7, 7, 7, 0.0f},
        {0, 0, 1, 2, 2.23606798f},
        {0, 0, 480, 480, 678.822510f},
    };
    for (const auto &c : cases)
        EXPECT_SAME_FLOAT(dlugosc(c.x1, c.y1, c.x2, c.y2), c.d)
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

// Far apart (a ball long gone out of the picture), the squared distance
// wraps in 32 bits as it always has: past 2^31 it reads negative and its
// root is NaN, past 2^32 it comes round again.
TEST(Dlugosc, WrapsIn32BitsFarApart)
{
    EXPECT_SAME_FLOAT(dlugosc(0, 1, 46340, 1), 46340.0f);  // 2,147,395,600: the last square that fits
    EXPECT_TRUE(std::isnan(dlugosc(0, 1, 46341, 1)));       // 2,147,488,281 reads -2,147,479,015
    EXPECT_TRUE(std::isnan(dlugosc(-30000, 0, 30000, 0)));  // the difference itself is 60,000
    // 5,000,000,000 wraps to 705,032,704.
    EXPECT_SAME_FLOAT(dlugosc(0, 0, 50000, 50000), static_cast<float>(std::sqrt(705032704.0)));
}

TEST(AimStep, AimsAtThePointerWithoutMovingTheBall)
{
    ball_state s;
    mouse_x = 100;  // no mouse driver runs here, so the library's globals are ours to set
    mouse_y = 100;
    aim_step(s);
    EXPECT_SAME_FLOAT(s.target_x, 100.0f);
    EXPECT_SAME_FLOAT(s.target_y, 100.0f);
    EXPECT_SAME_FLOAT(s.speed_x, -(40.0f / 60.0f));
    EXPECT_SAME_FLOAT(s.speed_y, -1.0f);
    EXPECT_SAME_FLOAT(s.ball_x, 140.0f);
    EXPECT_SAME_FLOAT(s.ball_y, 160.0f);
}

// Frame pictures for the flight: memory bitmaps, open space white, walls black.
using picture = std::unique_ptr<BITMAP, void (*)(BITMAP *)>;
constexpr int black = 0;

picture frame_picture(int w, int h, int colour = 0xffffff)
{
    picture p(create_bitmap_ex(32, w, h), destroy_bitmap);
    clear_to_color(p.get(), colour);
    return p;
}

ball_state flying(float ball_x, float ball_y, float speed_x, float speed_y, float target_x, float target_y)
{
    ball_state s;
    s.ball_x = ball_x;
    s.ball_y = ball_y;
    s.speed_x = speed_x;
    s.speed_y = speed_y;
    s.target_x = target_x;
    s.target_y = target_y;
    s.launched = true;
    return s;
}

// One pass's release test: what the library's button state holds, and
// whether a left press was latched since the last pass.
TEST(ReleaseTest, TheLeftButtonHeldOrPressedSinceTheLastPassReleases)
{
    struct { int buttons; bool pressed; bool launched; } cases[] = {
        {0, false, false},
        {2, false, false},  // the right button
        {4, false, false},  // the middle one
        {1, false, true},   // held across the pass
        {3, false, true},
        {0, true, true},    // pressed and let go between two passes
        {2, true, true},
        {1, true, true},
    };
    for (const auto &c : cases) {
        ball_state s;
        mouse_b = c.buttons;
        release_test(s, c.pressed);
        EXPECT_EQ(s.launched, c.launched) << "mouse_b " << c.buttons << ", pressed " << c.pressed;
    }
    mouse_b = 0;
}

TEST(ReleaseTest, NothingTakesTheReleaseBack)
{
    ball_state s;
    mouse_b = 1;
    release_test(s, false);
    mouse_b = 0;
    release_test(s, false);
    EXPECT_TRUE(s.launched);
}

TEST(FlightStep, AddsTheSpeedAndRemembersThePixels)
{
    picture frame = frame_picture(480, 480);
    putpixel(frame.get(), 142, 160, 0x123456);
    ball_state s = flying(140.5f, 160.25f, 1.0f, -0.5f, 400, 30);
    flight_step(s, frame.get());
    EXPECT_SAME_FLOAT(s.ball_x, 141.5f);
    EXPECT_SAME_FLOAT(s.ball_y, 159.75f);  // truncated to row 159, not the marked 160
    EXPECT_EQ(s.pixel_before, 333);
    EXPECT_EQ(s.pixel_now, 0xffffff);
    s.ball_y = 160.75f;
    flight_step(s, frame.get());
    EXPECT_EQ(s.pixel_before, 0xffffff);
    EXPECT_EQ(s.pixel_now, 0x123456);
}

// The turn is edge-triggered: only a step from non-black onto black turns.
TEST(FlightStep, TurnsOnlyOnEnteringAWall)
{
    struct { int pixel_before, ahead_pixel; bool turns; } cases[] = {
        {333, black, true},       // the first flight step lands on a wall
        {0xffffff, black, true},  // from open space
        {-1, black, true},        // from outside the picture
        {black, black, false},    // still inside the wall it turned at
        {0xffffff, 0xffffff, false},
    };
    for (const auto &c : cases) {
        picture frame = frame_picture(480, 480);
        putpixel(frame.get(), 350, 275, c.ahead_pixel);
        ball_state s = flying(349, 274.5f, 1.0f, 0.5f, 400, 300);
        s.pixel_now = c.pixel_before;
        flight_step(s, frame.get());
        EXPECT_EQ(s.target_x != 400.0f, c.turns) << "from pixel " << c.pixel_before << " onto " << c.ahead_pixel;
    }
}

TEST(FlightStep, TwoWallPixelsInARowTurnOnce)
{
    picture frame = frame_picture(480, 480);
    rectfill(frame.get(), 340, 200, 400, 300, black);  // a wall the ball stays in after turning
    ball_state s = flying(349, 274.5f, 1.0f, 0.5f, 400, 300);
    flight_step(s, frame.get());
    const ball_state turned = s;
    ASSERT_NE(turned.target_x, 400.0f) << "entering the wall must turn";
    flight_step(s, frame.get());
    EXPECT_EQ(s.pixel_now, black);
    EXPECT_SAME_FLOAT(s.target_x, turned.target_x);
    EXPECT_SAME_FLOAT(s.target_y, turned.target_y);
    EXPECT_SAME_FLOAT(s.speed_x, turned.speed_x);
    EXPECT_SAME_FLOAT(s.speed_y, turned.speed_y);
}

struct turn_case {
    const char *name;
    ball_state before;              // the ball just stepped onto black at (ball_x, ball_y)
    int probe_x, probe_y;           // made black too, or -1 for none
    float target_x, target_y, speed_x, speed_y;
    int turn_angle;
};

std::ostream &operator<<(std::ostream &os, const turn_case &c) { return os << c.name; }

class WallTurn : public testing::TestWithParam<turn_case> {};

TEST_P(WallTurn, ChoosesTheNewTargetAndSpeed)
{
    const turn_case &c = GetParam();
    picture frame = frame_picture(480, 480);
    if (c.probe_x >= 0)
        putpixel(frame.get(), c.probe_x, c.probe_y, black);
    ball_state s = c.before;
    wall_turn(s, frame.get());
    EXPECT_SAME_FLOAT(s.target_x, c.target_x);
    EXPECT_SAME_FLOAT(s.target_y, c.target_y);
    EXPECT_SAME_FLOAT(s.speed_x, c.speed_x);
    EXPECT_SAME_FLOAT(s.speed_y, c.speed_y);
    EXPECT_EQ(s.turn_angle, c.turn_angle);
    EXPECT_SAME_FLOAT(s.ball_x, c.before.ball_x);  // the turn does not move the ball
    EXPECT_SAME_FLOAT(s.ball_y, c.before.ball_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, WallTurn, testing::Values(
    // Look-ahead (360, 280): right turn to (345, 285); if that is black, left to (355, 265).
    turn_case{"right", flying(350, 275, 1.0f, 0.5f, 400, 300), -1, -1, 345, 285, -0.5f, 1.0f, -90},
    turn_case{"left_when_right_is_wall", flying(350, 275, 1.0f, 0.5f, 400, 300), 345, 285, 355, 265, 0.5f, -1.0f, 90},
    // The arithmetic to the bit: the look-ahead x comes back as 119.999992, not
    // 120, and the angle's constant is short of pi, so y lands just short of 225
    // and truncates to 224. Float intermediates, or the exact pi, give 225 and a
    // speed of (0.3, 1).
    turn_case{"rounding", flying(110, 215, 1.0f, -(94.0f / 296.0f), 406, 121), -1, -1,
              113.175674f, 224.999985f, 1.0f / 3.0f, 1.0f, -90},
    // Where the line to the target gives no point, look ten steps along the heading.
    turn_case{"level_with_the_target", flying(150, 160, 1.0f, 0.0f, 300, 160), -1, -1, 150, 170, 0.0f, 1.0f, -90},
    turn_case{"straight_down", flying(140, 200, 0.0f, 1.0f, 140, 300), -1, -1, 130, 200, -1.0f, 0.0f, -90},
    turn_case{"straight_down_left_when_right_is_wall", flying(140, 200, 0.0f, 1.0f, 140, 300), 130, 200,
              150, 200, 1.0f, 0.0f, 90},
    turn_case{"straight_up_off_the_target_column", flying(140.25f, 200, -0.0f, -1.0f, 140.75f, 100), -1, -1,
              150.25f, 200, 1.0f, 0.0f, -90},
    turn_case{"on_the_target_column", flying(300, 200, 1.0f, 0.5f, 300, 260), -1, -1, 295, 210, -0.5f, 1.0f, -90}),
    [](const testing::TestParamInfo<turn_case> &i) { return std::string(i.param.name); });

TEST(WallTurn, AProbeOutsideThePictureIsNoWall)
{
    // Every pixel is black, but the right-hand probe (0, 15) lies below the picture.
    picture frame = frame_picture(12, 12, black);
    ball_state s = flying(4, 4.5f, 1.0f, 0.5f, 20, 12.5f);
    flight_step(s, frame.get());
    EXPECT_EQ(s.turn_angle, -90);
    EXPECT_EQ(static_cast<int>(s.target_x), 0);
    EXPECT_SAME_FLOAT(s.target_y, 15.0f);
    EXPECT_SAME_FLOAT(s.speed_x, -0.5f);
    EXPECT_SAME_FLOAT(s.speed_y, 1.0f);
}

// Many random frame pictures and aims, flown for thousands of steps: nothing
// becomes NaN or infinite, and the speed always moves one pixel along its
// dominant axis.
TEST(Flight, StaysFiniteAndOnePixelPerStepInRandomFrames)
{
    std::mt19937 random(20261222);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    long turns = 0;
    for (int round = 0; round < 200; round++) {
        picture frame = frame_picture(uniform(60, 600), uniform(60, 600));
        for (int i = uniform(1, 12); i > 0; i--) {
            int x = uniform(0, frame->w), y = uniform(0, frame->h);
            if (uniform(0, 1))
                rectfill(frame.get(), x, y, x + uniform(0, 80), y + uniform(0, 80), black);
            else
                circlefill(frame.get(), x, y, uniform(1, 50), black);
        }
        rect(frame.get(), 0, 0, frame->w - 1, frame->h - 1, black);
        ball_state s;
        mouse_x = uniform(0, 479);
        mouse_y = uniform(0, 479);
        if (mouse_x == 140 && mouse_y == 160)
            continue;  // aimed at the ball itself: no speed to fly with
        aim_step(s);
        for (int step = 0; step < 5000; step++) {
            int before = s.turn_angle;
            s.turn_angle = 0;
            flight_step(s, frame.get());
            turns += s.turn_angle != 0;
            if (s.turn_angle == 0)
                s.turn_angle = before;
            for (float v : {s.ball_x, s.ball_y, s.speed_x, s.speed_y, s.target_x, s.target_y})
                ASSERT_TRUE(std::isfinite(v)) << "round " << round << " step " << step;
            float ax = std::fabs(s.speed_x), ay = std::fabs(s.speed_y);
            ASSERT_TRUE((ax == 1.0f && ay <= 1.0f) || (ay == 1.0f && ax <= 1.0f))
                << "round " << round << " step " << step << ": speed (" << s.speed_x << ", " << s.speed_y << ")";
        }
    }
    EXPECT_GT(turns, 1000) << "the random frames hardly exercised the turn";
}

}  // namespace
