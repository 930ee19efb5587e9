#pragma once

// The zoom levels of a game page, in percent, as browsers step them. Shared by the shell, which
// steps and keeps them, and the hosts, which apply them.
namespace xyf {

inline constexpr int kMinZoomPercent = 50;
inline constexpr int kMaxZoomPercent = 300;
inline constexpr int kDefaultZoomPercent = 100;

// The next level up or down from `percent`; a level between two steps goes to the nearer one
// in that direction. Stays at the end of the range.
int ZoomIn(int percent);
int ZoomOut(int percent);
// A stored level brought into the range (out of range: the nearer end).
int ClampZoom(int percent);

}  // namespace xyf
