/* The web platform's drivers, for programs that name them; and what a
 * program's page and this platform rely on of each other, written here once
 * (the toy's page is web/page/index.html.in, its side of this web/page/toy.js).
 *
 * The page gives the program:
 * - A <canvas id="canvas"> (WEB_CANVAS, aintweb.h), shown at any CSS size
 *   (the mouse driver maps a position to the pixel under it), with CSS
 *   touch-action: none (else the browser takes a finger's drag as a pan).
 *   The graphics driver sets its width and height to the screen's, puts each
 *   frame into its 2D context, shows or hides the pointer over it, and
 *   clears it on exit.
 * - Module.allegroMessage(text), if it likes: allegro_message's text goes
 *   there (else to alert), and to console.error either way.
 * - Module.onFrameShown(pointer), if it likes: called after each frame is
 *   on the canvas, with the pointer as the program saw it while composing
 *   that frame: {x, y} (mouse_x, mouse_y), and left, true if the left
 *   button was held then or pressed since the frame before.
 *
 * The page starts main itself, as Module.ccall('main', 'number', [], [],
 * {async: true}): the program is linked with -sINVOKE_RUN=0 and exports
 * ccall, main and allegro_exit (cmake/platforms/web.cmake). The promise
 * gives main's status, which emscripten's own start loses once main has
 * waited; an exit() before the first wait comes as a thrown ExitStatus.
 * Once main has returned, the page calls allegro_exit the same way, as a
 * process's exit would: the drivers take their listeners off the page and
 * clear the canvas, and main may be started again.
 *
 * The drivers listen, and the page leaves these events to them:
 * - mouse: pointermove, pointerdown, contextmenu and wheel on the canvas,
 *   pointerup on the window;
 * - keyboard: keydown, keyup and blur on the window, by KeyboardEvent.code;
 *   a page presses a key for the program by sending it there (the toy's
 *   page ends it with an Escape keydown, and its keyup once main returned).
 *
 * While the mouse driver is installed the page may take the pointer over:
 * Module.holdPointer(x, y, left) puts it on the pixel (x, y) with the left
 * button held or not, and from then on until the program ends the
 * person's pointer on the canvas changes nothing.
 *
 * The program runs on the page's thread: the browser runs only while the
 * program blits to the screen (until the next animation frame), rests or
 * yields.
 *
 * Its working directory, "/", is the platform's files in the page's memory
 * (webfiles.js, which the program is linked with). The page reaches them
 * as Module.files, whose paths are full or from "/":
 * - write(path, bytes) puts a file there, in place of what was there;
 * - link(target, path) puts a symbolic link to `target`;
 * - read(path) gives a copy of a file's bytes, links followed, or null;
 * - remove(path) takes away what is there, and what a folder there holds.
 * A folder exists while it holds something.
 */
#ifndef ALWEB_H
#define ALWEB_H

#ifndef ALLEGRO_WEB
   #error bad include
#endif

#define SYSTEM_WEB              AL_ID('W','E','B',' ')
AL_VAR(SYSTEM_DRIVER, system_web);

#define GFX_WEB                 AL_ID('W','E','B','G')
AL_VAR(GFX_DRIVER, gfx_web);

#define KEYBOARD_WEB            AL_ID('W','E','B','K')
AL_VAR(KEYBOARD_DRIVER, keyboard_web);

#define MOUSE_WEB               AL_ID('W','E','B','M')
AL_VAR(MOUSE_DRIVER, mouse_web);

#define TIMER_WEB               AL_ID('W','E','B','T')
AL_VAR(TIMER_DRIVER, timer_web);

#endif
