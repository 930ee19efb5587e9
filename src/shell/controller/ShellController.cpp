/*
 * Connects the shell's parts: bus messages and protocol callbacks enter through the functions the
 * constructor installs, act on the tab flow, the profile, the catalogue or the side bar's tree,
 * and leave as calls on the view. The tab list itself belongs to the protocol; what is remembered
 * here about its previous state lets TabsChanged tell a newly registered host from any other
 * change. At start LogInAtStart comes before LoadSideBar, which falls back to the default profile.
 * End runs the destruction steps once, and the destructor withdraws the callbacks that could
 * outlive what they use.
 */
#include "shell/controller/ShellController.h"

#include "platform/Error.h"
#include "platform/ProcessSpawn.h"
#include "platform/ProgramPaths.h"
#include "platform/XmlDocument.h"
#include "profiles/AccountTransfer.h"
#include "protocol/Messages.h"
#include "shell/window/AboutInfo.h"
#include "shell/accounts/FillSiteQuestion.h"
#include "shell/tabs/RegistrationLookup.h"
#include "shell/controller/StartupLoad.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace xyf {

// Members are built in the order the header declares them, and several depend on it: tree_ takes
// gameTree_, lists_ takes profile_ and tree_, accounts_ takes both profile_ and lists_. The
// functions handed over here also read members built later, such as Lookup with profile_ and
// catalogue_, so they can run only once construction is over.
ShellController::ShellController(Bus& bus, Settings& settings, ShellView& view, const std::string& programFolder,
                                 HangTiming hangTiming)
    : ProtocolTabWindow(shell_),
      bus_(bus),
      settings_(settings),
      view_(view),
      programFolder_(programFolder),
      mainHandle_(bus.CreateWindow({})),
      panelHandle_(bus.CreateWindow({}, mainHandle_)),
      panel2Handle_(bus.CreateWindow({}, panelHandle_)),
      statusHandle_(bus.CreateWindow(
          [this](const BusMessage& m) -> std::int64_t {
              // A host's text wins over a note of the shell's own: clearing noteShown_ makes the
              // note's pending timer leave the new text alone instead of bringing the older one
              // back.
              if (m.msg == WM_SETTEXT) {
                  statusText_ = m.payload;
                  noteShown_ = false;
                  view_.RepaintStatusBar();
                  return 1;
              }
              return 0;
          },
          mainHandle_)),
      shell_(bus, mainHandle_, statusHandle_,
             [this](const std::string& location, const std::string& user) { return Lookup(location, user); },
             hangTiming),
      flow_(*this),
      profile_(programFolder),
      catalogue_(programFolder),
      tree_(gameTree_, view),
      lists_(profile_, tree_),
      accounts_(profile_, lists_),
      savePrompts_([this](const xyf::CapturedAccount& a) { CapturedAccount(a); },
                   [this](std::function<void()> step) { view_.RunSoon(std::move(step)); }),
      comforts_(shell_, profile_, lists_,
                {[this](const std::string& text, std::chrono::milliseconds time) { ShowStatusNote(text, time); },
                 [this](const std::string& text) { ShowError(text); }}) {
    bus_.SetShellWindow(mainHandle_);

    shell_.onTabsChanged = [this] { TabsChanged(); };
    shell_.onActiveStateChanged = [this](int index, std::uint32_t) { ShowTabState(index); };
    // Goes into the queue instead of straight to CapturedAccount; savePrompts_ hands records on to
    // that method and has the view's RunSoon for its steps.
    shell_.onCapturedAccount = [this](const xyf::CapturedAccount& a, int) { savePrompts_.Arrive(a); };
    shell_.onFillSiteQuestion = [this](int index, const std::string& origin) { return FillSiteQuestion(index, origin); };
    shell_.onSessionSetup = [this](int index) { return SessionSetupOf(index); };
    shell_.onRaise = [this] { view_.Raise(); };
    // F11 and the zoom keys in a tab host's page, handed over by the host.
    shell_.onShellKey = [this](std::int64_t key) {
        // The key comes from another process, so the window's own key handling has not seen it;
        // this asks separately whether a dialog is waiting over the window.
        if (windowTakesKeys && !windowTakesKeys()) return;
        if (key == SHELL_KEY_FULL_SCREEN) HandleKey(ShellKey::kF11);
        else comforts_.ZoomKey(key);
    };
    shell_.onAudioChanged = [this](int) { view_.RepaintTabBar(); };
    shell_.initialZoom = [this](const ShellTab& tab) { return comforts_.StartZoom(tab); };
    shell_.onHostEnded = [this](int index) { HostEnded(index); };
    shell_.onHungChanged = [this](int index) { HungChanged(index); };
    shell_.onCloseUnanswered = [this] { ShowError(kHungHostEndedText); };
    // A replacement leaves the number of tabs as it was, so TabsChanged could not recognise it by
    // counting. The flag makes its next run treat the new host as a registration.
    shell_.onHostReplaced = [this](WindowHandle previous, WindowHandle host) {
        flow_.HostReplaced(TabKeyOf(previous), TabKeyOf(host));
        hostReplaced_ = true;
    };
    // A connection may belong to the spare host or to a tab, so both are told. spare_ is filled at
    // the end of this constructor, and no connection may be reported gone before that.
    bus_.onPeerGone = [this](std::uint32_t connection) {
        spare_->ConnectionGone(connection);
        shell_.ConnectionGone(connection);
    };
    SpareHostKeeper::Hooks hooks;
    // A spare that cannot be started is reported on stderr only, while a failed RestartTab shows a
    // message box.
    hooks.spawn = [](const TabHostArgs& args) {
        int pid = 0;
        std::string why;
        if (!SpawnDetached(args, &why, &pid)) std::fprintf(stderr, "Cannot start a spare tab host: %s\n", why.c_str());
        return pid;
    };
    hooks.startHost = [this](const TabHostArgs& args) { view_.StartTabHost(args); };
    hooks.peerPid = [this](std::uint32_t connection) { return static_cast<int>(bus_.PeerPid(connection)); };
    hooks.ownedWindow = [this](std::uint32_t connection, std::uint64_t id) { return bus_.OwnedWindow(connection, id); };
    hooks.post = [this](WindowHandle to, std::uint32_t msg, std::string_view payload) {
        return bus_.Post(to, msg, 0, 0, payload);
    };
    // Reads the whole text anew on each call; a file that cannot be opened gives an empty string.
    hooks.meminfo = [] {
        std::ifstream file("/proc/meminfo");
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    spare_ = std::make_unique<SpareHostKeeper>(std::move(hooks), ExecutablePath(), panel2Handle_.id);
    shell_.onSpareHostReady = [this](const BusMessage& m) { spare_->Ready(m); };
    shell_.onTabRegistered = [this](std::uint32_t connection) { spare_->Registered(connection); };
}

void ShellController::ReplenishSpareHost() {
    // After End no further host may be started, as nothing would be left to close it.
    if (!ended_) spare_->Replenish(settings_.SpareTabHost());
}

void ShellController::CheckSpareHost() { spare_->Check(settings_.SpareTabHost()); }

void ShellController::ReloadCatalogue() {
    // Built again over whatever the catalogue holds afterwards, also when reading it failed.
    const auto rebuild = [this] {
        gameTree_.Load(lists_.RecentGames(), lists_.MyGames(), catalogue_.Root());
        if (tree_.onChanged) tree_.onChanged();
    };
    // The tree's rows refer to the catalogue about to be read again, so they have to go before
    // LoadCatalogue replaces what they point to.
    gameTree_.Clear();
    try {
        catalogue_.LoadCatalogue();
    } catch (const Error&) {
        rebuild();
        throw;
    }
    rebuild();
}

ShellController::~ShellController() {
    // The bus is only referenced here and can live on, so its callback and the two window handlers
    // that may capture `this` are taken back. spare_ is the last member declared and therefore
    // destroyed first, while shell_ still exists; without these resets shell_ could call into a
    // keeper that is gone.
    bus_.onPeerGone = nullptr;
    shell_.onSpareHostReady = nullptr;
    shell_.onTabRegistered = nullptr;
    bus_.SetHandler(mainHandle_, {});
    bus_.SetHandler(statusHandle_, {});
}

// ---- profiles ---------------------------------------------------------------------------------

std::vector<std::string> ShellController::RunLoginDialog(const LoginPrompt& dialog, const std::string& name) {
    ProfileLogin login(profile_, settings_);
    // Both conditions count: closing with OK without a successful attempt is cancelled just like a
    // dismissed dialog. Afterwards is asked last, once the choice has been adopted or dropped.
    if (dialog(login, name) && login.Succeeded()) {
        login.Adopt();
    } else {
        login.Cancel();
    }
    return login.Afterwards();
}

void ShellController::LoadDefaultProfileWhenNone(std::vector<std::string>& problems) {
    // An empty path is how "no profile chosen" is recorded. A profile adopted from the login
    // dialog therefore passes through here untouched.
    if (!profile_.Path().empty()) return;
    profile_.SetPath(profile_.DefaultProfilePath());
    for (std::string& p : LoadProfileKeepingDamaged(profile_, std::time(nullptr))) problems.push_back(std::move(p));
}

void ShellController::LogInAtStart(const LoginPrompt& dialog) {
    const std::optional<std::string> last = LastProfileToOffer(settings_, profile_);
    // With nothing to offer, the path stays empty and LoadSideBar takes the default profile.
    if (!last) return;
    for (std::string& p : RunLoginDialog(dialog, *last)) startupProblems_.push_back(std::move(p));
}

void ShellController::LoadSideBar() {
    // Comes first because the recent and own games shown in the tree are read from the profile.
    // Each step below records its own failure, so an unreadable catalogue still leaves a tree with
    // the profile's lists.
    LoadDefaultProfileWhenNone(startupProblems_);
    try {
        catalogue_.LoadCatalogue();
    } catch (const Error& e) {
        startupProblems_.push_back(e.what());
    }
    // The side bar's tree over whatever loaded: a profile whose folders cannot be made leaves it empty.
    try {
        gameTree_.Load(lists_.RecentGames(), lists_.MyGames(), catalogue_.Root());
    } catch (const Error& e) {
        startupProblems_.push_back(e.what());
    }
    if (tree_.onChanged) tree_.onChanged();
}

void ShellController::SwitchProfile(const LoginPrompt& dialog) {
    std::vector<std::string> problems = RunLoginDialog(dialog, {});
    LoadDefaultProfileWhenNone(problems);
    // The tree's list rows belonged to the document just replaced: they are bound again before
    // anything else looks at them. Nothing is saved here.
    try {
        gameTree_.RebindLists(lists_.RecentGames(), lists_.MyGames());
    } catch (const Error& e) {
        // Empty lists stand in for the ones that could not be read, so that no row keeps referring
        // to the replaced document.
        gameTree_.RebindLists({}, {});
        problems.push_back(e.what());
    }
    if (tree_.onChanged) tree_.onChanged();
    // Shown last, when the tree is bound again, because the window may be drawn while a message
    // box is open.
    for (const std::string& p : problems) ShowError(p);
}

RegistrationLookup ShellController::Lookup(const std::string& location, const std::string& user) {
    return LookUpRegistration(profile_, catalogue_, location, user);
}

SessionSetup ShellController::SessionSetupOf(int index) {
    SessionSetup setup;
    setup.relogin = settings_.Relogin();
    // `index` is not checked here; the caller has to pass a tab that exists.
    const ShellTab& tab = shell_.Tabs()[static_cast<std::size_t>(index)];
    // A tab opened without an account gets the relogin setting alone; proxy and user agent are
    // stored per account.
    if (tab.user.empty()) return setup;
    const AccountNetwork network = ReadAccountNetwork(profile_.Accounts().Find(tab.location, tab.user));
    setup.proxy = network.proxy;
    setup.proxyUser = network.proxyUser;
    setup.proxyPassword = network.proxyPassword;
    setup.userAgent = network.userAgent;
    return setup;
}

int ShellController::ActiveProgress() const {
    const int active = shell_.ActiveIndex();
    return active >= 0 && active < static_cast<int>(shell_.Tabs().size()) ? shell_.Tabs()[active].progress : 0;
}

// ---- tabs -------------------------------------------------------------------------------------

void ShellController::TabsChanged() {
    const auto& tabs = shell_.Tabs();
    // A tab counts as newly registered when the list grew and its last host was not there at the
    // previous change. Going from 2 tabs to 3 with an unknown host at the end qualifies; closing
    // or reordering tabs does not, and only repaints the bar.
    const bool registered =
        hostReplaced_ || (tabs.size() > knownTabs_ && !placedHosts_.count(TabKeyOf(tabs.back().host)));
    hostReplaced_ = false;
    // Has to precede TabRegistered: the flow may show the new tab's host through PlaceHost, and
    // the view needs to hold that host by then.
    view_.SyncHosts(tabs);
    placedHosts_.clear();
    for (const ShellTab& t : tabs) placedHosts_.insert(TabKeyOf(t.host));
    knownTabs_ = tabs.size();
    if (registered) {
        // lastActive_ still has the index that was active before this change; it is updated only
        // at the end, so the flow can tell which tab the new one takes over from.
        flow_.TabRegistered(lastActive_);
    } else {
        UpdateTabBarButtons(flow_.Bar(), TabCount(), shell_.ActiveIndex());
        view_.RepaintTabBar();
    }
    lastActive_ = shell_.ActiveIndex();
}

void ShellController::SetActiveIndex(int index) {
    ProtocolTabWindow::SetActiveIndex(index);
    // Switching tabs does not have to pass through TabsChanged, so the index is noted here too.
    // Otherwise the next registration would be given the tab that was active at the last list
    // change.
    lastActive_ = shell_.ActiveIndex();
}

void ShellController::ShowTabState(int index) {
    if (index < 0 || index >= TabCount()) return;
    const ShellTab& t = shell_.Tabs()[index];
    view_.ShowNavigation(t.canGoBack, t.canGoForward);
}

void ShellController::HideHost(int index) {
    if (index < 0 || index >= TabCount()) return;
    view_.HideHost(HostOf(index));
}

void ShellController::PlaceHost(int index, bool show) {
    if (index < 0 || index >= TabCount()) return;
    // Ended is tested before hung, so a tab with both marks shows the ended notice, from which it
    // can be started again.
    if (show && shell_.Tabs()[index].ended)
        view_.ShowEnded(HostOf(index));
    else if (show && shell_.Tabs()[index].hung)
        view_.ShowHung(HostOf(index));
    else if (show)
        view_.ShowHost(HostOf(index));
    else
        view_.HideHost(HostOf(index));
}

void ShellController::HostEnded(int index) {
    // The active tab's area says so at once (a protected one stays covered).
    if (index == shell_.ActiveIndex()) PlaceHost(index, !flow_.Protected(index));
    view_.RepaintTabBar();
    // A hung host ended by "重新开始" comes back as a dead one does.
    if (shell_.Tabs()[index].restartWhenEnded) RestartTab(index);
}

// Called when a hang begins and when it is over: PlaceHost looks at the tab's mark and shows
// either the notice or the host again. A protected tab is passed as not to be shown.
void ShellController::HungChanged(int index) {
    if (index == shell_.ActiveIndex()) PlaceHost(index, !flow_.Protected(index));
    view_.RepaintTabBar();
}

bool ShellController::TabHung(int index) const {
    return index >= 0 && index < static_cast<int>(shell_.Tabs().size()) && shell_.Tabs()[index].hung;
}

bool ShellController::HostAnswers(int index) {
    // An index outside the list counts as answering, since TabHung is false for it. A true result
    // therefore does not prove that the tab exists.
    if (!TabHung(index)) return true;
    ShowError(kHostNotAnsweringText);
    return false;
}

void ShellController::WatchHosts() { shell_.WatchHosts(ShellProtocol::Clock::now()); }

void ShellController::WaitForActiveTab() { shell_.WaitForHost(shell_.ActiveIndex(), ShellProtocol::Clock::now()); }

// Only ends the host. The new start follows in HostEnded, when the tab is marked restartWhenEnded.
void ShellController::RestartHungTab() { shell_.EndHungHost(shell_.ActiveIndex()); }

void ShellController::DuplicateTab(int index) {
    if (!HostAnswers(index)) return;
    // The answer comes later through the callback. An empty result means that none came; the value
    // of one that did is not looked at.
    shell_.Duplicate(index, [this](std::optional<std::int64_t> result) {
        if (!result) ShowError(kHostNotAnsweringText);
    });
}

bool ShellController::RestartTab(int index) {
    if (index < 0 || index >= TabCount()) return false;
    const ShellTab& t = shell_.Tabs()[index];
    // Refusing a tab that is already restarting keeps a second click from starting two hosts for
    // one tab.
    if (!t.ended || t.restarting) return false;
    // What the tab's host was started with: the program, Panel2, the location, the user.
    std::vector<std::string> argv{ExecutablePath(), std::to_string(panel2Handle_.id), t.location};
    if (!t.user.empty()) argv.push_back(t.user);
    if (!view_.StartTabHost(argv)) {
        ShowError(kRestartFailedText);
        return false;
    }
    // Marked only after the start worked, so a failed one leaves the tab ended and it can be tried
    // again.
    return shell_.MarkRestarting(index);
}

bool ShellController::ActiveTabEnded() const {
    const int active = shell_.ActiveIndex();
    return active >= 0 && active < static_cast<int>(shell_.Tabs().size()) && shell_.Tabs()[active].ended;
}

// The home site itself; only the start-up tab opens on its game list.
void ShellController::OpenHomeTab() { view_.OpenTab(SitePageAddress(settings_.HomeSite(), SitePage::kHome)); }

// ---- commands ---------------------------------------------------------------------------------

void ShellController::ToggleFullScreen() {
    fullScreen_.Toggle(view_);
    ShowFullScreenButton();
}

bool ShellController::HandleKey(ShellKey key) {
    // False leaves the key to the caller, and the bar's button is updated only when the mode could
    // have changed.
    if (!fullScreen_.HandleKey(key, view_)) return false;
    ShowFullScreenButton();
    return true;
}

bool ShellController::KeysBelongToPage(TabKey host) const {
    for (const ShellTab& t : shell_.Tabs())
        if (TabKeyOf(t.host) == host) return t.connection != 0;
    return false;
}

void ShellController::ShowFullScreenButton() {
    SetFullScreenButtonVisible(flow_.Bar(), fullScreen_.On());
    view_.RepaintTabBar();
}

void ShellController::RunToolCommand(const ToolCommand& command) {
    switch (command.action) {
    case ToolAction::kHome:
        view_.OpenTab(settings_.HomeSite());
        break;
    case ToolAction::kHostCommand:
        // Refreshing a tab whose game ended starts it again.
        if (command.command == HostCommand::kRefreshNow && ActiveTabEnded())
            RestartTab(shell_.ActiveIndex());
        else if (command.command != HostCommand::kRefreshNow || HostAnswers(shell_.ActiveIndex()))
            PostToActiveTab(shell_, command.command);
        break;
    case ToolAction::kFullScreen:
        ToggleFullScreen();
        break;
    case ToolAction::kAccountManager:
        OpenOptions(OptionsPage::kAccounts);
        break;
    case ToolAction::kOptions:
        OpenOptions(OptionsPage::kGeneral);
        break;
    case ToolAction::kOpenOverflow:  // the toolbar's own
    case ToolAction::kNone:
        break;
    }
}

void ShellController::Run(ShellCommand command) {
    // The tab the menu was opened for, which need not be the active one. Commands that work on the
    // active tab do not use it.
    const int tab = flow_.RememberedIndex();
    switch (command) {
    case ShellCommand::kCloseTab: flow_.Close(tab); break;
    case ShellCommand::kLockTab: flow_.ToggleLock(tab); break;
    case ShellCommand::kTabAutoRefresh: flow_.ToggleAutoRefresh(tab); break;
    case ShellCommand::kTabRefreshInterval: flow_.AskAndSetRefreshInterval(tab); break;
    case ShellCommand::kDuplicateTab: DuplicateTab(tab); break;
    case ShellCommand::kProtectTab: flow_.Protect(tab); break;
    case ShellCommand::kRefreshAll: flow_.RefreshAll(); break;
    case ShellCommand::kRefreshInterval: flow_.AskAndSetActiveRefreshInterval(); break;
    case ShellCommand::kAutoRefresh: flow_.ToggleActiveAutoRefresh(); break;
    case ShellCommand::kSaveAccount: SaveCurrentAccount(); break;
    case ShellCommand::kSwitchProfile: view_.SwitchProfile(); break;
    case ShellCommand::kShowHide: view_.ToggleShown(); break;
    case ShellCommand::kCheckUpdate: view_.CheckForUpdate(); break;
    case ShellCommand::kAbout: view_.ShowAbout(); break;
    case ShellCommand::kAboutPage: view_.OpenTab(SitePageAddress(settings_.HomeSite(), SitePage::kAbout)); break;
    case ShellCommand::kHomePage: OpenHomeTab(); break;
    case ShellCommand::kCommunityPage:
        view_.OpenTab(SitePageAddress(settings_.HomeSite(), SitePage::kCommunity));
        break;
    case ShellCommand::kHelpPage: view_.OpenTab(SitePageAddress(settings_.HomeSite(), SitePage::kHelp)); break;
    case ShellCommand::kExit: view_.Exit(); break;
    case ShellCommand::kImportAccounts: ImportAccounts(); break;
    case ShellCommand::kExportAccounts: ExportAccounts(); break;
    case ShellCommand::kManageAccounts: OpenOptions(OptionsPage::kAccounts); break;
    case ShellCommand::kMuteTab: ToggleMute(tab); break;
    case ShellCommand::kMuteAll:
        comforts_.ToggleMuteAll();
        view_.RepaintTabBar();
        break;
    case ShellCommand::kSnapshot:
        if (HostAnswers(tab)) comforts_.Snapshot(tab);
        break;
    case ShellCommand::kNone: break;
    }
}

bool ShellController::Checked(ShellCommand command) {
    const int tab = flow_.RememberedIndex();
    switch (command) {
    case ShellCommand::kLockTab: return flow_.Locked(tab);
    case ShellCommand::kTabAutoRefresh: return flow_.AutoRefreshChecked(tab);
    case ShellCommand::kProtectTab: return flow_.Protected(tab);
    case ShellCommand::kAutoRefresh: return flow_.ActiveAutoRefreshChecked();
    case ShellCommand::kMuteTab: return comforts_.Muted(tab);
    default: return false;
    }
}

void ShellController::OpenOptions(OptionsPage startPage) {
    // The dialog gives no value when it was not closed with OK, and then nothing is written.
    const std::optional<FilledOptions> chosen = view_.ShowOptions(startPage, autostart_);
    if (!chosen) return;
    try {
        ApplyOptions(settings_, autostart_, chosen->general, chosen->accounts);
    } catch (const Error& e) {
        ShowError(e.what());
    }
}

void ShellController::ToggleMute(int index) {
    comforts_.ToggleMute(index);
    view_.RepaintTabBar();
}

void ShellController::ShowStatusNote(const std::string& text, std::chrono::milliseconds time) {
    // With a note already up, statusText_ is that note, so the text beneath is saved only for the
    // first. If a host's "A" is covered by note 1 and then note 2, textBeforeNote_ stays "A";
    // timer 1 finds note_ at 2 and does nothing, and timer 2 brings "A" back.
    if (!noteShown_) textBeforeNote_ = statusText_;
    noteShown_ = true;
    statusText_ = text;
    const unsigned note = ++note_;
    view_.RepaintStatusBar();
    view_.RunLater(time, [this, alive = std::weak_ptr<bool>(alive_), note] {
        // The expiry test must stay first: once the controller is gone, note_ and noteShown_ may
        // no longer be read.
        if (alive.expired() || note != note_ || !noteShown_) return;
        noteShown_ = false;
        statusText_ = textBeforeNote_;
        view_.RepaintStatusBar();
    });
}

void ShellController::ReportStartupProblem(std::string text) { startupProblems_.push_back(std::move(text)); }

void ShellController::ShowStartupProblems() {
    std::vector<std::string> problems;
    // The list is emptied before the first box opens. A problem reported while a box is up then
    // cannot disturb the loop and waits for the next call, and no problem is shown twice.
    problems.swap(startupProblems_);
    for (const std::string& text : problems) ShowError(text);
}

void ShellController::ShowError(const std::string& text) { view_.ShowMessageBox(text, kCaptionHint, MessageButtons::Ok); }

// ---- accounts ---------------------------------------------------------------------------------

void ShellController::CapturedAccount(const xyf::CapturedAccount& account) {
    try {
        HandleCapturedAccount(account, settings_, accounts_, view_);
    } catch (const Error& e) {
        ShowError(e.what());
    }
}

bool ShellController::FillSiteQuestion(int index, const std::string& origin) {
    const ShellTab& tab = shell_.Tabs().at(static_cast<std::size_t>(index));
    // The tab's own launch names the account; the host tells only the site.
    const std::string location = tab.location, user = tab.user;
    try {
        // The accounts are fetched through a function at the time they are needed, not captured
        // once beforehand. A failure is shown and counts as a "no" to the host.
        return AnswerFillSiteQuestion([this] { return profile_.Accounts(); }, [this] { profile_.SaveProfile(); }, view_,
                                      location, user, origin);
    } catch (const Error& e) {
        ShowError(e.what());
    }
    return false;
}

void ShellController::SaveCurrentAccount() {
    if (!HostAnswers(shell_.ActiveIndex())) return;
    // The record, when one comes, is handled as it arrives; the answer only tells whether it came.
    CaptureActiveTab(shell_, [this](std::optional<std::int64_t> result) {
        // Three outcomes: no answer at all, an answer of 0 for a page without an account, and
        // anything else, which stays silent because the record itself leads to the prompt.
        if (!result)
            ShowError(kHostNotAnsweringText);
        else if (*result == 0)
            ShowError(kNoAccountText);
    });
}

// ---- close and end ----------------------------------------------------------------------------

bool ShellController::CloseRequested() {
    try {
        // Calls back into this object through its CloseRequestWindow overrides, which hide to the
        // tray, show the prompt, and clear or export the accounts.
        return RunCloseRequest(settings_, *this);
    } catch (const Error& e) {
        ShowError(e.what());
    }
    return false;
}

void ShellController::ClearAccounts() { RemoveUserDat(programFolder_); }

void ShellController::ExportAccounts() {
    AccountTransfer(profile_, lists_, view_).ExportAccounts(view_.ChooseAccountFileToSave());
}

void ShellController::ImportAccounts() {
    try {
        AccountTransfer(profile_, lists_, view_).ImportAccounts(view_.ChooseAccountFileToOpen());
    } catch (const Error& e) {
        ShowError(e.what());
    }
}

bool ShellController::End() {
    if (ended_) return false;
    // Set before the steps run, so that a second End arriving from within one of them returns
    // false instead of starting them again.
    ended_ = true;
    try {
        RunDestroy(settings_, *this);
    } catch (const Error& e) {
        // Goes to stderr, not to a message box, as the window is being taken down. The shell still
        // counts as ended and the result is true.
        std::fprintf(stderr, "%s\n", e.what());
    }
    return true;
}

void ShellController::CloseAllTabs() {
    shell_.CloseAllTabs(kCloseTabDeadline);
    // The list is taken as empty from here on, so TabsChanged would see any later tab as growth.
    knownTabs_ = 0;
}

}  // namespace xyf
