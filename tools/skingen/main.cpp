// Draws the default skin: 20 Windows bitmaps and default.ini.
//
// Usage: skingen OUTPUT_FOLDER
//        skingen --icon OUTPUT_FOLDER   (the program icon as PNG files, 16 to 256 pixels, and
//                                        the options dialog's page images)
//
// Everything is drawn with cairo on transparent canvases and then flattened: bitmaps that the
// program draws opaquely are flattened over the colour they sit on; bitmaps drawn with magenta as
// the transparent colour get magenta where nothing was drawn and their anti-aliased edges blended
// over the colour they will be shown on, so no pink fringe appears. No text is drawn, so the
// output depends on nothing but this file and cairo.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    // Channels run from 0 to 255. They are plain ints so that Mix can form negative differences
    // between them.
    int r, g, b;
};

// Splits 0xRRGGBB into its channels: 0x1B2B44 becomes 27, 43, 68. Being constexpr, it lets the
// palette below be built at compile time.
constexpr Rgb Hex(unsigned v) { return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}; }

// One palette for the whole skin: calm blue-greys, a deep navy for glyphs, one azure accent.
namespace pal {
constexpr Rgb kFace = Hex(0xEEF2F7);        // window background
constexpr Rgb kText = Hex(0x1B2B44);        // font colour
constexpr Rgb kShadow = Hex(0xA3B6C8);
constexpr Rgb kMenuShadow = Hex(0xE8EEF6);  // icon column of menus
constexpr Rgb kWhite = Hex(0xFFFFFF);
constexpr Rgb kCaptionTop = Hex(0xF5F9FE);
constexpr Rgb kCaptionBottom = Hex(0xD3E2F4);
constexpr Rgb kFrameLine = Hex(0x7F9DC4);
constexpr Rgb kFrameFill = Hex(0xD3E2F4);
constexpr Rgb kGlyph = Hex(0x2C4A74);
constexpr Rgb kGlyphGray = Hex(0xA9B5C4);
constexpr Rgb kAccent = Hex(0x2F80ED);
constexpr Rgb kAccentDark = Hex(0x1F66C7);
constexpr Rgb kHotFill = Hex(0xDDE9F8);
constexpr Rgb kHotLine = Hex(0x9DBDE6);
constexpr Rgb kDownFill = Hex(0xC6D9F2);
constexpr Rgb kDownLine = Hex(0x7FA4D8);
constexpr Rgb kBarTop = Hex(0xFBFCFE);
constexpr Rgb kBarBottom = Hex(0xE4EBF5);
constexpr Rgb kBarLine = Hex(0xC3D1E4);
constexpr Rgb kTabBarTop = Hex(0xE6EDF6);
constexpr Rgb kTabBarBottom = Hex(0xD6E1EF);
constexpr Rgb kRed = Hex(0xE0483E);
constexpr Rgb kRedDark = Hex(0xB8362E);
constexpr Rgb kGreen = Hex(0x2E9D5B);
constexpr Rgb kAmber = Hex(0xF1B33C);
constexpr Rgb kAmberDark = Hex(0xC98A17);
}  // namespace pal

// Blends channel by channel, with t = 0 giving a and t = 1 giving b. Halfway from 251 to 228 is
// 239.5, which rounds to 240. t is not clamped, so callers must keep it between 0 and 1 or a
// channel can leave its range.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}

