// The web platform's files (web/allegro/src/webfiles.js) as the program and
// the page use them: C's stdio, POSIX calls and std::filesystem on one side,
// Module.files on the other. Built with emscripten and run in node by
// files_test.sh; prints each failed check and ends with status 1 if any.
#include <dirent.h>
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Only ever counted up. A failed check does not stop the run, so one run reports them all, and
// main turns the count into the exit status.
int failures = 0;

// Where a condition also tests errno, it does so in the same expression, right after the call that
// sets it, before the printf here could change it.
void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        failures++;
    }
}

// The page's side.
void page_write(const char *path, const std::string &bytes)
{
    // The length goes along with the pointer, so zero bytes survive. slice copies the bytes out of
    // the program's memory, where a view would change once the string's storage is freed and used
    // again.
    EM_ASM({ Module.files.write(UTF8ToString($0), HEAPU8.slice($1, $1 + $2)); }, path, bytes.data(), bytes.size());
}

// The target comes first, as in symlink(). It need not exist yet: links() makes links to nothing
// and to each other.
void page_link(const char *target, const char *path)
{
    EM_ASM({ Module.files.link(UTF8ToString($0), UTF8ToString($1)); }, target, path);
}

void page_remove(const char *path)
{
    EM_ASM({ Module.files.remove(UTF8ToString($0)); }, path);
}

// The file's bytes as the page reads them, or "(none)".
std::string page_read(const char *path)
{
    // Its length, or -1, then its bytes copied into the program's memory.
    const int size = EM_ASM_INT({
        var bytes = Module.files.read(UTF8ToString($0));
        return bytes ? bytes.length : -1;
    }, path);
    // An empty file gives 0, not -1, and so comes back as "" rather than "(none)".
    if (size < 0)
        return "(none)";
    // Sized before the second read, which copies straight into the string's storage. Nothing may
    // change the file between the two reads, or the bytes would no longer fit the size.
    std::string s(static_cast<size_t>(size), '\0');
    EM_ASM({ HEAPU8.set(Module.files.read(UTF8ToString($0)), $1); }, path, s.data());
    return s;
}

