/*
 * Measures and paints menu items from the process-wide skin and styles the GTK menu around them.
 * StyleSkinMenu prepares a menu, while the item classes call MeasureSkinMenuItem for their size
 * and PaintSkinMenuItem for each draw. Items and the menu's edge read TheSkin() afresh every time,
 * but the style sheet follows a new skin only when StyleSkinMenu is called again.
 */
#include "skin/SkinMenuItem.h"

#include "skin/Skin.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <cstdio>

namespace xyf {

namespace {

std::string CssColour(ColourValue c, Rgb fallback) {
    Rgb rgb = ColourToRgb(c).value_or(fallback);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    return buf;
}

// The system's colour for greyed text.
constexpr int kGrayTextIndex = 17;

// One cell of the image list, greyed and faded for a disabled item.
void DrawMenuImage(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& list, int image, int x, int y,
                   bool disabled) {
    // Cells are squares as high as the list. With a 64 x 16 list, image 3 ends at 64 and fits;
    // image 4 would end at 80 and is not drawn.
    const int size = list.Height();
    if (list.Empty() || size <= 0 || (image + 1) * size > list.Width()) return;
    if (!disabled) {
        DrawSlice(cr, list, {image * size, 0, (image + 1) * size, size}, {x, y, x + size, y + size}, true);
        return;
    }
    // Greying happens on a separate transparent surface, so that it changes the icon's pixels and
    // not the menu background already painted under it.
    auto grey = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
    {
        auto g = Cairo::Context::create(grey);
        DrawSlice(g, list, {image * size, 0, (image + 1) * size, size}, {0, 0, size, size}, true);
    }
    // Cairo must finish its drawing before the pixels are touched directly, and mark_dirty
    // afterwards tells it that they changed.
    grey->flush();
    unsigned char* data = grey->get_data();
    const int stride = grey->get_stride();
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            unsigned char* px = data + row * stride + col * 4;  // premultiplied B, G, R, A
            // The weights add up to 100, so the result never exceeds the largest channel and stays
            // within alpha, as premultiplied pixels require. B 200, G 100, R 50 give 96.
            const int lum = (px[0] * 11 + px[1] * 59 + px[2] * 30) / 100;
            px[0] = px[1] = px[2] = static_cast<unsigned char>(lum);
        }
    grey->mark_dirty();
    cr->save();
    cr->set_source(grey, x, y);
    cr->paint_with_alpha(0.45);
    cr->restore();
}

// The submenu arrow at an item's right end, as the platform adds it to owner-drawn items.
constexpr int kSubmenuArrowRoom = 12;

}  // namespace

