/*
 * Runs HandleCapturedAccount against an in-memory store and a scripted user interface, then checks
 * the outcome, the stored items, the prompts and the number of saves. Store, settings and answers
 * carry over between calls within a test, so later expectations build on earlier calls. One test
 * sends records over the shell's message bus to cover the way into the flow, and the last one uses
 * a real profile and reads it back from disk.
 */
#include "shell/accounts/SaveAccountFlow.h"

#include "profiles/GameLists.h"
#include "profiles/ProfileStore.h"

#include "platform/BusTestSupport.h"
#include "platform/Error.h"
#include "platform/XmlDocument.h"
#include "TestUtil.h"

#include <gtest/gtest.h>


namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;

// Accounts live in a real SavedAccounts over an XML document, so matching and attribute order are
// the real ones; saving and the recent list are only recorded.
class FakeStore : public SavedAccountStore {
public:
    XmlDocument doc;
    int saves = 0;
    std::vector<std::string> recent;

    FakeStore() { doc.AppendRoot("folder").append_child("folder"); }

    SavedAccounts Accounts() const { return SavedAccounts::Of(doc); }
    pugi::xml_node FindSavedAccount(std::string_view location, std::string_view user,
                                    std::string_view origin = {}) override {
        // The site takes part in the match, so one user can have several items under the same
        // location.
        return Accounts().FindForSite(location, user, origin);
    }
    void AddSavedAccount(const SavedAccount& account, SavedAccountOrder order) override {
        Accounts().Add(account, order);
    }
    void SaveProfile() override { ++saves; }
    void AddRecentGame(const std::string& location) override { recent.push_back(location); }

    // Every saved account as its attributes in document order.
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        for (pugi::xml_node item : Accounts().Folder().children("item")) {
            std::string s;
            // Document order matters to the expected strings: they also pin which attribute was
            // written first. Each attribute ends in a space, the last one too.
            for (pugi::xml_attribute a : item.attributes()) s += std::string(a.name()) + "=" + a.value() + " ";
            out.push_back(s);
        }
        return out;
    }
};

// Gives the same prompt answer until the test sets another, and logs each call so that a prompt
// too many or too few shows up in the counts.
class FakeUi : public SaveAccountUi {
public:
    SavePromptAnswer answer;
    bool overwrite = false;
    std::vector<std::string> prompted;
    std::vector<std::string> promptedFor;  // the games the prompts named
    std::vector<std::string> messages;
    int overwriteAsked = 0;

    SavePromptAnswer ShowSavePrompt(const std::string& title, const std::string& location) override {
        prompted.push_back(title);
        promptedFor.push_back(location);
        return answer;
    }
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        messages.push_back(caption + ":" + text);
        // Only Yes/No boxes count as overwrite questions; any other box is logged and answered OK.
        if (buttons != MessageButtons::YesNo) return kResultOk;
        ++overwriteAsked;
        return overwrite ? kResultYes : kResultNo;
    }
};

// Location, user, password, page title and kind, in that order. The site is left empty, and kind
// "0" takes the ordinary login path, as opposed to kCaptureKindManual.
const CapturedAccount kLogin{"游戏/一区", "alice", "pw1", "登录页", "0"};

class SaveAccountFlowTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir, since members are initialised in order of declaration and the path
    // comes from dir. The file does not exist yet, so each test starts from the default, with the
    // prompt on.
    Settings settings{dir / "x.ini"};
    FakeStore store;
    FakeUi ui;

    SaveOutcome Handle(const CapturedAccount& a = kLogin) { return HandleCapturedAccount(a, settings, store, ui); }
};

