/*
 * Lets a page offer stored records while the user types, and fills a group of edits from the
 * chosen one. On the server, preset lines are cut into records and written out as script
 * statements, and two script templates are filled with the control's HTML name and looks; in
 * cookie mode the browser loads the records itself. Key handlers on the edits match the typed text
 * against that list, and a choice puts the record's index into a hidden input, from which SetValue
 * takes it back. HighestIndex bounds the index both when it is posted and when the presets change,
 * so the two checks agree.
 */
#include "controls/input/AutoFormFill.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageContext.h"

namespace qor {
namespace {

// Script lines end with a carriage return alone.
std::string WithCR(std::string_view script) {
    // Swaps characters one for one, so the length stays the same; a "\r\n" pair would come out as
    // two line ends. JavaScript takes a lone carriage return as a line end, so the line comment
    // inside the shared script still stops where it should.
    std::string out(script);
    for (char& c : out)
        if (c == '\n') c = '\r';
    return out;
}

// Puts each value at its "{KEY}" marks in one pass, so that nothing a
// value brings in is replaced again.
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    // An unknown key is ordinary script text: its brace is copied and the search goes on right
    // behind it, so marks inside script blocks are still found. With N given as F1, "{ {N}si = 0;
    // }" first yields the key " {N", which matches nothing; the brace is kept, the next search
    // finds "{N}", and the result is "{ F1si = 0; }".
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        out.append(text, at, open - at);
        const std::size_t close = text.find('}', open);
        // With no closing brace left the key is empty, which no value list here uses, so the brace
        // stays as text.
        const std::string_view key =
            close == std::string_view::npos ? std::string_view() : text.substr(open + 1, close - open - 1);
        const auto* hit = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == key; });
        if (hit == values.end()) {
            out += '{';
            at = open + 1;
            continue;
        }
        out += hit->second;
        at = close + 1;
    }
    // Copies what follows the last mark; when a mark ends the text, nothing is left to copy.
    if (at < text.size()) out.append(text, at);
    return out;
}

// Shared by every form fill of a page. Entries are built from escaped text:
// presets and what the user typed show as they are. A cookie record keeps
// its fields percent-encoded (so typed "~", "#" or line breaks cannot shift
// fields or records) and is written URI-encoded, so it survives ";", "="
// and blanks.
constexpr std::string_view kSharedScript = R"JS(var isIE = (navigator.appName.indexOf("Microsoft") != -1);
var arSub = null;
function affDisableSubmit() {
  if (arSub != null) return;
  arSub = new Array();
  for (var i = 0; i < document.forms.length; i++) {
    arSub[i] = document.forms[i].onsubmit;
    document.forms[i].onsubmit = function () { return false; };
  }
}
function affEnableSubmit() {
  if (arSub == null) return;
  for (var i = 0; i < arSub.length && i < document.forms.length; i++) document.forms[i].onsubmit = arSub[i];
  arSub = null;
}
function affAddEvent(obj, type, fn) {
  if (obj.attachEvent) obj.attachEvent("on" + type, function () { return fn(window.event); });
  else obj.addEventListener(type, fn, false);
}
function affHTML(s) {
  return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}
