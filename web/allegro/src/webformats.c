/* The picture files a program on the page loads and saves: BMP (the
 * library's bmp.c). The library's list of file types for load_bitmap and
 * save_bitmap names its LBM, PCX and TGA code as well, which would be
 * brought into every page that loads a BMP; here they are loaders that
 * load nothing and savers that save nothing, as for a file type the
 * library does not know. */
#include "allegro.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

static BITMAP *no_loader(AL_CONST char *filename, RGB *pal)
{
   (void)filename;
   (void)pal;
   return NULL;
}

static int no_saver(AL_CONST char *filename, BITMAP *bmp, AL_CONST RGB *pal)
{
   (void)filename;
   (void)bmp;
   (void)pal;
   return 1;
}

BITMAP *load_lbm(AL_CONST char *filename, RGB *pal) { return no_loader(filename, pal); }
BITMAP *load_pcx(AL_CONST char *filename, RGB *pal) { return no_loader(filename, pal); }
BITMAP *load_tga(AL_CONST char *filename, RGB *pal) { return no_loader(filename, pal); }
int save_pcx(AL_CONST char *filename, BITMAP *bmp, AL_CONST RGB *pal) { return no_saver(filename, bmp, pal); }
int save_tga(AL_CONST char *filename, BITMAP *bmp, AL_CONST RGB *pal) { return no_saver(filename, bmp, pal); }
