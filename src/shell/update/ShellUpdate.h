#pragma once
#include "update/UpdateFlow.h"

#include <glibmm/main.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>

namespace xyf {

class ShellController;
class ShellMenus;
class SkinnedWindow;
class UpdateWindow;

// The shell's side of the update: the flow over the message box, the download window, the
// catalogue reload and the main window's close request. Menus grey "检查新版本" while !IsIdle() and
// re-read it on onStateChanged.
class ShellUpdate : private UpdateView {
public:
    ShellUpdate(SkinnedWindow& main, Gtk::Widget& statusBar, ShellController& controller, ShellMenus& menus,
                const std::string& homeSite);
    ~ShellUpdate() override;

    // "检查新版本" and "立即检查".
    void CheckOnDemand() { flow_.CheckOnDemand(); }
    // First show, with General/CheckUpdate.
    void CheckAtStartUp(bool checkUpdate) { flow_.CheckAtStartUp(checkUpdate); }
    bool IsIdle() const { return flow_.IsIdle(); }
    UpdateFlow& Flow() { return flow_; }
    // The download window while it exists (for the window report).
    UpdateWindow* Window() const { return window_.get(); }
    std::function<void()> onStateChanged;
    // The download window was shown, moved, painted or closed.
    std::function<void()> onWindowChanged;

    // The shell ends: the downloaded package, if any, is checked again and applied.
    void ApplyAtEnd();
    // The main window moved or changed size: the download window follows it.
    void PlaceWindow();
    // The main window came to the front: the download window stays in front of it.
    void KeepWindowAbove();

private:
    // UpdateView
    void ShowMessage(const std::string& text) override;
    bool Ask(const std::string& text) override;
    std::string CatalogueVersion() override;
    void CatalogueStored() override;
    void OpenDownloadWindow() override;
    void ShowDownloadProgress(std::uint64_t total, std::uint64_t read) override;
    void RaiseDownloadWindow() override;
    void HideDownloadWindow() override;
    void CloseDownloadWindow() override;
    void RequestClose() override;

    bool ReloadCatalogueWhenFree();

    SkinnedWindow& main_;
    Gtk::Widget& statusBar_;
    ShellController& controller_;
    ShellMenus& menus_;
    UpdateFlow flow_;
    std::unique_ptr<UpdateWindow> window_;
    sigc::connection catalogueRetry_;
};

}  // namespace xyf