// Sets the context's current source, which stays in force for later fills and strokes until
// something replaces it. Cairo wants 0 to 1, hence the division.
void Set(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// A canvas of w x h, transparent at first.
struct Canvas {
    int w, h;
    // The canvas owns both handles and frees them in its destructor.
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int w_, int h_) : w(w_), h(h_) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would share the two handles and free them a second time, so copying is ruled out and
    // canvases are passed by reference.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// Where a keyed bitmap's half-covered pixels count as drawn.
constexpr int kKeyThreshold = 100;

// Writes the canvas as a 24-bit bottom-up BMP. keyed: uncovered pixels become magenta and edges
// are blended over `under`; otherwise every pixel is flattened over `under`.
bool WriteBmp(Canvas& c, const std::string& path, bool keyed, std::function<Rgb(int x, int y)> under) {
    // Cairo may still hold back drawing; without the flush the pixels read below could be out of
    // date.
    cairo_surface_flush(c.surface);
    const unsigned char* data = cairo_image_surface_get_data(c.surface);
    // The distance between rows in memory is cairo's choice, so it is asked for and not computed
    // from the width.
    const int stride = cairo_image_surface_get_stride(c.surface);
    // BMP rows are padded to a multiple of four bytes: 13 pixels need 39 bytes and take 40, 15
    // pixels need 45 and take 48.
    const int rowBytes = (c.w * 3 + 3) & ~3;
    const std::uint32_t imageSize = std::uint32_t(rowBytes) * c.h;
    std::vector<unsigned char> out;
    // Emits the low byte first, as BMP requires, whatever the byte order of the machine. put32
    // builds on it and sends the low half first.
    auto put16 = [&](unsigned v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // The pixels start after 54 bytes, made up of a 14-byte file header and the 40-byte
    // information header.
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32(std::uint32_t(c.w));
    // A positive height marks the rows as stored from the bottom up, which the loop below has to
    // match.
    put32(std::uint32_t(c.h));
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Starts with the lowest canvas row because the file begins with it.
    for (int y = c.h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < c.w; ++x) {
            // Each pixel is one 32-bit value with alpha in the top byte. Shifting the value
            // instead of addressing its bytes works on machines of either byte order.
            std::uint32_t p = row[x];
            int a = int(p >> 24), r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            Rgb o;
            // A keyed bitmap has no partial transparency, so a pixel is either background or
            // drawn. Alpha 99 becomes magenta, while alpha 100 is kept and blended with the
            // background colour.
            if (keyed && a < kKeyThreshold) {
                o = {255, 0, 255};
            } else {
                // Cairo's colours are already multiplied by alpha, so only the background is
                // weighted here. White at alpha 128 over a channel of 238 gives 128 + (238 * 127 +
                // 127) / 255 = 247. The added 127 rounds to nearest, and the sum can't pass 255
                // because a premultiplied channel is never above its alpha.
                Rgb u = under(x, y);
                // Premultiplied colour over the background.
                o = {r + (u.r * (255 - a) + 127) / 255, g + (u.g * (255 - a) + 127) / 255,
                     b + (u.b * (255 - a) + 127) / 255};
                // Never produce the key colour by accident.
                if (o.r == 255 && o.g == 0 && o.b == 255) o.g = 1;
            }
            // Bytes go out as blue, green, red, the order of a 24-bit BMP.
            out.push_back(static_cast<unsigned char>(o.b));
            out.push_back(static_cast<unsigned char>(o.g));
            out.push_back(static_cast<unsigned char>(o.r));
        }
        // Fills the row up to rowBytes; without it the following rows would be read shifted.
        for (int pad = c.w * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose is evaluated first, so the file is closed even after a short write, and an error that
    // appears only when buffers are flushed still counts as a failure.
    return std::fclose(f) == 0 && ok;
}

// Makes a background function that ignores the position, for bitmaps that sit on a single colour.
auto Flat(Rgb c) {
    return [c](int, int) { return c; };
}

// Gradient rows painted pixel-exactly, so stretched slices stay seamless.
void FillRows(cairo_t* cr, int x, int w, int h, std::function<Rgb(int)> colourOfRow) {
    // Rows start at the top of the canvas and cover whole pixels, so no edge is anti-aliased. The
    // colour depends on y only, which is what allows a slice to be stretched sideways without a
    // visible change.
    for (int y = 0; y < h; ++y) {
        Set(cr, colourOfRow(y));
        cairo_rectangle(cr, x, y, w, 1);
        cairo_fill(cr);
    }
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starts a separate sub-path, otherwise the first arc would be joined by a line to wherever
    // the path had ended before.
    cairo_new_sub_path(cr);
    // Draws only the four corner arcs, clockwise from the top right; cairo adds the straight sides
    // by joining the end of one arc to the start of the next. The radius must not exceed half the
    // shorter side, or the arcs overlap. The path is left for the caller to fill or stroke.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A framed rounded box whose 1-pixel outline sits on pixel centres.
void Box(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fillTop, Rgb fillBottom, Rgb line) {
    // A line of width 1 covers half a pixel on either side of its path. Moving the path in by 0.5
    // makes it fill exactly one pixel: for a box 12 wide at x = 0, columns 0 and 11.
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, fillTop.r / 255.0, fillTop.g / 255.0, fillTop.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, fillBottom.r / 255.0, fillBottom.g / 255.0, fillBottom.b / 255.0);
    cairo_set_source(cr, p);
    // Keeps the path so that the same shape can be outlined; the outline comes second so that the
    // fill can't cover its inner half.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped at once.
    cairo_pattern_destroy(p);
    Set(cr, line);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width) {
    Set(cr, c);
    cairo_set_line_width(cr, width);
    // Cap and join remain set on the context after the call, so a later stroke on the same canvas
    // that doesn't set them inherits the round ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void Polyline(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts, Rgb c, double width,
              bool close = false, bool fill = false) {
    bool first = true;
    // The first point moves and the others draw. An open figure needs no closing point, and a
    // closed one must not repeat its first point.
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    if (close) cairo_close_path(cr);
    Set(cr, c);
    // A filled shape returns here without an outline, so the width has no effect on it. A shape
    // that needs both is drawn by two calls, as in SmallFolderOpen.
    if (fill) {
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Disc(cairo_t* cr, double x, double y, double r, Rgb c) {
    Set(cr, c);
    // An arc is joined to an existing current point by a line, so this relies on the previous
    // shape having used up its path, which fill and stroke do unless told to preserve it.
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

// ---- toolbar icons (24 x 24 cells) --------------------------------------------------------------

// Colours of one icon set: the main colour and the accent.
struct Ink {
    // Passing the colours in lets the same icon functions draw the normal and the gray toolbar;
    // warn is used by the stop icon only.
    Rgb main, accent, warn;
};

// Like the other toolbar icons it takes x as the left edge of its cell and uses fixed heights,
// because the cells lie in a single row.
void IconHome(cairo_t* cr, double x, const Ink& k) {
    Polyline(cr, {{x + 3.5, 12.5}, {x + 12, 4.5}, {x + 20.5, 12.5}}, k.main, 2);
    Polyline(cr, {{x + 6.5, 11}, {x + 6.5, 19.5}, {x + 17.5, 19.5}, {x + 17.5, 11}}, k.main, 2);
    cairo_rectangle(cr, x + 10.5, 14, 3, 5.5);
    Set(cr, k.accent);
    cairo_fill(cr);
}

void IconArrow(cairo_t* cr, double x, const Ink& k, bool left) {
    // s mirrors the arrow about the middle of the cell: with s = 1 the tip lies at x + 5.5, with s
    // = -1 at x + 18.5. One set of coordinates thus serves both directions.
    double s = left ? 1 : -1, cx = x + 12;
    Polyline(cr, {{cx + s * 7, 12}, {cx - s * 6.5, 12}}, k.main, 2.4);
    Polyline(cr, {{cx - s * 1, 6.5}, {cx - s * 6.5, 12}, {cx - s * 1, 17.5}}, k.main, 2.4);
}

void IconStop(cairo_t* cr, double x, const Ink& k) {
    RoundRect(cr, x + 4, 4, 16, 16, 3.5);
    Set(cr, k.warn);
    cairo_fill(cr);
    // The cross stays white in the gray set too, since only the square takes its colour from the
    // ink.
    Line(cr, x + 8.5, 8.5, x + 15.5, 15.5, pal::kWhite, 2);
    Line(cr, x + 15.5, 8.5, x + 8.5, 15.5, pal::kWhite, 2);
}

void IconRefresh(cairo_t* cr, double x, const Ink& k) {
    Set(cr, k.accent);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Sweeps 1.8 times pi, which leaves a gap of 36 degrees near the top so that the ring reads as
    // a turning arrow, with its head drawn next.
    cairo_arc(cr, x + 12, 12.5, 6.5, -M_PI * 0.35, M_PI * 1.45);
    cairo_stroke(cr);
    Polyline(cr, {{x + 20.5, 4.5}, {x + 20, 10}, {x + 14.5, 9.2}}, k.accent, 2.2);
}

void IconAccount(cairo_t* cr, double x, const Ink& k) {
    Disc(cr, x + 12, 8.5, 4.2, k.main);
    // Drops any leftover path, so the shoulders start clean at the point given next.
    cairo_new_path(cr);
    cairo_move_to(cr, x + 4, 21);
    cairo_curve_to(cr, x + 4, 14.5, x + 20, 14.5, x + 20, 21);
    cairo_close_path(cr);
    Set(cr, k.main);
    cairo_fill(cr);
    // Drawn last and smaller, so the accent sits on the head and leaves a ring of the main colour
    // around it.
    Disc(cr, x + 12, 8.5, 2.0, k.accent);
}

void IconGear(cairo_t* cr, double x, const Ink& k) {
    const double cx = x + 12, cy = 12;
    cairo_new_path(cr);
    // Sixteen arcs of 22.5 degrees alternate between radius 9.0 and 6.8, which gives eight teeth.
    // Half a step is subtracted from the start so that the first tooth is centred on angle 0, and
    // cairo's joins between arcs form the sides of the teeth.
    for (int i = 0; i < 16; ++i) {
        double a0 = i * M_PI / 8 - M_PI / 16, a1 = a0 + M_PI / 8;
        double r = (i % 2 == 0) ? 9.0 : 6.8;
        cairo_arc(cr, cx, cy, r, a0, a1);
    }
    cairo_close_path(cr);
    Set(cr, k.main);
    cairo_fill(cr);
    // The hub is painted white, not cut out, so it stays opaque when the bitmap is keyed.
    Disc(cr, cx, cy, 3.2, pal::kWhite);
    Set(cr, k.accent);
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, cx, cy, 3.2, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void IconFullScreen(cairo_t* cr, double x, const Ink& k) {
    // a and b are the near and far edges inside the 24-pixel cell and l is the length of a
    // corner's arm, so the four brackets stay symmetrical when one of them is changed.
    const double a = 4.5, b = 19.5, l = 5;
    Polyline(cr, {{x + a, a + l}, {x + a, a}, {x + a + l, a}}, k.main, 2);
    Polyline(cr, {{x + b - l, a}, {x + b, a}, {x + b, a + l}}, k.main, 2);
    Polyline(cr, {{x + a, b - l}, {x + a, b}, {x + a + l, b}}, k.main, 2);
    Polyline(cr, {{x + b - l, b}, {x + b, b}, {x + b, b - l}}, k.main, 2);
    cairo_rectangle(cr, x + 9, 9, 6, 6);
    Set(cr, k.accent);
    cairo_fill(cr);
}

void IconSeparator(cairo_t* cr, double x) {
    // Drawn at the separator's left edge; the separator is 9 pixels wide.
    cairo_rectangle(cr, x + 4, 1, 1, 22);
    // A dark line with a white one directly to its right looks like an engraved groove. Both cover
    // whole pixels, so neither is blurred.
    Set(cr, pal::kBarLine);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 5, 1, 1, 22);
    Set(cr, pal::kWhite);
    cairo_fill(cr);
}

void IconDropDown(cairo_t* cr, double x, const Ink& k) {
    // The triangle lies in the left 12 pixels of its cell, not in the middle, so a narrow button
    // can use just that part.
    Polyline(cr, {{x + 3, 10}, {x + 9, 10}, {x + 6, 14}}, k.main, 1, true, true);
}

void IconOverflow(cairo_t* cr, double x, const Ink& k) {
    // Both chevrons keep to the left of the cell, within about 11 pixels, for a button narrower
    // than the other icons.
    Polyline(cr, {{x + 1.5, 7.5}, {x + 5, 12}, {x + 1.5, 16.5}}, k.main, 1.8);
    Polyline(cr, {{x + 6.5, 7.5}, {x + 10, 12}, {x + 6.5, 16.5}}, k.main, 1.8);
}

// The position in the row is the icon's index times 24, from 0 for home to 10 for overflow. A
// program that picks icons by index depends on this order, and the canvas in MainIcons is sized
// for these 11 cells.
void ToolbarIcons(cairo_t* cr, const Ink& k) {
    IconHome(cr, 0, k);
    IconArrow(cr, 24, k, true);
    IconArrow(cr, 48, k, false);
    IconStop(cr, 72, k);
    IconRefresh(cr, 96, k);
    IconAccount(cr, 120, k);
    IconGear(cr, 144, k);
    IconFullScreen(cr, 168, k);
    IconSeparator(cr, 192);
    IconDropDown(cr, 216, k);
    IconOverflow(cr, 240, k);
}

// ---- small icons (16 x 16) ----------------------------------------------------------------------

void SmallFolder(cairo_t* cr, double x) {
    // The folder's tab goes first because the body, starting two pixels lower, must cover its
    // bottom edge.
    Box(cr, x + 1, 3, 7, 4, 1.2, pal::kAmber, pal::kAmber, pal::kAmberDark);
    Box(cr, x + 1, 5, 14, 9, 1.5, Hex(0xFAD277), pal::kAmber, pal::kAmberDark);
}

void SmallFolderOpen(cairo_t* cr, double x) {
    Box(cr, x + 1, 3, 7, 4, 1.2, pal::kAmber, pal::kAmber, pal::kAmberDark);
    Box(cr, x + 1, 5, 13, 9, 1.5, pal::kAmber, pal::kAmberDark, pal::kAmberDark);
    // The front flap, tilted open.
    Polyline(cr, {{x + 3.5, 7.5}, {x + 15.5, 7.5}, {x + 13, 13.5}, {x + 1.5, 13.5}}, Hex(0xFCDC8C), 1, true, true);
    // Traces the same four points again as an outline, because a filled Polyline returns before it
    // strokes.
    Polyline(cr, {{x + 3.5, 7.5}, {x + 15.5, 7.5}, {x + 13, 13.5}, {x + 1.5, 13.5}}, pal::kAmberDark, 1, true);
}

void SmallGame(cairo_t* cr, double x) {
    // The body is a box 14 by 9 with radius 4, close to half its height, so its ends look almost
    // round.
    RoundRect(cr, x + 1, 4, 14, 9, 4);
    Set(cr, pal::kAccent);
    cairo_fill(cr);
    Line(cr, x + 5, 6.8, x + 5, 10.2, pal::kWhite, 1.4);
    Line(cr, x + 3.3, 8.5, x + 6.7, 8.5, pal::kWhite, 1.4);
    Disc(cr, x + 11, 7.5, 1.1, pal::kWhite);
    Disc(cr, x + 12.6, 9.6, 1.1, pal::kWhite);
}

void Star(cairo_t* cr, double cx, double cy, double ro, double ri) {
    cairo_new_path(cr);
    // Ten points 36 degrees apart alternate between the outer and the inner radius, starting
    // straight up. After the new path the first line_to only sets the start point. The path is
    // left open to the caller, who fills or strokes it.
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2 == 0) ? ro : ri;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void SmallAddFavourite(cairo_t* cr, double x) {
    Star(cr, x + 7, 8.5, 6.5, 2.8);
    Set(cr, pal::kAmber);
    // The path is needed again for the darker outline two steps below.
    cairo_fill_preserve(cr);
    Set(cr, pal::kAmberDark);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // The badge comes after the star so that it covers the star's lower right, with the plus on
    // top of it.
    Disc(cr, x + 12, 12, 3.6, pal::kGreen);
    Line(cr, x + 12, 10, x + 12, 14, pal::kWhite, 1.3);
    Line(cr, x + 10, 12, x + 14, 12, pal::kWhite, 1.3);
}

void SmallLock(cairo_t* cr, double x) {
    Set(cr, pal::kGlyph);
    cairo_set_line_width(cr, 1.6);
    // The half circle runs from the left leg over the top to the right one, and the two lines
    // extend the legs down to y = 8. The body drawn afterwards starts at 7 and hides their ends.
    cairo_arc(cr, x + 8, 6.5, 3.2, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + 11.2, 8);
    cairo_move_to(cr, x + 4.8, 8);
    cairo_line_to(cr, x + 4.8, 6.5);
    cairo_stroke(cr);
    Box(cr, x + 3, 7, 10, 8, 1.5, pal::kAmber, pal::kAmberDark, pal::kAmberDark);
    cairo_rectangle(cr, x + 7.5, 9.5, 1, 3);
    Set(cr, pal::kGlyph);
    cairo_fill(cr);
}

void SmallShield(cairo_t* cr, double x) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + 8, 1.5);
    cairo_line_to(cr, x + 14, 3.5);
    // Two mirrored curves meet at the bottom point x + 8, which is also where the top starts, so
    // the shield is symmetrical about the middle of its cell.
    cairo_curve_to(cr, x + 14, 10, x + 11, 13, x + 8, 14.8);
    cairo_curve_to(cr, x + 5, 13, x + 2, 10, x + 2, 3.5);
    cairo_close_path(cr);
    Set(cr, pal::kGreen);
    cairo_fill(cr);
    Polyline(cr, {{x + 5.2, 8}, {x + 7.2, 10}, {x + 11, 5.8}}, pal::kWhite, 1.5);
}

void SmallHome(cairo_t* cr, double x) {
    // The roof is stroked and the walls are filled, with the walls starting just above the roof's
    // lower ends so that no gap shows between them.
    Polyline(cr, {{x + 1.5, 8}, {x + 8, 2}, {x + 14.5, 8}}, pal::kAccent, 1.6);
    cairo_rectangle(cr, x + 3.5, 7.5, 9, 7);
    Set(cr, pal::kAccent);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 7, 10, 2.5, 4.5);
    Set(cr, pal::kWhite);
    cairo_fill(cr);
}

void SmallUpdate(cairo_t* cr, double x) {
    Disc(cr, x + 8, 8, 7, pal::kGreen);
    Line(cr, x + 8, 4, x + 8, 11, pal::kWhite, 1.6);
    // The arrow head's point lies half a pixel below the end of the shaft, so the round end of the
    // shaft doesn't stick out.
    Polyline(cr, {{x + 5, 8.5}, {x + 8, 11.5}, {x + 11, 8.5}}, pal::kWhite, 1.6);
}

void SmallCheck(cairo_t* cr, double x) {
    Polyline(cr, {{x + 3.5, 8.5}, {x + 6.5, 11.5}, {x + 12.5, 4.5}}, pal::kGlyph, 2);
}

// ---- the bitmaps --------------------------------------------------------------------------------

struct Writer {
    // Must end in a slash, since file names are simply appended to it; main sees to that.
    std::string folder;
    int failures = 0;
    void Save(Canvas& c, const char* name, bool keyed, std::function<Rgb(int, int)> under) {
        // A failure is reported and counted but doesn't stop the run, so one call names all the
        // bitmaps that could not be written.
        if (!WriteBmp(c, folder + name, keyed, std::move(under))) {
            std::fprintf(stderr, "skingen: cannot write %s%s\n", folder.c_str(), name);
            ++failures;
        }
    }
};

// These sizes are shared between the drawing functions, which use them to work out where a button
// or icon lies on its bar and so which background colour its edges need.
constexpr int kTH = 30;      // caption height
constexpr int kB = 4;        // border width (= caption end slice, so painting and hit test agree)
constexpr int kBW = 30, kBH = 22;
constexpr int kToolbarH = 44, kButtonH = 34, kIcon = 24;
constexpr int kTabBarH = 30;
constexpr int kStatusH = 24, kGrip = 14;

// Divides by the last row's index, so row 0 gets exactly the top colour and row 29 exactly the
// bottom one.
Rgb CaptionRow(int y) { return Mix(pal::kCaptionTop, pal::kCaptionBottom, double(y) / (kTH - 1)); }
// The divisor is one smaller than for the caption because the bar's last row is a separator line:
// the gradient must end at row 42 of 44.
Rgb ToolbarRow(int y) { return Mix(pal::kBarTop, pal::kBarBottom, double(y) / (kToolbarH - 2)); }

void StatusBar(Writer& w) {
    // Two halves of 14 pixels: the left one stays plain and can be stretched, the right one
    // carries the grip.
    Canvas c(2 * kGrip, kStatusH);
    FillRows(c.cr, 0, 2 * kGrip, kStatusH, [](int y) {
        return y == 0 ? pal::kBarLine : Mix(Hex(0xF1F5FA), Hex(0xE2E9F3), double(y) / (kStatusH - 1));
    });
    // The grip: three diagonal rows of dots in the bottom-right corner of the right half.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i <= row; ++i) {
            // The index i moves a dot left and row - i moves it up, which forms the triangle. Row
            // 0 is the single dot at 24, 20; row 2 gives 24, 12 then 20, 16 then 16, 20. The
            // smallest x is 16, so the left half from 0 to 14 is never touched.
            int gx = 2 * kGrip - 4 - 4 * i, gy = kStatusH - 4 - 4 * (row - i);
            // The white square goes first, one pixel down and to the right; the dark one then
            // covers most of it and leaves a thin highlight.
            cairo_rectangle(c.cr, gx + 1, gy + 1, 2, 2);
            Set(c.cr, pal::kWhite);
            cairo_fill(c.cr);
            cairo_rectangle(c.cr, gx, gy, 2, 2);
            Set(c.cr, Hex(0x98ADC8));
            cairo_fill(c.cr);
        }
    w.Save(c, "bg_statusbar.bmp", false, Flat(pal::kFace));
}

void TitleBar(Writer& w) {
    // Three slices of the border width. The side lines lie in the outer slices only, so the middle
    // slice can be repeated across the caption.
    Canvas c(3 * kB, kTH);
    FillRows(c.cr, 0, 3 * kB, kTH, CaptionRow);
    // Outer line on the left, top and right; a white highlight just inside the top line.
    Set(c.cr, pal::kFrameLine);
    // The three rectangles form one path and are filled together, so the corners where they meet
    // are painted once.
    cairo_rectangle(c.cr, 0, 0, 3 * kB, 1);
    cairo_rectangle(c.cr, 0, 0, 1, kTH);
    cairo_rectangle(c.cr, 3 * kB - 1, 0, 1, kTH);
    cairo_fill(c.cr);
    Set(c.cr, pal::kWhite);
    // Stops one pixel short of either side so that it doesn't cut through the side lines.
    cairo_rectangle(c.cr, 1, 1, 3 * kB - 2, 1);
    cairo_fill(c.cr);
    w.Save(c, "bg_titlebar.bmp", false, Flat(pal::kFace));
}

void TitleBar2(Writer& w) {
    // C is the width of an end slice. The single column between the ends is enough for the middle,
    // because the strip looks the same across its whole width.
    const int C = 6, H = 32;
    Canvas c(2 * C + 1, H);
    FillRows(c.cr, 0, 2 * C + 1, H, [](int y) {
        // The last of the 32 rows is the separator line, so the gradient spans rows 0 to 30.
        // SearchButton blends its edges over the same two colours and has to be changed along with
        // them.
        return y == H - 1 ? pal::kBarLine : Mix(Hex(0xF4F7FB), Hex(0xE3EAF4), double(y) / (H - 2));
    });
    Set(c.cr, pal::kWhite);
    cairo_rectangle(c.cr, 0, 0, 2 * C + 1, 1);
    cairo_fill(c.cr);
    w.Save(c, "bg_titlebar2.bmp", false, Flat(pal::kFace));
}

void Toolbar(Writer& w) {
    Canvas c(16, kToolbarH);
    // ToolbarRow is also used for the icons and button frames that lie on this bar, so all of them
    // match it row by row.
    FillRows(c.cr, 0, 16, kToolbarH, [](int y) { return y == kToolbarH - 1 ? pal::kBarLine : ToolbarRow(y); });
    w.Save(c, "bg_toolbar.bmp", false, Flat(pal::kFace));
}

void TabBar(Writer& w) {
    Canvas c(8, kTabBarH);
    FillRows(c.cr, 0, 8, kTabBarH, [](int y) {
        // Tabs and TabButtons repeat this formula for their backgrounds; a change here must be
        // made there too, or seams appear around the tabs.
        return y == kTabBarH - 1 ? pal::kBarLine : Mix(pal::kTabBarTop, pal::kTabBarBottom, double(y) / (kTabBarH - 2));
    });
    w.Save(c, "bg_tabbar.bmp", false, Flat(pal::kFace));
}

void Frame(Writer& w) {
    Canvas c(7 * kB, kB);
    // Paints one square tile and then the lines asked for. The fill goes first because the lines
    // lie on the tile's own outermost pixels.
    auto tile = [&](int i, bool lineLeft, bool lineRight, bool lineBottom) {
        double x = i * kB;
        Set(c.cr, pal::kFrameFill);
        cairo_rectangle(c.cr, x, 0, kB, kB);
        cairo_fill(c.cr);
        Set(c.cr, pal::kFrameLine);
        if (lineLeft) cairo_rectangle(c.cr, x, 0, 1, kB);
        if (lineRight) cairo_rectangle(c.cr, x + kB - 1, 0, 1, kB);
        if (lineBottom) cairo_rectangle(c.cr, x, kB - 1, kB, 1);
        cairo_fill(c.cr);
    };
    tile(0, true, false, false);   // left edge
    tile(1, false, true, false);   // right edge
    // The corner tiles carry just the side line, like the edges above them; the bottom line
    // belongs to the three pieces that follow.
    tile(2, true, false, false);   // bottom-left corner (above the bottom row)
    tile(3, false, true, false);   // bottom-right corner
    tile(4, false, false, true);   // bottom edge pieces
    tile(5, false, false, true);
    tile(6, false, false, true);
    w.Save(c, "frame.bmp", false, Flat(pal::kFace));
}

void WindowButtons(Writer& w) {
    // Five buttons side by side, three states from top to bottom.
    Canvas c(5 * kBW, 3 * kBH);
    cairo_t* cr = c.cr;
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 3; ++row) {
            double x = col * kBW, y = row * kBH;
            bool close = col == 4;
            Rgb glyph = pal::kGlyph;
            // The first row gets no plate, so the caption shows through the key colour around the
            // glyph. The close button turns red in the other two rows and needs a white glyph to
            // stay readable.
            if (row > 0) {
                Rgb fill = close ? (row == 1 ? pal::kRed : pal::kRedDark) : (row == 1 ? Hex(0xBFD3EE) : Hex(0xA6C0E6));
                RoundRect(cr, x + 1, y + 1, kBW - 2, kBH - 2, 3);
                Set(cr, fill);
                cairo_fill(cr);
                if (close) glyph = pal::kWhite;
            }
            const double cx = x + kBW / 2.0, cy = y + kBH / 2.0;
            switch (col) {
            case 0:  // menu: a small chevron under a bar
                Line(cr, cx - 5, cy - 3.5, cx + 5, cy - 3.5, glyph, 1.6);
                Polyline(cr, {{cx - 4, cy + 0.5}, {cx, cy + 4.5}, {cx + 4, cy + 0.5}}, glyph, 1.6);
                break;
            case 1:  // minimise
                cairo_rectangle(cr, cx - 5, cy + 3, 10, 2);
                Set(cr, glyph);
                cairo_fill(cr);
                break;
            case 2:  // maximise
                Set(cr, glyph);
                cairo_set_line_width(cr, 1);
                // The middle of the button lies on a pixel boundary, so the extra half puts the
                // 1-pixel outline on pixel centres and keeps it sharp.
                cairo_rectangle(cr, cx - 4.5, cy - 4.5, 9, 9);
                cairo_stroke(cr);
                cairo_rectangle(cr, cx - 5, cy - 5, 10, 2);
                cairo_fill(cr);
                break;
            case 3:  // restore
                Set(cr, glyph);
                cairo_set_line_width(cr, 1);
                // The window at the back is outlined first and then partly covered by the one in
                // front.
                cairo_rectangle(cr, cx - 1.5, cy - 5.5, 7, 7);
                cairo_stroke(cr);
                // Clears the place of the front window with the colour behind the glyph, or the
                // back window's outline would show through it. In the first row that is a single
                // caption colour, since there is no plate there; in the other rows it is the
                // plate's own fill.
                Set(cr, row == 0 ? CaptionRow(int(cy - y)) : Hex(row == 1 ? 0xBFD3EE : 0xA6C0E6));
                cairo_rectangle(cr, cx - 5, cy - 2, 8, 8);
                cairo_fill(cr);
                Set(cr, glyph);
                cairo_rectangle(cr, cx - 4.5, cy - 1.5, 7, 7);
                cairo_stroke(cr);
                break;
            case 4:  // close
                Line(cr, cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5, glyph, 1.6);
                Line(cr, cx + 4.5, cy - 4.5, cx - 4.5, cy + 4.5, glyph, 1.6);
                break;
            }
        }
    // Buttons sit at top (TH - BH) / 2 of the caption strip.
    const int top = (kTH - kBH) / 2;
    // The three states lie below each other in the bitmap but appear at the same place on the
    // caption, hence the remainder: bitmap rows 0, 22 and 44 all blend over caption row 4.
    w.Save(c, "btn_window.bmp", true, [top](int, int y) { return CaptionRow(top + y % kBH); });
}

void MainIcons(Writer& w, bool gray) {
    Canvas c(11 * kIcon, kIcon);
    // The gray set has muted tones of its own for accent and warn, so an icon keeps its inner
    // contrast when disabled.
    Ink k = gray ? Ink{pal::kGlyphGray, Hex(0xBFC9D6), Hex(0xC9B4B2)} : Ink{pal::kGlyph, pal::kAccent, pal::kRed};
    ToolbarIcons(c.cr, k);
    // An icon of 24 centred on a bar of 44 starts at row 10, so its edges are blended over toolbar
    // rows 10 to 33.
    const int top = (kToolbarH - kIcon) / 2;
    w.Save(c, gray ? "btn_main_gray.bmp" : "btn_main.bmp", true, [top](int, int y) { return ToolbarRow(top + y); });
}

void ButtonFrames(Writer& w) {
    // A frame is three slices of 5 pixels; the bitmap holds two of them, the hot one on the left
    // and the pressed one on the right.
    const int s = 5, half = 3 * s;
    Canvas c(2 * half, kButtonH);
    const int top = (kToolbarH - kButtonH) / 2;
    // The bar's gradient is painted first because this bitmap has no key colour: the pixels
    // outside the rounded corners must already look like the toolbar behind them.
    FillRows(c.cr, 0, 2 * half, kButtonH, [top](int y) { return ToolbarRow(top + y); });
    Box(c.cr, 0, 0, half, kButtonH, 3, Hex(0xF3F8FE), pal::kHotFill, pal::kHotLine);
    Box(c.cr, half, 0, half, kButtonH, 3, pal::kDownFill, Hex(0xD4E3F6), pal::kDownLine);
    w.Save(c, "bg_button.bmp", false, [top](int, int y) { return ToolbarRow(top + y); });
}

void Splitter(Writer& w) {
    const int W = 8, h = 56;
    // Seven cells stacked from top to bottom: one plain strip, then three states of the arrow for
    // the open pane and three for the collapsed one.
    Canvas c(W, 7 * h);
    cairo_t* cr = c.cr;
    auto stripBg = [&](double y) {
        Set(cr, Hex(0xE3EAF4));
        cairo_rectangle(cr, 0, y, W, h);
        cairo_fill(cr);
        Set(cr, pal::kBarLine);
        cairo_rectangle(cr, 0, y, 1, h);
        cairo_fill(cr);
    };
    stripBg(0);
    for (int i = 1; i <= 6; ++i) {
        double y = i * h;
        // Cells 1 to 3 and 4 to 6 both run through the states 0, 1, 2. Cell 5, for example, is the
        // collapsed arrow in state 1.
        int state = (i - 1) % 3;
        bool collapsed = i >= 4;
        stripBg(y);
        if (state > 0) {
            Set(cr, state == 1 ? pal::kHotFill : pal::kDownFill);
            // Starts at x = 1 so that the strip's left line stays visible beside the highlight.
            cairo_rectangle(cr, 1, y + 2, W - 1, h - 4);
            cairo_fill(cr);
            Set(cr, state == 1 ? pal::kHotLine : pal::kDownLine);
            cairo_rectangle(cr, 1, y + 2, W - 1, 1);
            cairo_rectangle(cr, 1, y + h - 3, W - 1, 1);
            cairo_fill(cr);
        }
        Rgb ink = state == 0 ? pal::kGlyph : pal::kAccentDark;
        // The triangle is centred in its own cell and points right when the pane is collapsed,
        // left when it is open.
        double cy = y + h / 2.0;
        if (collapsed)
            Polyline(cr, {{2.5, cy - 4}, {6.5, cy}, {2.5, cy + 4}}, ink, 1, true, true);
        else
            Polyline(cr, {{6.5, cy - 4}, {2.5, cy}, {6.5, cy + 4}}, ink, 1, true, true);
    }
    w.Save(c, "btn_split.bmp", false, Flat(Hex(0xE3EAF4)));
}

void Tabs(Writer& w, bool active) {
    const int H = kTabBarH;
    // Three slices of 5 pixels: the ends hold the rounded corners, and the middle one can be
    // stretched to the width of a caption.
    Canvas c(15, H);
    cairo_t* cr = c.cr;
    // Has no captures, which is allowed because H is a compile-time constant. That makes it easy
    // to pass on to both FillRows and the background function at the end.
    auto barRow = [](int y) {
        return y == H - 1 ? pal::kBarLine : Mix(pal::kTabBarTop, pal::kTabBarBottom, double(y) / (H - 2));
    };
    FillRows(cr, 0, 15, H, barRow);
    // An inactive tab starts two rows lower, so the active one stands out above its neighbours.
    const double top = active ? 2 : 4;
    // The face: rounded top corners, open at the bottom where it meets the page.
    cairo_new_path(cr);
    // The outline begins and ends below the canvas and is never closed. The fill closes the shape
    // by itself, while the stroke leaves the bottom open, so no line separates the tab from its
    // page.
    cairo_move_to(cr, 0.5, H + 1);
    cairo_line_to(cr, 0.5, top + 4);
    cairo_arc(cr, 4.5, top + 4, 4, M_PI, 3 * M_PI / 2);
    cairo_line_to(cr, 10.5, top);
    cairo_arc(cr, 10.5, top + 4, 4, 3 * M_PI / 2, 2 * M_PI);
    cairo_line_to(cr, 14.5, H + 1);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, H);
    Rgb t = active ? pal::kWhite : Hex(0xEDF2F9), b = active ? Hex(0xF7FAFE) : Hex(0xDEE7F2);
    cairo_pattern_add_color_stop_rgb(p, 0, t.r / 255.0, t.g / 255.0, t.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r / 255.0, b.g / 255.0, b.b / 255.0);
    cairo_set_source(cr, p);
    // The gradient fill must keep the path, since the outline is stroked along it next.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Set(cr, active ? Hex(0x9FB9DB) : Hex(0xB8C9DF));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (active) {
        // The accent strip along the top of the active tab.
        cairo_rectangle(cr, 3, top, 9, 2);
        Set(cr, pal::kAccent);
        cairo_fill(cr);
        // A second, wider row one pixel further down lets the strip follow the rounded corners
        // instead of ending in a square step.
        cairo_rectangle(cr, 1, top + 1, 13, 1);
        cairo_fill(cr);
    } else {
        // Draws the bar's bottom line again over the face, so it runs on beneath an inactive tab.
        // The active tab leaves it out and so opens onto the page.
        cairo_rectangle(cr, 0, H - 1, 15, 1);
        Set(cr, pal::kBarLine);
        cairo_fill(cr);
    }
    w.Save(c, active ? "tab_active.bmp" : "tab_unactive.bmp", false, [barRow](int, int y) { return barRow(y); });
}

