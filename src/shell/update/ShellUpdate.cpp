/*
 * Connects the update flow to the shell: flow_ calls back through the UpdateView overrides, which
 * show message boxes, drive the download window and reload the catalogue. When the user closes
 * that window, the flow is asked first, and a granted close ends in CloseDownloadWindow. The
 * window exists from OpenDownloadWindow until CloseDownloadWindow at the latest, so the methods
 * that use it test window_ first. A catalogue reload that cannot happen at once is retried by a
 * timer.
 */
#include "shell/update/ShellUpdate.h"

#include "platform/Error.h"
#include "platform/ProgramLayout.h"
#include "platform/ProgramPaths.h"
#include "shell/controller/ShellController.h"
#include "shell/menus/ShellMenus.h"
#include "shell/update/UpdateWindow.h"
#include "skin/SkinPrompter.h"
#include "update/DownloadBar.h"

#include <gtkmm/menu.h>

namespace xyf {

namespace {
UpdateFlow::Config ConfigFor(const std::string& homeSite) {
    UpdateFlow::Config config;
    const ProgramLayout& layout = ThisProgram();
    config.programFolder = ProgramFolder();
    config.dataFolder = layout.dataFolder;
    config.downloadFolder = layout.cacheFolder;
    config.systemUpdates = layout.installed;
    config.homeSite = homeSite;
    config.rules = RulesForProgram(ExecutablePath(), OwnVersionNumber());
    return config;
}
}  // namespace

ShellUpdate::ShellUpdate(SkinnedWindow& main, Gtk::Widget& statusBar, ShellController& controller, ShellMenus& menus,
                         const std::string& homeSite)
    : main_(main),
      statusBar_(statusBar),
      controller_(controller),
      menus_(menus),
      flow_(*this, ConfigFor(homeSite)) {
    flow_.onStateChanged = [this](UpdateState) {
        if (onStateChanged) onStateChanged();
    };
}

// The timer and the callbacks hold this object, so they are cut before the members go; window_ is
// then destroyed before flow_, being declared after it.
ShellUpdate::~ShellUpdate() {
    catalogueRetry_.disconnect();
    flow_.onStateChanged = nullptr;
    if (window_) {
        window_->onCloseQuery = nullptr;
        window_->onClosed = nullptr;
    }
}

void ShellUpdate::ApplyAtEnd() {
    if (window_) window_->hide();
    if (flow_.HasPendingPackage()) flow_.ApplyPendingPackage();
}

void ShellUpdate::ShowMessage(const std::string& text) {
    SkinPrompter().ShowMessageBox(text, kUpdateCaption, MessageButtons::Ok);
}

bool ShellUpdate::Ask(const std::string& text) {
    return SkinPrompter().ShowMessageBox(text, kUpdateCaption, MessageButtons::YesNo) == 6;
}

std::string ShellUpdate::CatalogueVersion() { return controller_.TheCatalogue().Version(); }

void ShellUpdate::CatalogueStored() {
    // A newly stored catalogue takes over from a retry still pending, so at most one timer runs.
    catalogueRetry_.disconnect();
    if (ReloadCatalogueWhenFree()) return;
    // The slot returns true while the reload has to wait, which keeps the timer running; once the
    // reload was tried it returns false and the timer ends.
    catalogueRetry_ = Glib::signal_timeout().connect([this] { return !ReloadCatalogueWhenFree(); }, 250);
}

bool ShellUpdate::ReloadCatalogueWhenFree() {
    // A dialog or a menu may hold nodes of the catalogue being replaced: wait until it is gone.
    Gtk::Menu* menu = menus_.LastMenu();
    if (SkinnedWindow::ModalWaitWindow() || (menu && menu->get_visible())) return false;
    try {
        controller_.ReloadCatalogue();
    } catch (const Error& e) {
        ShowMessage(e.what());
    }
    // A failed reload counts as done too, otherwise the timer would try it again and show the
    // message every 250 ms.
    return true;
}

void ShellUpdate::OpenDownloadWindow() {
    window_ = std::make_unique<UpdateWindow>();
    window_->set_transient_for(main_);
    window_->onCloseQuery = [this] { return flow_.DownloadWindowCloseQuery(); };
    window_->onClosed = [this] { CloseDownloadWindow(); };
    window_->signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
            if (onWindowChanged) onWindowChanged();
            return false;
        },
        true);
    window_->show();
    // Comes after show, as PlaceWindow ignores a window that is not visible.
    PlaceWindow();
}

void ShellUpdate::PlaceWindow() {
    if (!window_ || !window_->get_visible()) return;
    Glib::RefPtr<Gdk::Window> mainWindow = main_.get_window();
    if (!mainWindow) return;
    int clientX = 0, clientY = 0, statusX = 0, statusY = 0, rootX = 0, rootY = 0, w = 0, h = 0;
    if (!main_.Client().translate_coordinates(main_, 0, 0, clientX, clientY)) return;
    if (!statusBar_.translate_coordinates(main_.Client(), 0, 0, statusX, statusY)) return;
    mainWindow->get_origin(rootX, rootY);
    window_->get_size(w, h);
    const WindowSpot spot = DownloadWindowSpot(main_.Client().get_allocated_width(), statusY, w, h);
    // Adds up three offsets: with the main window's origin at 100, the client area 4 further in
    // and a spot of 500, the left edge goes to 604.
    window_->move(rootX + clientX + spot.left, rootY + clientY + spot.top);
    if (onWindowChanged) onWindowChanged();
}

void ShellUpdate::KeepWindowAbove() {
    if (window_ && window_->get_visible() && window_->get_window()) window_->get_window()->raise();
}

void ShellUpdate::ShowDownloadProgress(std::uint64_t total, std::uint64_t read) {
    if (window_) window_->SetProgress(total, read);
}

void ShellUpdate::RaiseDownloadWindow() {
    if (window_) window_->present();
}

void ShellUpdate::HideDownloadWindow() {
    if (window_) window_->hide();
}

void ShellUpdate::CloseDownloadWindow() {
    if (window_) {
        window_->hide();
        window_->onCloseQuery = nullptr;
        window_->onClosed = nullptr;
        // Freed once the events that may be running inside it have returned.
        Glib::signal_idle().connect_once([w = std::shared_ptr<UpdateWindow>(std::move(window_))] {});
    }
    // The flow is told even when there was no window to close.
    flow_.DownloadWindowDestroyed();
    if (onWindowChanged) onWindowChanged();
}

void ShellUpdate::RequestClose() { main_.Close(); }

}  // namespace xyf
