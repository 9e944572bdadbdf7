// Writes the page's preview, the picture a messenger shows with a link to it
// (tools/preview.h), for the web build (scripts/build-web.sh):
//   make_preview PICTURES_DIR OUT.png TITLE
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "preview.h"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_preview PICTURES_DIR OUT.png TITLE\n");
        return EXIT_FAILURE;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    std::string problem;
    if (!write_preview(argv[1], argv[3], argv[2], problem)) {
        std::fprintf(stderr, "make_preview: %s\n", problem.c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
