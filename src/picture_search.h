// Where start-up finds the toy's pictures. The working directory comes
// first, so that pictures a user puts there are the ones shown; a picture
// that is not there is the program's own copy: beside the program (a build
// folder, the Windows zip) or in the data folder of its installation, found
// relative to the program, so that an installation works under any prefix.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct BITMAP;
struct RGB;

// The folders to look in, in order: the working directory (an empty path),
// the folder of the program at `program` (if that is a full path), and
// `data_from_program` taken from there. A folder that is one looked in
// before is left out.
std::vector<std::filesystem::path> picture_folders(const std::filesystem::path &program,
                                                   const std::filesystem::path &data_from_program);

// The name a person knows the picture file at `path` by, where it is not
// the name it was looked for by; empty where it is.
using picture_name = std::string (*)(const std::filesystem::path &path);

// The picture `name` from the first of `folders` that holds anything of
// that name, read and loaded as load_picture does. A picture there that is
// refused is not replaced by one further on: it is the one the user put
// there. On failure nullptr, and `problem` says why in words for a person
// (in UTF-8, as the library's messages take text): which file, where it
// was looked for, and what is wrong with it. `own_name` may give the
// file's name in a refusal instead of `name` and its folder.
BITMAP *find_picture(const char *name, const std::vector<std::filesystem::path> &folders, RGB *palette,
                     std::string &problem, picture_name own_name = nullptr);
