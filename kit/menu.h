// The picture menu: its entries, where it is open, the lit entry, and what keys and the pointer do
// to it. Backends show its image over the picture, never in it, and hand it their input while it
// is open; it changes nothing in the picture, the click queues or the console.
#pragma once
#include <cstdint>
#include <vector>

constexpr int MENU_ENTRIES = 4;
// An entry's words, and the chord that does the same from the keyboard.
struct MenuEntryText {
    const char* label;
    const char* chord;
};
extern const MenuEntryText MENU_TEXTS[MENU_ENTRIES]; // save, print small, medium, large

// The keys the menu knows; the backends name them from their own key symbols.
enum class MenuKey { other, up, down, choose, close, menu, f10 };

// A box the menu must lie within, in picture pixels: the picture itself where the menu is drawn
// into the window; where it is a window of its own, the monitor it opens on, which may reach
// beyond the picture on every side (negative x and y, or past 640 x 480).
struct MenuBounds {
    int x = 0, y = 0, width = 0, height = 0;
};

// The model alone, in picture pixels; no window, no font, no action.
class MenuModel {
  public:
    static constexpr int PAD = 4;         // above the first entry and below the last
    static constexpr int ROW = 22;        // an entry's height
    static constexpr int SEPARATOR = 9;   // between saving and the prints
    static constexpr int MIN_WIDTH = 180; // wider when the text needs it

    // Opens inside the bounds as desktop menus do, on each axis apart: right of (below) the
    // point where it fits, else flipped left of (above) it, else shifted from the point until
    // it fits (to the bounds' left or top edge when it is larger than they are). Empty bounds
    // are the picture's. lit is -1 (none) or an entry.
    void open(int x, int y, int width, int lit, const MenuBounds& within = {});
    void close() { open_ = false; }
    bool is_open() const { return open_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    static int height() { return 2 * PAD + MENU_ENTRIES * ROW + SEPARATOR; }
    int lit() const { return lit_; }
    static int row_top(int entry); // from the menu's top
    bool holds(int x, int y) const;
    int entry_at(int x, int y) const; // -1 off every entry (outside, padding, separator)

    // What an input did: the menu must be drawn again, it closed, an entry was chosen (it has
    // closed then).
    struct Outcome {
        bool redraw = false, closed = false;
        int chosen = -1;
    };
    Outcome key(MenuKey k);                 // open only
    Outcome press(int x, int y, bool left); // open only; closes outside, chooses on an entry
    // The pointer moved to (x, y): the lit entry follows it only once it comes onto another
    // entry or leaves the one it was on. A move that keeps it on the same entry, or off every
    // entry as it was, lights nothing and unlights nothing: an entry lit from the keyboard
    // stays lit when the pointer stirs where the menu opened.
    Outcome hover(int x, int y);

  private:
    bool open_ = false;
    int x_ = 0, y_ = 0, width_ = MIN_WIDTH, lit_ = -1;
    int under_pointer_ = -1; // the entry the pointer was last seen on, -1 for none
};

// The kit's one menu, for the backends: on the thread that serves the window.
enum class MenuChange { none, opened, redraw, closed };

// The screen pixels of one picture pixel (the window's integer zoom); the menu draws its
// image at that scale, its text rendered at that size rather than enlarged.
void menu_use_zoom(int zoom);
// Where the menu may lie, asked at each opening with the picture point it opens at: a backend
// that shows the menu in a window of its own gives the monitor there. Without one (null), or
// with empty bounds, the menu stays inside the picture.
using MenuBoundsAt = MenuBounds (*)(void* context, int x, int y);
void menu_use_bounds(MenuBoundsAt bounds, void* context);
// Opens the menu at a picture point. Its texts are rendered off the window thread (the first
// time, fontconfig may take seconds): where they are there for this zoom it opens now
// (opened); else the opening waits for them (none), and once they are ready the backend is
// asked to present (kit/backend.h), and opens it by menu_ready. Where the font module or a font
// cannot be had, one line on stderr says why and the menu stays shut. Opened from the keyboard,
// its first entry is lit, and a point off the picture (the pointer elsewhere) is taken to the
// picture's nearest edge: the menu opens by the window it was asked of.
MenuChange menu_open_at(int x, int y, bool by_key);
bool menu_is_open();
// An opening waits for its texts: a right press or the menu's keys again move it to their
// point; menu_close, Escape, another press or the keyboard going elsewhere give it up.
bool menu_is_pending();
// Any thread: texts have come, for menu_ready to take (a backend whose present runs elsewhere
// wakes its window thread for it).
bool menu_ready_to_open();
// On the window thread, when the backend presents: the texts that came are taken, and an
// opening that waits for them opens now (opened); none otherwise.
MenuChange menu_ready();
void menu_close(); // shut, and an opening that waits given up
// A key the window had, with the pointer at picture point (x, y) as the window system gives it
// with the key: when the menu is open it takes every key; shut, the Menu key and Shift+F10 open
// it there. False when the key is not the menu's: the caller hands it to key_report.
bool menu_take_key(MenuKey k, unsigned modifiers, int x, int y, MenuChange* change);
// The pointer, at a picture point (any value: a point off the picture is outside the menu).
MenuChange menu_press(int x, int y, bool left);
MenuChange menu_hover(int x, int y);

// The menu's image while it is open: width x height screen pixels 0x00RRGGBB, row by row, for
// the box at (x, y) of the picture (in picture pixels; its size is width / zoom).
struct MenuImage {
    int x = 0, y = 0, width = 0, height = 0, zoom = 1;
    const std::uint32_t* pixels = nullptr;
};
MenuImage menu_image();
