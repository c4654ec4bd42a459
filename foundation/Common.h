#pragma once
// Routines every control family of the library calls while it renders:
// the session's browser family, CSS for two-colour backgrounds, script
// registration, resource templates, the session's cache URL and the data
// link of the data-aware edits.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/ComponentStyle.h"
#include "platform/data/DB.h"
#include "platform/rtl/Colors.h"
#include "platform/web/IWBrowser.h"
#include "platform/web/IWPageContext.h"

namespace qor {

// Inputs whose width includes their padding and border, in every engine.
inline constexpr std::string_view kBoxSizing =
    "-moz-box-sizing: border-box;-webkit-box-sizing: border-box;box-sizing: border-box;";

class TIWControl;
class TStringList;
class TField;

using TIWBaseHTMLComponentContext = TIWPageContext;

// The browser family of a session, in this order. Markup and script that
// name a family write the member's name (see QVOBrowserName).
enum TQVOBrowser : std::uint8_t {
    brUnknown,
    brNetscape7,
    brIE,
    brGecko,
    brOpera,
    brSafari,
    brChrome,
    brIE4,
    brNetscape6,
    brNetscape4,
    brOther,
    brHTML32Test,
    brWMLTest,
    brXHTMLMPTest,
    brWAP,
};

// "brIE" and so on; "brUnknown" for a value outside the enumeration.
std::string_view QVOBrowserName(TQVOBrowser browser);

enum TQorGradientDirection : std::uint8_t { gdHorizontal, gdVertical };

// The framework's browser id (by ordinal) to the family. Not the identity:
// ids 10 to 13 move up one place, so brOther is never produced, and id 14
// and anything outside the table give brUnknown.
TQVOBrowser ToQvoBrowser(int platformBrowser);
TQVOBrowser ToQvoBrowser(TIWBrowser platformBrowser);

// The family of the session that renders (one context type serves the page
// and its components).
TQVOBrowser GetBrowserKind(const TIWBaseHTMLComponentContext& AContext);
// brIE only; brIE4 does not count.
bool IsIEBrowser(const TIWBaseHTMLComponentContext& AContext);

// Serves the program's resource ResourceName at URLPath, e.g.
// ("IW_JS_QVOGRID", "/js/QVOGRID.js"). Call before the server starts.
void AddInternalScript(std::string_view ResourceName, std::string_view URLPath);

// CSS for a two-colour background in the given browser family: a gradient
// filter for brIE, "-moz-linear-gradient" for brGecko, "-webkit-gradient"
// for brSafari and brChrome. Any other family, or a start or end colour equal
// to NoneColor, gets the plain colour: the start colour, else the background
// colour, else nothing. WithProperty wraps the value in its CSS declaration.
std::string GetGradientStyle(TColor BackgroundColor, TColor StartColor, TColor EndColor, TColor NoneColor,
                             TQorGradientDirection Direction, const TIWBaseHTMLComponentContext& AContext,
                             bool WithProperty);
std::string GetGradientStyle(TColor BackgroundColor, TColor StartColor, TColor EndColor, TColor NoneColor,
                             TQorGradientDirection Direction, TQVOBrowser Browser, bool WithProperty);

// An inner framework control's markup, for embedding in a control's own.
std::string RenderControlToText(TIWControl& AControl, TIWBaseHTMLComponentContext& AContext);

// URL of the current session's cache folder, ending in "/"; a control
// appends the bare name of a file it wrote there. AControl is not used.
// Raises when no session is current on the thread.
std::string GetCacheURL(const TIWControl* AControl = nullptr);

// A resource as text, as stored. Resource files are UTF-8 and stay so; a
// resource that is not valid UTF-8 is read as Windows-1252. Raises
// EResNotFound for a missing resource.
std::string LoadResourceText(std::string_view ResourceName);

// Replaces every "<#" + Name + ">" in Text, ignoring case, with Value.
std::string ReplaceTemplateTag(std::string_view Text, std::string_view Name, std::string_view Value);
// LoadResourceText with each (name, value) placeholder replaced in turn.
std::string LoadResourceText(std::string_view ResourceName,
                             std::initializer_list<std::pair<std::string_view, std::string_view>> Values);

// Values of a template's placeholders by name, without regard to case.
class TTemplateValues {
public:
    void Set(std::string_view Name, std::string Value);
    // nullptr when the name has no value.
    const std::string* Find(std::string_view Name) const;

private:
    std::unordered_map<std::string, std::string> values_;
};

// Fills every "<#" + name + ">" of Text with its value in one pass; the
// values are not scanned again, so text inside them never turns into a
// placeholder. A "<#" that is no placeholder with a value raises
// EInvalidOperation: no placeholder ever reaches a page.
std::string FillTemplate(std::string_view Text, const TTemplateValues& Values);

// A template parsed once, for one filled on every render: its text between
// placeholders and, for each placeholder, the slot of its name (names
// without regard to case). Filling is one pass of appends; like
// FillTemplate, values are never scanned again and a "<#" that is no
// placeholder raises EInvalidOperation, here when the text is parsed.
class TParsedTemplate {
public:
    explicit TParsedTemplate(std::string Text);

