#pragma once
#include "skin/MenuGeometry.h"

#include <cairomm/context.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <string>
#include <type_traits>
#include <utility>

namespace xyf {

// Owner-drawn menus: every item is measured and painted from the skin (face and icon column,
// the highlight bitmap, images from the image list, the caption in the skin font); the menu
// around them has no padding of its own.
void StyleSkinMenu(Gtk::Menu& menu);

// Painting and measuring for the item classes below.
void PaintSkinMenuItem(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& item, const MenuItemState& state,
                       const std::string& caption, bool hasSubmenu);
SkinSize MeasureSkinMenuItem(const Gtk::Widget& item, bool separator, const std::string& caption, bool hasSubmenu);

// A menu item of any GTK menu item class, painted from the skin. `image` is an index into the
// skin's image list (ico_1.bmp), -1 for none; a checked check item shows the check image instead.
template <class Base>
class SkinMenuItemOf : public Base {
public:
    template <class... Args>
    explicit SkinMenuItemOf(int image, Args&&... args) : Base(std::forward<Args>(args)...), image_(image) {}

    int Image() const { return image_; }
    MenuItemState State() const {
        MenuItemState s;
        s.separator = kSeparator;
        s.selected = (this->get_state_flags() & Gtk::STATE_FLAG_PRELIGHT) != 0;
        s.enabled = this->is_sensitive();
        if constexpr (std::is_base_of_v<Gtk::CheckMenuItem, Base>) s.checked = this->get_active();
        s.image = image_;
        return s;
    }

protected:
    static constexpr bool kSeparator = std::is_base_of_v<Gtk::SeparatorMenuItem, Base>;

    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
        PaintSkinMenuItem(cr, *this, State(), Caption(), this->get_submenu() != nullptr);
        return true;
    }
    // The check mark is an image of the item: no column of the menu's own for it.
    void on_toggle_size_request(int* requisition) override { *requisition = 0; }
    void get_preferred_width_vfunc(int& minimum, int& natural) const override {
        minimum = natural = Size().width;
    }
    void get_preferred_height_vfunc(int& minimum, int& natural) const override {
        minimum = natural = Size().height;
    }
    void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
        get_preferred_height_vfunc(minimum, natural);
    }
    void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
        get_preferred_width_vfunc(minimum, natural);
    }

private:
    std::string Caption() const { return kSeparator ? std::string() : std::string(this->get_label()); }
    SkinSize Size() const {
        return MeasureSkinMenuItem(*this, kSeparator, Caption(), this->get_submenu() != nullptr);
    }

    int image_;
};

using SkinMenuItem = SkinMenuItemOf<Gtk::MenuItem>;
using SkinCheckMenuItem = SkinMenuItemOf<Gtk::CheckMenuItem>;
using SkinSeparatorMenuItem = SkinMenuItemOf<Gtk::SeparatorMenuItem>;

}  // namespace xyf
