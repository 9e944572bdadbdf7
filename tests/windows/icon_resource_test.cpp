// The Windows icon resource: the resource script compiles with windres, and
// what it makes holds one icon group "A" with one 32 x 32 image of 8 bits.
// The Windows build's exe holds the same, its version details and its
// manifest, and needs only Windows' own DLLs; its zip carries the licences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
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

// The resources of a PE file, from its resource table: a tree of type,
// name and language, whose leaves give each resource's address and size.
std::vector<resource> read_pe_resources(const std::string &b)
{
    const size_t pe = le(b, 0x3c, 4);
    if (b.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || le(b, pe + 24, 2) != 0x20b)
        throw std::runtime_error("not a 64-bit PE file");
    const size_t sections = le(b, pe + 6, 2), optional = pe + 24, table = optional + le(b, pe + 20, 2);
    auto file_offset = [&](uint32_t rva) -> size_t {
        for (size_t i = 0; i < sections; i++) {
            const size_t h = table + 40 * i;
            const uint32_t address = le(b, h + 12, 4), size = std::max(le(b, h + 8, 4), le(b, h + 16, 4));
            if (rva >= address && rva < address + size)
                return le(b, h + 20, 4) + (rva - address);
        }
        throw std::runtime_error("an address outside every section");
    };
    const size_t resource_table = optional + 112 + 16;  // PE32+: the third data directory
    const size_t root = file_offset(le(b, resource_table, 4));
    auto entries = [&](size_t dir) {
        std::vector<std::pair<res_id, size_t>> all;  // each entry's id and where it points
        const size_t n = le(b, dir + 12, 2) + le(b, dir + 14, 2);
        for (size_t i = 0; i < n; i++) {
            const uint32_t name = le(b, dir + 16 + 8 * i, 4), to = le(b, dir + 20 + 8 * i, 4);
            res_id id;
            if (name & 0x80000000u) {  // a length and UTF-16 characters
                const size_t at = root + (name & 0x7fffffffu);
                for (size_t c = 0; c < le(b, at, 2); c++)
                    id.name += static_cast<char>(le(b, at + 2 + 2 * c, 2));
            } else {
                id.number = name;
            }
            all.emplace_back(id, root + (to & 0x7fffffffu));
        }
        return all;
    };
    std::vector<resource> all;
    for (const auto &type : entries(root))
        for (const auto &name : entries(type.second))
            for (const auto &language : entries(name.second)) {
                const size_t leaf = language.second;
                all.push_back({type.first, name.first, b.substr(file_offset(le(b, leaf, 4)), le(b, leaf + 4, 4))});
            }
    return all;
}

constexpr uint32_t rt_icon = 3, rt_group_icon = 14, rt_version = 16, rt_manifest = 24;

// One icon group "A" with one 32 x 32 image of 8 bits, and that image; its data.
std::string expect_one_icon_group_a(const std::vector<resource> &all)
{
    std::vector<resource> groups, icons;
    for (const resource &e : all) {
        if (e.type.number == rt_group_icon)
            groups.push_back(e);
        else if (e.type.number == rt_icon)
            icons.push_back(e);
    }
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(icons.size(), 1u);
    if (groups.size() != 1 || icons.size() != 1)
        return "";
    EXPECT_EQ(groups[0].name.name, "A");
    const std::string &g = groups[0].data;
    EXPECT_EQ(le(g, 4, 2), 1u) << "images in the group";
    EXPECT_EQ(le(g, 6, 1), 32u);   // width
    EXPECT_EQ(le(g, 7, 1), 32u);   // height
    EXPECT_EQ(le(g, 8, 1), 0u);    // colour count: 0 means 256
    EXPECT_EQ(le(g, 12, 2), 8u);   // bits per pixel
    EXPECT_EQ(icons[0].name.number, le(g, 18, 2)) << "the group names its image";
    const std::string &image = icons[0].data;
    EXPECT_EQ(le(image, 4, 4), 32u);   // BITMAPINFOHEADER: width,
    EXPECT_EQ(le(image, 8, 4), 64u);   // height with the mask,
    EXPECT_EQ(le(image, 14, 2), 8u);   // bits per pixel
    return image;
}

