/*
 * Drives an update from the download of update.ini to a verified installer waiting to be applied.
 * The answer may refresh the catalogue and, separately, offer an installer; on Yes the signature
 * is fetched first, then the package. state_ leaves Idle when a check starts and returns there
 * when the check fails, nothing is offered, the offer is declined or the download window is
 * destroyed. Finished and failed downloads go through Retire, and code that shows a dialog holds a
 * weak pointer to alive_ to notice that the flow was destroyed meanwhile.
 */
#include "update/UpdateFlow.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "platform/XmlDocument.h"
#include "profiles/StoredDocument.h"

#include <glib.h>

#include <cstdio>
#include <limits>
#include <unistd.h>

namespace xyf {

std::optional<std::string> StoredCatalogue(const std::string& downloaded) {
    XmlDocument doc;
    // Two top-level nodes are the minimum, the XML declaration and the root, because the root is
    // not found without a declaration.
    if (!doc.LoadFromText(downloaded) || doc.TopLevelCount() < 2) return std::nullopt;
    std::string stored = ScrambledText(doc);
    // Only what the side bar will be able to read back replaces the old catalogue.
    XmlDocument check;
    DocumentBuffer keep;
    if (!LoadScrambled(check, stored, keep) || !check.Root()) return std::nullopt;
    return stored;
}

// A total of 0 gives no bar, and read is capped at total so the bar cannot pass width. With total
// 200, read 50 and width 300 the result is 50 * 300 / 200 = 75.
int ProgressWidth(std::uint64_t total, std::uint64_t read, int width) {
    if (total == 0 || width <= 0) return 0;
    if (read > total) read = total;
    const auto w = static_cast<std::uint64_t>(width);
    // Integers are used only while the product fits in 64 bits; a wrapped product would give a
    // wrong bar, so larger values go through long double.
    if (read <= std::numeric_limits<std::uint64_t>::max() / w) return static_cast<int>(read * w / total);
    return static_cast<int>(static_cast<long double>(read) * w / total);
}

UpdateFlow::UpdateFlow(UpdateView& view, Config config) : view_(view), config_(std::move(config)) {
    if (config_.dataFolder.empty()) config_.dataFolder = config_.programFolder;
    if (config_.downloadFolder.empty()) config_.downloadFolder = config_.programFolder;
}

UpdateFlow::~UpdateFlow() {
    *alive_ = false;
    // Downloads end here without another event.
}

void UpdateFlow::SetState(UpdateState state) {
    if (state_ == state) return;
    state_ = state;
    if (onStateChanged) onStateChanged(state);
}

// Aborts the transfer and deletes the object from an idle callback instead of at once, because the
// caller is often a handler of that same download. The member it was moved from is null right
// away, so Downloading() and the test of check_ see the change immediately.
void UpdateFlow::Retire(std::unique_ptr<Download> download) {
    if (!download) return;
    download->Abort();
    g_idle_add(
        [](gpointer data) -> gboolean {
            delete static_cast<Download*>(data);
            return G_SOURCE_REMOVE;
        },
        download.release());
}

void UpdateFlow::CheckAtStartUp(bool checkUpdate) {
    if (checkUpdate) StartUpdateCheck(false);
}

void UpdateFlow::CheckOnDemand() {
    if (windowOpen_) {
        view_.RaiseDownloadWindow();
        return;
    }
    StartUpdateCheck(true);
}

void UpdateFlow::StartUpdateCheck(bool manual) {
    // Set before the test of check_, so a request by the user during the silent check turns the
    // state to Manual. The answer is judged by the state at its arrival and is then spoken aloud.
    SetState(StateForCheck(manual));
    if (check_) return;  // the check under way answers for both
    check_ = std::make_unique<Download>(Download::Options{UpdateInfoAddress(config_.homeSite),
                                                          config_.downloadFolder + kUpdateInfoFile, kUpdateInfoCap});
    check_->onDoneFile = [this](const std::string&, std::uint64_t) { CheckDoneFile(); };
    check_->onError = [this](const std::string&) {
        Retire(std::move(check_));
        // Nothing is said; the menus are offered again.
        if (!windowOpen_) SetState(UpdateState::Idle);
    };
    check_->Start();
}

void UpdateFlow::CheckDoneFile() {
    // Retired first, so a new check can start while a dialog of this answer is open.
    Retire(std::move(check_));
    EvaluateUpdateInfo();
}

void UpdateFlow::EvaluateUpdateInfo() {
    UpdateDecision d = xyf::EvaluateUpdateInfo(config_.downloadFolder + kUpdateInfoFile, view_.CatalogueVersion(),
                                               config_.ownVersion, state_);
    if (config_.systemUpdates) d = WithoutInstaller(std::move(d));
    if (d.refreshCatalogueFrom && !catalogue_) RefreshCatalogue(*d.refreshCatalogueFrom);
    if (!d.offerInstallerFrom) {
        if (d.sayNoNewVersion || d.sayUpdateBySystem) {
            std::weak_ptr<bool> alive = alive_;
            view_.ShowMessage(d.sayUpdateBySystem ? kUpdateBySystemText : kNoNewVersionText);
            if (alive.expired()) return;
        }
        SetState(d.nextState);
        return;
    }
    if (windowOpen_) {
        view_.RaiseDownloadWindow();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const bool yes = view_.Ask(kNewVersionQuestion);
    if (alive.expired()) return;
    // windowOpen_ is tested again because the download window may have been opened while the
    // question was up. After Yes the state stays until DownloadWindowDestroyed sets it to Idle.
    if (yes && !windowOpen_) {
        DownloadInstaller(*d.offerInstallerFrom);
    } else if (!windowOpen_) {
        SetState(UpdateState::Idle);
    }
}

void UpdateFlow::RefreshCatalogue(const std::string& address) {
    catalogue_ = std::make_unique<Download>(Download::Options{address, "", kCatalogueCap});
    catalogue_->onDoneText = [this](const std::string& text) {
        Retire(std::move(catalogue_));
        CatalogueDone(text);
    };
    catalogue_->onError = [this](const std::string&) { Retire(std::move(catalogue_)); };
    catalogue_->Start();
}

// An unusable text or a failed write leaves games.xml as it was; the view is told only once the
// new file is in place.
void UpdateFlow::CatalogueDone(const std::string& text) {
    const std::optional<std::string> stored = StoredCatalogue(text);
    if (!stored) return;
    try {
        WriteFileAtomic(config_.dataFolder + "games.xml", *stored);
    } catch (const Error&) {
        return;  // the old file stays, whole
    }
    view_.CatalogueStored();
}

void UpdateFlow::DownloadInstaller(const std::string& address) {
    // Files of an earlier download are removed and pending_ is cleared, so an older package cannot
    // be applied once a new attempt has begun.
    for (const char* name : {kInstallerPartFile, kInstallerFile, kInstallerSignatureFile})
        ::unlink((config_.programFolder + name).c_str());
    pending_ = false;
    packageAddress_ = address;
    signatureText_.clear();
    windowOpen_ = true;
    view_.OpenDownloadWindow();
    // The signature first: it is small, and the package is checked against it on arrival.
    signature_ = std::make_unique<Download>(Download::Options{address + kSignatureSuffix, "", kSignatureCap});
    signature_->onDoneText = [this](const std::string& text) { SignatureDone(text); };
    signature_->onError = [this](const std::string&) { PackageFailed(); };
    signature_->Start();
}

void UpdateFlow::SignatureDone(const std::string& text) {
    Retire(std::move(signature_));
    signatureText_ = text;
    package_ = std::make_unique<Download>(
        Download::Options{packageAddress_, config_.programFolder + kInstallerPartFile, kPackageCap});
    package_->onProgress = [this](std::uint64_t total, std::uint64_t read) { view_.ShowDownloadProgress(total, read); };
    package_->onDoneFile = [this](const std::string& file, std::uint64_t) { PackageDone(file); };
    package_->onError = [this](const std::string&) { PackageFailed(); };
    package_->Start();
}

void UpdateFlow::PackageDone(const std::string& file) {
    Retire(std::move(package_));
    view_.HideDownloadWindow();
    bool good = false;
    try {
        const std::string package = ReadWholeFile(file);
        // The signature comes first: without a valid one, the && keeps InspectPackage from running
        // on the contents.
        good = VerifyMinisign(package, signatureText_, config_.key) == SignatureCheck::Valid &&
               InspectPackage(package, config_.rules).ok;
    } catch (const Error&) {
        good = false;
    }
    const std::string installer = config_.programFolder + kInstallerFile;
    if (good) {
        try {
            // Stored before the package gets its final name; if this write fails, the package is
            // refused like one with a bad signature.
            WriteFileAtomic(config_.programFolder + kInstallerSignatureFile, signatureText_);
        } catch (const Error&) {
            good = false;
        }
    }
    if (!good) {
        ::unlink(file.c_str());
        std::weak_ptr<bool> alive = alive_;
        view_.ShowMessage(kPackageRefusedText);
        if (alive.expired()) return;
        view_.CloseDownloadWindow();
        return;
    }
    // Set before the question, so answering No still leaves the package to be applied when the
    // shell ends. Yes only requests the close.
    pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    if (std::rename(file.c_str(), installer.c_str()) == 0 && view_.Ask(kDownloadDoneQuestion)) {
        if (alive.expired()) return;
        view_.RequestClose();
    }
    if (alive.expired()) return;
    view_.CloseDownloadWindow();
}

// Serves both downloads, since Retire ignores a null one. The state returns to Idle later, through
// DownloadWindowDestroyed.
void UpdateFlow::PackageFailed() {
    Retire(std::move(signature_));
    Retire(std::move(package_));
    view_.HideDownloadWindow();
    std::weak_ptr<bool> alive = alive_;
    view_.ShowMessage(kDownloadFailedText);
    if (alive.expired()) return;
    view_.CloseDownloadWindow();
}

// Also returns true when nothing is downloading or the flow was destroyed during the question. The
// pointers are read again before resuming, because they may have changed while it was open.
bool UpdateFlow::DownloadWindowCloseQuery() {
    if (!Downloading()) return true;
    for (Download* d : {signature_.get(), package_.get()})
        if (d) d->SetPaused(true);
    std::weak_ptr<bool> alive = alive_;
    const bool abandon = view_.Ask(kAbandonDownloadQuestion);
    if (alive.expired()) return true;
    if (abandon) {
        // The abandoned download reports nothing more.
        Retire(std::move(signature_));
        Retire(std::move(package_));
        return true;
    }
    for (Download* d : {signature_.get(), package_.get()})
        if (d) d->SetPaused(false);
    return false;
}

void UpdateFlow::DownloadWindowDestroyed() {
    windowOpen_ = false;
    Retire(std::move(signature_));
    Retire(std::move(package_));
    SetState(UpdateState::Idle);
}

ApplyOutcome UpdateFlow::ApplyPendingPackage(std::string* problem) {
    if (!pending_) {
        if (problem) *problem = "no package is pending";
        return ApplyOutcome::Refused;
    }
    // Cleared before the attempt, so a second call is refused instead of applying the package
    // again.
    pending_ = false;
    return xyf::ApplyPendingPackage(config_.programFolder, config_.key, config_.rules, problem);
}

}  // namespace xyf
