/*
 * Shows the saved accounts in an embedded web page and applies the page's edits to the profile.
 * Load starts the page; once it has finished loading, AddRows hands it the rows as JSON. The
 * page's script sends commands back as string messages, which OnMessage parses and applies through
 * rows_. Adding an account goes through the native link and a dialog instead, after which the
 * whole list is sent again. An Error from either route ends in SaveChange as a message box. When
 * the web process dies, the page is loaded anew and the rows follow the same way.
 */
#include "shell/accounts/AccountManagerPage.h"

#include "catalogue/GameAccountAdder.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "resources/ResourceScheme.h"
#include "resources/Resources.h"
#include "skin/LinkLabel.h"
#include "skin/Skin.h"

#include <gtkmm/window.h>

#include <cstdio>

namespace xyf {
namespace {

// Scripts reach this handler as window.webkit.messageHandlers.accountPage, so the name must agree
// with the one the page's script posts to.
constexpr const char* kHandlerName = "accountPage";
// In the options dialog's slot: "已有帐号" and the "添加帐号" link on the first line, the list below.
constexpr int kViewLeft = 0, kViewTop = 24, kViewWidth = 401, kViewHeight = 185;
constexpr int kLabelTop = 0;

// The address has to begin with res:, or the decide-policy handler below refuses to load it.
std::string PageAddress() { return ResourceAddress(ExecutablePath(), kAccountPageResource); }

// Packs the colour as 0xRRGGBB: r 0x33, g 0x66 and b 0x99 give 0x336699. A colour that cannot be
// converted falls back to a default Rgb. The constructor makes this style once, so a later skin
// change does not reach the page.
std::string SkinStyle() {
    const SkinFontSpec& font = TheSkin().settings.font;
    const Rgb colour = ColourToRgb(font.colour).value_or(Rgb{});
    const unsigned rgb = (static_cast<unsigned>(colour.r) << 16) | (static_cast<unsigned>(colour.g) << 8) | colour.b;
    return AccountPageSkinStyle(font.name.empty() ? "sans-serif" : font.name, font.size, rgb);
}

void AddStyleSheet(WebKitUserContentManager* content, const std::string& css) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

}  // namespace

AccountManagerPage::AccountManagerPage(ProfileStore& store, Prompter& prompter, AskNewAccount askNewAccount)
    : store_(store), prompter_(prompter), askNewAccount_(std::move(askNewAccount)), rows_(store) {
    // The view's top at 24 plus its height of 185 make up kHeight, 209; both widths are 401.
    set_size_request(kWidth, kHeight);
    // A context of its own, kept in memory only, that loads no web extension: nothing of the
    // tabs' capture-and-fill reaches the page that shows the passwords.
    context_ = webkit_web_context_new_ephemeral();
    // WebKit registers schemes per web context, so this one needs its own handler before the page
    // is loaded.
    RegisterResourceScheme(context_, "");
    content_ = webkit_user_content_manager_new();
    // The page's policy lets nothing load; its script and styles come in as user content.
    WebKitUserScript* script = webkit_user_script_new(AccountPageScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    // Injected at document end, when the page's elements exist. The load finishes after that, and
    // only then does AddRows call into the script.
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    AddStyleSheet(content_, AccountPageStyle());
    AddStyleSheet(content_, SkinStyle());
    webkit_user_content_manager_register_script_message_handler(content_, kHandlerName);
    g_signal_connect(content_, (std::string("script-message-received::") + kHandlerName).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                         JSCValue* value = webkit_javascript_result_get_js_value(result);
                         if (!jsc_value_is_string(value)) return;
                         char* text = jsc_value_to_string(value);
                         const std::string json = text ? text : "";
                         g_free(text);
                         static_cast<AccountManagerPage*>(self)->OnMessage(json);
                     }),
                     this);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_, nullptr));
    // Turns the floating reference into an owned one, so view_ stays valid through
    // gtk_widget_destroy until the destructor's unref.
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    gtk_widget_set_size_request(GTK_WIDGET(view_), kViewWidth, kViewHeight);

    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         // Runs after each load, so a page restarted after a crash gets the list
                         // as it stands then.
                         if (event == WEBKIT_LOAD_FINISHED) {
                             auto* page = static_cast<AccountManagerPage*>(self);
                             page->AddRows(page->rows_.ListAll());
                         }
                     }),
                     this);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) -> gboolean {
                         // Must come before the cast below, because a response decision is not a
                         // navigation decision. FALSE leaves it to WebKit's default.
                         if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                         // The program's own pages only (the page has no link elsewhere), and no new window.
                         WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                             g_str_has_prefix(uri, "res:"))
                             return FALSE;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(view_, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) -> gboolean {
                         std::fprintf(stderr, "The account page did not load (%s): %s\n", uri ? uri : "",
                                      error ? error->message : "");
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
                         return static_cast<AccountManagerPage*>(self)->OnScriptDialog(dialog);
                     }),
                     this);
    g_signal_connect(view_, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) -> gboolean {
                         // Cut, copy and paste in a text box; no menu anywhere else.
                         return !webkit_hit_test_result_context_is_editable(hit);
                     }),
                     nullptr);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                         auto* page = static_cast<AccountManagerPage*>(self);
                         // Once a second at most, so a page that keeps crashing does not spin.
                         const gint64 now = g_get_monotonic_time();
                         // There is nothing to bring back when the program ended the process
                         // itself or Load was not called yet.
                         if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !page->loaded_) return;
                         // Times are in microseconds, and 0 means no restart yet. A crash 0.4 s
                         // after the last restart is left alone; one 1.5 s after it reloads the
                         // page.
                         if (page->lastRestart_ && now - page->lastRestart_ < G_USEC_PER_SEC) return;
                         page->lastRestart_ = now;
                         page->LoadPage();
                     }),
                     this);

    put(existingLabel_, kViewLeft, kLabelTop);
    // The width is needed to align the link right: 48 pixels wide, it would start at 0 + 401 - 48
    // = 353.
    const int linkWidth = MakeTextLink(addLink_, "添加帐号", TheSkin().settings.colours.face).width;
    addLink_.OnMouseUp = [this](OwnerDrawnBar&, int button, int, int) {
        if (button == 1) AddAccount();
    };
    put(addLink_, kViewLeft + kViewWidth - linkWidth, kLabelTop);
    put(*Glib::wrap(GTK_WIDGET(view_)), kViewLeft, kViewTop);
    show_all_children();
}