void TabButtons(Writer& w) {
    const int S = 18;
    // Columns are the four buttons and rows their states; the last row is the gray one.
    Canvas c(4 * S, 4 * S);
    cairo_t* cr = c.cr;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double x = col * S, y = row * S, cx = x + S / 2.0, cy = y + S / 2.0;
            // Only the two middle rows have a plate. In the others the bar shows through the key
            // colour.
            if (row == 1 || row == 2) {
                RoundRect(cr, x + 1, y + 1, S - 2, S - 2, 3);
                Set(cr, row == 1 ? Hex(0xC4D7F0) : Hex(0xA9C3E7));
                cairo_fill(cr);
            }
            // Gray takes precedence over everything else. The close cross in column 0 turns dark
            // red only in rows 1 and 2, where it has a plate behind it.
            Rgb ink = row == 3 ? pal::kGlyphGray : (col == 0 && row > 0 ? pal::kRedDark : pal::kGlyph);
            switch (col) {
            case 0:
                Line(cr, cx - 3.5, cy - 3.5, cx + 3.5, cy + 3.5, ink, 1.6);
                Line(cr, cx + 3.5, cy - 3.5, cx - 3.5, cy + 3.5, ink, 1.6);
                break;
            case 1: Polyline(cr, {{cx + 1.5, cy - 4}, {cx - 2.5, cy}, {cx + 1.5, cy + 4}}, ink, 1.8); break;
            case 2: Polyline(cr, {{cx - 1.5, cy - 4}, {cx + 2.5, cy}, {cx - 1.5, cy + 4}}, ink, 1.8); break;
            case 3:
                // Exit full screen: corners pointing inwards.
                Polyline(cr, {{cx - 5, cy - 1.5}, {cx - 1.5, cy - 1.5}, {cx - 1.5, cy - 5}}, ink, 1.5);
                Polyline(cr, {{cx + 5, cy + 1.5}, {cx + 1.5, cy + 1.5}, {cx + 1.5, cy + 5}}, ink, 1.5);
                break;
            }
        }
    const int top = (kTabBarH - S) / 2;
    w.Save(c, "tab_button.bmp", true, [top](int, int y) {
        // As with the window buttons, the remainder maps the four stacked states to the same place
        // on the bar: an 18-pixel button centred on 30 starts at row 6.
        return Mix(pal::kTabBarTop, pal::kTabBarBottom, double(top + y % S) / (kTabBarH - 2));
    });
}

