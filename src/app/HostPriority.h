#pragma once

namespace xyf {

// How much lower than the shell a tab host and the browser processes it starts run. Many games
// starting at once would otherwise take the processor from the shell, whose window then stops
// answering; a single game loses nothing to an idle shell.
inline constexpr int kTabHostNiceStep = 10;

// Lowers this process's priority by kTabHostNiceStep (to the lowest at most); called before
// the browser starts its processes, which inherit it. Never raises it. False when the system
// refused.
bool LowerTabHostPriority();

}  // namespace xyf
