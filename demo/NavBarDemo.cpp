/*
 * Supplies what the two bar pages have in common: the creation of their shared controls and the
 * client script lines that move the login box along with its panel. The functions keep no state; a
 * page gets pointers or text back and does its own wiring. The scripts refer to the login controls
 * by name, so the names used at creation and those in the scripts have to stay in step.
 */
#include "demo/NavBarDemo.h"

namespace qor {

namespace {

// Upper-case forms of the names given to the two edits and the login button in
// CreateNavBarPageControls. The order is user, password, button, and LoginPlacement pairs its
// offsets and widths with it by index.
const char* const kLoginControls[] = {"IWEDIT1", "IWEDIT2", "IWBUTTON3"};

// Yields one call per login control, each followed by a space; with prefix SB the first is
// SBPanelControlHide("IWEDIT1"); and the rest follow on the same line.
std::string HideLogin(std::string_view prefix) {
    std::string s;
    for (const char* c : kLoginControls) s += std::string(prefix) + "PanelControlHide(\"" + c + "\"); ";
    return s;
}

}  // namespace

// The caller still has to attach the click handlers, which UseNavBarPageControls does once the
// pointers are stored in the form.
TNavBarPageControls CreateNavBarPageControls(TIWAppForm& form, const char* title, const char* events) {
    TNavBarPageControls c{};
    c.Title = form.CreateComponent<TIWLabel>("IWLabel7");
    c.Title->SetBounds(264, 110, 400, 24);
    c.Title->Font().SetSize(14);
    c.Title->Font().SetBold(true);
    c.Title->SetCaption(title);
    c.Events = form.CreateComponent<TIWLabel>("IWLabel2");
    c.Events->SetBounds(520, 150, 300, 20);
    c.Events->SetCaption(events);

    c.Image = form.CreateComponent<TIWImageFile>("IWImage1");
    c.Image->SetBounds(520, 600, 80, 24);
    c.Image->SetFilename("sample.png");
    c.Image->SetAltText("Sample picture");
    c.User = form.CreateComponent<TIWEdit>("IWEdit1");
    c.User->SetBounds(620, 600, 120, 22);
    // A hint, not text: what is typed is the whole user name.
    c.User->ExtraTagParams().emplace_back("placeholder=Username");
    c.Password = form.CreateComponent<TIWEdit>("IWEdit2");
    c.Password->SetBounds(620, 630, 120, 22);
    c.Password->SetText("Password");
    c.Password->SetPasswordPrompt(true);
    // A password box never shows its text: the hint names the box.
    c.Password->ExtraTagParams().emplace_back("placeholder=Password");
    c.Login = form.CreateComponent<TIWButton>("IWButton3");
    c.Login->SetBounds(620, 660, 75, 22);
    c.Login->SetCaption("Login");
    // Enter in either box logs in, as the button does.
    for (TIWEdit* box : {c.User, c.Password})
        box->ScriptEvents().HookEvent("onKeyDown",
                                      "if (event.key === 'Enter') { event.preventDefault(); document.getElementById('" +
                                          c.Login->HTMLName() + "').click(); return false; }");

    c.List = form.CreateComponent<TIWListbox>("IWListbox1");
    c.List->SetBounds(520, 175, 300, 200);
    c.AddPanel = form.CreateComponent<TIWButton>("IWButton1");
    c.AddPanel->SetBounds(520, 390, 100, 25);
    c.AddPanel->SetCaption("Add Panel");
    return c;
}

// Each control is 22 high and the offsets grow by 25, which leaves a gap of 3. For prefix SB the
// second line reads SBPanelControlPosition("IWEDIT2", pnlLeft, pnlTop + 30, 120, 22);. With update
// set, the calls go into the else branch of a visibility test, and the extra closing brace below
// belongs to that branch.
TStringList LoginPlacement(std::string_view prefix, bool update) {
    static constexpr int kOffsets[] = {5, 30, 55};
    static constexpr int kWidths[] = {120, 120, 75};
    TStringList lines;
    lines.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") {");
    if (update) lines.Add("  if (!ctrlVisibility) { " + HideLogin(prefix) + "} else {");
    for (int i = 0; i < 3; ++i)
        lines.Add("  " + std::string(prefix) + "PanelControlPosition(\"" + kLoginControls[i] +
                  "\", pnlLeft, pnlTop + " + std::to_string(kOffsets[i]) + ", " + std::to_string(kWidths[i]) +
                  ", 22);");
    if (update) lines.Add("  }");
    lines.Add("}");
    return lines;
}

TStringList LoginHiding(std::string_view prefix) {
    TStringList lines;
    lines.Add("if (pnlIndex == " + std::to_string(kMembersArea) + ") { " + HideLogin(prefix) + "}");
    return lines;
}

// The mask is a fixed eight stars, so it does not reveal the password's length either.
std::string LoginLine(const std::string& caption, const std::string& user) {
    return caption + " : " + user + " : ********";
}

}  // namespace qor
