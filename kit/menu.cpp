// The picture menu's rules and its image. Its entries save the picture (as Ctrl+S does) and
// print it at one of three widths; what they do is asked of the saver and of printing, which
// go on beside the window. Its texts are rendered on a worker of their own: the first time,
// the font module and fontconfig may take seconds (a cache of thousands of fonts built), and
// the window thread goes on serving the window meanwhile.
#include "kit/menu.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "kit/backend.h"
#include "kit/keys.h"
#include "kit/menu_font.h"
#include "kit/picture.h"
#include "kit/print.h"
#include "kit/serial_worker.h"

const MenuEntryText MENU_TEXTS[MENU_ENTRIES] = {{"Save picture", "(Ctrl+S)"},
                                                {"Print small", "(Ctrl+1)"},
                                                {"Print medium", "(Ctrl+2)"},
                                                {"Print large", "(Ctrl+P)"}};

// ---- The model ----

namespace {

// Where a menu `size` long starts on one axis, opening at `at` inside [low, high).
int place(int at, int size, int low, int high) {
    if (at >= low && at + size <= high) return at;        // after the point
    if (at - size >= low && at <= high) return at - size; // flipped before it
    return std::max(low, std::min(at, high - size));      // shifted until it fits
}

} // namespace

void MenuModel::open(int x, int y, int width, int lit, const MenuBounds& within) {
    const bool empty = within.width <= 0 || within.height <= 0;
    const MenuBounds b = empty ? MenuBounds{0, 0, PICTURE_W, PICTURE_H} : within;
    width_ = std::clamp(width, MIN_WIDTH, PICTURE_W);
    x_ = place(x, width_, b.x, b.x + b.width);
    y_ = place(y, height(), b.y, b.y + b.height);
    lit_ = lit >= 0 && lit < MENU_ENTRIES ? lit : -1;
    open_ = true;
    under_pointer_ = entry_at(x, y);
}

int MenuModel::row_top(int entry) {
    return PAD + entry * ROW + (entry > 0 ? SEPARATOR : 0);
}

bool MenuModel::holds(int x, int y) const {
    return open_ && x >= x_ && x < x_ + width_ && y >= y_ && y < y_ + height();
}

int MenuModel::entry_at(int x, int y) const {
    if (!holds(x, y)) return -1;
    for (int e = 0; e < MENU_ENTRIES; ++e)
        if (y - y_ >= row_top(e) && y - y_ < row_top(e) + ROW) return e;
    return -1;
}

MenuModel::Outcome MenuModel::key(MenuKey k) {
    Outcome o;
    if (!open_) return o;
    switch (k) {
    case MenuKey::down: // round from the last to the first, as desktop menus go
        lit_ = lit_ < 0 ? 0 : (lit_ + 1) % MENU_ENTRIES;
        o.redraw = true;
        break;
    case MenuKey::up:
        lit_ = lit_ <= 0 ? MENU_ENTRIES - 1 : lit_ - 1;
        o.redraw = true;
        break;
    case MenuKey::choose:
        if (lit_ < 0) break; // nothing lit: nothing to choose
        o.chosen = lit_;
        open_ = false;
        o.closed = true;
        break;
    case MenuKey::close:
    case MenuKey::menu: // the key that opened it shuts it again
        open_ = false;
        o.closed = true;
        break;
    case MenuKey::f10:
    case MenuKey::other:
        break;
    }
    return o;
}

MenuModel::Outcome MenuModel::press(int x, int y, bool left) {
    Outcome o;
    if (!open_) return o;
    if (!holds(x, y)) {
        open_ = false;
        o.closed = true;
        return o;
    }
    const int e = entry_at(x, y);
    if (left && e >= 0) {
        o.chosen = e;
        open_ = false;
        o.closed = true;
    }
    return o; // on the padding or the separator, or another button: it stays open
}

MenuModel::Outcome MenuModel::hover(int x, int y) {
    Outcome o;
    if (!open_) return o;
    const int e = entry_at(x, y);
    if (e == under_pointer_) return o;
    under_pointer_ = e;
    o.redraw = e != lit_;
    lit_ = e;
    return o;
}

// ---- The kit's menu ----

