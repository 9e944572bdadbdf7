// Where start-up looks for a picture, and which copy it takes: the working
// directory's first, then the program's own; a refused picture is never
// swapped for another.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop.h"
#include "picture_cases.h"
#include "picture_search.h"

namespace {

namespace fs = std::filesystem;

struct folders_case {
    const char *program, *data_from_program;
    std::vector<std::string> folders;
};

// As strings: paths are ranges of paths, which the test's printer cannot show.
std::vector<std::string> strings(const std::vector<fs::path> &paths)
{
    std::vector<std::string> all;
    all.reserve(paths.size());
    for (const fs::path &p : paths)
        all.push_back(p.string());
    return all;
}

std::ostream &operator<<(std::ostream &os, const folders_case &c)
{
    return os << "program \"" << c.program << "\", data at \"" << c.data_from_program << "\"";
}

class PictureFolders : public testing::TestWithParam<folders_case> {};

TEST_P(PictureFolders, AreTheWorkingDirectoryThenTheProgramsOwn)
{
    EXPECT_EQ(strings(picture_folders(GetParam().program, GetParam().data_from_program)), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFolders, testing::Values(
    // Installed as a game: the pictures are in the data folder of the prefix.
    folders_case{"/opt/toy/games/balltoy", "../share/games/balltoy",
                 {"", "/opt/toy/games", "/opt/toy/share/games/balltoy"}},
    // A build folder or the Windows zip: the pictures are beside the program.
    folders_case{"/home/a/balltoy/build/balltoy", ".", {"", "/home/a/balltoy/build"}},
    folders_case{"/balltoy", ".", {"", "/"}},
    // No full path to the program: only the working directory.
    folders_case{"", "../share/games/balltoy", {""}},
    folders_case{"balltoy", ".", {""}}));

TEST(PictureFolders, LeaveOutTheProgramsFolderWhenItIsTheWorkingDirectory)
{
    scratch_dir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const std::vector<fs::path> folders = picture_folders(dir.file("balltoy"), "../share/games/balltoy");
    fs::current_path(before);
    const std::vector<std::string> want = {"", (fs::path(dir.path()) / "../share/games/balltoy").lexically_normal()};
    EXPECT_EQ(strings(folders), want);
}

// Three folders: the working directory, beside the program, the install's
// data folder. Each picture is put in with a width of its own, to tell which
// one was taken.
enum what { none, good, broken, a_folder, a_dangling_link };

struct search_case {
    const char *name;
    what in[3];
    int taken;  // the folder whose picture loads; -1 for none
    const char *problem;  // the folders are named "work", "beside" and "data"
};

std::ostream &operator<<(std::ostream &os, const search_case &c)
{
    return os << c.name;
}

class FindPicture : public testing::TestWithParam<search_case> {};

TEST_P(FindPicture, TakesTheFirstThereAndNeverSwapsARefusedOne)
{
    const search_case &c = GetParam();
    scratch_dir dir;
    const char *names[3] = {"work", "beside", "data"};
    for (int i = 0; i < 3; i++) {
        const std::string file = dir.file(std::string(names[i]) + "/ramka.bmp");
        fs::create_directories(dir.file(names[i]));
        if (c.in[i] == good)
            write_file(file, picture_cases::bmp(10 + i, 4, 24));
        else if (c.in[i] == broken)
            write_file(file, "not a picture\n");
        else if (c.in[i] == a_folder)
            fs::create_directory(file);
        else if (c.in[i] == a_dangling_link)
            fs::create_symlink(dir.file("nothing-here.bmp"), file);
    }
    const fs::path before = fs::current_path();
    fs::current_path(dir.file("work"));
    set_color_depth(32);
    PALETTE palette;
    std::string problem;
    BITMAP *b = find_picture("ramka.bmp", {"", dir.file("beside"), dir.file("data")}, palette, problem);
    fs::current_path(before);

    if (c.taken >= 0) {
        ASSERT_NE(b, nullptr) << problem;
        EXPECT_EQ(b->w, 10 + c.taken) << "taken from the wrong folder";
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_EQ(b, nullptr);
        std::string want = c.problem;
        for (const char *name : {"beside", "data"})
            for (size_t at; (at = want.find(std::string("<") + name + ">")) != std::string::npos;)
                want.replace(at, std::string(name).size() + 2, dir.file(name));
        EXPECT_EQ(problem, want);
    }
    destroy_bitmap(b);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindPicture, testing::Values(
    search_case{"InTheWorkingDirectory", {good, good, good}, 0, ""},
    search_case{"BesideTheProgram", {none, good, good}, 1, ""},
    search_case{"InTheDataFolder", {none, none, good}, 2, ""},
    search_case{"BrokenInTheWorkingDirectory", {broken, good, good}, -1,
                "cannot use the picture \"ramka.bmp\" from the working directory: it is not a BMP file"},
    search_case{"AFolderOfItsName", {a_folder, good, good}, -1,
                "cannot use the picture \"ramka.bmp\" from the working directory: it is a folder, not a picture file"},
    search_case{"ADanglingLink", {a_dangling_link, good, good}, -1,
                "cannot use the picture \"ramka.bmp\" from the working directory: "
                "it is a link to a file that is not there"},
    search_case{"BrokenBesideTheProgram", {none, broken, good}, -1,
                "cannot use the picture \"ramka.bmp\" from \"<beside>\": it is not a BMP file"},
    search_case{"Nowhere", {none, none, none}, -1,
                "cannot find the picture \"ramka.bmp\" in the working directory, in \"<beside>\" or in \"<data>\""}),
    [](const testing::TestParamInfo<search_case> &i) { return std::string(i.param.name); });

TEST(FindPicture, NamesTheOnlyPlaceWhenThereIsOne)
{
    scratch_dir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    PALETTE palette;
    std::string problem;
    BITMAP *b = find_picture("ramka.bmp", {""}, palette, problem);
    fs::current_path(before);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(problem, "cannot find the picture \"ramka.bmp\" in the working directory");
}

// Where the platform knows the picture by another name (on the page, the
// file the person chose), the refusal names that file and no folder.
TEST(FindPicture, NamesARefusedPictureAsThePersonKnowsIt)
{
    scratch_dir dir;
    write_file(dir.file("ramka.bmp"), "not a picture\n");
    PALETTE palette;
    std::string problem;
    const picture_name chosen = [](const fs::path &) { return std::string("maze.bmp"); };
    EXPECT_EQ(find_picture("ramka.bmp", {dir.path()}, palette, problem, chosen), nullptr);
    EXPECT_EQ(problem, "cannot use the picture \"maze.bmp\": it is not a BMP file");
    const picture_name none = [](const fs::path &) { return std::string(); };
    EXPECT_EQ(find_picture("ramka.bmp", {dir.path()}, palette, problem, none), nullptr);
    EXPECT_EQ(problem, "cannot use the picture \"ramka.bmp\" from \"" + dir.path() + "\": it is not a BMP file");
}

}  // namespace