    // The values of one fill, by slot.
    class TValues {
    public:
        explicit TValues(const TParsedTemplate& Template);
        // A name the template does not hold is ignored.
        void Set(std::string_view Name, std::string Value);

    private:
        friend class TParsedTemplate;
        const TParsedTemplate* template_;
        std::vector<std::string> values_;
        std::vector<bool> set_;
    };

    // The slot of a name, -1 when the template has no such placeholder.
    int Slot(std::string_view Name) const;
    // Raises EInvalidOperation when a placeholder has no value.
    std::string Fill(const TValues& Values) const;

private:
    struct TPiece {
        std::size_t textFrom = 0;
        std::size_t textLength = 0;
        int slot = -1;  // the placeholder after the text; -1 for the last piece
    };
    std::string text_;
    std::vector<TPiece> pieces_;
    std::vector<std::string> names_;  // upper case, by slot
    // Slots by name as stored, found without a copy of the name asked for.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, TNameHash, std::equal_to<>> slots_;
    std::size_t literalSize_ = 0;
};

// Clears List, then adds each part of Text between separators; the part
// after the last separator is always added, also when empty ("a^b^" gives
// "a", "b", ""). A missing list is a programming error.
void SplitToList(char Separator, std::string_view Text, TStringList* List);

// Adds Script to what the next reply (a callback's, or the page drawn next)
// runs, unless it holds the same script already: one request may come to
// one message by several ways.
void ExecuteOnce(const std::string& Script);
// Tells the user a message in the current reply (a callback's, or the page
// a full submit leads to): one alert, however many controls report it.
void ReportToUser(const std::string& Message);
// Tells the user that the typed values of a record (TDataSet::RecordName)
// were not saved.
void ReportUnsavedEdit(const std::string& Record);

// The data link of the data-aware edits: when the data set scrolls or the
// current record changes, the control is invalidated so that the next
// asynchronous reply renders it again.
class TQorQVODataLink : public TDataLink {
public:
    explicit TQorQVODataLink(TIWControl* AControl) : FIWControl(AControl) {}
    TQorQVODataLink(const TQorQVODataLink&) = delete;
    TQorQVODataLink& operator=(const TQorQVODataLink&) = delete;

    TIWControl* IWControl() const { return FIWControl; }

    virtual void DataLinkScrolled(int Distance);
    virtual void DataLinkRecordChanged(TField* Field);

protected:
    // A whole-data-set change (post, cancel, refresh) reaches the control as
    // a record change.
    void DataSetScrolled(int Distance) override { DataLinkScrolled(Distance); }
    // Opened or closed (a reopen by a callback too): the control shows the
    // record the data set holds now.
    void ActiveChanged() override { DataLinkRecordChanged(nullptr); }
    void RecordChanged(TField* Field) override { DataLinkRecordChanged(Field); }
    void EditDropped(const std::string& Record) override { ReportUnsavedEdit(Record); }

private:
    TIWControl* const FIWControl;
};

}  // namespace qor