namespace {

constexpr int TEXT_PX = 13;   // the font's pixel size at zoom 1
constexpr int INSET = 12;     // text from the menu's sides
constexpr int CHORD_GAP = 28; // at least this between an entry's words and its chord

constexpr std::uint32_t BACKGROUND = 0xF5F5F5, BORDER = 0x7A7A7A, TEXT = 0x202020, CHORD = 0x6A6A6A,
                        LIT = 0x3465A4, LIT_TEXT = 0xFFFFFF, LIT_CHORD = 0xDCE4F0, RULE = 0xCFCFCF;

// Every entry's words at one zoom.
struct Texts {
    int zoom = 0; // 0 for none
    std::array<MenuText, MENU_ENTRIES> labels, chords;
};

// An opening asked for whose texts are being rendered.
struct Pending {
    bool any = false;
    int x = 0, y = 0;
    bool by_key = false;
};

// The window thread's menu, and what the worker hands it.
struct Menu {
    MenuModel model;
    int zoom = 1;
    MenuBoundsAt bounds = nullptr; // the backend's, asked at each opening
    void* bounds_context = nullptr;
    Texts texts;                      // rendered at texts.zoom
    std::vector<std::uint32_t> image; // the model's box at zoom, drawn after every change
    Pending pending;
    int rendering = 0; // the zoom the worker renders at now; 0 for none
    // From the worker: texts rendered (or why none could be), once `arrived` is set.
    std::mutex lock;
    std::atomic<bool> arrived{false};
    bool rendered = false;
    Texts fresh;
};

Menu& menu() {
    static Menu& m = *new Menu; // the window thread may use it while exit runs
    return m;
}

// The worker renders; the font module is used from this one thread.
SerialWorker& font_worker() {
    static SerialWorker& w = *new SerialWorker;
    return w;
}

bool render_texts(int zoom, Texts* t, std::string* why) {
    for (int e = 0; e < MENU_ENTRIES; ++e)
        if (!menu_font_text(MENU_TEXTS[e].label, TEXT_PX * zoom, &t->labels[e], why) ||
            !menu_font_text(MENU_TEXTS[e].chord, TEXT_PX * zoom, &t->chords[e], why))
            return false;
    t->zoom = zoom;
    return true;
}

void say_not_shown(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "Picture menu not shown: %s\n", why.c_str());
}

// On the worker: the texts at zoom, handed to the window thread, which the backend serving the
// window is asked to look at (menu_ready) by a present.
void render_for(int zoom) {
    Menu& m = menu();
    Texts t;
    std::string why;
    const bool ok = render_texts(zoom, &t, &why);
    if (!ok) say_not_shown(why);
    {
        std::lock_guard<std::mutex> g(m.lock);
        m.rendered = ok;
        m.fresh = std::move(t);
        m.arrived.store(true, std::memory_order_release);
    }
    backend_picture_changed();
}

// Asks the worker for the texts at the menu's zoom, unless it renders them already.
void ask_for_texts(Menu& m) {
    if (m.rendering == m.zoom) return;
    if (m.rendering != 0) return; // what it renders now comes first; menu_ready asks again
    std::string why;
    const int zoom = m.zoom;
    if (!font_worker().ask([zoom] { render_for(zoom); }, &why)) {
        m.pending = {};
        say_not_shown("no thread to render its text: " + why);
        return;
    }
    m.rendering = zoom;
}

// The width the texts need, in picture pixels.
int needed_width(const Menu& m) {
    int label = 0, chord = 0;
    for (int e = 0; e < MENU_ENTRIES; ++e) {
        label = std::max(label, m.texts.labels[e].width);
        chord = std::max(chord, m.texts.chords[e].width);
    }
    const int z = m.zoom;
    return (label + chord + z - 1) / z + CHORD_GAP + 2 * INSET;
}

std::uint32_t blend(std::uint32_t under, std::uint32_t over, unsigned a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
    }
    return out;
}

void fill(Menu& m, int left, int top, int width, int height, std::uint32_t rgb) {
    const int stride = m.model.width() * m.zoom;
    for (int y = top; y < top + height; ++y)
        std::fill_n(&m.image[static_cast<std::size_t>(y) * stride + left], width, rgb);
}

void put_text(Menu& m, const MenuText& t, int left, int top, std::uint32_t rgb) {
    const int stride = m.model.width() * m.zoom, rows = MenuModel::height() * m.zoom;
    for (int y = 0; y < t.height; ++y) {
        if (top + y < 0 || top + y >= rows) continue;
        for (int x = 0; x < t.width; ++x) {
            const unsigned a = t.coverage[static_cast<std::size_t>(y) * t.width + x];
            if (a == 0 || left + x < 0 || left + x >= stride) continue;
            std::uint32_t& p = m.image[static_cast<std::size_t>(top + y) * stride + left + x];
            p = blend(p, rgb, a);
        }
    }
}

void draw(Menu& m) {
    const int z = m.zoom, w = m.model.width() * z, h = MenuModel::height() * z;
    m.image.assign(static_cast<std::size_t>(w) * h, BACKGROUND);
    fill(m, 0, 0, w, z, BORDER);
    fill(m, 0, h - z, w, z, BORDER);
    fill(m, 0, 0, z, h, BORDER);
    fill(m, w - z, 0, z, h, BORDER);
    const int rule = (MenuModel::row_top(0) + MenuModel::ROW + MenuModel::SEPARATOR / 2) * z;
    fill(m, INSET / 2 * z, rule, w - INSET * z, z, RULE);
    for (int e = 0; e < MENU_ENTRIES; ++e) {
        const int top = MenuModel::row_top(e) * z;
        const bool lit = e == m.model.lit();
        if (lit) fill(m, z, top, w - 2 * z, MenuModel::ROW * z, LIT);
        const MenuText& label = m.texts.labels[e];
        const MenuText& chord = m.texts.chords[e];
        const int text_top = top + (MenuModel::ROW * z - label.height) / 2;
        put_text(m, label, INSET * z, text_top, lit ? LIT_TEXT : TEXT);
        put_text(m, chord, w - INSET * z - chord.width, text_top, lit ? LIT_CHORD : CHORD);
    }
}