function affEncode(s) {
  return String(s).replace(/%/g, "%25").replace(/~/g, "%7E").replace(/#/g, "%23")
    .replace(/\r/g, "%0D").replace(/\n/g, "%0A");
}
function affDecode(s) {
  try { return decodeURIComponent(s); } catch (e) { return s; }
}
function affFields(rec, cookie) {
  var f = String(rec).split("~");
  if (!cookie) return f;
  // A stored record ends each field with "~": the last piece is no field.
  if (f.length > 1 && f[f.length - 1] == "") f.length--;
  for (var k = 0; k < f.length; k++) f[k] = affDecode(f[k]);
  return f;
}
function affMatches(f, typed) {
  var t = typed.toLowerCase();
  for (var k = 0; k < f.length; k++) if (f[k].toLowerCase().indexOf(t) == 0) return true;
  return false;
}
function affEntry(f, typed, fmt, hlOpen, hlClose) {
  var t = typed.toLowerCase(), at = t.length ? f.join("~").toLowerCase().indexOf(t) : -1;
  var end = at + t.length, pos = 0, parts = new Array();
  for (var k = 0; k < f.length; k++) {
    var s = f[k], a = Math.max(at - pos, 0), b = Math.min(end - pos, s.length);
    if (at >= 0 && a < b)
      parts[k] = affHTML(s.substring(0, a)) + hlOpen + affHTML(s.substring(a, b)) + hlClose + affHTML(s.substring(b));
    else
      parts[k] = affHTML(s);
    pos += s.length + 1;
  }
  if (fmt == "") return parts.join(", ");
  var used = {};
  return fmt.replace(/%(\d+)/g, function (all, n) {
    n = parseInt(n, 10);
    if (n < 1 || n > parts.length || used[n]) return all;
    used[n] = true;
    return parts[n - 1];
  });
}
function affRemoveBlanks(s) { return String(s).replace(/ /g, "|"); }
function affInsertBlanks(s) { return String(s).replace(/\|/g, " "); }
function affGetCookieValue(text, name) {
  var pairs = affRemoveBlanks(text).split(";");
  for (var i = 0; i < pairs.length; i++) {
    var p = pairs[i].split("=");
    var n = p[0];
    if (n.charAt(0) == "|") n = n.substring(1);
    if (n == name) return p.length > 1 ? p[1] : "";
  }
  return "";
}
function affReadCookie(name) {
  return affDecode(affInsertBlanks(affGetCookieValue(document.cookie, name)));
}
function affWriteCookie(name, value) {
  var expires = new Date();
  expires.setFullYear(expires.getFullYear() + 1);
  document.cookie = name + "=" + encodeURIComponent(value) + ";expires=" + expires.toUTCString() +
    ";path=/;SameSite=Lax";
}
function affStoreRecord(p, rec, maxRecords, maxBytes) {
  if (/^~*$/.test(rec)) return p;
  var recs = String(p).split("#");
  for (var i = 1; i < recs.length; i++) if (recs[i] == rec) return p;
  recs[recs.length] = rec;
  while (recs.length > 2 && (recs.length - 1 > maxRecords || encodeURIComponent(recs.join("#")).length > maxBytes))
    recs.splice(1, 1);
  return recs.join("#");
}
)JS";

// One control's variables and functions; {N} is its HTML name.
constexpr std::string_view kControlScript = R"JS(var {N}firstBlur = true;
var {N}firstAValue = "";
var {N}si = -1;
var {N}m = -1;
var {N}arValues = new Array();
var {N}names = [{NAMES}];
var {N}cookie = {COOKIE};
{CHANGE}function {N}fctBlur() {
  {N}m = -1;
  {N}si = -1;
  var dd = document.getElementById("{N}dd");
  if (dd) dd.style.display = "none";
  var s = "";
  for (var i = 0; i < {N}names.length; i++) {
    var e = {N}names[i] ? FindElem({N}names[i]) : null;
    s += (e ? affEncode(e.value) : "") + "~";
  }
  var h = document.getElementById("{N}HiddenField");
  if (h) h.value = s;
  if ({N}cookie) {N}SavePersistent("{N}dd", s);
  affEnableSubmit();
}
function {N}affHook(name) {
  var el = FindElem(name);
  if (!el) { alert("Control assigned to " + name + " doesn't exist"); return; }
  affAddEvent(el, "keyup", function (e) { return {N}affFctChange(el, e); });
  affAddEvent(el, "keydown", function (e) {
    if (e.keyCode != 13) return true;
    var h = document.getElementById("{N}myIndex" + {N}si);
    if (!h) return true;
    {N}affc(parseInt(h.value, 10));
    el.focus();
    if (e.preventDefault) e.preventDefault();
    e.returnValue = false;
    return false;
  });
  affAddEvent(el, "blur", function () { {N}fctBlur(); });
  el.setAttribute("autocomplete", "off");
}
function {N}affAddAllEvents() {
  for (var i = 0; i < {N}names.length; i++) if ({N}names[i]) {N}affHook({N}names[i]);
}
function {N}affe(index) {
  for (var i = 0; i <= {N}m; i++) {N}affl(i);
  var d = document.getElementById("{N}mydiv" + index);
  if (d) { d.style.backgroundColor = "{HOVER}"; d.style.color = "{HOVERFORE}"; }
  {N}si = index;
}
function {N}affl(index) {
  var d = document.getElementById("{N}mydiv" + index);
  if (d) { d.style.backgroundColor = ""; d.style.color = "{FORE}"; }
  {N}si = -1;
}
function {N}affc(index) {
  var rec = {N}arValues[index];
  if (rec == null) return;
  var h = FindElem("{N}_INPUT");
  if (h) h.value = index;
  var f = affFields(rec, {N}cookie);
  for (var k = 0; k < {N}names.length && k < f.length; k++) {
    var e = {N}names[k] ? FindElem({N}names[k]) : null;
    if (e && f[k] != "") {
      e.value = f[k];
      if (!containsName({N}names[k])) window.ChangedControls += {N}names[k] + ",";
    }
  }
  {CLICK}
}
function {N}LoadPersistent(CompName) {
  var s = affReadCookie(CompName).split("#");
  for (var i = 1; i < s.length; i++) {N}arValues[{N}arValues.length] = s[i];
  {SORT}
}
function {N}SavePersistent(CompName, AValue) {
  if ({N}firstBlur) {
    {N}firstAValue = affReadCookie(CompName);
    {N}firstBlur = false;
  }
  affWriteCookie(CompName, affStoreRecord({N}firstAValue, AValue, {MAXRECORDS}, {MAXBYTES}));
}
)JS";