void SmallIcons(Writer& w) {
    // Nine cells of 16 pixels in a fixed order. A new icon belongs at the end, with the canvas
    // widened, so that the indexes of the others don't move.
    Canvas c(9 * 16, 16);
    SmallFolder(c.cr, 0);
    SmallFolderOpen(c.cr, 16);
    SmallGame(c.cr, 32);
    SmallAddFavourite(c.cr, 48);
    SmallLock(c.cr, 64);
    SmallShield(c.cr, 80);
    SmallHome(c.cr, 96);
    SmallUpdate(c.cr, 112);
    SmallCheck(c.cr, 128);
    w.Save(c, "ico_1.bmp", true, Flat(pal::kWhite));
}

void ItemHighlight(Writer& w, const char* name, int height) {
    Canvas c(12, height);
    // The top-left pixel stays the list's background colour (white): the tree takes it from here.
    Box(c.cr, 0, 0, 12, height, 3, Hex(0xE8F1FC), Hex(0xD6E6FA), Hex(0xA9C7EE));
    // Painting white here would also work only for a white list; erasing the pixel instead lets
    // the background passed to Save decide, and it then comes out as exactly that colour. The
    // operator is set back afterwards, because it applies to whatever is drawn next on the canvas.
    cairo_set_operator(c.cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(c.cr, 0, 0, 1, 1);
    cairo_fill(c.cr);
    cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
    w.Save(c, name, false, Flat(pal::kWhite));
}

void ProgressBar(Writer& w) {
    // q is the width of one slice; the bar has four of them, in the order left cap, middle, right
    // cap, fill.
    const int q = 4, H = 10;
    Canvas c(4 * q, H);
    cairo_t* cr = c.cr;
    // Track: a rounded box cut into left cap, middle and right cap; then the fill column.
    Box(cr, 0, 0, 3 * q, H, 3, Hex(0xE9EEF5), pal::kWhite, Hex(0xA9BCD6));
    // The fill column is opaque over its full height. Rows 0 and 9 repeat the track's outline
    // colour so that the border seems to run on across the filled part, and the gradient covers
    // rows 1 to 8, which is why the divisor is 7.
    FillRows(cr, 3 * q, q, H, [](int y) {
        if (y == 0 || y == H - 1) return Hex(0xA9BCD6);
        return Mix(Hex(0x5AA4F7), pal::kAccentDark, double(y - 1) / (H - 3));
    });
    w.Save(c, "progressbar.bmp", false, Flat(Hex(0xE9EFF6)));
}

void DialogButtons(Writer& w) {
    // Narrow enough that two buttons leave room for a check box label at the left of a small dialog.
    const int c3 = 22, H = 26;
    // Three states stacked from top to bottom, told apart by their gradient and outline. Each has
    // a third of its 66 pixels for either end and for the stretchable middle.
    Canvas c(3 * c3, 3 * H);
    Box(c.cr, 0, 0, 3 * c3, H, 3, pal::kWhite, Hex(0xE9EFF7), Hex(0xA7B9D1));
    Box(c.cr, 0, H, 3 * c3, H, 3, Hex(0xF4F9FF), Hex(0xDCEAFB), pal::kAccent);
    Box(c.cr, 0, 2 * H, 3 * c3, H, 3, Hex(0xCFE0F6), Hex(0xDDE9F8), pal::kAccentDark);
    w.Save(c, "button.bmp", true, Flat(pal::kFace));
}

void SearchButton(Writer& w) {
    const int S = 22;
    Canvas c(3 * S, S);
    cairo_t* cr = c.cr;
    for (int i = 0; i < 3; ++i) {
        double x = i * S;
        // The first state is the bare glyph without a frame.
        if (i > 0) Box(cr, x + 1, 1, S - 2, S - 2, 3, i == 1 ? Hex(0xF3F8FE) : pal::kDownFill,
                       i == 1 ? pal::kHotFill : Hex(0xD4E3F6), i == 1 ? pal::kHotLine : pal::kDownLine);
        // Moves the glyph half a pixel down and right in the last state, so that it appears to
        // give way when pressed.
        double o = i == 2 ? 0.5 : 0;
        Set(cr, pal::kGlyph);
        cairo_set_line_width(cr, 1.8);
        cairo_arc(cr, x + 9.5 + o, 9.5 + o, 4.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        Line(cr, x + 12.8 + o, 12.8 + o, x + 16.5 + o, 16.5 + o, pal::kGlyph, 2.2);
    }
    // A 22-pixel button centred on the 32-pixel strip of TitleBar2 starts at row 5, and 30 is the
    // divisor used for that strip's gradient.
    w.Save(c, "btn_search.bmp", true, [](int, int y) { return Mix(Hex(0xF4F7FB), Hex(0xE3EAF4), (y + 5) / 30.0); });
}

// The program icon: an azure tile with a white star on an amber orbit, drawn on a 256-unit
// grid and scaled, so every size shows the same picture. Transparent outside the tile.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WriteProgramIcon(const std::string& folder, int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr;
    const double k = size / 256.0;
    // From here on coordinates and line widths are in units of the 256 grid. A width of 14 at size
    // 16 is therefore less than one real pixel, which is why small sizes get thicker strokes
    // below.
    cairo_scale(cr, k, k);
    // Small sizes keep a wider edge so the tile does not blur into the panel behind it.
    const double inset = size <= 24 ? 8 : 12;
    // The tile stays centred whatever the inset is, since the same amount is taken off at both
    // ends.
    const double side = 256 - 2 * inset;
    RoundRect(cr, inset, inset, side, side, 52);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, inset, 0, inset + side);
    const Rgb top = Mix(pal::kAccent, pal::kWhite, 0.18);
    cairo_pattern_add_color_stop_rgb(fill, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(fill, 1, pal::kAccentDark.r / 255.0, pal::kAccentDark.g / 255.0,
                                     pal::kAccentDark.b / 255.0);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    // The context still refers to the gradient, so releasing it here is fine.
    cairo_pattern_destroy(fill);
    Set(cr, Mix(pal::kAccentDark, pal::kText, 0.35));
    cairo_set_line_width(cr, size <= 24 ? 14 : 8);
    cairo_stroke(cr);
    // A soft sheen over the upper half.
    RoundRect(cr, inset + 10, inset + 8, side - 20, side * 0.45, 44);
    // At this low opacity the white only lightens the gradient beneath, so it must be drawn after
    // the tile and before the figures.
    Set(cr, pal::kWhite, 0.16);
    cairo_fill(cr);
    // The orbit: an amber ring tilted around the star, broken where the star passes over it.
    cairo_save(cr);
    cairo_translate(cr, 128, 140);
    cairo_rotate(cr, -0.35);
    // Squashes the circle of radius 92 to an ellipse about 35 high. Because the rotation was
    // applied before the scale, the ellipse is flattened along its own tilted axis and not
    // vertically.
    cairo_scale(cr, 1.0, 0.38);
    cairo_new_path(cr);
    // Leaves out 0.3 times pi around angle 0, which opens the ring by 54 degrees at its right end.
    cairo_arc(cr, 0, 0, 92, 0.15 * M_PI, 1.85 * M_PI);
    // Path points are already converted when they are added, so the ellipse survives the restore.
    // The stroke then runs without the squashing and has the same thickness all around.
    cairo_restore(cr);
    Set(cr, pal::kAmber);
    cairo_set_line_width(cr, size <= 24 ? 22 : 14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The star.
    Star(cr, 128, 132, size <= 24 ? 92 : 84, size <= 24 ? 42 : 36);
    Set(cr, pal::kWhite);
    cairo_fill_preserve(cr);
    // The partly transparent outline is centred on the star's edge, so it darkens the star's rim
    // and the tile next to it alike.
    Set(cr, Mix(pal::kAccentDark, pal::kText, 0.2), 0.55);
    cairo_set_line_width(cr, size <= 24 ? 6 : 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // A small amber planet on the orbit's near side.
    Disc(cr, 196, 178, size <= 24 ? 22 : 16, pal::kAmber);
    cairo_surface_flush(c.surface);
    // The size is part of the name, so the images of one run don't overwrite each other.
    const std::string path = folder + "xingyoufang-" + std::to_string(size) + ".png";
    // PNG keeps the alpha channel, so neither a key colour nor a background colour is needed here.
    return cairo_surface_write_to_png(c.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The options dialog's page images, 18 x 22 each, side by side: "常规" (a sliders panel) and
// "表单管理" (a card with a user and two form fields).
bool WriteOptionsTreeImages(const std::string& folder) {
    const int W = 18, H = 22;
    Canvas c(2 * W, H);
    cairo_t* cr = c.cr;
    // General: three slider tracks with their knobs.
    Box(cr, 1.5, 3.5, 15, 15, 3, pal::kWhite, Hex(0xE4ECF7), pal::kFrameLine);
    // The knobs sit at different places along tracks that run from 4.5 to 13.5, so the panel looks
    // like settings in use.
    const double knobs[3] = {6, 11.5, 8.5};
    for (int i = 0; i < 3; ++i) {
        const double y = 7.5 + 4 * i;
        Line(cr, 4.5, y, 13.5, y, pal::kShadow, 1.4);
        // The knob covers its track because it is drawn after it; the middle one alone takes the
        // accent colour.
        Disc(cr, knobs[i], y, 1.9, i == 1 ? pal::kAccent : pal::kGlyph);
    }
    // Forms: a card, a user's head and shoulders, two field lines.
    const double x = W;
    Box(cr, x + 1.5, 3.5, 15, 15, 3, pal::kWhite, Hex(0xE4ECF7), pal::kFrameLine);
    Disc(cr, x + 6, 8.5, 2.1, pal::kAccent);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 3.2, 14.5);
    cairo_curve_to(cr, x + 3.2, 10.8, x + 8.8, 10.8, x + 8.8, 14.5);
    cairo_close_path(cr);
    Set(cr, pal::kAccent);
    cairo_fill(cr);
    Line(cr, x + 10.5, 8.5, x + 14, 8.5, pal::kGlyph, 1.4);
    Line(cr, x + 10.5, 12.5, x + 14, 12.5, pal::kGlyph, 1.4);
    Line(cr, x + 4, 16.2, x + 14, 16.2, pal::kShadow, 1.2);
    cairo_surface_flush(c.surface);
    const std::string path = folder + "options-tree.png";
    return cairo_surface_write_to_png(c.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string Colour(Rgb c) {
    char buf[16];
    // The ini file wants the channels in the reverse order, blue first: kText 0x1B2B44 is written
    // as $00442B1B. That makes 9 characters, so the buffer of 16 has room to spare for channels
    // from 0 to 255.
    std::snprintf(buf, sizeof buf, "$00%02X%02X%02X", c.b, c.g, c.r);
    return buf;
}

bool WriteIni(const std::string& path) {
    // The colours come from the palette used for the bitmaps, so the text file can't drift away
    // from the drawn skin.
    std::string text = "[Font]\r\nName=Noto Sans CJK SC\r\nSize=9\r\nColor=" + Colour(pal::kText) +
                       "\r\n\r\n[Color]\r\nFace=" + Colour(pal::kFace) + "\r\nShadow=" + Colour(pal::kShadow) +
                       "\r\nLight=" + Colour(pal::kWhite) + "\r\nMenuShadow=" + Colour(pal::kMenuShadow) +
                       "\r\nMenuFace=" + Colour(pal::kWhite) + "\r\n";
    // Binary mode keeps the explicit CR LF pairs exactly as they are written above.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the general argument check, because this form has three arguments and would be
    // turned away there.
    if (argc == 3 && std::string(argv[1]) == "--icon") {
        std::string folder = argv[2];
        // An empty name is left alone: adding a slash would turn the current folder into the root
        // folder.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        int failures = 0;
        // A size that can't be written doesn't end the loop, so one run reports everything that
        // went wrong.
        for (int size : kIconSizes)
            if (!WriteProgramIcon(folder, size)) {
                std::fprintf(stderr, "skingen: cannot write %sxingyoufang-%d.png\n", folder.c_str(), size);
                ++failures;
            }
        if (!WriteOptionsTreeImages(folder)) {
            std::fprintf(stderr, "skingen: cannot write %soptions-tree.png\n", folder.c_str());
            ++failures;
        }
        return failures == 0 ? 0 : 1;
    }
    // Wrong usage returns 2 and a failed write returns 1, so a calling script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen OUTPUT_FOLDER | skingen --icon OUTPUT_FOLDER\n");
        return 2;
    }
    // The folder must already exist, since nothing here creates it; otherwise opening the files
    // fails and each of them is reported.
    Writer w{argv[1]};
    if (!w.folder.empty() && w.folder.back() != '/') w.folder += '/';
    // The bitmaps don't depend on one another: each function draws on a canvas of its own and
    // shares only the writer, so their order doesn't matter.
    StatusBar(w);
    TitleBar(w);
    TitleBar2(w);
    Toolbar(w);
    TabBar(w);
    Frame(w);
    WindowButtons(w);
    MainIcons(w, false);
    MainIcons(w, true);
    ButtonFrames(w);
    Splitter(w);
    Tabs(w, true);
    Tabs(w, false);
    TabButtons(w);
    SmallIcons(w);
    ItemHighlight(w, "bg_item.bmp", 24);
    ProgressBar(w);
    DialogButtons(w);
    ItemHighlight(w, "bg_menuitem.bmp", 24);
    SearchButton(w);
    // Written even when bitmaps have failed, and its own failure goes into the same count that
    // decides the exit code.
    if (!WriteIni(w.folder + "default.ini")) {
        std::fprintf(stderr, "skingen: cannot write %sdefault.ini\n", w.folder.c_str());
        ++w.failures;
    }
    return w.failures == 0 ? 0 : 1;
}
