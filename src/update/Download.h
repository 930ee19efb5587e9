#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace xyf {

// Size caps of the downloads the update makes.
inline constexpr std::uint64_t kUpdateInfoCap = 64 * 1024;
inline constexpr std::uint64_t kCatalogueCap = 256ull * 1024 * 1024;
inline constexpr std::uint64_t kSignatureCap = 4 * 1024;
inline constexpr std::uint64_t kPackageCap = 512ull * 1024 * 1024;

// One HTTP GET on the thread's main context (libsoup, no threads): into a file, which appears
// under its name only once complete (a temporary file beside it is renamed), or into a text.
// Events arrive on the main loop; none arrives after Abort() or destruction. A status other
// than 2xx, a body shorter than its Content-Length, a body over the cap, a broken connection or
// an I/O time-out is an error.
class Download {
public:
    struct Options {
        std::string address;
        std::string toFile;  // empty: the body is delivered as text
        std::uint64_t maxBytes = kUpdateInfoCap;
        unsigned timeoutSeconds = 30;  // for connecting and for each read
    };

    explicit Download(Options options);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    // Only while the total size is known.
    std::function<void(std::uint64_t total, std::uint64_t read)> onProgress;
    std::function<void(const std::string& file, std::uint64_t size)> onDoneFile;
    std::function<void(const std::string& text)> onDoneText;
    std::function<void(const std::string& reason)> onError;

    void Start();
    // Paused: no more of the body is read until resumed (the connection stays open).
    void SetPaused(bool paused);
    bool Paused() const;
    // Stops the transfer and deletes its partial file; reports nothing more.
    void Abort();
    bool Running() const;
    const Options& Settings() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace xyf