// Written only when some edit is listed. Tab and Shift leave the drop-down
// as it is, so moving between the edits opens nothing by itself.
constexpr std::string_view kChangeScript = R"JS(function {N}affFctChange(el, e) {
  var key = e ? e.keyCode : 0;
  if (key == 9 || key == 16) return true;
  if (el.value == "") { {N}fctBlur(); return false; }
  var dd = document.getElementById("{N}dd");
  if (key != 13 && key != 27 && key != 40 && key != 38) {
    var html = "";
    {N}m = -1;
    {N}si = -1;
    for (var j = 0; j < {N}arValues.length; j++) {
      var f = affFields({N}arValues[j], {N}cookie);
      if (!affMatches(f, el.value)) continue;
      {N}m++;
      html += "<div id='{N}mydiv" + {N}m + "' style='width:auto;padding:2px;' onmouseover='{N}affe(" + {N}m +
        ")' onmouseout='{N}affl(" + {N}m + ")' onmousedown='{N}affc(" + j + ")'><input type='hidden' id='{N}myIndex" +
        {N}m + "' value='" + j + "'>" + affEntry(f, el.value, "{FORMAT}", "{HLOPEN}", "{HLCLOSE}") + "</div>";
    }
    dd.innerHTML = html;
  }
  if ({N}m >= 0) {
    affDisableSubmit();
    var x = 0, y = 0, ox = 0, oy = 0, p;
    for (p = el; p; p = p.offsetParent) { x += p.offsetLeft; y += p.offsetTop; }
    for (p = document.getElementById("{N}"); p; p = p.offsetParent) { ox += p.offsetLeft; oy += p.offsetTop; }
    dd.style.left = (x - ox - 1) + "px";
    dd.style.top = (y - oy + el.offsetHeight - 1) + "px";
    dd.style.display = "block";
    if (key == 13 || key == 27) {N}fctBlur();
    else if (key == 40) { if ({N}si < {N}m) {N}affe({N}si + 1); }
    else if (key == 38) { if ({N}si > 0) {N}affe({N}si - 1); else if ({N}si == 0) {N}affl(0); }
    else {N}si = -1;
  } else {N}fctBlur();
  return true;
}
)JS";

