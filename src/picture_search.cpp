#include "picture_search.h"

#include <allegro.h>

#include <filesystem>
#include <system_error>

#include "picture_file.h"

namespace fs = std::filesystem;

namespace {

// "the working directory", or the folder's name in quotes.
std::string place(const std::string &folder)
{
    return folder.empty() ? "the working directory" : "\"" + folder + "\"";
}

bool same_folder(const std::string &a, const std::string &b)
{
    std::error_code error;
    const fs::path pa = a.empty() ? "." : a, pb = b.empty() ? "." : b;
    return fs::equivalent(pa, pb, error) || pa.lexically_normal() == pb.lexically_normal();
}

}  // namespace

std::string program_path()
{
    char name[1024];
    get_executable_name(name, sizeof name);
    // The library takes each byte of the system's path for a character of
    // its own and re-encodes it: back to the system's bytes, so that a
    // folder named in any language is found.
    char raw[1024];
    do_uconvert(name, U_CURRENT, raw, U_ASCII, sizeof raw);
    return fs::path(raw).is_absolute() ? raw : "";
}

std::vector<std::string> picture_folders(const std::string &program, const std::string &data_from_program)
{
    std::vector<std::string> folders{""};
    if (program.empty())
        return folders;
    const fs::path beside = fs::path(program).parent_path();
    for (fs::path folder : {beside, (beside / data_from_program).lexically_normal()}) {
        if (!folder.has_filename())
            folder = folder.parent_path();  // "dir/." normalises to "dir/"
        const std::string candidate = folder.string();
        bool seen = false;
        for (const std::string &f : folders)
            seen = seen || same_folder(f, candidate);
        if (!seen)
            folders.push_back(candidate);
    }
    return folders;
}

BITMAP *find_picture(const char *name, const std::vector<std::string> &folders, RGB *palette, std::string &problem)
{
    for (const std::string &folder : folders) {
        const fs::path path = folder.empty() ? fs::path(name) : fs::path(folder) / name;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)))
            continue;  // not here: look further
        BITMAP *picture = load_picture(path.string().c_str(), palette);
        if (!picture)
            problem = std::string("cannot load the picture \"") + name + "\" from " + place(folder);
        return picture;
    }
    problem = std::string("cannot find the picture \"") + name + "\" in ";
    for (size_t i = 0; i < folders.size(); i++)
        problem += (i == 0 ? "" : i + 1 == folders.size() ? " or in " : ", in ") + place(folders[i]);
    return nullptr;
}
