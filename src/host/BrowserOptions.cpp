#include "host/BrowserOptions.h"

namespace xyf {

std::uint32_t FlagOf(DownloadOption option) {
    const auto i = static_cast<unsigned>(option);
    // 0x10 doubling up to 0x40000, then the four top bits.
    if (option <= DownloadOption::DLCTL_URL_ENCODING_ENABLE_UTF8) return 0x10u << i;
    if (option <= DownloadOption::DLCTL_OFFLINE)
        return 0x10000000u << (i - static_cast<unsigned>(DownloadOption::DLCTL_FORCEOFFLINE));
    return 0;
}

std::uint32_t FlagOf(UserInterfaceOption option) {
    const auto i = static_cast<unsigned>(option);
    // 0x1 doubling up to 0x4000, then 0x10000 doubling up to 0x200000.
    if (option <= UserInterfaceOption::ENABLE_FORMS_AUTOCOMPLETE) return 1u << i;
    if (option <= UserInterfaceOption::NO3DOUTERBORDER)
        return 0x10000u << (i - static_cast<unsigned>(UserInterfaceOption::ENABLE_INPLACE_NAVIGATION));
    return 0;
}

DownloadOptions DefaultDownloadOptions() {
    return {DownloadOption::DLCTL_DLIMAGES, DownloadOption::DLCTL_VIDEOS, DownloadOption::DLCTL_BGSOUNDS};
}

UserInterfaceOptions DefaultUserInterfaceOptions() {
    return {UserInterfaceOption::NO3DBORDER, UserInterfaceOption::FLAT_SCROLLBAR, UserInterfaceOption::THEME};
}

}  // namespace xyf