// Adds the surrounding quotes itself, so the result is a complete script literal. JSString is used
// instead where the template already has the quotes, as in "{FORMAT}".
std::string JSQuoted(std::string_view s) {
    std::string out = "\"";
    AppendJSString(out, s);
    out += '"';
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TIWAFFHighLight

std::string TIWAFFHighLight::Style() const {
    // Each part ends with its own semicolon, so parts can be joined in whatever combination is
    // set. The result is empty only when both colours are clNone and the three flags are off, and
    // PageScript then writes no span around the typed text.
    std::string s;
    if (FBackColor != clNone) s += "background-color:" + ColorToHTML(FBackColor) + ";";
    if (FForeColor != clNone) s += "color:" + ColorToHTML(FForeColor) + ";";
    if (FBold) s += "font-weight:bold;";
    if (FItalic) s += "font-style:italic;";
    if (FUnderline) s += "text-decoration:underline;";
    return s;
}

// ---------------------------------------------------------------------------
// TFormControls

TFormControlItem* TFormControls::Add() { return Insert(Count()); }

// Index may equal Count, which is how Add appends. The list owns the item; the returned pointer
// survives later inserts, because the vector moves the owning pointers and not the items, and it
// dies with Delete, Clear or the list.
TFormControlItem* TFormControls::Insert(int Index) {
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto item = std::make_unique<TFormControlItem>();
    // Taken before the move, which leaves item empty.
    TFormControlItem* raw = item.get();
    FItems.insert(FItems.begin() + Index, std::move(item));
    return raw;
}

TFormControlItem* TFormControls::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<std::size_t>(Index)].get();
}

void TFormControls::Delete(int Index) {
    // Called just for its range check: erasing outside the vector would be undefined behaviour
    // instead of an EListError.
    Items(Index);
    FItems.erase(FItems.begin() + Index);
}

// ---------------------------------------------------------------------------
// TQorAutoFormFill

TQorAutoFormFill::TQorAutoFormFill() {
    // A chosen index beyond fewer records would be rejected when posted back.
    FPresetValues.OnChange = [this](TStringList&) {
        // With index 4 chosen and the presets cut to three records, HighestIndex is 2 and the
        // choice falls back to 0. In cookie mode the limit does not depend on the presets, so
        // changing them leaves the choice alone.
        if (FIndex > HighestIndex()) FIndex = 0;
    };
}

std::vector<std::string> TQorAutoFormFill::PresetRecords() const {
    // Lines are joined with nothing between them, so a record may run over several lines: "a;b#c"
    // followed by ";d" becomes "a;b#c;d" and gives the records "a~b" and "c~d".
    std::string joined;
    for (const std::string& line : FPresetValues) joined += line;
    std::vector<std::string> records;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hash = joined.find('#', start);
        std::string record = joined.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
        if (hash == std::string::npos) {
            // Only an empty last piece is dropped. Empty records in between are kept, so "a##b"
            // gives three records and the indexes still count the middle one. Empty presets give
            // no record.
            if (!record.empty()) records.push_back(std::move(record));
            break;
        }
        records.push_back(std::move(record));
        start = hash + 1;
    }
    // A "~" already present in a preset separates fields as well, because the page script splits
    // preset records at "~" and decodes only those from the cookie.
    for (std::string& r : records)
        for (char& c : r)
            if (c == ';') c = '~';
    return records;
}

// The server does not see how many records the cookie holds, so in cookie mode the limit is the
// most it may keep: 50 records, highest index 49. Otherwise it follows the presets, with 0 for
// none, so that the initial index 0 is still accepted when the page posts it back. The presets are
// split anew on each such call.
int TQorAutoFormFill::HighestIndex() const {
    if (FPersistMode == pmCookies) return kMaxPersistedRecords - 1;
    const int count = static_cast<int>(PresetRecords().size());
    return count > 0 ? count - 1 : 0;
}

// Writes one append statement for each preset record, using the array's own length as the next
// place. It gives nothing in cookie mode, where LoadPersistent fills the same array from the
// cookie.
std::string TQorAutoFormFill::PresetLines() const {
    const std::string& n = HTMLName();
    std::string out;
    if (FPersistMode == pmCookies) return out;
    for (const std::string& record : PresetRecords()) {
        out += n + "arValues[" + n + "arValues.length] = ";
        out += JSQuoted(record);
        out += ";\r";
    }
    // Sorting comes after the last append, and a posted index then counts places in the sorted
    // list, not in PresetRecords. In cookie mode LoadPersistent does its own sort.
    if (FPresetSort) out += "  " + n + "arValues.sort();\r";
    return out;
}

