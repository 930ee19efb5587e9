/*
 * Loads the default skin, whole or damaged, and paints with it into memory images whose pixels are
 * then checked. The load tests rely on the order inside LoadSkinFrom: bitmaps by index, then the
 * ini file key by key, where a failure keeps what came before it. SkinCopy gives a test its own
 * folder to damage, and LoadError turns the exception into text while the caller can still inspect
 * the half-loaded skin. The paint tests compare a Surface with source pixels of the skin's
 * bitmaps, taking magenta as transparent.
 */
#include "platform/Error.h"
#include "skin/Skin.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <pangomm/init.h>

#include <filesystem>

namespace xyf {
namespace {

namespace fs = std::filesystem;

// Has to end with a path separator, because a file name is appended to it directly below.
const std::string kSkinSource = XYF_SKIN_SOURCE;

// A copy of the default skin that a test may damage.
struct SkinCopy {
    test::TempDir dir;
    SkinCopy() {
        // copy_file accepts regular files, so a subfolder in the skin would make this throw.
        for (const auto& e : fs::directory_iterator(kSkinSource)) fs::copy_file(e.path(), dir / e.path().filename().string());
    }
    std::string Folder() const { return dir.Path(); }
};

// An empty result means the load succeeded, so comparing with a message also catches a failure
// that did not happen. Exceptions of other types pass through and fail the test.
std::string LoadError(Skin& skin, const std::string& folder) {
    try {
        LoadSkinFrom(skin, folder, "default");
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(SkinLoad, DefaultSkinLoadsWholly) {
    Skin skin;
    LoadSkinFrom(skin, kSkinSource, "default");
    for (int i = 0; i < kSkinBitmapCount; ++i) EXPECT_FALSE(skin.bitmaps[i].Empty()) << kSkinBitmapFiles[i];
    FrameMetrics m = skin.Metrics();
    EXPECT_EQ(m.captionHeight, 30);
    EXPECT_EQ(m.captionEndSlice, m.borderWidth);  // so the painted caption buttons sit where the hit test finds them
    EXPECT_GT(m.captionButtonWidth, 0);
    EXPECT_GT(m.dialogButtonHeight, 0);
    // Layouts the drawing code relies on.
    EXPECT_EQ(skin[kFrame].Width(), 7 * skin[kFrame].Height());
    EXPECT_EQ(skin[kBtnMain].Width(), 11 * skin[kBtnMain].Height());
    EXPECT_EQ(skin[kBtnMainGray].Width(), skin[kBtnMain].Width());
    // Five columns and three rows, as CaptionButtonColumn and CaptionButtonRow count them; a
    // remainder would mean cells of uneven size.
    EXPECT_EQ(skin[kBtnWindow].Width() % 5, 0);
    EXPECT_EQ(skin[kBtnWindow].Height() % 3, 0);
    EXPECT_EQ(skin[kTabActive].Width(), 15);
    EXPECT_EQ(skin[kTabButton].Width() % 4, 0);
    EXPECT_EQ(skin[kIco1].Height(), 16);
    EXPECT_EQ(skin[kIco1].Width() % 16, 0);
    EXPECT_EQ(skin[kBtnSplit].Height() % 7, 0);
    EXPECT_EQ(skin[kProgressbar].Width() % 4, 0);
    EXPECT_EQ(skin[kBgTitlebar2].Width() % 2, 1);
    EXPECT_EQ(skin[kBgItem].PixelAt(0, 0), (Rgb{255, 255, 255}));  // the tree's background colour
    EXPECT_EQ(skin.settings.font.name, "Noto Sans CJK SC");
    EXPECT_EQ(skin.settings.font.size, 9);
    EXPECT_EQ(*ColourToRgb(skin.settings.colours.face), (Rgb{238, 242, 247}));
}

TEST(SkinLoad, MissingBitmapStopsThereAndSkipsTheIni) {
    SkinCopy copy;
    fs::remove(copy.dir / "tab_active.bmp");
    Skin skin;
    // Marks that reading the ini file would overwrite; finding both afterwards shows that loading
    // stopped before it.
    skin.settings.font.name = "before";
    skin.settings.colours.face = 12345;
    std::string err = LoadError(skin, copy.Folder());
    EXPECT_EQ(err, "Cannot open file \"" + copy.dir / "tab_active.bmp" + "\". No such file or directory");
    // Bitmaps before kTabActive are loaded; that one and those after it are still empty, as in a
    // new Skin.
    for (int i = 0; i < kSkinBitmapCount; ++i)
        EXPECT_EQ(skin.bitmaps[i].Empty(), i >= kTabActive) << kSkinBitmapFiles[i];
    EXPECT_EQ(skin.settings.font.name, "before");
    EXPECT_EQ(skin.settings.colours.face, 12345);
}

TEST(SkinLoad, LaterBitmapsKeepThePreviousSkin) {
    Skin skin;
    LoadSkinFrom(skin, kSkinSource, "default");
    const int oldWidth = skin[kIco1].Width();
    SkinCopy copy;
    // The text starts with BM, the signature of a bitmap, so rejecting it takes more than a look
    // at the first two bytes.
    test::WriteFile(copy.dir / "tab_button.bmp", "BM this is not a bitmap at all, just text");
    EXPECT_EQ(LoadError(skin, copy.Folder()), "Bitmap image is not valid");
    EXPECT_EQ(skin[kIco1].Width(), oldWidth);
}

TEST(SkinLoad, OnlyWindowsBitmapsAreValid) {
    test::TempDir dir;
    // A PNG under a bitmap's name, an empty file, and a bitmap cut short.
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\0');
    std::string bmp = test::ReadFile(kSkinSource + "frame.bmp");
    // The shortened bitmap keeps a genuine start, so it can be told from a good one just by what
    // is missing.
    for (const std::string& bytes : {png, std::string(), bmp.substr(0, 60)}) {
        test::WriteFile(dir / "x.bmp", bytes);
        try {
            SkinBitmap::FromFile(dir / "x.bmp");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Bitmap image is not valid");
        }
    }
}

TEST(SkinLoad, BadColourKeepsBitmapsAndEarlierKeys) {
    SkinCopy copy;
    // The bad value comes last: Name and Face have been applied by then and stay, while shadow is
    // still 0.
    test::WriteFile(copy.dir / "default.ini", "[Font]\r\nName=X\r\n[Color]\r\nFace=clRed\r\nShadow=shade\r\n");
    Skin skin;
    EXPECT_EQ(LoadError(skin, copy.Folder()), "'shade' is not a valid integer value");
    EXPECT_FALSE(skin[kBtnSearch].Empty());
    EXPECT_EQ(skin.settings.font.name, "X");
    EXPECT_EQ(*ColourToRgb(skin.settings.colours.face), (Rgb{255, 0, 0}));
    EXPECT_EQ(skin.settings.colours.shadow, 0);
}

// Pixels of an image surface, for probing what was painted.
struct Surface {
    Cairo::RefPtr<Cairo::ImageSurface> s;
    Cairo::RefPtr<Cairo::Context> cr;
    Surface(int w, int h, Rgb fill) {
        s = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, w, h);
        cr = Cairo::Context::create(s);
        cr->set_source_rgb(fill.r / 255.0, fill.g / 255.0, fill.b / 255.0);
        cr->paint();
    }
    Rgb At(int x, int y) {
        // Cairo may hold back drawing, so it has to be flushed before the memory is read directly.
        s->flush();
        // FORMAT_RGB24 keeps a pixel in a native 32-bit word as 0x00RRGGBB. Rows are stride bytes
        // apart, so y is applied to the byte pointer before the cast and x after it. Nothing
        // checks the range; x and y must lie inside the surface.
        auto v = reinterpret_cast<const std::uint32_t*>(s->get_data() + y * s->get_stride())[x];
        return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    }
};

bool IsKey(Rgb c) { return c == Rgb{255, 0, 255}; }

TEST(SkinPaint, CaptionButtonsAreSlicedAndKeyed) {
    Skin skin;
    LoadSkinFrom(skin, kSkinSource, "default");
    const FrameMetrics m = skin.Metrics();
    const int W = 300, H = 200;
    const SkinBitmap& btn = skin[kBtnWindow];
    const SkinBitmap& bar = skin[kBgTitlebar];
    for (int hot : {-1, 0}) {
        Surface out(W, H, {1, 2, 3});
        FramePaintState st;
        st.hotButton = hot;
        PaintFrame(out.cr, skin, W, H, st);
        SkinRect cell = CaptionButtonTargets(m, W, true)[0];
        // A hot button takes row 1 of the bitmap; the close button's column is 4, used for the
        // source pixel below.
        const int row = hot == 0 ? 1 : 0;
        int keyed = 0, drawn = 0;
        for (int y = 0; y < m.captionButtonHeight; ++y)
            for (int x = 0; x < m.captionButtonWidth; ++x) {
                Rgb src = btn.PixelAt(4 * m.captionButtonWidth + x, row * m.captionButtonHeight + y);
                Rgb got = out.At(cell.left + x, cell.top + y);
                if (IsKey(src)) {
                    // Transparent: the caption strip's middle slice shows through.
                    EXPECT_EQ(got, bar.PixelAt(m.captionEndSlice, cell.top + y)) << x << "," << y;
                    ++keyed;
                } else {
                    EXPECT_EQ(got, src) << x << "," << y;
                    ++drawn;
                }
            }
        // Both counts must be above zero, or one of the two branches above has checked nothing.
        EXPECT_GT(keyed, 0);
        EXPECT_GT(drawn, 0);
        // The border: left edge tile stretched down the side, bottom edge along the bottom.
        EXPECT_EQ(out.At(0, H / 2), skin[kFrame].PixelAt(0, 0));
        // The frame bitmap is a row of square tiles as wide as the border. Tile 5 is the bottom
        // edge, and its last row lands on the window's last row.
        EXPECT_EQ(out.At(W / 2, H - 1), skin[kFrame].PixelAt(5 * m.borderWidth, m.borderWidth - 1));
        // The client area is left alone.
        EXPECT_EQ(out.At(W / 2, H / 2), (Rgb{1, 2, 3}));
    }
}

TEST(SkinPaint, EmptySkinDrawsNothing) {
    Skin empty;
    Surface out(120, 80, {9, 9, 9});
    FramePaintState st;
    // This style has four caption buttons instead of one, so more of them have to cope with a
    // bitmap of no size.
    st.dialogStyle = false;
    st.title = "标题";
    st.hotButton = 0;
    PaintFrame(out.cr, empty, 120, 80, st);
    DrawSlice(out.cr, empty[kButton], {0, 0, 10, 10}, {0, 0, 50, 50}, true);
    DrawThreeSlice(out.cr, empty[kBgItem], 0, 0, 0, 0, {0, 0, 120, 24}, false);
    for (int y = 0; y < 80; y += 3)
        for (int x = 0; x < 120; x += 3) ASSERT_EQ(out.At(x, y), (Rgb{9, 9, 9})) << x << "," << y;
    EXPECT_EQ(empty.Metrics().captionHeight, 0);
}

TEST(SkinPaint, DialogButtonRowsFollowTheState) {
    Skin skin;
    LoadSkinFrom(skin, kSkinSource, "default");
    const SkinBitmap& b = skin[kButton];
    // Three state rows down and three slices across: w / 2 and c + 1 both fall in the middle
    // slice, which is why they can be compared.
    const int w = b.Width(), h = b.Height() / 3, c = w / 3;
    // A point on the middle slice's top edge line, away from any text.
    for (auto [over, down, row] : {std::tuple{-1, -1, 0}, {0, -1, 1}, {0, 0, 2}, {-1, 0, 0}}) {
        Surface out(w, h, {0, 0, 0});
        PaintDialogButton(out.cr, skin, w, h, over, down, "", skin.settings.colours.face);
        EXPECT_EQ(out.At(w / 2, 0), b.PixelAt(c + 1, row * h)) << over << "," << down;
        EXPECT_EQ(out.At(0, 0), *ColourToRgb(skin.settings.colours.face));  // keyed corner shows the face
    }
}

// A caption too wide for its room ends in "…" after whole characters: what is drawn is exactly
// some shorter start of it with "…" drawn in full, never a glyph cut at the edge.
TEST(SkinPaint, EllipsizedTextEndsWithWholeCharacters) {
    // Sets up the pangomm wrappers, which must happen before text is laid out through them.
    Pango::init();
    Skin skin;
    LoadSkinFrom(skin, kSkinSource, "default");
    const Glib::ustring text = "仙侠奇缘普通登录演示游戏";
    const int W = 200, H = 24;
    const SkinRect narrow{2, 0, 70, H};
    auto pixels = [](Surface& out) {
        out.s->flush();
        // Takes whole rows, stride padding included; the results are comparable because the
        // surfaces here are all the same size.
        return std::string(reinterpret_cast<const char*>(out.s->get_data()), out.s->get_stride() * H);
    };
    Surface cut(W, H, {255, 255, 255});
    DrawSkinText(cut.cr, skin.Font(), 0, text, narrow, 0, true);
    const std::string drawn = pixels(cut);
    int matched = -1;
    // ustring counts characters, not bytes, so substr cannot split one. The complete text is left
    // out, since it would need no ellipsis.
    for (Glib::ustring::size_type k = 0; k < text.size(); ++k) {
        Surface whole(W, H, {255, 255, 255});
        DrawSkinText(whole.cr, skin.Font(), 0, text.substr(0, k) + "…", {2, 0, W, H}, 0);
        if (pixels(whole) == drawn) matched = static_cast<int>(k);
    }
    // -1 would mean no match and 0 a bare ellipsis; at least one character has to be left before
    // it.
    EXPECT_GT(matched, 0);
    // Without ellipsizing the same room shows a glyph cut at its edge: no start of the text matches.
    Surface clipped(W, H, {255, 255, 255});
    DrawSkinText(clipped.cr, skin.Font(), 0, text, narrow, 0);
    EXPECT_NE(pixels(clipped), drawn);
}

}  // namespace
}  // namespace xyf