// The program's side: the whole file read with stdio, or "(none)" and errno.
std::string program_read(const char *path)
{
    // On failure nothing is called after fopen that would touch errno, so callers can test it next
    // to the "(none)".
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return "(none)";
    std::string s;
    // An int, as a char could not tell a 0xFF byte from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

bool program_write(const char *path, const char *mode, const std::string &bytes)
{
    std::FILE *f = std::fopen(path, mode);
    if (!f)
        return false;
    // The count of bytes taken is not enough: stdio may hold them until fclose, whose result
    // counts too. fclose stands first in the return so that it runs even after a short write.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The errno that opening the path gives, or 0 if it opens. errno is not read after a success, so
// the close cannot disturb the result. The mode matters only with O_CREAT.
int open_errno(const char *path, int flags)
{
    errno = 0;
    const int fd = open(path, flags, 0644);
    if (fd >= 0)
        close(fd);
    return fd >= 0 ? 0 : errno;
}

// A set, so the order readdir gives does not matter. A folder that cannot be opened gives
// "(none)", which differs from an empty list.
std::set<std::string> listed(const char *folder)
{
    std::set<std::string> names;
    DIR *d = opendir(folder);
    if (!d)
        return {"(none)"};
    while (dirent *e = readdir(d))
        names.insert(e->d_name);
    closedir(d);
    return names;
}

// Leaves ramka.bmp and pictures/sprite.bmp behind, and links() builds on both.
void pages_files_to_the_program()
{
    page_write("ramka.bmp", "BM frame");
    // The length is given because a string made from the literal alone would end at the zero byte,
    // after "a".
    page_write("/pictures/sprite.bmp", std::string("a\0b", 3));
    check(program_read("ramka.bmp") == "BM frame", "a file the page wrote, from the working directory");
    check(program_read("/ramka.bmp") == "BM frame", "the same by its full path");
    check(program_read("./pictures/../ramka.bmp") == "BM frame", "through . and ..");
    check(program_read("pictures/sprite.bmp") == std::string("a\0b", 3), "a file in a folder, a zero byte in it");
    std::error_code e;
    check(fs::file_size("pictures/sprite.bmp", e) == 3 && !e, "its size");
    check(fs::status("ramka.bmp", e).type() == fs::file_type::regular, "a file");
    check(fs::is_directory("pictures", e), "a folder that holds a file");
    check(fs::status("nothing", e).type() == fs::file_type::not_found, "nothing there");
    check(program_read("nothing") == "(none)" && errno == ENOENT, "no file to open: ENOENT");
    check(open_errno("ramka.bmp/x", O_RDONLY) == ENOENT, "a file is no folder");
    check(open_errno("pictures", O_WRONLY) == EISDIR, "a folder is not written: EISDIR");
    check(open_errno("ramka.bmp", O_RDONLY | O_DIRECTORY) == ENOTDIR, "a file opened as a folder: ENOTDIR");
    check(open_errno("ramka.bmp", O_WRONLY | O_CREAT | O_EXCL) == EEXIST, "O_EXCL on a file there: EEXIST");

    // As long as the first content, 8 bytes, so only the bytes themselves can show that the file
    // was replaced.
    page_write("ramka.bmp", "BM other");
    check(program_read("ramka.bmp") == "BM other", "a file the page wrote again");
}

void links()
{
    page_write("/chosen/My frame.bmp", "BM mine");
    // ramka.bmp is still a plain file here, so the link has to take its place.
    page_link("/chosen/My frame.bmp", "ramka.bmp");
    page_write("/sub/target", "relative");
    // Must lead to /sub/target. Taken from the working directory it would find nothing, as no file
    // named target is written there.
    page_link("target", "/sub/link");
    page_link("/pictures", "pics");
    page_link("gone", "dangling");
    page_link("loop2", "loop1");
    page_link("loop1", "loop2");
    std::error_code e;
    check(program_read("ramka.bmp") == "BM mine", "a link followed");
    check(program_read("sub/link") == "relative", "a relative link, from the link's own folder");
    check(fs::status("ramka.bmp", e).type() == fs::file_type::regular, "a link's status: its target's");
    check(fs::symlink_status("ramka.bmp", e).type() == fs::file_type::symlink, "and its own");
    check(fs::read_symlink("ramka.bmp", e) == "/chosen/My frame.bmp", "its target as it was given");
    // symlink_status leaves only the last name of a path unfollowed: pics still leads to
    // /pictures, and sprite.bmp there is a plain file.
    check(fs::symlink_status("pics/sprite.bmp", e).type() == fs::file_type::regular,
          "a link to a folder followed on the way to a file's own status");
    check(fs::status("dangling", e).type() == fs::file_type::not_found &&
              fs::symlink_status("dangling", e).type() == fs::file_type::symlink,
          "a link to nothing is there, its target is not");
    check(program_read("loop1") == "(none)" && errno == ELOOP, "links in a loop: ELOOP");
    check(open_errno("ramka.bmp", O_RDONLY | O_NOFOLLOW) == ELOOP, "O_NOFOLLOW on a link: ELOOP");
    check(fs::read_symlink("sub/target", e).empty() && e == std::errc::invalid_argument,
          "a file is not read as a link: EINVAL");
    check(page_read("ramka.bmp") == "BM mine", "the page follows links too");
}

void programs_files_to_the_page()
{
    check(program_write("plain.bmp", "wb", "0123456789"), "the program writes a file");
    check(page_read("plain.bmp") == "0123456789", "the page reads it");
    // Two bytes over ten: without the truncation "wb" asks for, "ab23456789" would be left.
    check(program_write("plain.bmp", "wb", "ab"), "written again");
    check(page_read("plain.bmp") == "ab", "written again from nothing: truncated");
    check(program_write("plain.bmp", "ab", "cd"), "appended");
    check(page_read("plain.bmp") == "abcd", "after what was there");
    std::FILE *f = std::fopen("plain.bmp", "r+b");
    // The file holds 4 bytes, so a write at offset 6 leaves bytes 4 and 5 as a gap and makes the
    // length 7. The fclose is part of the check because it flushes the byte before the page reads.
    check(f && std::fseek(f, 6, SEEK_SET) == 0 && std::fputc('z', f) == 'z' && std::fclose(f) == 0,
          "written past its end");
    check(page_read("plain.bmp") == std::string("abcd\0\0z", 7), "the gap is zeros");
    check(!program_write("no folder/plain.bmp", "wb", "x") && errno == ENOENT, "no folder to write in: ENOENT");
    check(page_read("nothing") == "(none)", "the page reads nothing where nothing is");
    page_remove("plain.bmp");
    check(program_read("plain.bmp") == "(none)", "the page took the file away");
}

void reading()
{
    page_write("r", "hello, world");
    std::FILE *f = std::fopen("r", "rb");
    char buf[8] = {};
    // 12 bytes less 5 is offset 7, the "w".
    check(f && std::fseek(f, -5, SEEK_END) == 0 && std::ftell(f) == 7, "a seek from the end");
    // Eight bytes are asked for and five are left. The zeros buf started with end the string after
    // "world". It is this short read that sets the end-of-file mark tested next.
    check(f && std::fread(buf, 1, sizeof buf, f) == 5 && std::string(buf) == "world", "a read short at the end");
    check(f && std::feof(f), "and the end seen");
    if (f)
        std::fclose(f);

    const int fd = open("r", O_RDONLY);
    const int second = dup(fd);
    char c = 0;
    check(fd >= 0 && second >= 0 && second != fd, "dup gives another descriptor");
    // Both descriptors share one offset, so the reads take "h", then "e", and the next check,
    // after fd is closed, takes the "l" at offset 2.
    check(read(fd, &c, 1) == 1 && c == 'h' && read(second, &c, 1) == 1 && c == 'e', "sharing the offset");
    check(close(fd) == 0 && read(second, &c, 1) == 1 && c == 'l', "still open after the first is closed");
    // Each close has its own variable so that errno is that of the second. Nothing may be opened
    // before the lseek below, since a new file could be given the same number.
    const bool closed = close(second) == 0;
    const bool closed_again = close(second) == 0;
    check(closed && !closed_again && errno == EBADF, "closed twice: EBADF");
    check(lseek(second, 0, SEEK_SET) == -1 && errno == EBADF, "a closed one sought: EBADF");
    const int r = open("r", O_RDONLY);
    check(r >= 0 && write(r, "x", 1) == -1 && errno == EBADF, "a file opened to read is not written");
    check(r >= 0 && lseek(r, -1, SEEK_SET) == -1 && errno == EINVAL, "no seek before the start");
    close(r);
}

void folders()
{
    // Empties the whole tree, so the listings below can be exact. It also removes what links()
    // relies on, so this has to come after it.
    page_remove("/");
    page_write("a", "1");
    page_write("d/b", "2");
    page_link("a", "l");
    check(listed("/") == std::set<std::string>{".", "..", "a", "d", "l"}, "the working directory's names");
    check(listed("d") == std::set<std::string>{".", "..", "b"}, "a folder's");
    bool types = true;
    // directory_iterator leaves out "." and "..", so a, d and l remain. l is asked is_symlink
    // because is_regular_file follows the link to a and would be true of it as well.
    for (const fs::directory_entry &entry : fs::directory_iterator("."))
        types = types && (entry.path().filename() == "l" ? entry.is_symlink()
                          : entry.path().filename() == "d" ? entry.is_directory()
                                                           : entry.is_regular_file());
    check(types, "each with its kind");
    // b was the only file in d. The unlink has to come first in the condition, as the listing is
    // of what it leaves.
    check(unlink("d/b") == 0 && listed("d") == std::set<std::string>{"(none)"}, "a folder emptied is gone");
    check(unlink("l") == 0 && program_read("a") == "1", "a link removed, not its target");
    check(unlink("nothing") == -1 && errno == ENOENT, "nothing to remove: ENOENT");
    page_write("d/e/f", "3");
    page_remove("d");
    check(program_read("d/e/f") == "(none)" && program_read("a") == "1", "the page removes a folder and all in it");
}

}  // namespace

int main()
{
    // The order matters: links() needs the pictures folder written here, and folders() clears
    // everything.
    pages_files_to_the_program();
    links();
    programs_files_to_the_page();
    reading();
    folders();
    std::printf("%s\n", failures ? "some checks failed" : "all checks passed");
    return failures ? 1 : 0;
}
