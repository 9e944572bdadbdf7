// The aim scan against pictures whose answer is known, and the shipped
// frame picture held to keeping the ball in for nearly every aim.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "aim_scan.h"
#include "layout.h"

namespace {

using picture = std::unique_ptr<BITMAP, void (*)(BITMAP *)>;

picture open_picture()
{
    picture p(create_bitmap_ex(32, window_w, window_h), destroy_bitmap);
    clear_to_color(p.get(), 0xffffff);
    return p;
}

std::string listed(const aim_scan_result &r)
{
    std::ostringstream out;
    for (const aim_escape &e : r.escapes)
        out << "\n  aim (" << e.aim_x << ", " << e.aim_y << ") leaves at step " << e.step << ": ball (" << e.ball_x
            << ", " << e.ball_y << "), speed (" << e.speed_x << ", " << e.speed_y << ")";
    return out.str();
}

// With no wall every aim leaves but the one on the ball's own pixel (140,
// 160), which gives it no speed. Along an axis the step out is exact: the
// first whose truncated position is off the picture.
TEST(AimScan, WithNoWallEveryAimLeavesAtItsEdge)
{
    picture frame = open_picture();
    const aim_scan_result r = scan_aims(frame.get(), 20, 1000);
    ASSERT_EQ(r.aims, 24 * 24);
    ASSERT_EQ(r.escapes.size(), r.aims - 1u) << "only the aim at the ball itself stays";
    struct { int aim_x, aim_y; long step; } along_an_axis[] = {
        {0, 160, 141},    // x 140 - 141 = -1 is the first left of column 0
        {460, 160, 340},  // x 480
        {140, 0, 161},
        {140, 460, 320},
    };
    for (const auto &c : along_an_axis) {
        bool seen = false;
        for (const aim_escape &e : r.escapes)
            if (e.aim_x == c.aim_x && e.aim_y == c.aim_y) {
                seen = true;
                EXPECT_EQ(e.step, c.step) << "aim (" << c.aim_x << ", " << c.aim_y << ")";
            }
        EXPECT_TRUE(seen) << "aim (" << c.aim_x << ", " << c.aim_y << ") is missing";
    }
    for (const aim_escape &e : r.escapes)
        EXPECT_FALSE(e.aim_x == 140 && e.aim_y == 160);
}

// The flight ends after the steps given: with no wall the nearest edge
// is 141 steps left of the ball (140 to column 0, one more to leave it), so
// 140 steps keep every aim in and 141 take out just the aims whose dominant
// heading is to the left.
TEST(AimScan, TheStepCountBoundsTheFlight)
{
    picture frame = open_picture();
    const aim_scan_result r140 = scan_aims(frame.get(), 20, 140);
    EXPECT_TRUE(r140.escapes.empty()) << listed(r140);
    const aim_scan_result r141 = scan_aims(frame.get(), 20, 141);
    size_t leftward = 0;
    for (int y = 0; y < window_h; y += 20)
        for (int x = 0; x < 140; x += 20)
            leftward += 140 - x >= std::abs(160 - y);
    EXPECT_EQ(r141.escapes.size(), leftward) << listed(r141);
    for (const aim_escape &e : r141.escapes) {
        EXPECT_EQ(e.step, 141);
        EXPECT_TRUE(e.aim_x < 140 && 140 - e.aim_x >= std::abs(160 - e.aim_y))
            << "aim (" << e.aim_x << ", " << e.aim_y << ")";
    }
}

// The threads share only the picture: one thread and many find the same.
TEST(AimScan, ThreadsFindWhatOneThreadFinds)
{
    std::string why;
    BITMAP *frame = load_frame_at_depth(BALLTOY_DATA_DIR "/ramka.bmp", 32, why);
    ASSERT_NE(frame, nullptr) << why;
    rectfill(frame, 0, 20, 60, 200, 0xffffff);  // a gap in the frame, so that some aims leave
    const aim_scan_result one = scan_aims(frame, 24, 20000, 1);
    const aim_scan_result many = scan_aims(frame, 24, 20000, 4);
    destroy_bitmap(frame);
    ASSERT_FALSE(one.escapes.empty());
    EXPECT_EQ(listed(one), listed(many));
}

// The shipped frame picture, loaded as start-up loads it, keeps the ball in
// for at least 99 % of the pointer positions on an 8-pixel grid for 100,000
// flight steps: at the usual depth, and at 16 bits, where what reads as a
// wall (0) is every colour too dark for 5 and 6 bits a channel. About 360
// million flight steps a depth, on every core. Under the sanitizers, which
// make a step about three times slower, every third row and column of that
// grid: the same long flights, checked for faults on the way.
class LongScan : public testing::TestWithParam<int> {};

TEST_P(LongScan, ShippedFramePictureKeepsTheBallInForNearlyEveryAim)
{
    const int grid = BALLTOY_SANITIZED ? 24 : 8;
    std::string why;
    BITMAP *frame = load_frame_at_depth(BALLTOY_DATA_DIR "/ramka.bmp", GetParam(), why);
    ASSERT_NE(frame, nullptr) << why;
    const aim_scan_result r = scan_aims(frame, grid, 100000);
    destroy_bitmap(frame);
    ASSERT_EQ(r.aims, (window_w / grid) * (window_h / grid));
    EXPECT_LE(r.escapes.size() * 100, static_cast<size_t>(r.aims)) << r.escapes.size() << " of " << r.aims
                                                                    << " aims leave the picture:" << listed(r);
}

INSTANTIATE_TEST_SUITE_P(Depth, LongScan, testing::Values(32, 16));

}  // namespace
