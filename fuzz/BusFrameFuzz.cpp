// Bytes from a peer on the shell's bus: whatever arrives, the hub must neither crash nor stop
// serving other connections.
#include "platform/Bus.h"
#include "protocol/Messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Hub {
    std::string path;
    std::unique_ptr<xyf::Bus> bus;
    Hub() {
        char tmpl[] = "/tmp/xyf-fuzz-XXXXXX";
        path = std::string(::mkdtemp(tmpl)) + "/bus.sock";
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path is 29 characters (20 for the folder, 9 for "/bus.sock"), so it fits sun_path
        // with its terminator.
        std::strcpy(addr.sun_path, path.c_str());
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 16);
        xyf::BusOptions options;
        options.maxFrame = 8192;
        options.sendTimeout = std::chrono::milliseconds(1);
        bus = xyf::Bus::Serve(fd, "", g_main_context_default(), options);
        xyf::WindowHandle main = bus->CreateWindow([](const xyf::BusMessage& m) -> std::int64_t {
            return static_cast<std::int64_t>(m.payload.size() + m.msg);
        });
        bus->CreateWindow({}, main);
        bus->SetShellWindow(main);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the whole run, so what one input leaves behind in the
    // hub can affect later ones.
    static Hub hub;
    // The cap is eight times maxFrame (8 x 8192), which leaves room for inputs that overrun the
    // frame limit.
    if (size > 65536) return 0;
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, hub.path.c_str());
    // The listen backlog completes the connect before the hub accepts, so one thread can play both
    // sides.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
    ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    hub.bus->Pump();
    hub.bus->Pump();
    ::close(fd);
    // Pumped again after the close so the hub can meet the hang-up within this input.
    hub.bus->Pump();
    return 0;
}
