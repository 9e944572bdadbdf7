/* The graphics library's platform for the web (emscripten): this header
 * names the platform, as the library's build writes alplatf.h for others. */
#define ALLEGRO_WEB

/* These are always defined now. */
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