// One provider serves the whole screen and is added once; later calls only replace its text.
void StyleSkinMenu(Gtk::Menu& menu) {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    static std::string loaded;
    auto screen = Gdk::Screen::get_default();
    if (!screen) return;
    if (!provider) {
        provider = Gtk::CssProvider::create();
        Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    const SkinColours& c = TheSkin().settings.colours;
    // One pixel of room around the items for the menu's edge, drawn below.
    const std::string css = "menu.xyf-menu, .xyf-menu { padding: 1px; margin: 0; border: none; background-color: " +
                            CssColour(c.menuFace, {255, 255, 255}) + "; }\n" +
                            ".xyf-menu menuitem { padding: 0; margin: 0; min-height: 0; }\n";
    if (css != loaded) {
        // Remembered before loading, so text that fails to parse is not tried again until a colour
        // changes it.
        loaded = css;
        try {
            provider->load_from_data(css);
        } catch (const Glib::Error&) {
            // The platform's menu look stays; the items paint themselves anyway.
        }
    }
    // The class also marks menus that already have the draw handler, which would otherwise be
    // connected twice. The check comes after the style sheet update, so a repeated call still
    // refreshes the colours.
    if (menu.get_style_context()->has_class("xyf-menu")) return;
    menu.get_style_context()->add_class("xyf-menu");
    // The menu's edge in the skin's shadow colour, around the items, as the platform frames
    // owner-drawn menus.
    menu.signal_draw().connect(
        [&menu](const Cairo::RefPtr<Cairo::Context>& cr) {
            const int w = menu.get_allocated_width(), h = menu.get_allocated_height();
            cr->save();
            SetSourceColour(cr, TheSkin().settings.colours.shadow, {128, 128, 128});
            cr->set_line_width(1);
            // The half-pixel offset puts a line of width 1 exactly on the outermost pixels: at w =
            // 100 it covers columns 0 and 99.
            cr->rectangle(0.5, 0.5, w - 1, h - 1);
            cr->stroke();
            cr->restore();
            // False leaves the draw signal unhandled. The handler is connected to run after the
            // default one, so the edge lands on top of the menu's own drawing.
            return false;
        },
        true);
}

SkinSize MeasureSkinMenuItem(const Gtk::Widget& item, bool separator, const std::string& caption, bool hasSubmenu) {
    const Skin& skin = TheSkin();
    int textWidth = 0;
    if (!separator && !caption.empty()) {
        // Creating a layout needs a non-const widget, while the size queries that lead here are
        // const. The font must be the one PaintSkinMenuItem draws with, or the caption would not
        // fit its measured width.
        auto layout = const_cast<Gtk::Widget&>(item).create_pango_layout(caption);
        layout->set_font_description(skin.Font());
        int h = 0;
        layout->get_pixel_size(textWidth, h);
    }
    SkinSize size = MeasureMenuItem(separator, textWidth, skin[kBgMenuitem].Height());
    if (hasSubmenu) size.width += kSubmenuArrowRoom;
    return size;
}

// Paints from back to front: face, icon column, highlight, image, caption, arrow. A separator ends
// after its line, so it gets none of the later layers.
void PaintSkinMenuItem(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& item, const MenuItemState& state,
                       const std::string& caption, bool hasSubmenu) {
    const Skin& skin = TheSkin();
    const int W = item.get_allocated_width(), H = item.get_allocated_height();
    const SkinBitmap& highlight = skin[kBgMenuitem];
    const SkinBitmap& images = skin[kIco1];
    const MenuItemPaint p = LayOutMenuItem(state, {0, 0, W, H}, highlight.Height(), images.Height());
    FillRect(cr, p.face, skin.settings.colours.menuFace);
    FillRect(cr, p.iconColumn, skin.settings.colours.menuShadow);
    if (p.separator) {
        FillRect(cr, *p.separator, skin.settings.colours.menuShadow);
        return;
    }
    if (p.highlight) {
        const int c = highlight.Width() / 3;
        // Passing 3 * c rather than the full width keeps the three columns equal: a bitmap 20 wide
        // gives c = 6 and uses 18 pixels.
        DrawThreeSlice(cr, highlight, 0, 3 * c, 0, highlight.Height(), *p.highlight, false);
    }
    // A negative image means none and must be stopped here, since DrawMenuImage checks only the
    // upper end.
    if (p.image >= 0) DrawMenuImage(cr, images, p.image, p.imageLeft, p.imageTop, p.imageDisabled);
    const ColourValue colour = p.textGrey ? SystemColour(kGrayTextIndex) : skin.settings.font.colour;
    DrawSkinText(cr, skin.Font(), colour, caption, p.text, 0);
    if (hasSubmenu) {
        // The arrow spans W - 10 to W - 6, inside the 12 pixels that MeasureSkinMenuItem adds, and
        // takes the caption's colour so that both grey together.
        const double cx = W - 8, cy = H / 2.0;
        SetSourceColour(cr, colour);
        cr->move_to(cx - 2, cy - 4);
        cr->line_to(cx + 2, cy);
        cr->line_to(cx - 2, cy + 4);
        cr->close_path();
        cr->fill();
    }
}

}  // namespace xyf