// AsyncClick is script code, or empty when no handler is set. It is placed unquoted at the end of
// the function that fills the edits, so it runs after they have their new values.
std::string TQorAutoFormFill::PageScript(const std::string& AsyncClick) const {
    const std::string& n = HTMLName();
    std::string names;
    bool anyListed = false;
    for (int i = 0; i < FFormControls.Count(); ++i) {
        if (i > 0) names += ',';
        const TIWControl* c = FFormControls[i]->Control();
        if (!c) {
            // The null holds the place of an item without a control; leaving it out would shift
            // the later fields onto the wrong edits. The page script skips null names.
            names += "null";
            continue;
        }
        anyListed = true;
        names += JSQuoted(c->HTMLName());
    }
    const TIWAFFHighLight& hl = FDropDown.HighLightStyle();
    const std::string style = hl.Style();
    // The style sits in single quotes inside the span, and the whole tag then goes through
    // JSString, since the template puts it between double quotes.
    const std::string hlOpen = style.empty() ? "" : "<span style='" + style + "'>";
    const std::string hlClose = style.empty() ? "" : "</span>";
    // The change script is filled on its own, {N} included, because Fill does not look for marks
    // in the values it inserts. Without a listed edit it can be left out: its function is called
    // only from the key handler, which is attached to named edits.
    const std::string change = anyListed ? Fill(kChangeScript, {{"FORMAT", JSString(FDropDown.Format())},
                                                                {"HLOPEN", JSString(hlOpen)},
                                                                {"HLCLOSE", JSString(hlClose)},
                                                                {"N", n}})
                                         : std::string();
    // The two limits go to affStoreRecord, which removes the oldest record until both are met but
    // keeps the new one even if that alone is too long.
    const std::string script = Fill(kControlScript, {{"CHANGE", change},
                                                     {"NAMES", names},
                                                     {"COOKIE", FPersistMode == pmCookies ? "true" : "false"},
                                                     {"HOVER", ColorToHTML(FDropDown.HoverColor())},
                                                     {"HOVERFORE", ColorToHTML(FDropDown.HoverForeColor())},
                                                     {"FORE", ColorToHTML(FDropDown.ForeColor())},
                                                     {"CLICK", AsyncClick},
                                                     {"SORT", FPresetSort ? n + "arValues.sort();" : std::string()},
                                                     {"MAXRECORDS", std::to_string(kMaxPersistedRecords)},
                                                     {"MAXBYTES", std::to_string(kMaxCookieBytes)},
                                                     {"N", n}});
    std::string out = WithCR(script);
    // Comes last, since it needs the array and the cookie flag set by the script above it. The
    // cookie name, the HTML name plus "dd", must be the one the blur handler passes to
    // SavePersistent.
    if (FPersistMode == pmCookies) out += n + "LoadPersistent(\"" + JSString(n) + "dd\");\r";
    return out;
}

