// The ball's rules checked to the bit, against memory bitmaps as frame pictures.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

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

}  // namespace
