/*
 * Gives typed access to the program's options in an INI file. The form and tray flags and the home
 * site are read once in the constructor and kept in members; the remaining options go to the file
 * at each call. Setters of the kept flags all pass through SetFlag, which updates member and file
 * together. The window placement has defaults of its own, a centred window of the design size.
 */
#include "settings/Settings.h"

#include "platform/ProgramLayout.h"

#ifndef XYF_HOME_SITE
// May be set by the build, but not to an empty text: NormaliseHomeSite falls back to this address
// by calling itself.
#define XYF_HOME_SITE "http://127.0.0.1:18080/"
#endif

namespace xyf {

using namespace setting;

// A work area of 1920 and a window of 1000 give 460. A window larger than the area gives a
// negative offset: 801 and 1000 give -99.
long CentredOffset(long workAreaExtent, long windowExtent) {
    // C++ division truncates toward zero, as "div" does.
    return (workAreaExtent - windowExtent) / 2;
}

WindowPlacement DefaultWindowPlacement(long workAreaWidth, long workAreaHeight) {
    WindowPlacement p;
    p.left = CentredOffset(workAreaWidth, p.width);
    p.top = CentredOffset(workAreaHeight, p.height);
    return p;
}

std::string NormaliseHomeSite(const std::string& address) {
    if (address.empty()) return NormaliseHomeSite(XYF_HOME_SITE);
    if (address.back() == '/') return address;
    return address + '/';
}

std::string DefaultHomeSite() { return NormaliseHomeSite(XYF_HOME_SITE); }

// The other initialisers read through file_, so it must stay declared ahead of those members in
// the class.
Settings::Settings(std::string iniPath)
    : file_(std::move(iniPath)),
      saveForm_(file_.ReadBool(kGeneral, kSaveForm, true)),
      fillForm_(file_.ReadBool(kGeneral, kFillForm, true)),
      miniToTray_(file_.ReadBool(kGeneral, kMiniToTray, false)),
      closeToTray_(file_.ReadBool(kGeneral, kCloseToTray, false)),
      homeSite_(NormaliseHomeSite(file_.ReadString(kGeneral, kHomeSite))) {}

Settings Settings::ForThisProgram() { return Settings(ThisProgram().settingsFile); }

// The member changes before the write, so if writing throws, the new value still holds for this
// object while the file keeps the old one.
void Settings::SetFlag(bool& flag, const char* key, bool on) {
    flag = on;
    file_.WriteBool(kGeneral, key, on);
}

void Settings::SetSaveForm(bool on) { SetFlag(saveForm_, kSaveForm, on); }
void Settings::SetFillForm(bool on) { SetFlag(fillForm_, kFillForm, on); }
void Settings::SetMiniToTray(bool on) { SetFlag(miniToTray_, kMiniToTray, on); }
void Settings::SetCloseToTray(bool on) { SetFlag(closeToTray_, kCloseToTray, on); }

bool Settings::CheckUpdate() const { return file_.ReadBool(kGeneral, kCheckUpdate, true); }
void Settings::SetCheckUpdate(bool on) { file_.WriteBool(kGeneral, kCheckUpdate, on); }
bool Settings::AskClose() const { return file_.ReadBool(kGeneral, kAskClose, true); }
void Settings::SetAskClose(bool on) { file_.WriteBool(kGeneral, kAskClose, on); }
bool Settings::Relogin() const { return file_.ReadBool(kGeneral, kRelogin, true); }
void Settings::SetRelogin(bool on) { file_.WriteBool(kGeneral, kRelogin, on); }
// A missing or non-numeric entry means kCloseOnly, but a stored number is returned without a range
// check.
long Settings::ActClose() const { return file_.ReadInteger(kGeneral, kActClose, kCloseOnly); }
void Settings::SetActClose(long action) { file_.WriteInteger(kGeneral, kActClose, action); }
std::string Settings::Login() const { return file_.ReadString(kGeneral, kLogin); }
void Settings::SetLogin(const std::string& profile) { file_.WriteString(kGeneral, kLogin, profile); }
bool Settings::SpareTabHost() const { return file_.ReadBool(kGeneral, "SpareTabHost", true); }
std::string Settings::Rendering() const { return file_.ReadString(kGeneral, kRendering, "auto"); }
bool Settings::AutoSide() const { return file_.ReadBool(kSideBar, kAutoSide, false); }
void Settings::SetAutoSide(bool on) { file_.WriteBool(kSideBar, kAutoSide, on); }

WindowPlacement Settings::ReadWindowPlacement(long workAreaWidth, long workAreaHeight) const {
    WindowPlacement p;
    // The size is read before the position because the position's defaults centre the stored size:
    // a stored width of 1200 on a 1920 area gives a left of 360.
    p.width = file_.ReadInteger(kWindow, kWidth, kDesignWidth);
    p.height = file_.ReadInteger(kWindow, kHeight, kDesignHeight);
    p.left = file_.ReadInteger(kWindow, kLeft, CentredOffset(workAreaWidth, p.width));
    p.top = file_.ReadInteger(kWindow, kTop, CentredOffset(workAreaHeight, p.height));
    // With nothing stored the window counts as maximised.
    p.maximised = file_.ReadBool(kWindow, kState, true);
    return p;
}

void Settings::SaveWindowPlacement(const WindowPlacement& placement, bool minimised) {
    // The bounds are left alone while the window is maximised or minimised, so the file keeps
    // those of its last normal state.
    if (!placement.maximised && !minimised) {
        file_.WriteInteger(kWindow, kLeft, placement.left);
        file_.WriteInteger(kWindow, kTop, placement.top);
        file_.WriteInteger(kWindow, kHeight, placement.height);
        file_.WriteInteger(kWindow, kWidth, placement.width);
    }
    // Written in every case, also for a minimised window. Each write above and here replaces the
    // file separately, so an Error part way leaves the earlier values stored.
    file_.WriteBool(kWindow, kState, placement.maximised);
}

}  // namespace xyf
