/* The web platform's keyboard driver: the page's key events, wherever the
 * page has the focus, by the physical key (KeyboardEvent.code). The
 * events it listens to: alweb.h. */
#include <emscripten/html5.h>
#include <stdlib.h>
#include <string.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintweb.h"

#ifndef ALLEGRO_WEB
   #error something is wrong with the makefile
#endif

static const struct { const char *code; int scancode; } named_keys[] =
{
   { "Escape", KEY_ESC },          { "Backquote", KEY_TILDE },     { "Minus", KEY_MINUS },
   { "Equal", KEY_EQUALS },        { "Backspace", KEY_BACKSPACE }, { "Tab", KEY_TAB },
   { "BracketLeft", KEY_OPENBRACE }, { "BracketRight", KEY_CLOSEBRACE }, { "Enter", KEY_ENTER },
   { "Semicolon", KEY_COLON },     { "Quote", KEY_QUOTE },         { "Backslash", KEY_BACKSLASH },
   { "IntlBackslash", KEY_BACKSLASH2 }, { "Comma", KEY_COMMA },    { "Period", KEY_STOP },
   { "Slash", KEY_SLASH },         { "Space", KEY_SPACE },         { "Insert", KEY_INSERT },
   { "Delete", KEY_DEL },          { "Home", KEY_HOME },           { "End", KEY_END },
   { "PageUp", KEY_PGUP },         { "PageDown", KEY_PGDN },       { "ArrowLeft", KEY_LEFT },
   { "ArrowRight", KEY_RIGHT },    { "ArrowUp", KEY_UP },          { "ArrowDown", KEY_DOWN },
   { "NumpadDivide", KEY_SLASH_PAD }, { "NumpadMultiply", KEY_ASTERISK }, { "NumpadSubtract", KEY_MINUS_PAD },
   { "NumpadAdd", KEY_PLUS_PAD },  { "NumpadDecimal", KEY_DEL_PAD }, { "NumpadEnter", KEY_ENTER_PAD },
   { "PrintScreen", KEY_PRTSCR },  { "Pause", KEY_PAUSE },         { "ShiftLeft", KEY_LSHIFT },
   { "ShiftRight", KEY_RSHIFT },   { "ControlLeft", KEY_LCONTROL }, { "ControlRight", KEY_RCONTROL },
   { "AltLeft", KEY_ALT },         { "AltRight", KEY_ALTGR },      { "MetaLeft", KEY_LWIN },
   { "MetaRight", KEY_RWIN },      { "ContextMenu", KEY_MENU },    { "ScrollLock", KEY_SCRLOCK },
   { "NumLock", KEY_NUMLOCK },     { "CapsLock", KEY_CAPSLOCK },
};

static int scancode_of(const char *code)
{
   size_t i, n = strlen(code);

   if (n == 4 && !strncmp(code, "Key", 3) && code[3] >= 'A' && code[3] <= 'Z')
      return KEY_A + code[3] - 'A';
   if (n == 6 && !strncmp(code, "Digit", 5) && code[5] >= '0' && code[5] <= '9')
      return KEY_0 + code[5] - '0';
   if (n == 7 && !strncmp(code, "Numpad", 6) && code[6] >= '0' && code[6] <= '9')
      return KEY_0_PAD + code[6] - '0';
   if ((n == 2 || n == 3) && code[0] == 'F' && atoi(code + 1) >= 1 && atoi(code + 1) <= 12)
      return KEY_F1 + atoi(code + 1) - 1;
   for (i = 0; i < sizeof named_keys / sizeof named_keys[0]; i++)
      if (!strcmp(code, named_keys[i].code))
         return named_keys[i].scancode;
   return 0;
}

/* The character a key gives: the event's key when it is one character,
 * else the control character of Enter, Tab, Backspace or Esc, else 0. */
static int character_of(const EmscriptenKeyboardEvent *e, int scancode)
{
   const unsigned char *k = (const unsigned char *)e->key;

   if (k[0] && k[1] == 0)
      return k[0];
   if ((k[0] & 0xE0) == 0xC0 && k[1] && k[2] == 0)
      return ((k[0] & 0x1F) << 6) | (k[1] & 0x3F);
   if ((k[0] & 0xF0) == 0xE0 && k[1] && k[2] && k[3] == 0)
      return ((k[0] & 0x0F) << 12) | ((k[1] & 0x3F) << 6) | (k[2] & 0x3F);
   switch (scancode) {
      case KEY_ENTER: case KEY_ENTER_PAD: return '\r';
      case KEY_TAB: return '\t';
      case KEY_BACKSPACE: return '\b';
      case KEY_ESC: return 27;
      default: return 0;
   }
}

static void set_shifts(const EmscriptenKeyboardEvent *e)
{
   _key_shifts = (e->shiftKey ? KB_SHIFT_FLAG : 0) | (e->ctrlKey ? KB_CTRL_FLAG : 0)
                 | (e->altKey ? KB_ALT_FLAG : 0) | (e->metaKey ? KB_LWIN_FLAG : 0);
}

/* Keys the browser would act on with a modifier, or the F keys, are left
 * to it (reload, a new tab, full screen); the toy takes the others, so
 * that the page does not scroll under it. */
static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent *e, void *data)
{
   int scancode = scancode_of(e->code);

   (void)data;
   if (!scancode)
      return FALSE;
   set_shifts(e);
   if (type == EMSCRIPTEN_EVENT_KEYDOWN)
      _handle_key_press(character_of(e, scancode), scancode);
   else
      _handle_key_release(scancode);
   return !(e->ctrlKey || e->altKey || e->metaKey) && !(scancode >= KEY_F1 && scancode <= KEY_F12);
}

/* Keys held when the page loses the focus are never seen released. */
static EM_BOOL on_blur(int type, const EmscriptenFocusEvent *e, void *data)
{
   int scancode;

   (void)type;
   (void)e;
   (void)data;
   for (scancode = 1; scancode < KEY_MAX; scancode++)
      if (key[scancode])
         _handle_key_release(scancode);
   _key_shifts = 0;
   return FALSE;
}

static void set_callbacks(int on)
{
   emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, FALSE, on ? on_key : NULL);
   emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, FALSE, on ? on_key : NULL);
   emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, FALSE, on ? on_blur : NULL);
}

static int web_keyboard_init(void)
{
   set_callbacks(TRUE);
   return 0;
}

static void web_keyboard_exit(void)
{
   set_callbacks(FALSE);
}

KEYBOARD_DRIVER keyboard_web =
{
   KEYBOARD_WEB,
   empty_string,
   empty_string,
   "Web keyboard",
   FALSE,                   /* autorepeat: the browser repeats keys itself */
   web_keyboard_init,
   web_keyboard_exit,
   NULL,                    /* poll: events come as they happen */
   NULL,                    /* set_leds */
   NULL,                    /* set_rate */
   NULL,                    /* wait_for_input */
   NULL,                    /* stop_waiting_for_input */
   NULL,                    /* scancode_to_ascii */
   NULL                     /* scancode_to_name */
};
