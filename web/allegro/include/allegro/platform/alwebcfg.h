/* Configuration of the web platform, picked by alconfig.h for ALLEGRO_WEB.
 * Emscripten's C library is a POSIX one with a virtual file system. */
#ifndef ALWEBCFG_H
#define ALWEBCFG_H

#ifndef SCAN_DEPEND
   #include <fcntl.h>
   #include <unistd.h>
#endif

#define ALLEGRO_HAVE_DIRENT_H   1
#define ALLEGRO_HAVE_INTTYPES_H 1
#define ALLEGRO_HAVE_STDINT_H   1
#define ALLEGRO_HAVE_SYS_TIME_H 1
#define ALLEGRO_HAVE_SYS_STAT_H 1
#define ALLEGRO_HAVE_MEMCMP     1

/* No C library here has these. */
#define ALLEGRO_NO_STRICMP
#define ALLEGRO_NO_STRLWR
#define ALLEGRO_NO_STRUPR

#define ALLEGRO_PLATFORM_STR  "Web"
#define ALLEGRO_LITTLE_ENDIAN

/* The screen is 32 bits a pixel (websystem.c: the desktop's depth), and the
 * pictures are loaded as 24 bits before they take its depth: no code for
 * 8-, 15- or 16-bit bitmaps, which would be a sixth of the program. */
#undef ALLEGRO_COLOR8
#undef ALLEGRO_COLOR16

/* Each part registers itself from its own object file (its datafile
 * types, loaders, the MIDI player's hooks) when that file is linked, as on
 * Unix, instead of allegro_init calling every part by name: a program is
 * then not given the sound, MIDI and datafile code it never calls. */
#define ALLEGRO_USE_CONSTRUCTOR

/* main stays the program's own: the page starts it. */
#define END_OF_MAIN()

#define ALLEGRO_EXTRA_HEADER    "allegro/platform/alweb.h"
#define ALLEGRO_INTERNAL_HEADER "allegro/platform/aintweb.h"

#endif