AccountManagerPage::~AccountManagerPage() {
    // Handlers go first: tearing down the view can still emit signals, which would call into a
    // half-destroyed object.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, kHandlerName);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
    g_object_unref(content_);
    g_object_unref(context_);
}

void AccountManagerPage::Load() {
    // loaded_ is set before loading and not cleared again; it also tells the crash handler that a
    // reload is wanted.
    if (loaded_) return;
    loaded_ = true;
    LoadPage();
}

void AccountManagerPage::LoadPage() { webkit_web_view_load_uri(view_, PageAddress().c_str()); }

void AccountManagerPage::AddRows(const std::string& rowsJson, bool replace) {
    // The rows go over as one string argument; the page parses it and builds the rows itself.
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    // The dictionary's keys become the argument names in kBody, so the JSON needs no escaping into
    // script source. The call below returns at once; a failure shows up only in its callback, on
    // stderr.
    g_variant_dict_insert_value(&args, "rows", g_variant_new_string(rowsJson.c_str()));
    g_variant_dict_insert_value(&args, "replace", g_variant_new_int32(replace ? 1 : 0));
    // A page that has not defined the function yields 0 instead of a script error.
    static constexpr const char kBody[] = "return window.xyfAddRows ? window.xyfAddRows(rows, replace) : 0;";
    // The callback gets no user data and touches no member, so it does not depend on this object
    // still existing.
    webkit_web_view_call_async_javascript_function(
        view_, kBody, -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (value) g_object_unref(value);
            if (error) {
                std::fprintf(stderr, "The account page did not take its rows: %s\n", error->message);
                g_error_free(error);
            }
        },
        nullptr);
}

// Both kinds of profile change pass through here. OnMessage runs inside a GLib signal callback, C
// code that an exception must not cross, so an Error is turned into a message box. The result of
// change is not used.
void AccountManagerPage::SaveChange(const std::function<bool()>& change) {
    try {
        change();
    } catch (const Error& e) {
        prompter_.ShowMessageBox(e.what(), kCaptionHint, MessageButtons::Ok);
    }
}

void AccountManagerPage::OnMessage(const std::string& json) {
    const std::optional<AccountPageCommand> command = ParseAccountPageCommand(json);
    if (!command) return;
    SaveChange([&] { return rows_.Apply(*command); });
}

bool AccountManagerPage::OnScriptDialog(WebKitScriptDialog* dialog) {
    const char* message = webkit_script_dialog_get_message(dialog);
    const int answer = prompter_.ShowMessageBox(message ? message : "", kCaptionHint, MessageButtons::YesNo);
    // Only a confirm dialog takes a yes or no, so the setter must not be called for other kinds.
    // Returning true afterwards keeps WebKit from showing a dialog of its own.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, answer == kResultYes);
    return true;
}

void AccountManagerPage::AddAccount() {
    if (!askNewAccount_) return;
    auto* owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    const std::optional<NewAccount> account = askNewAccount_(owner);
    if (!account) return;
    SaveChange([&] {
        // On false the page keeps the rows it has; an Error thrown from here skips the refresh too
        // and is shown by SaveChange.
        if (!GameAccountAdder(store_, prompter_).Store(account->location, account->user, account->caption, account->password,
                                                        account->origin))
            return false;
        // The list is given again, so an overwritten account shows its new texts in one pair of rows.
        AddRows(rows_.ListAll(), true);
        return true;
    });
}

}  // namespace xyf
