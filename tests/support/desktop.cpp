#include "desktop.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
            const std::string &cwd, int out_fd, int err_fd)
{
    pid_t pid = fork();
    if (pid > 0)
        setpgid(pid, pid);  // set on both sides, so a kill right after the fork finds the group
    if (pid != 0)
        return pid;
    // Child: its own process group, so a kill reaches whatever it starts too.
    setpgid(0, 0);
    // The signals as a terminal's shell leaves them, whatever the test runner
    // ignores or blocks (a shell's background job ignores SIGINT).
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(127);
    for (const std::string &e : env)
        putenv(const_cast<char *>(e.c_str()));
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Tests that run programs side by side copy one in a thread while another
    // thread forks: the copy's file, open for writing, must not go on in this
    // child, nor does it keep a program of theirs from starting (ETXTBSY)
    // for longer than a child needs to get here.
    close_range(3, ~0U, 0);
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (int attempt = 0; attempt < 100; attempt++) {
        execvp(args[0], args.data());
        if (errno != ETXTBSY)
            break;
        usleep(10000);
    }
    _exit(127);
}

}  // namespace

void sleep_for(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

process::process(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 const std::string &cwd, const std::string &output, const std::string &errors)
{
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open " + output);
    int err_fd = errors.empty() ? fd : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err_fd < 0) {
        close(fd);
        throw std::runtime_error("cannot open " + errors);
    }
    pid_ = spawn(argv, env, cwd, fd, err_fd);
    if (err_fd != fd)
        close(err_fd);
    close(fd);
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

process::~process()
{
    if (!running())
        return;
    kill(-pid_, SIGTERM);
    if (!wait_for_exit(5)) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool process::running()
{
    if (!done_ && waitpid(pid_, &status_, WNOHANG) == pid_)
        done_ = true;
    return !done_;
}

bool process::wait_for_exit(double seconds)
{
    auto deadline = clock_type::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (clock_type::now() > deadline)
            return false;
        sleep_for(0.01);
    }
    return true;
}

command_result run(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    scratch_dir dir;
    command_result r;
    {
        process p(argv, env, "", dir.file("out"));
        r.exited = p.wait_for_exit(30) && WIFEXITED(p.wait_status());
        r.status = r.exited ? WEXITSTATUS(p.wait_status()) : -1;
    }
    r.output = read_file(dir.file("out"));
    return r;
}

scratch_dir::scratch_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "balltoy-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string unpack_zip(const std::string &zip, const scratch_dir &dir)
{
    if (run({"cmake", "-E", "chdir", dir.path(), "cmake", "-E", "tar", "xf", zip}).status != 0)
        throw std::runtime_error("cannot unpack \"" + zip + "\"");
    return dir.file(std::filesystem::path(zip).stem().string());
}

void write_file(const std::string &path, const std::string &content, bool executable)
{
    std::ofstream(path, std::ios::binary) << content;
    if (executable)
        chmod(path.c_str(), 0755);
}

x_server::x_server(int depth, bool window_manager)
{
    // A random display number, checked free and then checked answering: lock
    // files of servers still shutting down make the automatic choices race.
    // -noreset: by default the server resets when its last client leaves (the
    // check below), and a program connecting during the reset fails to start.
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 10; attempt++) {
        int n = std::uniform_int_distribution<int>(100, 30000)(pick);
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        display_ = ":" + std::to_string(n);
        server_ = std::make_unique<process>(std::vector<std::string>{
            "Xvfb", display_, "-screen", "0", "640x560x" + std::to_string(depth), "-nolisten", "tcp", "-noreset"});
        auto deadline = clock_type::now() + std::chrono::seconds(15);
        bool answers = false;
        while (!answers && server_->running() && clock_type::now() < deadline) {
            answers = run({"xdpyinfo", "-display", display_}).status == 0;
            if (!answers)
                sleep_for(0.1);
        }
        if (!answers) {
            server_.reset();
            continue;
        }
        if (window_manager)
            start_window_manager();
        return;
    }
    throw std::runtime_error("no Xvfb could be started");
}

void x_server::start_window_manager()
{
    window_manager_ = std::make_unique<process>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                std::vector<std::string>{env()});
    // wmctrl answers once a window manager has announced itself on the screen.
    auto deadline = clock_type::now() + std::chrono::seconds(15);
    while (x({"wmctrl", "-m"}).status != 0) {
        if (!window_manager_->running() || clock_type::now() > deadline)
            throw std::runtime_error("openbox did not start");
        sleep_for(0.1);
    }
}

command_result x_display::x(const std::vector<std::string> &argv) const
{
    return run(argv, {env()});
}

void x_display::move_pointer(const std::string &window, int px, int py) const
{
    x({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(px), std::to_string(py)});
}

void x_display::button(stroke s) const
{
    x({"xdotool", s == stroke::down ? "mousedown" : s == stroke::up ? "mouseup" : "click", "1"});
}

void x_display::key(const std::string &window, const char *name, stroke s) const
{
    if (s != stroke::up)
        x({"xdotool", "windowfocus", "--sync", window});
    x({"xdotool", s == stroke::down ? "keydown" : s == stroke::up ? "keyup" : "key", name});
}

std::string find_window(const x_display &x, double seconds, const std::string &window_class)
{
    auto deadline = clock_type::now() + std::chrono::duration<double>(seconds);
    do {
        command_result r = x.x({"xdotool", "search", "--onlyvisible", "--class", window_class});
        std::istringstream ids(r.output);
        std::string id;
        if (r.status == 0 && ids >> id)
            return id;
        sleep_for(0.05);
    } while (clock_type::now() < deadline);
    return "";
}

BITMAP *screenshot(const x_display &x, const std::string &window, const std::string &dir)
{
    // The library's loader reads BMP3 but not ImageMagick's default BMP. The
    // picture comes on standard output: the display's user may be one who
    // cannot write in the tests' folders.
    const command_result shot = x.x({"import", "-window", window, "BMP3:-"});
    if (shot.status != 0)
        return nullptr;
    const std::string path = dir + "/screenshot.bmp";
    write_file(path, shot.output);
    PALETTE palette;
    return load_bitmap(path.c_str(), palette);
}

long differing_pixels(BITMAP *a, BITMAP *b)
{
    if (a->w != b->w || a->h != b->h)
        return static_cast<long>(a->w) * a->h;
    long n = 0;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            n += getpixel(a, x, y) != getpixel(b, x, y);
    return n;
}

namespace {

std::string colour_at(BITMAP *b, int x, int y)
{
    const int depth = bitmap_color_depth(b), c = getpixel(b, x, y);
    std::ostringstream s;
    s << "(" << getr_depth(depth, c) << ", " << getg_depth(depth, c) << ", " << getb_depth(depth, c) << ")"
      << (c == 0 ? ", a wall," : "");
    return s.str();
}

}  // namespace

std::string pixel_differences(BITMAP *got, BITMAP *want)
{
    if (got->w != want->w || got->h != want->h)
        return "it is " + std::to_string(got->w) + " x " + std::to_string(got->h) + ", not " +
               std::to_string(want->w) + " x " + std::to_string(want->h);
    for (int y = 0; y < got->h; y++)
        for (int x = 0; x < got->w; x++)
            if (getpixel(got, x, y) != getpixel(want, x, y))
                return std::to_string(differing_pixels(got, want)) + " pixels differ, the first at (" +
                       std::to_string(x) + ", " + std::to_string(y) + "): " + colour_at(got, x, y) +
                       " where the picture is " + colour_at(want, x, y);
    return "";
}
