// Loading pictures: every broken or odd file either loads or is refused,
// and the loader is never handed a header it cannot take.
#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop.h"
#include "picture_cases.h"
#include "picture_file.h"

namespace {

namespace fs = std::filesystem;

class LoadPicture : public testing::TestWithParam<picture_cases::picture_case> {};

// A case that is neither bytes nor a directory puts nothing at the path, so the loader then meets
// a missing file.
TEST_P(LoadPicture, LoadsOrRefuses)
{
    const picture_cases::picture_case &c = GetParam();
    scratch_dir dir;
    const std::string path = dir.file(c.file);
    if (c.what == picture_cases::bytes)
        write_file(path, c.content);
    else if (c.what == picture_cases::directory)
        fs::create_directory(path);
    // Allegro's loaders convert to the colour depth in force when they run, so it is set before
    // the load.
    set_color_depth(32);
    PALETTE palette;
    BITMAP *b = load_picture(path.c_str(), palette);
    // The case's runs flag decides whether a bitmap must come back; size and pixel are looked at
    // only when one did.
    EXPECT_EQ(b != nullptr, c.runs);
    if (b) {
        EXPECT_GT(b->w, 0);
        EXPECT_GT(b->h, 0);
        EXPECT_NE(getpixel(b, 0, 0), 0) << "the fixtures are light grey, never a wall";
        destroy_bitmap(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPicture, testing::ValuesIn(picture_cases::all(BALLTOY_DATA_DIR)),
                         [](const testing::TestParamInfo<picture_cases::picture_case> &i) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(i.param.name);
                         });

TEST(LoadPicture, TakesTheToysOwnPictures)
{
    set_color_depth(32);
    PALETTE palette;
    for (const char *name : {"ramka.bmp", "0605015.bmp"}) {
        BITMAP *b = load_picture((std::string(BALLTOY_DATA_DIR) + "/" + name).c_str(), palette);
        ASSERT_NE(b, nullptr) << name;
        destroy_bitmap(b);
    }
}

// The check's boundaries: one byte of pixels short, or one pixel past a limit, is refused.
TEST(BmpHeader, RefusesJustPastEachLimit)
{
    // A 24-bit row of 10 pixels takes 30 bytes, padded to 32, so ten rows need 320 and the second
    // case has 319. The big pictures use 1 bit a pixel, which keeps 4096 x 4096 to 2 MiB.
    // Run-length coding exists for 8 and 4 bits only, hence the last refusal.
    struct { const char *name; std::string file; bool ok; } cases[] = {
        {"pixels complete", picture_cases::bmp(10, 10, 24), true},
        {"one pixel byte short", picture_cases::bmp(10, 10, 24, 0, 10 * 32 - 1), false},
        {"widest", picture_cases::bmp(max_picture_side, 1, 1), true},
        {"wider", picture_cases::bmp(max_picture_side + 1, 1, 1), false},
        {"most pixels", picture_cases::bmp(4096, 4096, 1), true},
        {"more pixels", picture_cases::bmp(4097, 4096, 1), false},
        {"24-bit run-length", picture_cases::bmp(10, 10, 24, 1, 4), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bmp_file_ok(reinterpret_cast<const unsigned char *>(c.file.data()), c.file.size()), c.ok) << c.name;
}

// Run-length streams are walked as the loader writes them: one that leaves
// the picture would make it write out of bounds.
TEST(BmpHeader, RunLengthStreamsMustStayInsideAndEnd)
{
    using bytes = std::string;
    // Lengths are given because the streams hold zero bytes, at which a plain literal would be
    // cut. In "jump inside", 00 02 01 02 moves one column right and two rows up, and the run of 3
    // then fills columns 1 to 3 of the last row, just inside. In "rows past the top", three row
    // ends lead to row 3 of a picture with rows 0 to 2, so the next run is refused.
    struct { const char *name; bytes stream; bool four_bits, ok; } cases[] = {
        {"runs, rows, end", bytes("\x04\x01\x00\x00\x04\x02\x00\x01", 8), false, true},
        {"literal padded", bytes("\x00\x03\x01\x02\x03\x00\x00\x01", 8), false, true},
        {"jump inside", bytes("\x00\x02\x01\x02\x03\x05\x00\x01", 8), false, true},
        {"4-bit literal", bytes("\x00\x04\x12\x34\x00\x01", 6), true, true},
        {"run past the row", bytes("\x05\x01\x00\x01", 4), false, false},
        {"literal past the row", bytes("\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01", 10), false, false},
        {"jump past the top", bytes("\x00\x02\x00\x09\x00\x01", 6), false, false},
        {"rows past the top", bytes("\x00\x00\x00\x00\x00\x00\x01\x01\x00\x01", 10), false, false},
        {"no end mark", bytes("\x04\x01\x00\x00", 4), false, false},
        {"cut in a jump", bytes("\x00\x02\x01", 3), false, false},
    };
    for (const auto &c : cases) {
        // 4 x 3 pictures: 8 bits run-length (compression 1) or 4 bits (2).
        std::string file = picture_cases::bmp(4, 3, c.four_bits ? 4 : 8, c.four_bits ? 2 : 1, 0);
        // The picture was made with no pixel bytes of its own, so the stream takes their place.
        file += c.stream;
        EXPECT_EQ(bmp_file_ok(reinterpret_cast<const unsigned char *>(file.data()), file.size()), c.ok) << c.name;
    }
}

}  // namespace
