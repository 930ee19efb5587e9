#pragma once
#include "update/Download.h"
#include "update/Minisign.h"
#include "update/PackageApplier.h"
#include "update/UpdateCheck.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace xyf {

inline constexpr const char* kDownloadingText = "正在下载更新...";
inline constexpr const char* kDownloadDoneQuestion = "下载完成！是否现在更新？";
inline constexpr const char* kDownloadFailedText = "下载失败！请检查网络设置，稍后再试。";
// A package that arrived whole but was refused (signature, version, unsafe entry): the network is fine.
inline constexpr const char* kPackageRefusedText = "更新文件校验失败，已删除。";
inline constexpr const char* kAbandonDownloadQuestion = " 是否放弃下载更新文件？";

// What the update needs from the windows: the message box, the download window, the side bar's
// tree and the main window's close request.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    // Caption "提示"; Ask answers true for Yes.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool Ask(const std::string& text) = 0;
    // The catalogue root's version attribute (empty when missing).
    virtual std::string CatalogueVersion() = 0;
    // games.xml was replaced: the side bar's tree is rebuilt from it.
    virtual void CatalogueStored() = 0;
    virtual void OpenDownloadWindow() = 0;
    virtual void ShowDownloadProgress(std::uint64_t total, std::uint64_t read) = 0;
    virtual void RaiseDownloadWindow() = 0;
    virtual void HideDownloadWindow() = 0;
    // Closes and frees the window without asking; the flow's WindowDestroyed follows.
    virtual void CloseDownloadWindow() = 0;
    // The main window's close request (which may only hide it to the tray).
    virtual void RequestClose() = 0;
};

// The shell's update: the check of update.ini at start-up and on demand, the catalogue refresh,
// the signed package's download with its window, and the package applied when the shell ends.
// Runs on the main loop; destroying it cancels every download without another event.
class UpdateFlow {
public:
    struct Config {
        std::string programFolder;  // with its trailing slash; the package is applied here
        std::string homeSite;       // with its trailing slash
        long ownVersion = OwnVersionNumber();
        MinisignPublicKey key = UpdatePublicKey();
        PackageRules rules;  // the running program's (RulesForProgram)
        // Installed: games.xml and update.ini go to the user's folders (with trailing slashes;
        // empty: the program folder), and the system's package manager updates the program.
        std::string dataFolder;
        std::string downloadFolder;
        bool systemUpdates = false;
    };

    UpdateFlow(UpdateView& view, Config config);
    ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    // First show: the silent check when General/CheckUpdate is on.
    void CheckAtStartUp(bool checkUpdate);
    // "检查新版本" and "立即检查": a check that says "no new version" aloud; while the package
    // downloads, its window comes forward instead.
    void CheckOnDemand();
    // Both kinds of check: at start-up (silent) and on demand.
    void StartUpdateCheck(bool manual);

    UpdateState State() const { return state_; }
    bool IsIdle() const { return state_ == UpdateState::Idle; }
    // The state changed: the menus grey "检查新版本" when it is not idle.
    std::function<void(UpdateState)> onStateChanged;

    // The download window's events.
    // The user closes the window: the transfer pauses and the question is asked. True when the
    // download was abandoned and the window may close; false when it resumed.
    bool DownloadWindowCloseQuery();
    void DownloadWindowDestroyed();
    bool Downloading() const { return package_ != nullptr || signature_ != nullptr; }

    // The package to apply when the shell ends (update.exe), set once its download completed.
    bool HasPendingPackage() const { return pending_; }
    // At the shell's end: applies the pending package (checked again) and deletes it.
    ApplyOutcome ApplyPendingPackage(std::string* problem = nullptr);

private:
    void SetState(UpdateState state);
    void CheckDoneFile();
    void EvaluateUpdateInfo();
    void RefreshCatalogue(const std::string& address);
    void CatalogueDone(const std::string& text);
    void DownloadInstaller(const std::string& address);
    void SignatureDone(const std::string& text);
    void PackageDone(const std::string& file);
    void PackageFailed();
    // A download is released once its own event handler has returned.
    void Retire(std::unique_ptr<Download> download);

    UpdateView& view_;
    Config config_;
    UpdateState state_ = UpdateState::Idle;
    std::unique_ptr<Download> check_, catalogue_, signature_, package_;
    std::string packageAddress_, signatureText_;
    bool windowOpen_ = false;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The stored form of a downloaded catalogue: its scrambled XML text, or none when the text does
// not parse or has no root element (then games.xml stays as it was).
std::optional<std::string> StoredCatalogue(const std::string& downloaded);

// The download window's progress width: read × width / total, in 64-bit arithmetic.
int ProgressWidth(std::uint64_t total, std::uint64_t read, int width);

}  // namespace xyf
