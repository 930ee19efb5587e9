#pragma once
#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include <vector>

namespace xyf {

// The program icon compiled into the executable, as images: null (or left out) where an image
// cannot be read.
Glib::RefPtr<Gdk::Pixbuf> ProgramIconImage(int size);
// Every size, for the windows' default icon list.
std::vector<Glib::RefPtr<Gdk::Pixbuf>> ProgramIconImages();
// The nearest size at or above `size`, scaled down when it is larger; the largest below otherwise.
Glib::RefPtr<Gdk::Pixbuf> ProgramIconImageFor(int size);
// For painting with cairo.
Cairo::RefPtr<Cairo::ImageSurface> ProgramIconSurface(int size);

}  // namespace xyf
