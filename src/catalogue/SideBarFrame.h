#pragma once
#include <optional>

namespace xyf {

// The side bar's frame without widgets: docked or floating, expanded or collapsed, the header's
// two buttons, the splitter strip along the right edge with its button, dragging the right edge,
// auto-hide while floating, and full screen. The widget feeds events and reads the state back.
class SideBarFrame {
public:
    struct Skin {
        int stripWidth = 0;     // btn_split.bmp width
        int buttonHeight = 0;   // btn_split.bmp height / 7
        int titleBarWidth = 0;  // bg_titlebar2.bmp width
    };
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    struct IconPlace {
        int icon = 0, x = 0, y = 0;
    };
    struct SearchBoxPlace {
        int left = 0, width = 0;
    };

    // Expanded at the given width; floating (auto-hide) when autoSide is set.
    SideBarFrame(const Skin& skin, int width, bool autoSide);

    bool Docked() const { return docked_; }
    bool Expanded() const { return expanded_; }
    int Width() const { return width_; }
    // The header, title bar and tree show exactly while expanded.
    bool HeaderVisible() const { return expanded_; }
    bool Timer1Running() const { return timer1_; }  // polls the hot splitter button
    bool Timer3Running() const { return timer3_; }  // auto-hide poll
    bool PaintBoxVisible() const { return !docked_; }
    int SplitHotIndex() const { return splitHot_; }
    int SplitDownIndex() const { return splitDown_; }

    // Header: 0 the collapse button, 1 the pin button, -1 elsewhere.
    static int HeaderIndex(int x, int y, int width, int height);
    static Box HeaderButtonBox(int index, int width, int height);
    // The image-list icon of a header button and where it goes (one pixel further while down).
    IconPlace HeaderIcon(int index, int width, int height, int downIndex) const;
    // A release on the header with its down index. The pin button gives the AutoSide value to
    // write (true when now floating); the collapse button and nothing give none.
    std::optional<bool> HeaderRelease(int downIndex);

    // Splitter strip, in side-bar coordinates; the side bar is Width() wide and height high.
    int ButtonTop(int height) const { return (height - skin_.buttonHeight) / 2; }
    int SplitButtonAt(int x, int y, int height) const;
    // The btn_split.bmp row drawn in the button's place.
    int SplitterRow() const;
    // A client-area point of the strip that the hit test answers as the right border.
    bool IsRightBorder(int y, int height) const;
    // Each returns true when the strip must be repainted.
    bool MouseMove(int x, int y, int height);
    bool Timer1Tick(int x, int y, int height);
    bool MouseDown();
    bool MouseUp();

    // Auto-hide tick with the cursor's x in side-bar coordinates; true when it collapsed.
    bool Timer3Tick(int cursorX);

    // Dragging the right edge: expanded widths must exceed bg_titlebar2's width.
    bool CanResize(int newWidth) const;
    void Resized(int newWidth);
    SearchBoxPlace SearchBox(int titleBarWidth) const;

    // Expanding gives back exactly the width the side bar had when it collapsed; expanding an
    // expanded side bar changes nothing.
    void SetExpanded(bool expanded);
    void EnterFullScreen();
    void LeaveFullScreen();

private:
    void SetSplitHot(int index);

    Skin skin_;
    int width_;
    int expandedWidth_;
    bool docked_;
    bool expanded_ = true;
    bool timer1_ = false;
    bool timer3_;
    bool expandedBeforeFullScreen_ = false;
    int splitHot_ = -1;
    int splitDown_ = -1;
};

}  // namespace xyf
