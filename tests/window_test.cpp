// The whole program in a real window on a private X server: what it shows,
// how it follows the pointer, how it ends, and how it fails at start-up.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ball.h"
#include "desktop.h"

namespace {

namespace fs = std::filesystem;

// A picture is ready when the program shows the frame it should: the library
// needs its own time to notice a move, and frames take what the machine gives.
constexpr double frame_wait_seconds = 20;

// Test doubles for the message window: the library starts xmessage and waits
// for it; this one records its words and returns at once.
const char *xmessage_stub = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/message.txt\"\n";

struct toy_run {
    scratch_dir dir;   // the program's working directory and the test's files
    std::unique_ptr<process> toy;

    // Starts the program with the pictures copied in (and then changed by `prepare`).
    toy_run(const std::vector<std::string> &env, void (*prepare)(const scratch_dir &) = nullptr)
    {
        for (const char *name : {"ramka.bmp", "0605015.bmp"})
            fs::copy_file(fs::path(BALLTOY_DATA_DIR) / name, dir.file(name));
        fs::create_directory(dir.file("bin"));
        write_file(dir.file("bin/xmessage"), xmessage_stub, true);
        if (prepare)
            prepare(dir);
        std::vector<std::string> full_env = env;
        full_env.push_back("PATH=" + dir.file("bin") + ":" + std::getenv("PATH"));
        toy = std::make_unique<process>(std::vector<std::string>{BALLTOY_EXE}, full_env, dir.path(),
                                        dir.file("stdout.txt"));
    }

    // Exit status 255 (the program's -1) after the given message, and no signal.
    void expect_start_up_failure(const std::string &message_file, const std::string &words)
    {
        ASSERT_TRUE(toy->wait_for_exit(30)) << "still running: the message must not wait for anyone";
        int status = toy->wait_status();
        ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 255);
        EXPECT_NE(read_file(dir.file(message_file)).find(words), std::string::npos)
            << "message was: " << read_file(dir.file(message_file));
    }
};

BITMAP *load_picture(const char *name)
{
    PALETTE palette;
    std::string path = fs::path(BALLTOY_DATA_DIR) / name;
    return load_bitmap(path.c_str(), palette);
}

// What the window must show: the frame picture, the speed line at (10, 5) in
// (100, 100, 255), and the ball sprite with its corner 16 pixels up and left
// of the ball's centre.
BITMAP *expected_frame(BITMAP *frame, BITMAP *sprite, const ball_state &s)
{
    BITMAP *b = create_bitmap(480, 480);
    clear_to_color(b, makecol(1, 2, 3));
    blit(frame, b, 0, 0, 0, 0, 480, 480);
    textprintf_ex(b, font, 10, 5, makecol(100, 100, 255), -1, "Szybkosc x: %f, Szybkosc y: %f",
                  s.speed_x, s.speed_y);
    masked_blit(sprite, b, 0, 0, static_cast<int>(s.ball_x) - 16, static_cast<int>(s.ball_y) - 16,
                sprite->w, sprite->h);
    return b;
}

// Screenshots until the window shows `want` or time runs out; the last difference.
long wait_for_picture(const x_server &x, const std::string &window, BITMAP *want, const scratch_dir &dir)
{
    long diff = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frame_wait_seconds);
    do {
        BITMAP *shot = screenshot(x, window, dir.path());
        if (shot) {
            diff = differing_pixels(shot, want);
            destroy_bitmap(shot);
            if (diff == 0)
                return 0;
        }
        sleep_for(0.05);
    } while (std::chrono::steady_clock::now() < deadline);
    return diff;
}

// Keys and buttons are held for a while: the library samples input every 10 ms.
void hold_key(const x_server &x, const std::string &window, const char *key)
{
    x.x({"xdotool", "windowfocus", "--sync", window});
    x.x({"xdotool", "keydown", key});
    sleep_for(0.15);
    x.x({"xdotool", "keyup", key});
}

void move_pointer(const x_server &x, const std::string &window, int px, int py)
{
    x.x({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(px), std::to_string(py)});
}

class Window : public testing::TestWithParam<int> {};

TEST_P(Window, ShowsTheFrameAndTheSpeedTowardThePointerUntilEsc)
{
    const int x_depth = GetParam();
    set_color_depth(x_depth == 24 ? 32 : x_depth);  // the desktop depth the library reports
    BITMAP *frame = load_picture("ramka.bmp");
    BITMAP *sprite = load_picture("0605015.bmp");
    ASSERT_TRUE(frame && sprite);

    x_server x(x_depth);
    toy_run run({x.env()});
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << "no window appeared";
    EXPECT_NE(x.x({"xwininfo", "-id", window}).output.find("Width: 480\n  Height: 480"), std::string::npos);

    // The pointer's first moves after start-up are misread: settle it first.
    sleep_for(0.6);
    move_pointer(x, window, 20, 460);
    sleep_for(0.3);

    // The last one is on the ball's own pixel: the speed stays as it was.
    const int pointer[][2] = {{300, 240}, {100, 100}, {200, 220}, {140, 300}, {139, 300}, {140, 160}};
    ball_state s;
    for (const auto &p : pointer) {
        move_pointer(x, window, p[0], p[1]);
        s.target_x = static_cast<float>(p[0]);
        s.target_y = static_cast<float>(p[1]);
        speed_rule(s);
        BITMAP *want = expected_frame(frame, sprite, s);
        EXPECT_EQ(wait_for_picture(x, window, want, run.dir), 0)
            << "pointer at (" << p[0] << ", " << p[1] << "): pixels differ from the expected frame";
        destroy_bitmap(want);
    }

    hold_key(x, window, "Escape");
    ASSERT_TRUE(run.toy->wait_for_exit(20)) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(run.toy->wait_status()));
    EXPECT_EQ(WEXITSTATUS(run.toy->wait_status()), 0);
    destroy_bitmap(frame);
    destroy_bitmap(sprite);
}

INSTANTIATE_TEST_SUITE_P(Depths, Window, testing::Values(24, 16),
                         [](const testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

TEST(StartUp, WithNoDisplayReachableSaysSoAndEnds)
{
    // A display number no server has: its socket does not exist.
    toy_run run({"DISPLAY=:29999"});
    run.expect_start_up_failure("stdout.txt", "cannot start the graphics library");
}

TEST(StartUp, WithoutTheFramePictureNamesItAndEnds)
{
    x_server x(24);
    toy_run run({x.env()}, [](const scratch_dir &d) { fs::remove(d.file("ramka.bmp")); });
    run.expect_start_up_failure("bin/message.txt", "cannot load the picture \"ramka.bmp\"");
}

TEST(StartUp, WithACorruptSpriteNamesItAndEnds)
{
    x_server x(24);
    toy_run run({x.env()}, [](const scratch_dir &d) {
        write_file(d.file("0605015.bmp"), "this is not a picture, whatever its name says\n");
    });
    run.expect_start_up_failure("bin/message.txt", "cannot load the picture \"0605015.bmp\"");
}

}  // namespace
