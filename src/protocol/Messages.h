#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

// Every message between the shell and its tab hosts, declared once for both sides.
namespace xyf {

enum class MsgDirection : std::uint8_t {
    AnyToShell,    // a new instance or a host to the shell's main window
    HostToShell,   // a host control to the shell's main window
    ShellToHost,   // the shell to a host control's window
    HostToStatus,  // a host control to the shell's status bar
    BothWays,      // window texts: the shell to a host control's window, a host control to the status bar
    System,        // delivered by the system (tray icon), never over the bus
};

enum class MsgMode : std::uint8_t { Send, Post, SendOrPost };

struct MessageInfo {
    std::uint32_t number;
    const char* name;
    MsgDirection direction;
    MsgMode mode;
};

inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_GETTEXT = 0x000D;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;

inline constexpr std::uint32_t WM_SHELL_IDENTIFY = 0x401;
inline constexpr std::uint32_t WM_TRAY_NOTIFY = 0x402;
inline constexpr std::uint32_t WM_HOST_QUERY = 0x464;
inline constexpr std::uint32_t WM_HOST_REGISTER = 0x465;
inline constexpr std::uint32_t WM_HOST_TITLES = 0x466;
inline constexpr std::uint32_t WM_HOST_COMMAND = 0x468;
inline constexpr std::uint32_t WM_HOST_FORWARD_STATE = 0x469;
inline constexpr std::uint32_t WM_HOST_BACK_STATE = 0x46A;
inline constexpr std::uint32_t WM_HOST_PROGRESS = 0x46B;
inline constexpr std::uint32_t WM_HOST_DUPLICATE = 0x46C;
// A host asks whether the launch's saved password, which has no site yet, may be filled on the
// site in the payload; wParam its window. 1 yes (the shell recorded the site), 0 no.
inline constexpr std::uint32_t WM_HOST_FILL_SITE = 0x470;
// A key the host keeps from its page, as browsers keep it from theirs, handed to the shell:
// wParam the host window, lParam which key (below).
inline constexpr std::uint32_t WM_HOST_SHELL_KEY = 0x471;
// A host's page started or stopped playing sound, or was muted: wParam the host window,
// lParam AUDIO_... bits.
inline constexpr std::uint32_t WM_HOST_AUDIO_STATE = 0x490;
// The shell asks a host for a picture of its visible page, saved as PNG at the path in the
// payload. Answers SNAPSHOT_SAVED, SNAPSHOT_NO_PICTURE, or minus the errno of a failed write.
inline constexpr std::uint32_t WM_HOST_SNAPSHOT = 0x491;

// The warm spare tab host the shell keeps for the next launch. READY: the spare is up (its web
// process started), wParam its bus window. ADOPT: the spare becomes a tab host as if started
// with the location and user of the payload (kSpareLaunchSeparator between them). END: it goes.
inline constexpr std::uint32_t WM_SPARE_HOST_READY = 0x4C0;
inline constexpr std::uint32_t WM_SPARE_HOST_ADOPT = 0x4C1;
inline constexpr std::uint32_t WM_SPARE_HOST_END = 0x4C2;
inline constexpr char kSpareLaunchSeparator = '\0';

// A host asks for its account's session setup (proxy, user agent, logging in again); wParam its
// window. The shell writes the setup text as the host's window text and answers 1; 0: none.
inline constexpr std::uint32_t WM_HOST_SESSION_SETUP = 0x480;

// A second start asks the running shell to come to the front (the shell presents its window).
inline constexpr std::uint32_t WM_SHELL_RAISE = 0x8001;

// The shell's answer to WM_SHELL_IDENTIFY; every build whose instances meet must agree on it.
inline constexpr std::int64_t SHELL_IDENTITY_REPLY = 0x58594631;  // "XYF1"

// WM_HOST_QUERY lParam values.
inline constexpr std::int64_t HOST_QUERY_STATUS_BAR = 0;
inline constexpr std::int64_t HOST_QUERY_ACTIVE_HOST = 1;

// WM_HOST_SHELL_KEY keys (in lParam).
inline constexpr std::int64_t SHELL_KEY_FULL_SCREEN = 1;  // F11
inline constexpr std::int64_t SHELL_KEY_ZOOM_IN = 2;      // Ctrl with plus, Ctrl with the wheel up
inline constexpr std::int64_t SHELL_KEY_ZOOM_OUT = 3;     // Ctrl with minus, Ctrl with the wheel down
inline constexpr std::int64_t SHELL_KEY_ZOOM_RESET = 4;   // Ctrl with 0

// WM_HOST_AUDIO_STATE bits (in lParam).
inline constexpr std::int64_t AUDIO_PLAYING = 1;
inline constexpr std::int64_t AUDIO_MUTED = 2;

// WM_HOST_SNAPSHOT answers; a negative one is minus the errno of the failed write.
inline constexpr std::int64_t SNAPSHOT_SAVED = 1;
inline constexpr std::int64_t SNAPSHOT_NO_PICTURE = 0;  // the page gave no picture

// WM_HOST_COMMAND codes (in lParam).
inline constexpr std::int64_t HOST_CMD_BACK = 0;
inline constexpr std::int64_t HOST_CMD_FORWARD = 1;
inline constexpr std::int64_t HOST_CMD_REFRESH = 2;
inline constexpr std::int64_t HOST_CMD_STOP = 3;
inline constexpr std::int64_t HOST_CMD_CAPTURE = 4;
// wParam 1 mutes the page, 0 lets it sound again.
inline constexpr std::int64_t HOST_CMD_MUTE = 5;
// wParam the page's zoom in percent.
inline constexpr std::int64_t HOST_CMD_ZOOM = 6;

// HOST_CMD_REFRESH sub-commands (in wParam); any other value is an interval in seconds.
inline constexpr std::uint64_t REFRESH_QUERY = 0;
inline constexpr std::uint64_t REFRESH_NOW = 1;
inline constexpr std::uint64_t REFRESH_TOGGLE = 2;

// Timers of a host control.
inline constexpr unsigned TIMER_AUTOFILL = 100083;
inline constexpr unsigned TIMER_AUTOREFRESH = 100084;
inline constexpr unsigned kAutoFillPeriodMs = 333;
inline constexpr unsigned kDefaultRefreshIntervalSec = 20;

// Host window texts are read with these limits (characters, without the terminator).
inline constexpr std::size_t kLaunchTextMaxChars = 2047;
inline constexpr std::size_t kTitleMaxChars = 255;

inline constexpr MessageInfo kMessageTable[] = {
    {WM_SHELL_IDENTIFY, "WM_SHELL_IDENTIFY", MsgDirection::AnyToShell, MsgMode::Send},
    {WM_TRAY_NOTIFY, "WM_TRAY_NOTIFY", MsgDirection::System, MsgMode::Post},
    {WM_HOST_QUERY, "WM_HOST_QUERY", MsgDirection::HostToShell, MsgMode::Send},
    {WM_HOST_REGISTER, "WM_HOST_REGISTER", MsgDirection::HostToShell, MsgMode::Send},
    {WM_HOST_TITLES, "WM_HOST_TITLES", MsgDirection::HostToShell, MsgMode::Send},
    {WM_HOST_COMMAND, "WM_HOST_COMMAND", MsgDirection::ShellToHost, MsgMode::SendOrPost},
    {WM_HOST_FORWARD_STATE, "WM_HOST_FORWARD_STATE", MsgDirection::HostToShell, MsgMode::Post},
    {WM_HOST_BACK_STATE, "WM_HOST_BACK_STATE", MsgDirection::HostToShell, MsgMode::Post},
    {WM_HOST_PROGRESS, "WM_HOST_PROGRESS", MsgDirection::HostToShell, MsgMode::Post},
    {WM_HOST_DUPLICATE, "WM_HOST_DUPLICATE", MsgDirection::ShellToHost, MsgMode::Send},
    {WM_HOST_FILL_SITE, "WM_HOST_FILL_SITE", MsgDirection::HostToShell, MsgMode::Send},
    {WM_HOST_SHELL_KEY, "WM_HOST_SHELL_KEY", MsgDirection::HostToShell, MsgMode::Post},
    {WM_HOST_AUDIO_STATE, "WM_HOST_AUDIO_STATE", MsgDirection::HostToShell, MsgMode::Post},
    {WM_HOST_SNAPSHOT, "WM_HOST_SNAPSHOT", MsgDirection::ShellToHost, MsgMode::Send},
    {WM_HOST_SESSION_SETUP, "WM_HOST_SESSION_SETUP", MsgDirection::HostToShell, MsgMode::Send},
    {WM_COPYDATA, "WM_COPYDATA", MsgDirection::HostToShell, MsgMode::Send},
    {WM_SETTEXT, "WM_SETTEXT", MsgDirection::BothWays, MsgMode::Send},
    {WM_ERASEBKGND, "WM_ERASEBKGND", MsgDirection::HostToStatus, MsgMode::Send},
    {WM_CLOSE, "WM_CLOSE", MsgDirection::ShellToHost, MsgMode::Send},
    {WM_GETTEXT, "WM_GETTEXT", MsgDirection::ShellToHost, MsgMode::Send},
    {WM_SHELL_RAISE, "WM_SHELL_RAISE", MsgDirection::AnyToShell, MsgMode::Send},
    {WM_SPARE_HOST_READY, "WM_SPARE_HOST_READY", MsgDirection::HostToShell, MsgMode::Post},
    {WM_SPARE_HOST_ADOPT, "WM_SPARE_HOST_ADOPT", MsgDirection::ShellToHost, MsgMode::Post},
    {WM_SPARE_HOST_END, "WM_SPARE_HOST_END", MsgDirection::ShellToHost, MsgMode::Post},
};

namespace detail {
// Open addressing over the table: the bus looks up every message it carries.
inline constexpr std::size_t kMessageSlots = 64;
static_assert(std::size(kMessageTable) * 2 <= kMessageSlots);
constexpr std::size_t MessageSlot(std::uint32_t number) { return (number * 0x9E3779B1u) >> 26; }
inline constexpr auto kMessageSlotTable = [] {
    std::array<std::uint8_t, kMessageSlots> slots{};  // table position + 1; 0 is an empty slot
    for (std::size_t i = 0; i < std::size(kMessageTable); ++i) {
        std::size_t s = MessageSlot(kMessageTable[i].number);
        while (slots[s] != 0) s = (s + 1) % kMessageSlots;
        slots[s] = static_cast<std::uint8_t>(i + 1);
    }
    return slots;
}();
}  // namespace detail

// The table entry of a message number, or nullptr.
constexpr const MessageInfo* FindMessage(std::uint32_t number) {
    for (std::size_t s = detail::MessageSlot(number);; s = (s + 1) % detail::kMessageSlots) {
        std::size_t entry = detail::kMessageSlotTable[s];
        if (entry == 0) return nullptr;
        if (kMessageTable[entry - 1].number == number) return &kMessageTable[entry - 1];
    }
}

static_assert([] {
    for (const MessageInfo& m : kMessageTable)
        if (FindMessage(m.number) != &m) return false;  // also: no number declared twice
    return FindMessage(0) == nullptr && FindMessage(0xFFFFFFFFu) == nullptr;
}());

}  // namespace xyf