TEST(IconResource, HoldsOneGroupAWithOne32By32ImageOf256Colours)
{
    scratch_dir dir;
    command_result r =
        run({WINDRES, "-I", BALLTOY_DATA_DIR, "-O", "res", "-i", BALLTOY_WINDOWS_RC, "-o", dir.file("balltoy.res")});
    ASSERT_EQ(r.status, 0) << r.output;
    expect_one_icon_group_a(read_res(read_file(dir.file("balltoy.res"))));
}

// The exe of the Windows zip, unpacked into `dir`.
std::string unpacked_exe(const scratch_dir &dir)
{
    return unpack_zip(BALLTOY_WINDOWS_ZIP, dir) + "/balltoy.exe";
}

TEST(WindowsExe, HoldsTheIconGroupAWithTheIconsImage)
{
    scratch_dir dir;
    const std::string image = expect_one_icon_group_a(read_pe_resources(read_file(unpacked_exe(dir))));
    // An icon file: a 6-byte header, a 16-byte entry, then the image.
    const std::string ico = read_file(std::string(BALLTOY_DATA_DIR) + "/balltoy.ico");
    EXPECT_TRUE(image == ico.substr(22)) << "the exe's icon image is not data/balltoy.ico's";
}

// One block of a version resource: a key, a value, and blocks inside it.
struct version_block {
    std::string key;
    std::string value;  // text for a string, raw bytes otherwise
    std::vector<version_block> children;
};

size_t align4(size_t at) { return (at + 3) & ~size_t{3}; }

// NOLINTNEXTLINE(misc-no-recursion): the resource is a tree three blocks deep
version_block read_version_block(const std::string &b, size_t at)
{
    const size_t end = at + le(b, at, 2), value_length = le(b, at + 2, 2), text = le(b, at + 4, 2);
    version_block block;
    size_t p = at + 6;
    for (; le(b, p, 2) != 0; p += 2)
        block.key += static_cast<char>(le(b, p, 2));
    p = align4(p + 2);
    if (text) {  // value_length counts characters, the terminating zero among them
        for (size_t i = 0; i + 1 < value_length && le(b, p + 2 * i, 2) != 0; i++)
            block.value += static_cast<char>(le(b, p + 2 * i, 2));
        p = align4(p + 2 * value_length);
    } else {
        block.value = b.substr(p, value_length);
        p = align4(p + value_length);
    }
    while (p < end) {
        block.children.push_back(read_version_block(b, p));
        p = align4(p + le(b, p, 2));
    }
    return block;
}

std::vector<resource> of_type(const std::vector<resource> &all, uint32_t type)
{
    std::vector<resource> found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found),
                 [&](const resource &r) { return r.type.number == type; });
    return found;
}

TEST(WindowsExe, TellsExplorerWhatItIs)
{
    scratch_dir dir;
    const std::vector<resource> versions = of_type(read_pe_resources(read_file(unpacked_exe(dir))), rt_version);
    ASSERT_EQ(versions.size(), 1u);
    const version_block root = read_version_block(versions[0].data, 0);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    // The fixed part: a signature, then the file's version as 16-bit numbers.
    ASSERT_EQ(root.value.size(), 52u);
    EXPECT_EQ(le(root.value, 0, 4), 0xfeef04bdu);
    std::ostringstream fixed;
    fixed << (le(root.value, 8, 4) >> 16) << "." << (le(root.value, 8, 4) & 0xffff) << "." << (le(root.value, 12, 4) >> 16);
    EXPECT_EQ(fixed.str(), BALLTOY_VERSION);
    EXPECT_EQ(le(root.value, 12, 4) & 0xffff, 0u);

    std::map<std::string, std::string> strings;
    for (const version_block &info : root.children)
        if (info.key == "StringFileInfo")
            for (const version_block &table : info.children)
                for (const version_block &entry : table.children)
                    strings[entry.key] = entry.value;
    const std::map<std::string, std::string> want = {
        {"FileDescription", "Ball toy"},
        {"ProductName", "Ball toy"},
        {"FileVersion", BALLTOY_VERSION},
        {"ProductVersion", BALLTOY_VERSION},
        {"LegalCopyright", std::string("Copyright (c) ") + BALLTOY_COPYRIGHT},
        {"OriginalFilename", "balltoy.exe"},
    };
    for (const auto &[key, value] : want)
        EXPECT_EQ(strings[key], value) << key;
}

