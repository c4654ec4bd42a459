#pragma once
// Client-side list editing on top of the framework's list boxes, combo boxes
// and buttons: move or copy items between two lists, add an edit's text to a
// list, reorder a list. The links own no visible markup: they hook the
// buttons' click scripts, write page script, and carry the lists' contents
// back in one hidden input, which SetValue turns into the server's items.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWControl.h"

namespace qor {

class TStringList;

// What the four links share: the hidden input and the strict reading of
// the posted lists.
class TQorLinkBase : public TIWControl {
public:
    // More items than this in one posted list are refused.
    static constexpr int kMaxPostedItems = 10'000;

    TQorLinkBase();

    // Wires the referenced buttons and controls to the page script; the
    // page calls it once its references are set (as a loaded form does).
    void Loaded() { MakeScript(); }
    virtual void MakeScript() = 0;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    // Empties the hidden input: drawn again after a refusal, together with
    // the lists, the browser posts no state the server does not hold.
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    // The posted state, read by ApplyState. A refused state changes no list;
    // the lists and every link of the page on them are drawn again with the
    // server's items and empty states, so that the next action goes through.
    void SetValue(const std::string& AValue) final;
    // FieldLabel, else the names of the lists ("Names and Chosen").
    std::string DisplayName() const override;
    // The lists the link changes; unset references are left out.
    virtual std::vector<TIWCustomListCombo*> Lists() const = 0;

protected:
    virtual void ApplyState(const std::string& AValue) = 0;
    // The class name in capitals: the type of the reply's element.
    virtual std::string_view TypeName() const = 0;
    // The page script of the link; empty when a reference it needs is unset.
    // It defines $NWriteState, which writes the link's state into its hidden
    // input, and its actions end with $NBuildLists.
    virtual std::string Script() const = 0;
    // Statements run once the page has loaded; "$N" is the link's name.
    virtual std::string InitScript() const { return {}; }
    virtual std::string_view HiddenType() const { return "hidden"; }
    // $NLists (the ids of the lists' SELECTs) and $NBuildLists, which runs
    // the link's $NWriteState and has the page's other links on the same
    // lists write theirs again.
    std::string SyncScript() const;

    // Replaces the button's click script with `script`.
    static void WireButton(TIWButton* button, const std::string& script);
    // The id of the SELECT element of a list or combo box.
    static std::string SelectId(const TIWCustomListCombo& list);
    // One posted list: items separated by "|", each decoded (with values:
    // text "=" value, each encoded apart, stored as the list's item of that
    // text and value); raises the link's error for malformed text or too
    // many items. A "|" at the end starts an empty last item; an empty part
    // is no items.
    static std::vector<std::string> ParseItems(std::string_view part, bool withValues);
    // Replaces the items and selects the first.
    static void AssignItems(TIWCustomListCombo& list, const std::vector<std::string>& items);
    [[noreturn]] static void BadState();
    // Script shared by the links: option helpers and the sorter.
    static std::string OptionHelpers(bool sort);
};

// Two list boxes.
class TQorListLink : public TQorLinkBase {
public:
    TIWButton* MoveLR() const { return FMoveLR; }
    void SetMoveLR(TIWButton* v) { FMoveLR = v; }
    TIWButton* MoveAllLR() const { return FMoveAllLR; }
    void SetMoveAllLR(TIWButton* v) { FMoveAllLR = v; }
    TIWButton* MoveRL() const { return FMoveRL; }
    void SetMoveRL(TIWButton* v) { FMoveRL = v; }
    TIWButton* MoveAllRL() const { return FMoveAllRL; }
    void SetMoveAllRL(TIWButton* v) { FMoveAllRL = v; }
    TIWButton* CopyLR() const { return FCopyLR; }
    void SetCopyLR(TIWButton* v) { FCopyLR = v; }
    TIWButton* CopyRL() const { return FCopyRL; }
    void SetCopyRL(TIWButton* v) { FCopyRL = v; }
    TIWListbox* LList() const { return FLList; }
    void SetLList(TIWListbox* v) { FLList = v; }
    TIWListbox* RList() const { return FRList; }
    void SetRList(TIWListbox* v) { FRList = v; }
    bool Sort() const { return FSort; }
    void SetSort(bool v) { FSort = v; }

