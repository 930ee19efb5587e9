#pragma once
#include "skin/SkinnedWindow.h"

#include <cstdint>
#include <functional>

namespace xyf {

// "正在下载更新...": the small window that shows the package's download, without being modal,
// in the bottom right corner of the main window above the status bar.
class UpdateWindow : public SkinnedWindow {
public:
    UpdateWindow();

    void SetProgress(std::uint64_t total, std::uint64_t read);
    int Progress() const { return progress_; }

    // The user closes the window: true when it may close (the download was abandoned).
    std::function<bool()> onCloseQuery;
    // The window closed after the user's close.
    std::function<void()> onClosed;

    void Close() override;

protected:
    void PaintClient(const Cairo::RefPtr<Cairo::Context>& cr) override;

private:
    int progress_ = 0;
    bool asking_ = false;
};

}  // namespace xyf
