/*
 * Adds one atom to the _NET_WM_STATE property of a window that GDK reports as not visible: the
 * present list is read, extended and written back whole. A null or visible window is left alone.
 */
#include "shell/tray/WithdrawnState.h"

#include <algorithm>
#include <vector>

namespace xyf {

void MarkSkipTaskbarWhileHidden(GdkWindow* window) {
    if (!window || gdk_window_is_visible(window)) return;
    const GdkAtom state = gdk_atom_intern_static_string("_NET_WM_STATE");
    const GdkAtom atomType = gdk_atom_intern_static_string("ATOM");
    const GdkAtom skip = gdk_atom_intern_static_string("_NET_WM_STATE_SKIP_TASKBAR");
    GdkAtom actualType = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    std::vector<GdkAtom> atoms;
    // Atom lists come and go as GdkAtom arrays.
    if (gdk_property_get(window, state, atomType, 0, 256, FALSE, &actualType, &format, &length, &data) && data &&
        format == 32 && actualType == atomType) {
        const auto* first = reinterpret_cast<const GdkAtom*>(data);
        // The length is in bytes: where a GdkAtom takes 8, 24 bytes make three atoms.
        atoms.assign(first, first + length / static_cast<gint>(sizeof(GdkAtom)));
    }
    g_free(data);
    if (std::find(atoms.begin(), atoms.end(), skip) == atoms.end()) atoms.push_back(skip);
    // Here the length counts elements, not bytes. The write replaces the property, so states
    // missing from the list would be lost.
    gdk_property_change(window, state, atomType, 32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(atoms.data()),
                        static_cast<gint>(atoms.size()));
}

}  // namespace xyf