    void MakeScript() override;
    std::vector<TIWCustomListCombo*> Lists() const override;

protected:
    // Left items "|"-joined, "^", right items; each item percent-encoded,
    // text "=" value for a list with values.
    void ApplyState(const std::string& AValue) override;
    std::string Script() const override;
    std::string_view HiddenType() const override { return "HIDDEN"; }
    std::string_view TypeName() const override { return "TQORLISTLINK"; }
    TIWCustomListCombo* Left() const;
    // Combos move only when no selected text already stands in the target.
    virtual bool ComboRules() const { return false; }

    TIWButton *FMoveLR = nullptr, *FMoveAllLR = nullptr, *FMoveRL = nullptr, *FMoveAllRL = nullptr;
    TIWButton *FCopyLR = nullptr, *FCopyRL = nullptr;
    TIWListbox* FLList = nullptr;
    TIWListbox* FRList = nullptr;
    TIWComboBox* FLCombo = nullptr;
    bool FSort = false;
};

// A combo box (left) and a list box.
class TQorComboListLink : public TQorListLink {
public:
    TIWComboBox* LCombo() const { return FLCombo; }
    void SetLCombo(TIWComboBox* v) { FLCombo = v; }

protected:
    std::string_view HiddenType() const override { return "hidden"; }
    std::string_view TypeName() const override { return "TQORCOMBOLISTLINK"; }
    bool ComboRules() const override { return true; }
};

// An edit whose text is added to a list box.
class TQorEditListLink : public TQorLinkBase {
public:
    TIWButton* MoveEditList() const { return FMoveEditList; }
    void SetMoveEditList(TIWButton* v) { FMoveEditList = v; }
    TIWButton* DeleteSelectedItem() const { return FDeleteSelectedItem; }
    void SetDeleteSelectedItem(TIWButton* v) { FDeleteSelectedItem = v; }
    TIWControl* LEdit() const { return FLEdit; }
    void SetLEdit(TIWControl* v) { FLEdit = v; }
    TIWListbox* RList() const { return FRList; }
    void SetRList(TIWListbox* v) { FRList = v; }
    bool Sort() const { return FSort; }
    void SetSort(bool v) { FSort = v; }

    void MakeScript() override;
    std::vector<TIWCustomListCombo*> Lists() const override;

protected:
    // "L" + item count + "#" + the items; the count must match, so a "|" at
    // the end is an empty last item.
    void ApplyState(const std::string& AValue) override;
    std::string_view TypeName() const override { return "TQOREDITLISTLINK"; }
    std::string Script() const override;
    // Enter in the edit adds its text, as the add button does.
    std::string InitScript() const override;

private:
    TIWButton *FMoveEditList = nullptr, *FDeleteSelectedItem = nullptr;
    TIWControl* FLEdit = nullptr;
    TIWListbox* FRList = nullptr;
    bool FSort = false;
};

// Moves the selected item of a list box up or down.
class TQorListOrganizer : public TQorLinkBase {
public:
    TIWButton* MoveUp() const { return FMoveUp; }
    void SetMoveUp(TIWButton* v) { FMoveUp = v; }
    TIWButton* MoveDown() const { return FMoveDown; }
    void SetMoveDown(TIWButton* v) { FMoveDown = v; }
    TIWListbox* List() const { return FList; }
    void SetList(TIWListbox* v) { FList = v; }

    void MakeScript() override;
    std::vector<TIWCustomListCombo*> Lists() const override;
    // The list as the request's other links leave it is the one reordered.
    bool TakesValueLast() const override { return true; }

protected:
    // The items in their new order, known by their texts and values as the
    // browser gives them back; only a reordering is accepted, and the list
    // keeps its own items and selection.
    void ApplyState(const std::string& AValue) override;
    std::string_view TypeName() const override { return "TQORLISTORGANIZER"; }
    std::string Script() const override;

private:
    TIWButton *FMoveUp = nullptr, *FMoveDown = nullptr;
    TIWListbox* FList = nullptr;
};

}  // namespace qor
