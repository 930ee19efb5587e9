#pragma once
#include "skin/SkinFiles.h"
#include "skin/SkinGeometry.h"
#include "skin/SkinIni.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <pangomm/fontdescription.h>

#include <array>
#include <string>

namespace xyf {

// One skin bitmap, kept twice: as it is, and with magenta (255, 0, 255) made transparent.
class SkinBitmap {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // The colour of one pixel (for bitmaps that name a colour by their content).
    Rgb PixelAt(int x, int y) const;

    // Reads a BMP file. Throws Error "Cannot open file "%s". %s" when it cannot be read and
    // "Bitmap image is not valid" when it is not a bitmap.
    static SkinBitmap FromFile(const std::string& path);

    const Cairo::RefPtr<Cairo::ImageSurface>& Opaque() const { return opaque_; }
    const Cairo::RefPtr<Cairo::ImageSurface>& Keyed() const { return keyed_; }

private:
    int width_ = 0, height_ = 0;
    Cairo::RefPtr<Cairo::ImageSurface> opaque_, keyed_;
};

// The process-wide skin: 20 bitmaps, the font and five colours. Empty until a skin is loaded.
struct Skin {
    std::array<SkinBitmap, kSkinBitmapCount> bitmaps;
    SkinSettings settings;

    const SkinBitmap& operator[](SkinBitmapId id) const { return bitmaps[id]; }
    SkinSizes Sizes() const;
    FrameMetrics Metrics() const { return MetricsFromSizes(Sizes()); }
    Pango::FontDescription Font(bool bold = false) const;
};

Skin& TheSkin();

// Loads skin `name` from the program folder into TheSkin().
void LoadSkin(const std::string& name);
// Loads a skin folder into `skin`: the bitmaps in order, then the INI file. A bitmap that cannot
// be loaded throws; the ones before it keep their new content, the rest keep their old content
// and the INI file is not read. A bad colour throws with the keys before it applied.
void LoadSkinFrom(Skin& skin, const std::string& folder, const std::string& name);

// Drawing. Rectangles are left/top inclusive, right/bottom exclusive; a source slice is
// stretched to its target. Empty bitmaps and empty rectangles draw nothing.
void DrawSlice(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& bmp, SkinRect src, SkinRect dst,
               bool transparent);
// Three equal columns of a row band [top, top + height) stretched across dst: ends copied, middle stretched.
void DrawThreeSlice(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& bmp, int srcLeft, int srcWidth,
                    int srcTop, int srcHeight, SkinRect dst, bool transparent);
void SetSourceColour(const Cairo::RefPtr<Cairo::Context>& cr, ColourValue c, Rgb fallback = {});
void FillRect(const Cairo::RefPtr<Cairo::Context>& cr, SkinRect r, ColourValue c);

// The skinned window's frame: the caption strip and the border, as a window of W x H shows them.
struct FramePaintState {
    bool dialogStyle = true;
    bool maximised = false;
    bool fullScreen = false;
    int hotButton = -1, pressedButton = -1;
    std::string title;
    Cairo::RefPtr<Cairo::ImageSurface> icon;  // windows without the dialog style
};
void PaintCaption(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int W, const FramePaintState& st);
void PaintFrame(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int W, int H, const FramePaintState& st);

// A dialog button of size w x h in the given state; `face` fills it first.
void PaintDialogButton(const Cairo::RefPtr<Cairo::Context>& cr, const Skin& skin, int w, int h, int overIndex,
                       int downIndex, const std::string& caption, ColourValue face);

// The keyboard focus on a control: a dotted line just inside r.
void DrawFocusMark(const Cairo::RefPtr<Cairo::Context>& cr, SkinRect r, ColourValue colour);

// Text on one line in the skin font, vertically centred in r; align 0 left, 1 centre, 2 right.
// With `ellipsize`, text wider than r ends in "…" at a character boundary instead of being cut.
void DrawSkinText(const Cairo::RefPtr<Cairo::Context>& cr, const Pango::FontDescription& font, ColourValue colour,
                  const std::string& text, SkinRect r, int align, bool ellipsize = false);

}  // namespace xyf