void act(int chosen) {
    switch (chosen) {
    case 0:
        return ask_for_save();
    case 1:
        return ask_for_print(PrintWidth::small);
    case 2:
        return ask_for_print(PrintWidth::medium);
    case 3:
        return ask_for_print(PrintWidth::large);
    default:
        return;
    }
}

MenuChange after(Menu& m, const MenuModel::Outcome& o) {
    if (o.closed) {
        m.image.clear();
        act(o.chosen);
        return MenuChange::closed;
    }
    if (!o.redraw) return MenuChange::none;
    draw(m);
    return MenuChange::redraw;
}

} // namespace

void menu_use_zoom(int zoom) {
    menu().zoom = std::clamp(zoom, 1, 8);
}

void menu_use_bounds(MenuBoundsAt bounds, void* context) {
    Menu& m = menu();
    m.bounds = bounds;
    m.bounds_context = context;
}

namespace {

MenuChange open_now(Menu& m, int x, int y, bool by_key) {
    m.pending = {};
    if (by_key) {
        x = std::clamp(x, 0, PICTURE_W - 1);
        y = std::clamp(y, 0, PICTURE_H - 1);
    }
    const MenuBounds within = m.bounds ? m.bounds(m.bounds_context, x, y) : MenuBounds{};
    // A menu opened from the keyboard has its first entry lit, for Return to choose.
    m.model.open(x, y, needed_width(m), by_key ? 0 : -1, within);
    draw(m);
    return MenuChange::opened;
}

} // namespace

MenuChange menu_open_at(int x, int y, bool by_key) {
    Menu& m = menu();
    if (m.texts.zoom == m.zoom) return open_now(m, x, y, by_key);
    m.pending = {true, x, y, by_key};
    ask_for_texts(m);
    return MenuChange::none;
}

bool menu_is_open() {
    return menu().model.is_open();
}

bool menu_is_pending() {
    return menu().pending.any;
}

bool menu_ready_to_open() {
    return menu().arrived.load(std::memory_order_acquire);
}

MenuChange menu_ready() {
    Menu& m = menu();
    if (!m.arrived.load(std::memory_order_acquire)) return MenuChange::none;
    bool ok = false;
    {
        std::lock_guard<std::mutex> g(m.lock);
        m.arrived.store(false, std::memory_order_relaxed);
        ok = m.rendered;
        if (ok) m.texts = std::move(m.fresh);
    }
    m.rendering = 0;
    if (!ok) { // said on stderr by the worker
        m.pending = {};
        return MenuChange::none;
    }
    if (!m.pending.any || m.model.is_open()) return MenuChange::none;
    if (m.texts.zoom != m.zoom) { // the zoom changed meanwhile: its own texts
        ask_for_texts(m);
        return MenuChange::none;
    }
    return open_now(m, m.pending.x, m.pending.y, m.pending.by_key);
}

void menu_close() {
    Menu& m = menu();
    m.pending = {};
    m.model.close();
    m.image.clear();
}

bool menu_take_key(MenuKey k, unsigned modifiers, int x, int y, MenuChange* change) {
    Menu& m = menu();
    *change = MenuChange::none;
    if (m.model.is_open()) {
        *change = after(m, m.model.key(k));
        return true;
    }
    const bool opens = (k == MenuKey::menu && (modifiers & ~unsigned(KEY_SHIFT)) == 0) ||
                       (k == MenuKey::f10 && modifiers == KEY_SHIFT);
    // Escape gives up an opening that waits for its texts; the key goes on as any key would.
    if (k == MenuKey::close) m.pending = {};
    if (!opens) return false;
    *change = menu_open_at(x, y, true);
    return true;
}

MenuChange menu_press(int x, int y, bool left) {
    Menu& m = menu();
    return after(m, m.model.press(x, y, left));
}

MenuChange menu_hover(int x, int y) {
    Menu& m = menu();
    return after(m, m.model.hover(x, y));
}

MenuImage menu_image() {
    const Menu& m = menu();
    if (!m.model.is_open() || m.image.empty()) return {};
    return {m.model.x(), m.model.y(),   m.model.width() * m.zoom, MenuModel::height() * m.zoom,
            m.zoom,      m.image.data()};
}