// The main window's path: ShellProtocol reads WM_COPYDATA and hands a readable record from a
// tab's host to the save flow.
TEST_F(SaveAccountFlowTest, RecordsFromOutsideTheTabListOrMisshapenAreIgnored) {
    test::RuntimeDir runtime;
    test::TestShell shell{""};
    std::vector<SaveOutcome> outcomes;
    // Only records the protocol lets through get here, so an empty outcomes list means they were
    // dropped before the save flow ran.
    shell.proto->onCapturedAccount = [&](const CapturedAccount& a, int) {
        outcomes.push_back(HandleCapturedAccount(a, settings, store, ui));
    };
    const WindowHandle tab = shell.bus->CreateWindow({}, shell.panel2);
    shell.bus->SetWindowText(tab, kLogin.location);
    // Registration is what puts the window in the tab list. The stranger below is created the same
    // way but never registered, so even a well-formed record from it is dropped.
    shell.bus->Send(shell.main, WM_HOST_REGISTER, 0, tab.id);
    ASSERT_EQ(shell.TabCount(), 1u);
    const WindowHandle stranger = shell.bus->CreateWindow({}, shell.panel2);

    const std::string good = CopyDataBytes(BuildCapturedAccountRecord(kLogin));
    shell.bus->SendCopyData(shell.main, stranger, 0, good);
    // This record has four lines where five are needed; the next has five, but its first is empty.
    shell.bus->SendCopyData(shell.main, tab, 0, CopyDataBytes("a\r\nb\r\nc\r\nd"));
    shell.bus->SendCopyData(shell.main, tab, 0, CopyDataBytes("\r\nb\r\nc\r\nd\r\n0"));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(store.recent.empty());
    EXPECT_TRUE(ui.prompted.empty());
    // Called directly, past the protocol, to show that the flow refuses an empty location by
    // itself.
    EXPECT_EQ(Handle({"", "u", "p", "t", "0"}), SaveOutcome::kIgnored) << "no location";

    ui.answer = {true, "我的号"};
    // The same bytes that were ignored from the stranger are accepted from the registered tab.
    shell.bus->SendCopyData(shell.main, tab, 0, good);
    EXPECT_EQ(outcomes, std::vector<SaveOutcome>{SaveOutcome::kStored});
}

TEST_F(SaveAccountFlowTest, ANewAccountIsOfferedAndStoredUnderTheChosenName) {
    ui.answer = {true, "我的号"};
    EXPECT_EQ(Handle(), SaveOutcome::kStored);
    EXPECT_EQ(ui.prompted, (std::vector<std::string>{"登录页"}));
    EXPECT_EQ(ui.promptedFor, (std::vector<std::string>{"游戏/一区"})) << "the prompt names the game";
    EXPECT_EQ(store.Items(), (std::vector<std::string>{"caption=我的号 location=游戏/一区 user=alice pass=pw1 "}));
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.recent, (std::vector<std::string>{"游戏/一区"}));

    // Already saved: no prompt, the stored password stays, the game still moves to the front.
    CapturedAccount again = kLogin;
    again.password = "changed";
    EXPECT_EQ(Handle(again), SaveOutcome::kAlreadySaved);
    EXPECT_EQ(ui.prompted.size(), 1u);
    EXPECT_EQ(Attr(store.FindSavedAccount("游戏/一区", "alice"), "pass"), "pw1");
    // The fake list keeps duplicates, so 2 means that both calls reported the game, not that two
    // games are listed.
    EXPECT_EQ(store.recent.size(), 2u);
    EXPECT_EQ(store.saves, 1);
}

