/*
 * Runs the account file's save and open dialogs, both through ChooseFile, which blocks until there
 * is an answer and returns the chosen path. A cancelled dialog and a choice without a path both
 * give nullopt.
 */
#include "shell/accounts/AccountFileChooser.h"

#include "shell/accounts/AccountFileFolder.h"

#include <glib.h>
#include <gtkmm/filechooserdialog.h>

namespace xyf {

namespace {

std::optional<std::string> ChooseFile(Gtk::Window* owner, Gtk::FileChooserAction action, const char* title,
                                      const char* accept) {
    Gtk::FileChooserDialog dialog(title, action);
    if (owner) dialog.set_transient_for(*owner);
    dialog.set_modal(true);
    dialog.add_button("取消", Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_local_only(true);
    dialog.set_default_size(720, 480);
    // GLib returns null when no documents folder is configured, and a std::string cannot be built
    // from null, hence the empty string, for which AccountFileFolder falls back to home. GLib owns
    // the returned text.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    dialog.set_current_folder(AccountFileFolder(documents ? documents : "", g_get_home_dir()));
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
    std::string file = dialog.get_filename();
    if (file.empty()) return std::nullopt;
    return file;
}

}  // namespace

std::optional<std::string> ChooseAccountFileToSave(Gtk::Window* owner) {
    return ChooseFile(owner, Gtk::FILE_CHOOSER_ACTION_SAVE, "另存为", "保存");
}

std::optional<std::string> ChooseAccountFileToOpen(Gtk::Window* owner) {
    return ChooseFile(owner, Gtk::FILE_CHOOSER_ACTION_OPEN, "打开", "打开");
}

}  // namespace xyf