// The output has three parts: the functions shared by the page, start-up statements, and the
// markup with this control's own script.
std::unique_ptr<TIWHTMLTag> TQorAutoFormFill::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    std::string click;
    if (OnAsyncClick) {
        // The handler is tested again when the call arrives, as it may have been cleared since the
        // render. FIndex is likewise read at that moment, not at render time.
        RegisterAsync(AContext, "DoOnAsyncClick", [this](TStringList& params) {
            if (OnAsyncClick) OnAsyncClick(*this, params, FIndex);
        });
        click = AsyncCall("onClick", "DoOnAsyncClick");
    }

    AContext.AddToJavaScriptOnce(WithCR(kSharedScript));
    // The control's element gets full width but no height, so it takes no room; the high z-index
    // lifts the drop-down inside it above the edits. The script subtracts the element's offset
    // when it places the drop-down under an edit.
    std::string init = "\rvar extdiv = document.getElementById(\"" + JSString(n) + "\");\r";
    init +=
        "extdiv.style.position = \"absolute\";\rextdiv.style.top = \"0px\";\rextdiv.style.left = \"0px\";\r"
        "extdiv.style.width = \"100%\";\rextdiv.style.height = \"0px\";\rextdiv.style.zIndex = 9999;\r";
    // The edits must exist when this runs, because affHook shows an alert for a name it cannot
    // find.
    init += n + "affAddAllEvents();\r";
    init += PresetLines();
    init += "\r\n";
    AContext.AddToInitProc(init);

    const std::string attr = HTMLAttr(n);
    // This input receives the typed values, joined by "~", whenever an edit loses the focus. It is
    // separate from the index input added at the end.
    std::string text = "<input type=\"hidden\" value=\"\" name=\"" + attr + "HT\" id=\"" + attr + "HiddenField\">";
    text += "<div style=\"border:" + std::to_string(FDropDown.BorderWidth()) + "px solid " +
            ColorToHTML(FDropDown.BorderColor()) +
            ";display:none;position:absolute;top:0px;left:0px;z-index:9999;background:" +
            ColorToHTML(FDropDown.BackColor()) + ";color:" + ColorToHTML(FDropDown.ForeColor()) +
            ";width:auto;height:auto;padding:2px;cursor:pointer;";
    // The style attribute is still open here, so the gradient is appended to it; the next
    // statement closes the quote and gives the id by which the script finds the drop-down.
    text += GetGradientStyle(FDropDown.BackColor(), FDropDown.BackColor(), FDropDown.BackColorTo(), clNone,
                             FDropDown.GradientDirection(), AContext, true);
    text += "\" id=\"" + attr + "dd\"></div>";
    text += "<Script Language=\"JavaScript\">\r" + PageScript(click) + "</Script>";

    auto div = TIWHTMLTag::CreateTag("DIV");
    div->Contents().AddText(text);
    auto* input = div->Contents().AddTag("INPUT");
    input->AddStringParam("type", "hidden");
    // The plain HTML name makes this the control's posted value, while the id ending in "_INPUT"
    // is what the script looks up to store the chosen index.
    input->AddStringParam("name", n);
    input->AddStringParam("id", n + "_INPUT");
    input->AddIntegerParam("value", FIndex);
    return div;
}

// Refreshes the records in a page already shown; the looks and the hooked edits stay as the last
// full render wrote them.
std::unique_ptr<TIWXMLTag> TQorAutoFormFill::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    const std::string& n = HTMLName();
    auto tag = TIWXMLTag::CreateTag("control");
    tag->AddStringParam("id", n);
    tag->AddStringParam("type", "TQORAUTOFORMFILL");
    // The test skips the update when the page does not have this control's script. Emptying the
    // array first matters, because both LoadPersistent and the preset statements append to it.
    std::string script = " if (window." + n + "arValues) {\r" + n + "arValues.length = 0;\r";
    // The cookie's records stay the user's: they are read again, not dropped.
    if (FPersistMode == pmCookies) script += n + "LoadPersistent(\"" + JSString(n) + "dd\");\r";
    script += PresetLines();
    script += "}\r";
    // The CDATA section keeps characters such as "<" and "&" in the script from being read as XML.
    // Without an application the script is dropped, but the tag is still returned.
    if (TIWApplication* app = AContext.WebApplication())
        app->CallBackResponse().AddJavaScriptToExecute("<![CDATA[" + script + "]]>");
    return tag;
}

// With three presets "0" to "2" are taken and "3" raises; in cookie mode the range is "0" to "49".
// A rejected value leaves FIndex unchanged, and the message quotes at most 32 characters of it.
void TQorAutoFormFill::SetValue(const std::string& AValue) {
    if (!Enabled() || AValue.empty()) return;
    std::int64_t v = 0;
    if (!ParsePostedInt(AValue, 0, HighestIndex(), v))
        throw EIWInvalidValue("\"" + AValue.substr(0, 32) + "\" is not a valid record index.");
    FIndex = static_cast<int>(v);
}

}  // namespace qor
