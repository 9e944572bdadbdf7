// Loading pictures: every broken or odd file either loads or is refused,
// the loader is never handed a header it cannot take, and it makes the same
// picture of the checked bytes in memory as of the file on disk.
#include <allegro.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop.h"
#include "picture_cases.h"
#include "picture_file.h"

namespace {

namespace fs = std::filesystem;

const unsigned char *bytes_of(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

// The table's files go in from memory, as start-up hands a file's bytes to
// the loader; only a missing file or a folder has to be a path.
BITMAP *load_case(const picture_cases::picture_case &c, RGB *palette)
{
    if (c.what == picture_cases::bytes)
        return load_picture_bytes(bytes_of(c.content), c.content.size(), palette);
    scratch_dir dir;
    const std::string path = dir.file(c.file);
    if (c.what == picture_cases::directory)
        fs::create_directory(path);
    return load_picture(path.c_str(), palette);
}

class LoadPicture : public testing::TestWithParam<picture_cases::picture_case> {};

TEST_P(LoadPicture, LoadsOrRefuses)
{
    const picture_cases::picture_case &c = GetParam();
    set_color_depth(32);
    PALETTE palette;
    BITMAP *b = load_case(c, palette);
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

// An 8-bit picture of many palette entries, each a different colour.
std::string patterned_8_bit(const scratch_dir &dir)
{
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; i++) {
        auto channel = [](int v) { return static_cast<unsigned char>(v % 64); };  // 6 bits a channel
        palette[i] = RGB{channel(i), channel(i / 4), channel(i * 7), 0};
    }
    BITMAP *b = create_bitmap_ex(8, 23, 17);
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            putpixel(b, x, y, (x * 11 + y * 5) % PAL_SIZE);
    std::string path = dir.file("patterned8.bmp");
    save_bmp(path.c_str(), b, palette);
    destroy_bitmap(b);
    return path;
}

// A 16- or 32-bit picture with colour masks (the loader reads its pixels in
// blocks, the others byte by byte), no two pixels alike.
std::string bitfields(const scratch_dir &dir, int bpp)
{
    const bool sixteen = bpp == 16;
    std::string masks;
    for (uint32_t mask : {sixteen ? 0xf800u : 0xff0000u, sixteen ? 0x07e0u : 0xff00u, sixteen ? 0x001fu : 0xffu})
        picture_cases::le(masks, mask, 4);
    std::string file = picture_cases::bmp(7, 5, bpp, 3, -1, static_cast<uint32_t>(masks.size()));
    const size_t pixels = 14 + 40 + masks.size();
    file.replace(14 + 40, masks.size(), masks);
    for (size_t i = pixels; i < file.size(); i++)
        file[i] = static_cast<char>(i * 37);
    std::string path = dir.file("bitfields" + std::to_string(bpp) + ".bmp");
    write_file(path, file);
    return path;
}

// From memory the library's loader must make of a file what load_bitmap
// makes of it on disk, converted to each colour depth start-up can choose:
// the same pixels and the same palette. Every depth and compression the
// check lets through, the toy's own pictures, and pixels after a gap.
TEST(LoadPictureBytes, MakesWhatTheFileLoaderMakes)
{
    scratch_dir dir;
    const std::string gap = dir.file("gap.bmp");
    write_file(gap, picture_cases::bmp(9, 7, 24, 0, -1, 10));
    std::vector<std::string> files = {std::string(BALLTOY_DATA_DIR) + "/ramka.bmp",
                                      std::string(BALLTOY_DATA_DIR) + "/0605015.bmp", patterned_8_bit(dir), gap,
                                      bitfields(dir, 16), bitfields(dir, 32)};
    for (const char *seed : {"os2", "rgb1", "rgb4", "rgb8", "rgb16", "rgb24", "rgb32", "rle4", "rle8"})
        files.push_back(std::string(BALLTOY_FUZZ_SEEDS_DIR) + "/" + seed + ".bmp");
    for (int depth : {8, 15, 16, 24, 32}) {
        set_color_depth(depth);
        for (const std::string &path : files) {
            const std::string bytes = read_file(path);
            PALETTE from_file{}, from_memory{};  // at 8 bits, entries left unused keep what was there
            BITMAP *want = load_bitmap(path.c_str(), from_file);
            BITMAP *got = load_picture_bytes(bytes_of(bytes), bytes.size(), from_memory);
            ASSERT_TRUE(want && got) << path << " at depth " << depth;
            EXPECT_EQ(bitmap_color_depth(got), depth) << path;
            EXPECT_EQ(differing_pixels(got, want), 0) << path << " at depth " << depth;
            int palette_differs = 0;
            for (int i = 0; i < PAL_SIZE; i++)
                palette_differs += from_file[i].r != from_memory[i].r || from_file[i].g != from_memory[i].g ||
                                   from_file[i].b != from_memory[i].b;
            EXPECT_EQ(palette_differs, 0) << path << " at depth " << depth;
            destroy_bitmap(want);
            destroy_bitmap(got);
        }
    }
}

// The check's boundaries: one byte of pixels short, or one pixel past a limit, is refused.
TEST(BmpHeader, RefusesJustPastEachLimit)
{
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
        EXPECT_EQ(bmp_file_ok(bytes_of(c.file), c.file.size()), c.ok) << c.name;
}

// Run-length streams are walked as the loader writes them: one that leaves
// the picture would make it write out of bounds.
TEST(BmpHeader, RunLengthStreamsMustStayInsideAndEnd)
{
    using bytes = std::string;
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
        file += c.stream;
        EXPECT_EQ(bmp_file_ok(bytes_of(file), file.size()), c.ok) << c.name;
    }
}

}  // namespace
