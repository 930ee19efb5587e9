#pragma once

namespace xyf {

// Call before any GTK initialisation: embedding browser windows needs the X11 backend.
void ForceX11Backend();

}  // namespace xyf
