#pragma once
#include "platform/Prompter.h"
#include "profiles/AccountPage.h"
#include "profiles/ProfileStore.h"
#include "skin/OwnerDrawnBar.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace xyf {

// The account manager page: the saved accounts of the profile in a page of the program's
// resources, shown by a web view of its own on an ephemeral context that loads no web
// extension. Every delete, save and add is written to the profile at once.
class AccountManagerPage : public Gtk::Fixed {
public:
    static constexpr int kWidth = 401, kHeight = 209;

    // What "添加帐号" got from its dialog: the game's location, the account, and the site of the
    // game's catalogue address, which the account is tied to.
    struct NewAccount {
        std::string location, user, caption, password, origin;
    };
    // Shows the add-account dialog over `owner`; nothing when it was cancelled.
    using AskNewAccount = std::function<std::optional<NewAccount>(Gtk::Window* owner)>;

    AccountManagerPage(ProfileStore& store, Prompter& prompter, AskNewAccount askNewAccount);
    ~AccountManagerPage() override;
    AccountManagerPage(const AccountManagerPage&) = delete;
    AccountManagerPage& operator=(const AccountManagerPage&) = delete;

    // Loads the page and lists the accounts; later calls do nothing.
    void Load();

    WebKitWebView* View() const { return view_; }

private:
    void LoadPage();
    void AddRows(const std::string& rowsJson, bool replace = false);
    void OnMessage(const std::string& json);
    bool OnScriptDialog(WebKitScriptDialog* dialog);
    void AddAccount();
    void SaveChange(const std::function<bool()>& change);

    ProfileStore& store_;
    Prompter& prompter_;
    AskNewAccount askNewAccount_;
    AccountPageRows rows_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    Gtk::Label existingLabel_{"已有帐号"};
    OwnerDrawnBar addLink_;
    bool loaded_ = false;
    gint64 lastRestart_ = 0;
};

}  // namespace xyf
