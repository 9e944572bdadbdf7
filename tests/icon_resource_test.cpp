// The Windows icon resource: the resource script compiles with windres, and
// what it makes holds one icon group "A" with one 32 x 32 image of 8 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop.h"

namespace {

uint32_t le(const std::string &b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// A resource's type or name: a number, or a UTF-16 string (ASCII here).
struct res_id {
    uint32_t number = 0;
    std::string name;
};

res_id read_id(const std::string &b, size_t &at)
{
    res_id id;
    if (le(b, at, 2) == 0xffff) {
        id.number = le(b, at + 2, 2);
        at += 4;
        return id;
    }
    for (; le(b, at, 2) != 0; at += 2)
        id.name += static_cast<char>(le(b, at, 2));
    at += 2;
    return id;
}

struct resource {
    res_id type, name;
    std::string data;
};

// The entries of a .res file, each a header and its data on 4-byte boundaries.
std::vector<resource> read_res(const std::string &b)
{
    std::vector<resource> all;
    for (size_t at = 0; at + 8 <= b.size();) {
        uint32_t data_size = le(b, at, 4), header_size = le(b, at + 4, 4);
        size_t p = at + 8;
        resource r;
        r.type = read_id(b, p);
        r.name = read_id(b, p);
        r.data = b.substr(at + header_size, data_size);
        if (data_size > 0)
            all.push_back(r);
        at = (at + header_size + data_size + 3) & ~size_t{3};
    }
    return all;
}

constexpr uint32_t rt_icon = 3, rt_group_icon = 14;

TEST(IconResource, HoldsOneGroupAWithOne32By32ImageOf256Colours)
{
    scratch_dir dir;
    command_result r = run({WINDRES, "-I", BALLTOY_DATA_DIR, "-O", "res", "-i",
                            std::string(BALLTOY_DATA_DIR) + "/balltoy.rc", "-o", dir.file("balltoy.res")});
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<resource> all = read_res(read_file(dir.file("balltoy.res")));

    std::vector<resource> groups, icons;
    for (const resource &e : all) {
        if (e.type.number == rt_group_icon)
            groups.push_back(e);
        else if (e.type.number == rt_icon)
            icons.push_back(e);
    }
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name.name, "A");
    const std::string &g = groups[0].data;
    ASSERT_EQ(le(g, 4, 2), 1u) << "images in the group";
    EXPECT_EQ(le(g, 6, 1), 32u);   // width
    EXPECT_EQ(le(g, 7, 1), 32u);   // height
    EXPECT_EQ(le(g, 8, 1), 0u);    // colour count: 0 means 256
    EXPECT_EQ(le(g, 12, 2), 8u);   // bits per pixel

    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].name.number, le(g, 18, 2)) << "the group names its image";
    const std::string &image = icons[0].data;
    EXPECT_EQ(le(image, 4, 4), 32u);   // BITMAPINFOHEADER: width,
    EXPECT_EQ(le(image, 8, 4), 64u);   // height with the mask,
    EXPECT_EQ(le(image, 14, 2), 8u);   // bits per pixel
}

}  // namespace