// The record's site is stored with the account; a login on another site is another account,
// offered for saving as usual, while an older account without a site counts as the same one.
TEST_F(SaveAccountFlowTest, TheSiteOfTheLoginIsStoredAndAnotherSiteIsAnotherAccount) {
    ui.answer = {true, "主站"};
    CapturedAccount login = kLogin;
    login.origin = "http://a.cn";
    EXPECT_EQ(Handle(login), SaveOutcome::kStored);
    EXPECT_EQ(store.Items(),
              (std::vector<std::string>{"caption=主站 location=游戏/一区 user=alice pass=pw1 origin=http://a.cn "}));
    EXPECT_EQ(Handle(login), SaveOutcome::kAlreadySaved);

    ui.answer = {true, "新站"};
    CapturedAccount moved = login;
    moved.origin = "https://b.cn";
    moved.password = "pw2";
    EXPECT_EQ(Handle(moved), SaveOutcome::kStored);
    EXPECT_EQ(ui.prompted.size(), 2u);
    EXPECT_EQ(store.Items(),
              (std::vector<std::string>{"caption=主站 location=游戏/一区 user=alice pass=pw1 origin=http://a.cn ",
                                        "caption=新站 location=游戏/一区 user=alice pass=pw2 origin=https://b.cn "}));

    CapturedAccount older = kLogin;
    older.user = "bob";
    // Added with four fields and so without a site; the login from a.cn below still matches it and
    // brings up no prompt.
    store.Accounts().Add({"游戏/一区", "bob", "旧", "old"}, SavedAccountOrder::kLocationFirst);
    older.origin = "http://a.cn";
    EXPECT_EQ(Handle(older), SaveOutcome::kAlreadySaved);
    EXPECT_EQ(ui.prompted.size(), 2u);
}

// The answer's fields are, in order: OK pressed, the chosen name, do not ask again, and do not
// save this account. Left out, the last two count as off.
TEST_F(SaveAccountFlowTest, PromptChoices) {
    // Cancel stores nothing; the recently played list was updated before.
    ui.answer = {false, "x"};
    EXPECT_EQ(Handle(), SaveOutcome::kCancelled);
    // "不保存该帐号" stores nothing either.
    ui.answer = {true, "x", false, true};
    EXPECT_EQ(Handle(), SaveOutcome::kDeclined);
    EXPECT_TRUE(store.Items().empty());
    EXPECT_EQ(store.saves, 0);
    // One entry for each of the two calls so far, though neither stored an account.
    EXPECT_EQ(store.recent.size(), 2u);
    EXPECT_TRUE(settings.SaveForm());

    // "以后不再询问" with OK: stored, and the prompt is off in memory and in the file.
    ui.answer = {true, "x", true, false};
    EXPECT_EQ(Handle(), SaveOutcome::kStored);
    EXPECT_FALSE(settings.SaveForm());
    // A second Settings object reads the file anew, so this proves the switch was written and not
    // just set in memory.
    EXPECT_FALSE(Settings(dir / "x.ini").SaveForm());

    // With the prompt off a new account is stored at once under the page title.
    CapturedAccount bob = kLogin;
    bob.user = "bob";
    EXPECT_EQ(Handle(bob), SaveOutcome::kStored);
    // The three prompts are the cancelled, the declined and the stored one; bob added none.
    EXPECT_EQ(ui.prompted.size(), 3u);
    EXPECT_EQ(Attr(store.FindSavedAccount("游戏/一区", "bob"), "caption"), "登录页");
}

TEST_F(SaveAccountFlowTest, AFailedSettingsWriteDoesNotLoseTheAccount) {
    test::WriteFile(dir / "file", "");  // a settings file under a plain file cannot be written
    Settings readOnly(dir / "file/x.ini");
    ui.answer = {true, "x", true, false};
    // The error still reaches the caller, but the account is already stored and saved by then.
    // Letting the settings failure cut in before the save would lose the login.
    EXPECT_THROW(HandleCapturedAccount(kLogin, readOnly, store, ui), Error);
    // The switch stays off in memory even though the write failed.
    EXPECT_FALSE(readOnly.SaveForm());
    EXPECT_EQ(store.Items().size(), 1u);
    EXPECT_EQ(store.saves, 1);
}

