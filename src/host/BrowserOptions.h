#pragma once
#include <cstdint>
#include <initializer_list>

// The browser control's download-control and host-UI option sets. Each member stands for the
// browser flag of the same name; a set is kept as its members and as the sum of their flags.
namespace xyf {

enum class DownloadOption : std::uint8_t {
    DLCTL_DLIMAGES, DLCTL_VIDEOS, DLCTL_BGSOUNDS, DLCTL_NO_SCRIPTS, DLCTL_NO_JAVA,
    DLCTL_NO_RUNACTIVEXCTLS, DLCTL_NO_DLACTIVEXCTLS, DLCTL_DOWNLOADONLY, DLCTL_NO_FRAMEDOWNLOAD,
    DLCTL_RESYNCHRONIZE, DLCTL_PRAGMA_NO_CACHE, DLCTL_NO_BEHAVIORS, DLCTL_NO_METACHARSET,
    DLCTL_URL_ENCODING_DISABLE_UTF8, DLCTL_URL_ENCODING_ENABLE_UTF8, DLCTL_FORCEOFFLINE,
    DLCTL_NO_CLIENTPULL, DLCTL_SILENT, DLCTL_OFFLINE,
};

enum class UserInterfaceOption : std::uint8_t {
    DIALOG, DISABLE_HELP_MENU, NO3DBORDER, SCROLL_NO, DISABLE_SCRIPT_INACTIVE, OPENNEWWIN,
    DISABLE_OFFSCREEN, FLAT_SCROLLBAR, DIV_BLOCKDEFAULT, ACTIVATE_CLIENTHIT_ONLY,
    OVERRIDEBEHAVIORFACTORY, CODEPAGELINKEDFONTS, URL_ENCODING_DISABLE_UTF8,
    URL_ENCODING_ENABLE_UTF8, ENABLE_FORMS_AUTOCOMPLETE, ENABLE_INPLACE_NAVIGATION,
    IME_ENABLE_RECONVERSION, THEME, NOTHEME, NOPICS, NO3DOUTERBORDER,
};

std::uint32_t FlagOf(DownloadOption option);
std::uint32_t FlagOf(UserInterfaceOption option);

// A set of options (members by declaration order).
template <typename Option>
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Option> members) {
        for (Option m : members) Include(m);
    }
    constexpr void Include(Option m) { bits_ |= Bit(m); }
    constexpr void Exclude(Option m) { bits_ &= ~Bit(m); }
    constexpr bool Has(Option m) const { return (bits_ & Bit(m)) != 0; }
    // The sum of the members' browser flags.
    std::uint32_t Value() const {
        std::uint32_t sum = 0;
        for (unsigned i = 0; i < 32; ++i)
            if (bits_ & (1u << i)) sum += FlagOf(static_cast<Option>(i));
        return sum;
    }
    bool operator==(const OptionSet&) const = default;

private:
    static constexpr std::uint32_t Bit(Option m) { return 1u << static_cast<unsigned>(m); }
    std::uint32_t bits_ = 0;
};

using DownloadOptions = OptionSet<DownloadOption>;
using UserInterfaceOptions = OptionSet<UserInterfaceOption>;

DownloadOptions DefaultDownloadOptions();            // images, videos, background sounds
UserInterfaceOptions DefaultUserInterfaceOptions();  // no 3D border, flat scroll bar, theme

}  // namespace xyf
