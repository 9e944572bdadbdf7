/*
 * Builds the ordered list of folders, then walks it to load one picture by name. The first folder
 * with an entry of that name settles the result, loaded or refused; only a missing entry moves the
 * search on. `problem` is written on failure alone, so a caller can pass one string through
 * several searches and test it for empty afterwards.
 */
#include "picture_search.h"

#include <system_error>

#include "picture_file.h"

namespace fs = std::filesystem;

namespace {

// "the working directory", or the folder's name in quotes.
std::string place(const fs::path &folder)
{
    return folder.empty() ? "the working directory" : "\"" + folder.u8string() + "\"";
}

bool same_folder(const fs::path &a, const fs::path &b)
{
    std::error_code error;
    const fs::path pa = a.empty() ? "." : a, pb = b.empty() ? "." : b;
    // equivalent fails when a folder does not exist; the spelling then decides.
    return fs::equivalent(pa, pb, error) || pa.lexically_normal() == pb.lexically_normal();
}

}  // namespace

std::vector<fs::path> picture_folders(const fs::path &program, const fs::path &data_from_program)
{
    std::vector<fs::path> folders{fs::path()};
    if (!program.is_absolute())
        return folders;
    const fs::path beside = program.parent_path();
    for (fs::path folder : {beside, (beside / data_from_program).lexically_normal()}) {
        // "/opt/toy/bin" with ".." gives "/opt/toy/", cut here to "/opt/toy".
        if (!folder.has_filename())
            folder = folder.parent_path();  // "dir/." normalises to "dir/"
        bool seen = false;
        for (const fs::path &f : folders)
            seen = seen || same_folder(f, folder);
        if (!seen)
            folders.push_back(folder);
    }
    return folders;
}

BITMAP *find_picture(const char *name, const std::vector<fs::path> &folders, RGB *palette, std::string &problem,
                     picture_name own_name)
{
    for (const fs::path &folder : folders) {
        const fs::path path = folder / name;
        std::error_code error;
        // The link itself is tested, not its target, so a dangling link stops the search and
        // load_picture gives the reason.
        if (!fs::exists(fs::symlink_status(path, error)))
            continue;  // not here: look further
        std::string why;
        BITMAP *picture = load_picture(path, palette, why);
        if (!picture) {
            const std::string own = own_name ? own_name(path) : "";
            problem = "cannot use the picture \"";
            problem += own.empty() ? name + ("\" from " + place(folder)) : own + "\"";
            problem += ": " + why;
        }
        return picture;
    }
    problem = std::string("cannot find the picture \"") + name + "\" in ";
    // Three folders read "A, in B or in C".
    for (size_t i = 0; i < folders.size(); i++)
        problem += (i == 0 ? "" : i + 1 == folders.size() ? " or in " : ", in ") + place(folders[i]);
    return nullptr;
}
