#pragma once
#include <string>
#include <string_view>

namespace xyf {

// How game pages are drawn: by the GPU, or by WebKit on the CPU without GL. Without a GPU,
// GL means Mesa's software rasteriser, which costs every web process tens of megabytes and a
// lot of processor time and draws no faster than WebKit's own CPU path.
enum class Rendering { kGpu, kCpu };

// General/Rendering in the settings file: "gpu", "cpu", or "auto" (also when missing or unknown).
enum class RenderingSetting { kAuto, kGpu, kCpu };

// Letter case does not count; blanks around the word do not either.
RenderingSetting ReadRenderingSetting(std::string_view text);

// auto: the GPU where the machine has a render node, the CPU where it has none.
Rendering ChooseRendering(RenderingSetting setting, bool renderNodePresent);

// True when driFolder holds a DRM render node (renderD*) this user may open for reading and
// writing: a GPU that WebKit could draw with. The folder missing counts as none.
bool HasRenderNode(const std::string& driFolder = "/dev/dri");

// The choice for this machine from the setting's text.
Rendering RenderingForThisMachine(std::string_view settingText);

const char* RenderingName(Rendering rendering);

}  // namespace xyf