TEST_F(SaveAccountFlowTest, ManualKindAlwaysAsksAndOffersToOverwrite) {
    // With the prompt off an ordinary login is stored silently; a manual one must ask all the
    // same.
    settings.SetSaveForm(false);
    CapturedAccount manual = kLogin;
    manual.kind = kCaptureKindManual;
    ui.answer = {true, "手动"};
    EXPECT_EQ(Handle(manual), SaveOutcome::kStored);
    // Manual accounts are written location first, while captured logins put the caption first.
    EXPECT_EQ(store.Items(), (std::vector<std::string>{"location=游戏/一区 user=alice caption=手动 pass=pw1 "}));
    EXPECT_TRUE(store.recent.empty());

    manual.password = "new";
    ui.answer = {true, "改名"};
    // The prompt itself was accepted; refusing to overwrite is also reported as kCancelled.
    EXPECT_EQ(Handle(manual), SaveOutcome::kCancelled);  // No to overwriting
    EXPECT_EQ(Attr(store.FindSavedAccount("游戏/一区", "alice"), "pass"), "pw1");
    ui.overwrite = true;
    EXPECT_EQ(Handle(manual), SaveOutcome::kOverwritten);
    // Name and password are replaced within the existing item, so there is still one item and its
    // attributes keep their order.
    EXPECT_EQ(store.Items(), (std::vector<std::string>{"location=游戏/一区 user=alice caption=改名 pass=new "}));
    // The first manual save found no account to overwrite, so only the two later calls asked.
    EXPECT_EQ(ui.overwriteAsked, 2);
    EXPECT_EQ(ui.messages.back(), "提示:游戏大厅中有相同的帐号，是否覆盖？");
    EXPECT_EQ(ui.prompted.size(), 3u);
    // One save for the new account and one for the overwrite; the refused attempt adds none.
    EXPECT_EQ(store.saves, 2);

    // Kinds other than the two store nothing.
    CapturedAccount other = kLogin;
    other.kind = "7";
    EXPECT_EQ(Handle(other), SaveOutcome::kAlreadySaved);
    EXPECT_EQ(store.Items().size(), 1u);
}

}  // namespace
}  // namespace xyf

namespace xyf {
namespace {

// GameLists needs a view to report to; the test judges only what ends up in the profile, so the
// notifications do nothing.
class QuietView : public GameListsView {
public:
    int ShowMessageBox(const std::string&, const std::string&, MessageButtons) override { return kResultOk; }
    void OnMyGameAdded(pugi::xml_node) override {}
    void OnRecentListChanged() override {}
    void OnListEntryRemoved(pugi::xml_node) override {}
};

TEST(ProfileAccountStoreTest, ACapturedAccountReachesTheProfileFile) {
    TempDir dir;
    Settings settings(dir / "x.ini");
    // With the prompt off the account is stored under the page title, and FakeUi's default answer
    // plays no part.
    settings.SetSaveForm(false);
    ProfileStore profile(dir.Path());
    profile.SetPath(profile.DefaultProfilePath());
    QuietView view;
    GameLists lists(profile, view);
    ProfileAccountStore store(profile, lists);
    FakeUi ui;

    EXPECT_EQ(HandleCapturedAccount(kLogin, settings, store, ui), SaveOutcome::kStored);
    EXPECT_EQ(HandleCapturedAccount(kLogin, settings, store, ui), SaveOutcome::kAlreadySaved);

    // A separate store on the same path shares no memory with the first, so the account and the
    // recent game can only come from the file.
    ProfileStore reloaded(dir.Path());
    reloaded.SetPath(reloaded.DefaultProfilePath());
    ASSERT_TRUE(reloaded.LoadProfile());
    pugi::xml_node item = reloaded.Accounts().Find("游戏/一区", "alice");
    // Stops here if the account is missing, before its attributes are compared.
    ASSERT_TRUE(item);
    EXPECT_EQ(Attr(item, "caption"), "登录页");
    EXPECT_EQ(Attr(item, "pass"), "pw1");
    QuietView view2;
    GameLists lists2(reloaded, view2);
    EXPECT_EQ(Attr(ElementAt(lists2.RecentGames(), 0), "location"), "游戏/一区");
}

}  // namespace
}  // namespace xyf
