// Reading picture files: every form of BMP that paint programs and image
// tools write shows exactly the colours its pixels hold, walls where the file
// is black and nowhere else; everything else is refused, never misread,
// with its reason; and what the library's own loader read exactly looks as
// it did.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bmp_forms.h"
#include "bmp_reader.h"
#include "desktop.h"
#include "picture_cases.h"
#include "picture_file.h"

namespace {

namespace fs = std::filesystem;

const unsigned char *bytes_of(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

BITMAP *load(const std::string &file, std::string &why)
{
    PALETTE palette;
    return load_picture_bytes(bytes_of(file), file.size(), palette, why);
}

// Every form, at the depth start-up takes on most desktops and at 16 bits,
// where the near-black must still not become a wall.
struct form_case {
    bmp_forms::form form;
    int depth;
};

void PrintTo(const form_case &c, std::ostream *out)
{
    *out << c.form.name << " at " << c.depth << " bits";
}

std::vector<form_case> form_cases()
{
    std::vector<form_case> cases;
    for (const bmp_forms::form &f : bmp_forms::all())
        for (int depth : {32, 16})
            cases.push_back({f, depth});
    return cases;
}

class BmpForm : public testing::TestWithParam<form_case> {};

TEST_P(BmpForm, ShowsTheReferenceExactly)
{
    const bmp_forms::form &f = GetParam().form;
    set_color_depth(GetParam().depth);
    std::string why;
    BITMAP *got = load(bmp_forms::write(f), why);
    ASSERT_NE(got, nullptr) << "refused: " << why;
    BITMAP *want = bmp_forms::reference_bitmap(bmp_forms::colours_of(f));
    EXPECT_EQ(pixel_differences(got, want), "");
    EXPECT_EQ(bitmap_color_depth(got), GetParam().depth);
    destroy_bitmap(got);
    destroy_bitmap(want);
}

INSTANTIATE_TEST_SUITE_P(Forms, BmpForm, testing::ValuesIn(form_cases()),
                         [](const testing::TestParamInfo<form_case> &i) {
                             return std::string(i.param.form.name) + "_depth" + std::to_string(i.param.depth);
                         });

// The forms are what they claim to be: ImageMagick, which no one here wrote,
// reads the reference in each of them, where it reads the form at all.
class FormFixture : public testing::TestWithParam<bmp_forms::form> {};

TEST_P(FormFixture, IsTheReferenceToImageMagick)
{
    const bmp_forms::form &f = GetParam();
    scratch_dir dir;
    write_file(dir.file("form.bmp"), bmp_forms::write(f));
    // It warns of the end of the data after a run-length picture's jumps, and still reads it all.
    const command_result r = run({"convert", dir.file("form.bmp"), "-depth", "8", "rgb:-"});
    std::string want;
    for (int y = 0; y < bmp_forms::reference_h; y++)
        for (int x = 0; x < bmp_forms::reference_w; x++) {
            const bmp_forms::colour c = bmp_forms::reference_pixel(x, y, bmp_forms::colours_of(f));
            want += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    EXPECT_TRUE(r.output == want) << "ImageMagick read " << r.output.size() << " bytes, not the reference's "
                                  << want.size() << ", or other colours (status " << r.status << ")";
}

std::vector<bmp_forms::form> forms_imagemagick_reads()
{
    // ImageMagick 6.9 reads no 2-bit pixels and no compression 6 (masks
    // with alpha); it takes a 64-byte OS/2 header for a Windows one, loses
    // the lowest bit of 10-bit channels, and does not follow run-length
    // data's jumps (the library's loader does: below).
    const std::set<std::string> not_read = {"win_2_bit", "win_16_bit_1555_alpha", "win_32_bit_alpha_masks",
                                            "os2_2x_64_byte_header", "os2_2x_run_length_8",
                                            "win_32_bit_10_bit_masks", "win_run_length_8", "win_run_length_4",
                                            "v4_run_length_4"};
    std::vector<bmp_forms::form> forms;
    for (const bmp_forms::form &f : bmp_forms::all())
        if (!not_read.count(f.name))
            forms.push_back(f);
    return forms;
}

INSTANTIATE_TEST_SUITE_P(Forms, FormFixture, testing::ValuesIn(forms_imagemagick_reads()),
                         [](const testing::TestParamInfo<bmp_forms::form> &i) { return std::string(i.param.name); });

// The library's loader reads run-length data with a 40-byte header, and at
// 8 bits keeps the palette indices as they are: those of the reference.
TEST(FormFixture, RunLengthFormsAreTheReferenceToTheLibrarysLoader)
{
    scratch_dir dir;
    set_color_depth(8);
    for (const std::string name : {"win_run_length_8", "win_run_length_4"}) {
        const std::vector<bmp_forms::form> forms = bmp_forms::all();
        const auto f = std::find_if(forms.begin(), forms.end(), [&](const bmp_forms::form &f) { return f.name == name; });
        ASSERT_NE(f, forms.end()) << name;
        const std::string path = dir.file(name + ".bmp");
        write_file(path, bmp_forms::write(*f));
        PALETTE palette;
        BITMAP *b = load_bitmap(path.c_str(), palette);
        ASSERT_NE(b, nullptr) << name;
        long differ = 0;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                differ += getpixel(b, x, y) != bmp_forms::reference_index(x, y, bmp_forms::colours_of(*f));
        EXPECT_EQ(differ, 0) << name << ": pixels not of the reference's palette index";
        destroy_bitmap(b);
    }
}

// The same pictures as ImageMagick writes them, converted as a person would
// ("convert maze.png maze.bmp"), each shown exactly as the picture it was made from.
struct magick_case {
    const char *name;
    std::vector<std::string> options;
    const char *format;  // "" for ImageMagick's default BMP
    bool greys;          // from every grey instead of the reference
};

void PrintTo(const magick_case &c, std::ostream *out)
{
    *out << c.name;
}

class ImageMagickBmp : public testing::TestWithParam<magick_case> {};

TEST_P(ImageMagickBmp, ShowsThePictureItWasMadeFrom)
{
    const magick_case &c = GetParam();
    scratch_dir dir;
    write_file(dir.file("source.bmp"), c.greys ? bmp_forms::plain_greys() : bmp_forms::plain_reference());
    std::vector<std::string> convert = {"convert", dir.file("source.bmp")};
    convert.insert(convert.end(), c.options.begin(), c.options.end());
    convert.push_back(c.format + dir.file("made.bmp"));
    const command_result made = run(convert);
    ASSERT_EQ(made.status, 0) << "convert failed: " << made.output;
    set_color_depth(32);
    std::string why;
    BITMAP *got = load(read_file(dir.file("made.bmp")), why);
    ASSERT_NE(got, nullptr) << "refused: " << why;
    BITMAP *want = c.greys ? bmp_forms::greys_bitmap() : bmp_forms::reference_bitmap();
    EXPECT_EQ(pixel_differences(got, want), "");
    destroy_bitmap(got);
    destroy_bitmap(want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageMagickBmp, testing::Values(
    magick_case{"Default", {}, "", false},  // a version 5 header
    magick_case{"Bmp3", {}, "BMP3:", false},
    magick_case{"Bmp2", {}, "BMP2:", false},  // OS/2 1.x
    magick_case{"Palette", {"-type", "Palette"}, "", false},
    magick_case{"PaletteRunLength", {"-type", "Palette", "-compress", "RLE"}, "BMP3:", false},
    magick_case{"Alpha", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"}, "", false},
    // The library's loader alone made the darkest greys of these walls.
    magick_case{"Greys", {"-type", "Grayscale"}, "", true},
    magick_case{"GreysBmp3", {"-type", "Grayscale"}, "BMP3:", true}),
    [](const testing::TestParamInfo<magick_case> &i) { return std::string(i.param.name); });

// Each channel of n bits is widened to 8 with rounding: its largest value
// is 255 and 0 stays 0.
TEST(BmpReader, WidensEachChannelWithRounding)
{
    struct {
        uint32_t red_mask, pixel;
        int red;
        const char *why;
    } cases[] = {
        {0x00000001, 1, 255, "one bit: all or nothing"},
        {0x0000000f, 1, 17, "4 bits: steps of 17"},
        {0x00007c00, 3 << 10, 25, "5 bits: 24.68 rounds up, where repeating the bits gives 24"},
        {0x00007c00, 31 << 10, 255, "5 bits, the largest"},
        {0x000007e0, 51 << 5, 206, "6 bits: 206.43 rounds down, where repeating the bits gives 207"},
        {0x00ff0000, 200 << 16, 200, "8 bits: as stored"},
        {0x000003ff, 2, 0, "10 bits: 0.499 rounds down"},
        {0x000003ff, 3, 1, "10 bits: 0.748 rounds up"},
        {0x000003ff, 1023, 255, "10 bits, the largest"},
        {0xffff0000, 0x80000000, 128, "16 bits: 127.502"},
        {0xffffffff, 0xffffffff, 255, "32 bits"},
        {0xf8000000, 3u << 27, 25, "5 bits at the top of the pixel"},
    };
    for (const auto &c : cases) {
        std::string file = picture_cases::bmp(1, 1, 32, 3, 4, 12);  // room for the masks before the pixel
        std::string fields;
        for (uint32_t v : {c.red_mask, 0u, 0u, c.pixel})
            picture_cases::le(fields, v, 4);
        file.replace(14 + 40, fields.size(), fields);
        std::string why;
        const std::vector<unsigned char> plain = plain_bmp(bytes_of(file), file.size(), why);
        ASSERT_EQ(plain.size(), 14u + 40 + 4) << c.why << ": " << why;
        EXPECT_EQ(plain[14 + 40 + 2], c.red) << c.why;  // blue, green, red
        EXPECT_EQ(plain[14 + 40 + 1], 0) << c.why << ": no green mask";
    }
}

// The table's files go in from memory, as start-up hands a file's bytes to
// the reader; only a missing file or a folder has to be a path.
BITMAP *load_case(const picture_cases::picture_case &c, std::string &why)
{
    if (c.what == picture_cases::bytes)
        return load(c.content, why);
    scratch_dir dir;
    const std::string path = dir.file(c.file);
    if (c.what == picture_cases::directory)
        fs::create_directory(path);
    PALETTE palette;
    return load_picture(path, palette, why);
}

class LoadPicture : public testing::TestWithParam<picture_cases::picture_case> {};

TEST_P(LoadPicture, LoadsOrRefusesWithItsReason)
{
    const picture_cases::picture_case &c = GetParam();
    set_color_depth(32);
    std::string why;
    BITMAP *b = load_case(c, why);
    EXPECT_EQ(b != nullptr, c.runs) << why;
    if (b) {
        EXPECT_NE(getpixel(b, 0, 0), 0) << "the fixtures are light grey, never a wall";
        destroy_bitmap(b);
    } else if (c.what != picture_cases::missing) {
        EXPECT_EQ(why, c.why);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPicture, testing::ValuesIn(picture_cases::all(BALLTOY_DATA_DIR)),
                         [](const testing::TestParamInfo<picture_cases::picture_case> &i) {
                             return std::string(i.param.name);
                         });

TEST(LoadPicture, RefusesAFileLargerThanAnyPictureWithoutReadingIt)
{
    scratch_dir dir;
    const std::string path = dir.file("ramka.bmp");
    write_file(path, picture_cases::bmp(480, 480, 24));
    fs::resize_file(path, max_picture_file + 1);  // sparse: nothing written
    PALETTE palette;
    std::string why;
    EXPECT_EQ(load_picture(path, palette, why), nullptr);
    EXPECT_EQ(why, "the file is larger than any picture the toy takes");
}

// What the library's own loader read exactly (24 and 32 bits, a 40- or
// 12-byte header, bottom-up) looks as it did when start-up handed it the
// file, at every depth start-up can choose: the toy's own pictures among
// them. (It read 8-bit palettes at 6 bits a channel, and widened 5-bit
// channels by repeating their bits: those look exact now.)
TEST(LoadPicture, LooksAsTheLibrarysLoaderShowedWhatItReadExactly)
{
    scratch_dir dir;
    std::vector<std::string> files = {std::string(BALLTOY_DATA_DIR) + "/ramka.bmp",
                                      std::string(BALLTOY_DATA_DIR) + "/0605015.bmp"};
    for (const bmp_forms::form &f : bmp_forms::all()) {
        const std::string name = f.name;
        if (name == "win_24_bit" || name == "win_32_bit" || name == "os2_1x_24_bit" || name == "win_24_bit_gap") {
            files.push_back(dir.file(name + ".bmp"));
            write_file(files.back(), bmp_forms::write(f));
        }
    }
    for (int depth : {8, 15, 16, 24, 32}) {
        set_color_depth(depth);
        for (const std::string &path : files) {
            PALETTE from_file{}, from_reader{};  // at 8 bits, entries left unused keep what was there
            std::string why;
            BITMAP *want = load_bitmap(path.c_str(), from_file);
            BITMAP *got = load_picture(path, from_reader, why);
            ASSERT_TRUE(want && got) << path << " at depth " << depth << ": " << why;
            EXPECT_EQ(pixel_differences(got, want), "") << path << " at depth " << depth;
            int palette_differs = 0;
            for (int i = 0; i < PAL_SIZE; i++)
                palette_differs += from_file[i].r != from_reader[i].r || from_file[i].g != from_reader[i].g ||
                                   from_file[i].b != from_reader[i].b;
            EXPECT_EQ(palette_differs, 0) << path << " at depth " << depth;
            destroy_bitmap(want);
            destroy_bitmap(got);
        }
    }
}

// The limits: one byte of pixels short, or one pixel past a limit, is refused.
TEST(BmpReader, RefusesJustPastEachLimit)
{
    const std::string cut = "the file is cut short";
    const std::string &large = picture_cases::too_large;
    struct {
        const char *name;
        std::string file, why;
    } cases[] = {
        {"pixels complete", picture_cases::bmp(10, 10, 24), ""},
        {"the last row's padding left out", picture_cases::bmp(10, 10, 24, 0, 9 * 32 + 30), ""},
        {"one pixel byte short", picture_cases::bmp(10, 10, 24, 0, 9 * 32 + 29), cut},
        {"widest", picture_cases::bmp(max_picture_side, 1, 1), ""},
        {"wider", picture_cases::bmp(max_picture_side + 1, 1, 1), "at 16385 x 1" + large},
        {"tallest, top-down", picture_cases::bmp(1, -max_picture_side, 1), ""},
        {"taller, top-down", picture_cases::bmp(1, -max_picture_side - 1, 1), "at 1 x 16385" + large},
        {"most pixels", picture_cases::bmp(4096, 4096, 1), ""},
        {"more pixels", picture_cases::bmp(4097, 4096, 1), "at 4097 x 4096" + large},
    };
    for (const auto &c : cases) {
        std::string why;
        EXPECT_EQ(plain_bmp(bytes_of(c.file), c.file.size(), why).empty(), !c.why.empty()) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

// Run-length data is walked to its end mark: a run, a literal or a jump that
// leaves the picture is refused, and pixels that jumps and early ends skip
// are the palette's first colour.
TEST(BmpReader, RunLengthDataStaysInsideThePictureAndEnds)
{
    using bytes = std::string;
    const std::string row_end = "its run-length data runs past the end of a row";
    const std::string top = "its run-length data runs past the end of the picture";
    struct {
        const char *name;
        bytes stream;
        bool four_bits;
        std::string why;
        const char *indices;  // the pixels decoded, bottom row first; 0 is the skipped colour
    } cases[] = {
        {"runs, rows, end", bytes("\x04\x01\x00\x00\x04\x02\x00\x01", 8), false, "", "1111 2222 0000"},
        {"literal padded", bytes("\x00\x03\x01\x02\x03\x00\x00\x01", 8), false, "", "1230 0000 0000"},
        {"jump inside", bytes("\x00\x02\x01\x02\x03\x05\x00\x01", 8), false, "", "0000 0000 0555"},
        {"jump to the top's end", bytes("\x00\x02\x00\x03\x00\x01", 6), false, "", "0000 0000 0000"},
        {"4-bit run of two", bytes("\x04\x12\x00\x01", 4), true, "", "1212 0000 0000"},
        // As ImageMagick writes them: a row's padding (to whole 32-bit words) encoded too.
        {"run into the padding", bytes("\x08\x12\x00\x01", 4), true, "", "1212 0000 0000"},
        {"run past the padding", bytes("\x09\x12\x00\x01", 4), true, row_end, ""},
        {"4-bit literal", bytes("\x00\x03\x12\x30\x00\x01", 6), true, "", "1230 0000 0000"},
        {"run past the row", bytes("\x05\x01\x00\x01", 4), false, row_end, ""},
        {"literal past the row", bytes("\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01", 10), false, row_end, ""},
        {"jump past the top", bytes("\x00\x02\x00\x09\x00\x01", 6), false, top, ""},
        {"jump past the row", bytes("\x00\x02\x05\x00\x00\x01", 6), false, top, ""},
        {"rows past the top", bytes("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01", 10), false, top, ""},
        {"a colour past the palette", bytes("\x01\x07\x00\x01", 4), false, "a pixel is colour 7 of a palette of only 6", ""},
        {"no end mark", bytes("\x04\x01\x00\x00", 4), false, "the file is cut short", ""},
        {"cut in a jump", bytes("\x00\x02\x01", 3), false, "the file is cut short", ""},
        {"cut in a literal", bytes("\x00\x04\x01\x02", 4), false, "the file is cut short", ""},
    };
    for (const auto &c : cases) {
        // 4 x 3 pictures of 6 colours, each index's red its number: 8 bits
        // run-length (compression 1) or 4 bits (2).
        std::string file = picture_cases::bmp(4, 3, c.four_bits ? 4 : 8, c.four_bits ? 2 : 1, 0);
        file = picture_cases::patched(file, 46, 6, 4);
        for (uint32_t i = 0; i < 6; i++)
            file = picture_cases::patched(file, 14 + 40 + 4 * i, i << 16, 4);
        file = picture_cases::patched(file, 10, 14 + 40 + 6 * 4, 4);
        file.resize(14 + 40 + 6 * 4);
        file += c.stream;
        std::string why;
        const std::vector<unsigned char> plain = plain_bmp(bytes_of(file), file.size(), why);
        EXPECT_EQ(why, c.why) << c.name;
        if (plain.empty())
            continue;
        std::string indices;
        for (int row = 0; row < 3; row++) {
            for (int x = 0; x < 4; x++)
                indices += static_cast<char>('0' + plain[14 + 40 + row * 12 + 3 * x + 2]);
            indices += row < 2 ? " " : "";
        }
        EXPECT_EQ(indices, c.indices) << c.name;
    }
}

}  // namespace
