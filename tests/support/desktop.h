// A private X server and the programs a test starts on it. Everything started
// here is stopped by its process id when the test's objects go, pass or fail.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

struct BITMAP;

// A child process; killed and reaped on destruction if still running. Its
// standard error goes to `errors`, or with its standard output if that is "".
class process {
public:
    process(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
            const std::string &cwd = "", const std::string &output = "/dev/null", const std::string &errors = "");
    ~process();
    process(const process &) = delete;
    process &operator=(const process &) = delete;

    bool running();
    // Waits up to the given time; false if it is still running then.
    bool wait_for_exit(double seconds);
    int wait_status() const { return status_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = 0;
};

// Runs a command to its end (bounded in time) and gives its standard output.
struct command_result {
    bool exited = false;
    int status = -1;
    std::string output;
};
command_result run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});

// A scratch folder, removed with everything in it.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string &path);

// Unpacks a zip into `dir`; the folder named after the zip that it holds.
std::string unpack_zip(const std::string &zip, const scratch_dir &dir);
void write_file(const std::string &path, const std::string &content, bool executable = false);

// A button or a key pressed, let go, or both with nothing between them
// (quicker than a pass of the program's loop).
enum class stroke { down, up, tap };

// An X display that the tests' windows are on, read with X's tools and
// driven as a person would: through xdotool, unless the desktop takes its
// input another way (a Wayland compositor's, tests/wayland).
class x_display {
public:
    x_display() = default;
    x_display(const x_display &) = delete;
    x_display &operator=(const x_display &) = delete;
    virtual ~x_display() = default;

    const std::string &display() const { return display_; }
    std::string env() const { return "DISPLAY=" + display_; }
    // xdotool, xwininfo and friends against this display.
    virtual command_result x(const std::vector<std::string> &argv) const;

    // The pointer to (px, py) inside the window.
    virtual void move_pointer(const std::string &window, int px, int py) const;
    // The left button.
    virtual void button(stroke s) const;
    // A key by its X name ("Escape"), to the window.
    virtual void key(const std::string &window, const char *name, stroke s) const;

protected:
    std::string display_;
};

// Xvfb on a display number of its own, answering before the constructor
// returns; with a real window manager (Debian's openbox) managing windows on
// it if asked. Both are stopped by their process ids when it goes.
class x_server : public x_display {
public:
    explicit x_server(int depth, bool window_manager = false);

private:
    void start_window_manager();

    std::unique_ptr<process> server_;
    std::unique_ptr<process> window_manager_;  // stopped first
};

// The id of a visible window of the given class, or "" after the given time.
std::string find_window(const x_display &x, double seconds, const std::string &window_class);

// The window's picture, loaded at the library's current colour depth.
BITMAP *screenshot(const x_display &x, const std::string &window, const std::string &dir);

// How many pixels differ between two bitmaps of one depth (all, if sizes differ).
long differing_pixels(BITMAP *a, BITMAP *b);
// "" where `got` shows `want` pixel for pixel; otherwise, in words, how many
// pixels differ and the first of them, its colour and whether it is a wall.
std::string pixel_differences(BITMAP *got, BITMAP *want);

void sleep_for(double seconds);
