#pragma once
#include <webkit2/webkit2.h>

#include <string>

namespace xyf {

// Serves the pages compiled into the executable under the "res" scheme on a web context. The
// scheme is local (pages of other schemes cannot load or open it) and no-access (a res page
// cannot embed another, so the banner's advertisement script never reaches a second res page).
// Registering twice on one context does nothing.
void RegisterResourceScheme(WebKitWebContext* context, const std::string& homeSite);

}  // namespace xyf