TEST(WindowsExe, CarriesItsManifest)
{
    scratch_dir dir;
    const std::vector<resource> manifests = of_type(read_pe_resources(read_file(unpacked_exe(dir))), rt_manifest);
    ASSERT_EQ(manifests.size(), 1u);
    EXPECT_EQ(manifests[0].name.number, 1u) << "Windows reads the manifest of a program from resource 1";
    const std::string &xml = manifests[0].data;
    EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << xml;
    for (const char *os : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
        EXPECT_NE(xml.find(std::string("<supportedOS Id=\"{") + os + "}\"/>"), std::string::npos) << os;
    // DPI-unaware on purpose: Windows scales the window up on high-DPI screens.
    EXPECT_EQ(xml.find("<dpiAware"), std::string::npos) << xml;
}

// Text as Windows shows it: every line ending in CR LF.
std::string windows_lines(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(WindowsZip, HoldsTheProgramItsPicturesAndItsLicences)
{
    scratch_dir dir;
    const std::string folder = unpack_zip(BALLTOY_WINDOWS_ZIP, dir);
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"balltoy.exe", "ramka.bmp", "0605015.bmp", "README.txt", "LICENSE.txt",
                                            "NOTICES.txt"}));
    for (const char *text : {"README.txt", "LICENSE.txt", "NOTICES.txt"}) {
        const std::string content = read_file(folder + "/" + text);
        for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && content[at - 1] == '\r') << text << ": a line ends without CR at byte " << at;
    }
    EXPECT_EQ(read_file(folder + "/LICENSE.txt"), windows_lines(read_file(BALLTOY_LICENSE_FILE)));
    // The notices of what the static exe holds, whole.
    const std::string notices = read_file(folder + "/NOTICES.txt");
    for (const char *notice : {BALLTOY_WINDOWS_LIBRARY_LICENSE, BALLTOY_MINGW_COPYRIGHT}) {
        const std::string text = read_file(notice);
        ASSERT_FALSE(text.empty()) << notice;
        EXPECT_NE(notices.find(windows_lines(text)), std::string::npos) << "NOTICES.txt lacks " << notice;
    }
}

TEST(WindowsExe, NeedsOnlyWindowsOwnDlls)
{
    scratch_dir dir;
    command_result r = run({OBJDUMP, "-p", unpacked_exe(dir)});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::set<std::string> windows_own = {"kernel32.dll", "user32.dll", "gdi32.dll",  "comdlg32.dll",
                                               "ole32.dll",    "winmm.dll",  "ddraw.dll",  "dinput.dll",
                                               "dsound.dll",   "msvcrt.dll", "advapi32.dll"};
    std::istringstream lines(r.output);
    int imports = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("DLL Name: ");
        if (at == std::string::npos)
            continue;
        std::string dll = line.substr(at + 10);
        std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(windows_own.count(dll)) << "the exe needs " << dll << ", which Windows does not have";
        imports++;
    }
    EXPECT_GT(imports, 0) << "no imports read:\n" << r.output;
}

// Built with the stack protector: the linker takes mingw-w64's handler
// (libssp, static) into the exe only when compiled code calls it.
TEST(WindowsExe, HasTheStackProtector)
{
    scratch_dir dir;
    const std::string exe = read_file(unpacked_exe(dir));
    ASSERT_FALSE(exe.empty());
    EXPECT_NE(exe.find("*** stack smashing detected ***"), std::string::npos)
        << "the exe holds no stack protector's handler";
}

}  // namespace
