/*
 * Decodes the built-in PNG icons into pixbufs. The list, best-fit and cairo variants all go
 * through ProgramIconImage, so a missing or undecodable image reaches them as null and is left out
 * or passed on as null.
 */
#include "shell/common/ProgramIcon.h"

#include "resources/Resources.h"

#include <cairomm/context.h>
#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

namespace xyf {

Glib::RefPtr<Gdk::Pixbuf> ProgramIconImage(int size) {
    const std::optional<std::string> png = ProgramIconPng(size);
    if (!png) return {};
    try {
        auto loader = Gdk::PixbufLoader::create("png");
        loader->write(reinterpret_cast<const guint8*>(png->data()), png->size());
        loader->close();
        return loader->get_pixbuf();
    } catch (const Glib::Error&) {
        return {};
    }
}

std::vector<Glib::RefPtr<Gdk::Pixbuf>> ProgramIconImages() {
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> images;
    for (int size : kProgramIconSizes)
        if (auto image = ProgramIconImage(size)) images.push_back(image);
    return images;
}

Glib::RefPtr<Gdk::Pixbuf> ProgramIconImageFor(int size) {
    int chosen = kProgramIconSizes.back();
    // The first size that fits is the nearest one only while kProgramIconSizes ascends. Were it
    // 16, 32, 48, a request for 20 would take 32, and one for 100 would keep 48.
    for (int s : kProgramIconSizes)
        if (s >= size) {
            chosen = s;
            break;
        }
    Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImage(chosen);
    // Shrinks but never enlarges; a `size` of zero or less gets its image unscaled.
    if (image && size > 0 && chosen > size) return image->scale_simple(size, size, Gdk::INTERP_BILINEAR);
    return image;
}

Cairo::RefPtr<Cairo::ImageSurface> ProgramIconSurface(int size) {
    Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(size);
    if (!image) return {};
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, image->get_width(), image->get_height());
    auto cr = Cairo::Context::create(surface);
    Gdk::Cairo::set_source_pixbuf(cr, image, 0, 0);
    cr->paint();
    return surface;
}

}  // namespace xyf
