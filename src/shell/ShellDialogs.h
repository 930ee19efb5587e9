#pragma once
#include "shell/CloseFlow.h"
#include "shell/SaveAccountFlow.h"
#include "shell/TabFlow.h"
#include "skin/SkinForm.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <array>
#include <optional>
#include <string>

// The main window's small modal dialogs. Each one is shown with ShowModal and read afterwards.
namespace xyf {

// The close prompt: three close actions and "下次不再提示".
class TfrmClose : public TSkinForm {
public:
    explicit TfrmClose(long checkedAction);
    ClosePromptAnswer Run(Gtk::Window* owner);

    std::array<Gtk::RadioButton, 3> Radios;
    Gtk::CheckButton DontAsk;

private:
    Gtk::RadioButton noAction_;
    long original_ = kCloseOnly;
};

// The save-account prompt: display name and the two check boxes.
class TForm1 : public TSkinForm {
public:
    explicit TForm1(const std::string& pageTitle);
    SavePromptAnswer Run(Gtk::Window* owner);

    Gtk::Label StaticText1;
    Gtk::Entry Edit1;
    Gtk::CheckButton CheckBox1, CheckBox2;
};

// The tab-protection password.
class TfrmPass : public TSkinForm {
public:
    TfrmPass();
    std::optional<std::string> Run(Gtk::Window* owner);

    Gtk::Entry Edit1;
};

// The auto-refresh interval in seconds.
class TfrmSetRefresh : public TSkinForm {
public:
    explicit TfrmSetRefresh(const std::string& proposed);
    std::optional<std::string> Run(Gtk::Window* owner);

    Gtk::Label Label1, Label2, Note1, Note2, Note3;
    Gtk::Entry Edit1;
};

// The account file's save dialog: no filter, no default extension. Nothing when cancelled.
std::optional<std::string> ChooseAccountFileToSave(Gtk::Window* owner);

}  // namespace xyf
