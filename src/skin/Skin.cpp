/*
 * Loads a skin's bitmaps and settings and paints window frames, captions, buttons and text from
 * them with cairo. Each bitmap is checked, decoded and kept as two surfaces, one opaque and one
 * with magenta made transparent. The painting functions pick cells out of those bitmaps and pass
 * them to DrawSlice, which does the scaling. LoadSkin fills the single shared Skin that TheSkin
 * returns.
 */
#include "skin/Skin.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "platform/ProgramLayout.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace xyf {

namespace {

[[noreturn]] void ThrowInvalid() { throw Error("Bitmap image is not valid"); }

// Reads a little-endian number, so bytes 34 12 give 0x1234. The range is not checked here; callers
// test the size of the data first.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The image library shows what it could read of a cut-off file; a bitmap is only valid whole.
bool UncompressedBitsFit(const std::string& b) {
    // The last field read below, the compression, ends at byte 34.
    if (b.size() < 34) return false;
    std::uint32_t headerSize = Le(b, 14, 4);
    if (headerSize < 40) return true;  // old core header: left to the image library
    std::uint32_t compression = Le(b, 30, 4);
    // 0 is plain RGB and 3 is RGB with bit masks. For other kinds the data size does not follow
    // from the dimensions, so the image library decides.
    if (compression != 0 && compression != 3) return true;
    std::uint64_t width = static_cast<std::int32_t>(Le(b, 18, 4)) < 0 ? 0 : Le(b, 18, 4);
    auto height = static_cast<std::int32_t>(Le(b, 22, 4));
    // A negative height marks rows stored top to bottom. Widening before negating keeps the lowest
    // 32-bit value from overflowing.
    std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    std::uint64_t bits = Le(b, 28, 2);
    // Bitmap rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16
    // bytes.
    std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return Le(b, 10, 4) + rowBytes * rows <= b.size();
}

struct PixbufDeleter {
    void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
// A loader must be closed before its last reference goes, also when FromFile throws halfway.
struct LoaderDeleter {
    void operator()(GdkPixbufLoader* l) const {
        gdk_pixbuf_loader_close(l, nullptr);
        g_object_unref(l);
    }
};

}  // namespace

SkinBitmap SkinBitmap::FromFile(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    // Only Windows bitmaps count, whatever else the image library could read.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M' || !UncompressedBitsFit(bytes)) ThrowInvalid();
    std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type("bmp", nullptr));
    if (!loader) ThrowInvalid();
    GError* err = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &err);
    // GLib expects a null error pointer on the next call. The details are dropped, since each
    // failure ends in the same exception.
    if (err) g_clear_error(&err);
    ok = ok && gdk_pixbuf_loader_close(loader.get(), &err);
    if (err) g_clear_error(&err);
    GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!pb) ThrowInvalid();
    // The loader owns the pixbuf it returns, so a reference of our own is taken.
    std::unique_ptr<GdkPixbuf, PixbufDeleter> pixbuf(GDK_PIXBUF(g_object_ref(pb)));

    SkinBitmap b;
    b.width_ = gdk_pixbuf_get_width(pb);
    b.height_ = gdk_pixbuf_get_height(pb);
    const int channels = gdk_pixbuf_get_n_channels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    b.opaque_ = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, b.width_, b.height_);
    b.keyed_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, b.width_, b.height_);
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
    b.opaque_->flush();
    b.keyed_->flush();
    unsigned char* o = b.opaque_->get_data();
    unsigned char* k = b.keyed_->get_data();
    const int os = b.opaque_->get_stride(), ks = b.keyed_->get_stride();
    for (int y = 0; y < b.height_; ++y) {
        const guchar* row = src + static_cast<std::ptrdiff_t>(y) * stride;
        auto* orow = reinterpret_cast<std::uint32_t*>(o + static_cast<std::ptrdiff_t>(y) * os);
        auto* krow = reinterpret_cast<std::uint32_t*>(k + static_cast<std::ptrdiff_t>(y) * ks);
        for (int x = 0; x < b.width_; ++x) {
            const guchar* p = row + x * channels;
            std::uint32_t rgb = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            orow[x] = 0xFF000000u | rgb;
            // Pure magenta, 255 0 255, is the transparent colour. ARGB32 is premultiplied, so a
            // transparent pixel is zero in its colour bytes too.
            krow[x] = (p[0] == 255 && p[1] == 0 && p[2] == 255) ? 0u : (0xFF000000u | rgb);
        }
    }
    b.opaque_->mark_dirty();
    b.keyed_->mark_dirty();
    return b;
}

Rgb SkinBitmap::PixelAt(int x, int y) const {
    // Points outside the bitmap, or an empty one, give a default Rgb instead of reading past the
    // data.
    if (Empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    auto* row = reinterpret_cast<const std::uint32_t*>(opaque_->get_data() + static_cast<std::ptrdiff_t>(y) * opaque_->get_stride());
    std::uint32_t v = row[x];
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

SkinSizes Skin::Sizes() const {
    SkinSizes s;
    for (int i = 0; i < kSkinBitmapCount; ++i) s[i] = {bitmaps[i].Width(), bitmaps[i].Height()};
    return s;
}

Pango::FontDescription Skin::Font(bool bold) const {
    Pango::FontDescription fd;
    fd.set_family(settings.font.name.empty() ? "Sans" : settings.font.name);
    // Pango counts in fractions of a point, hence the scale. A size of 0 or less falls back to 9.
    fd.set_size((settings.font.size > 0 ? settings.font.size : 9) * Pango::SCALE);
    if (bold) fd.set_weight(Pango::WEIGHT_BOLD);
    return fd;
}

Skin& TheSkin() {
    static Skin skin;
    return skin;
}

void LoadSkinFrom(Skin& skin, const std::string& folder, const std::string& name) {
    // Folder and file name are joined as they are, so the separator must already be in one of
    // them. FromFile throws at the first bad bitmap, by which time the earlier ones are replaced
    // and the settings are still unread.
    for (int i = 0; i < kSkinBitmapCount; ++i) skin.bitmaps[i] = SkinBitmap::FromFile(folder + kSkinBitmapFiles[i]);
    ReadSkinIni(SkinIniPath(folder, name), skin.settings);
}

void LoadSkin(const std::string& name) { LoadSkinFrom(TheSkin(), SkinFolder(ThisProgram().resourceFolder, name), name); }

void DrawSlice(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& bmp, SkinRect src, SkinRect dst,
               bool transparent) {
    // Empty sources must stop here, since their sizes are divisors below.
    if (bmp.Empty() || src.Width() <= 0 || src.Height() <= 0 || dst.Width() <= 0 || dst.Height() <= 0) return;
    cr->save();
    cr->rectangle(dst.left, dst.top, dst.Width(), dst.Height());
    cr->clip();
    cr->translate(dst.left, dst.top);
    // After this one unit is one source pixel: a slice 10 wide drawn 40 wide gets a factor of 4.
    cr->scale(double(dst.Width()) / src.Width(), double(dst.Height()) / src.Height());
    auto pattern = Cairo::SurfacePattern::create(transparent ? bmp.Keyed() : bmp.Opaque());
    // Stretching repeats pixels as the bitmap functions do: no blur, no bleeding across slices.
    pattern->set_filter(Cairo::FILTER_NEAREST);
    pattern->set_extend(Cairo::EXTEND_PAD);
    // A pattern matrix maps drawing coordinates to the pattern, so the shift is positive: point 0,
    // 0 samples the pixel at src.left, src.top.
    Cairo::Matrix m = Cairo::translation_matrix(src.left, src.top);
    pattern->set_matrix(m);
    cr->set_source(pattern);
    cr->rectangle(0, 0, src.Width(), src.Height());
    cr->fill();
    cr->restore();
}

void DrawThreeSlice(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& bmp, int srcLeft, int srcWidth,
                    int srcTop, int srcHeight, SkinRect dst, bool transparent) {
    // The ends keep this width and the middle stretches. The division drops a remainder: a width
    // of 32 gives slices of 10 and leaves 2 columns unused. In a target narrower than two ends the
    // middle is empty and DrawSlice skips it.
    int c = srcWidth / 3;
    DrawSlice(cr, bmp, {srcLeft, srcTop, srcLeft + c, srcTop + srcHeight}, {dst.left, dst.top, dst.left + c, dst.bottom},
              transparent);
    DrawSlice(cr, bmp, {srcLeft + c, srcTop, srcLeft + 2 * c, srcTop + srcHeight},
              {dst.left + c, dst.top, dst.right - c, dst.bottom}, transparent);
    DrawSlice(cr, bmp, {srcLeft + 2 * c, srcTop, srcLeft + 3 * c, srcTop + srcHeight},
              {dst.right - c, dst.top, dst.right, dst.bottom}, transparent);
}

void SetSourceColour(const Cairo::RefPtr<Cairo::Context>& cr, ColourValue c, Rgb fallback) {
    Rgb rgb = ColourToRgb(c).value_or(fallback);
    cr->set_source_rgb(rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0);
}

void FillRect(const Cairo::RefPtr<Cairo::Context>& cr, SkinRect r, ColourValue c) {
    // A value that has no RGB form paints nothing here, whereas SetSourceColour would use its
    // fallback.
    if (r.Width() <= 0 || r.Height() <= 0 || !ColourToRgb(c)) return;
    cr->save();
    SetSourceColour(cr, c);
    cr->rectangle(r.left, r.top, r.Width(), r.Height());
    cr->fill();
    cr->restore();
}

void DrawFocusMark(const Cairo::RefPtr<Cairo::Context>& cr, SkinRect r, ColourValue colour) {
    if (r.Width() <= 1 || r.Height() <= 1) return;
    cr->save();
    SetSourceColour(cr, colour);
    cr->set_line_width(1);
    cr->set_dash(std::vector<double>{1, 1}, 0);
    // Half-pixel offsets put the 1-pixel line on whole pixels: for a rectangle from 0 to 10 it
    // runs at 0.5 and 9.5, inside the edges.
    cr->rectangle(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    cr->stroke();
    cr->restore();
}

void DrawSkinText(const Cairo::RefPtr<Cairo::Context>& cr, const Pango::FontDescription& font, ColourValue colour,
                  const std::string& text, SkinRect r, int align, bool ellipsize) {
    if (text.empty() || r.Width() <= 0 || r.Height() <= 0) return;
    auto layout = Pango::Layout::create(cr);
    layout->set_font_description(font);
    layout->set_text(text);
    if (ellipsize) {
        layout->set_width(r.Width() * PANGO_SCALE);
        layout->set_ellipsize(Pango::ELLIPSIZE_END);
    }
    int tw = 0, th = 0;
    // Measured after the ellipsis is set, so alignment uses the shortened text.
    layout->get_pixel_size(tw, th);
    int x = r.left;
    // Text 40 wide in a rectangle from 0 to 100 starts at 30 when centred and at 60 when
    // right-aligned; other values of align mean left.
    if (align == 1) x = r.left + (r.Width() - tw) / 2;
    else if (align == 2) x = r.right - tw;
    int y = r.top + (r.Height() - th) / 2;
    cr->save();
    // Text larger than the rectangle is cut off at its edges.
    cr->rectangle(r.left, r.top, r.Width(), r.Height());
    cr->clip();
    SetSourceColour(cr, colour);
    cr->move_to(x, y);
    layout->show_in_cairo_context(cr);
    cr->restore();
}

void PaintCaption(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int W, const FramePaintState& st) {
    if (st.fullScreen) return;
    const FrameMetrics m = skin.Metrics();
    if (m.captionHeight <= 0 || W <= 0) return;
    const SkinBitmap& bar = skin[kBgTitlebar];
    auto targets = CaptionSliceTargets(m, W);
    for (int i = 0; i < 3; ++i) DrawSlice(cr, bar, {i * m.captionEndSlice, 0, (i + 1) * m.captionEndSlice, m.captionHeight}, targets[i], false);
    auto cells = CaptionButtonTargets(m, W, st.dialogStyle);
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        // The column depends on the button and on whether the window is maximised, the row on
        // which button is hot or pressed.
        int col = CaptionButtonColumn(i, st.maximised), row = CaptionButtonRow(i, st.hotButton, st.pressedButton);
        DrawSlice(cr, skin[kBtnWindow], {col * m.captionButtonWidth, row * m.captionButtonHeight, (col + 1) * m.captionButtonWidth, (row + 1) * m.captionButtonHeight}, cells[i], true);
    }
    if (!st.dialogStyle && st.icon) {
        cr->save();
        // The icon is placed as 16 pixels high, one pixel above the middle: a caption of 28 puts
        // it at y 5.
        cr->set_source(st.icon, 5, (m.captionHeight - 16) / 2 - 1);
        cr->paint();
        cr->restore();
    }
    DrawSkinText(cr, skin.Font(true), skin.settings.font.colour, st.title,
                 {CaptionTitleLeft(st.dialogStyle), 0, W, m.captionHeight}, 0);
}

void PaintFrame(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int W, int H, const FramePaintState& st) {
    if (st.fullScreen) return;
    PaintCaption(cr, skin, W, st);
    const FrameMetrics m = skin.Metrics();
    auto tiles = FrameTileTargets(m, W, H);
    // The frame bitmap is a row of seven square tiles: with a border of 4, tile 2 covers x 8 to
    // 12.
    for (int i = 0; i < 7; ++i) DrawSlice(cr, skin[kFrame], {i * m.borderWidth, 0, (i + 1) * m.borderWidth, m.borderWidth}, tiles[i], false);
}

void PaintDialogButton(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int w, int h, int overIndex,
                       int downIndex, const std::string& caption, ColourValue face) {
    // Painted first, because the face shows through the transparent parts of the button bitmap.
    FillRect(cr, {0, 0, w, h}, face);
    const SkinBitmap& b = skin[kButton];
    // The bitmap is a grid of three slices by three state rows. Passing 3 * c below makes
    // DrawThreeSlice arrive at the same slice width.
    const int c = b.Width() / 3, rowH = b.Height() / 3, row = DialogButtonRow(overIndex, downIndex);
    DrawThreeSlice(cr, b, 0, 3 * c, row * rowH, rowH, {0, 0, w, h}, true);
    // Taking 2 off the height lifts the centred caption by one pixel.
    DrawSkinText(cr, skin.Font(), skin.settings.font.colour, caption, {0, 0, w, h - 2}, 1);
}

}  // namespace xyf
