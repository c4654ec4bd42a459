/*
 * Gives the demonstration pages their common settings, the two frames, a reading order for their
 * controls and small helpers for labels and lists. A page's constructor applies the settings and
 * embeds the frames; its OnCreate handler aligns them and may then call KeepReadingOrder, which
 * relies on that alignment to tell the frames from the rest.
 */
#include "demo/DemoPage.h"

#include <algorithm>
#include <vector>

#include "platform/web/IWPageSettings.h"

namespace qor {

void ApplyDemoPageSettings(TIWAppForm& form, bool withStyleSheet) {
    form.SetTitle(kDemoTitle);
    if (withStyleSheet) form.SetStyleSheet(kDemoStyleSheet);
    TIWPageLock& lock = TIWPageLock::Of(form);
    lock.SetLockUntilLoaded(true);
    lock.SetLockOnSubmit(true);
}

TDemoFrames EmbedDemoFrames(TIWAppForm& form) {
    TDemoFrames f{};
    f.Top = form.CreateComponent<TFrameTopFrame>("FrameTopFrame1");
    f.Top->SetLeft(0);
    f.Top->SetTop(0);
    f.Left = form.CreateComponent<TFrameLeftFrame>("FrameLeftFrame1");
    f.Left->SetLeft(0);
    f.Left->SetTop(100);
    return f;
}

void AlignDemoFrames(const TDemoFrames& frames) {
    frames.Top->SetAlign(alTop);
    frames.Left->SetAlign(alLeft);
}

void KeepReadingOrder(TIWAppForm& form) {
    constexpr int kLineSlack = 12;
    // The aligned frames stay first, where they are.
    std::vector<TIWControl*> controls;
    // Collected in a separate list because the loop at the end changes the form's own list through
    // SetParent.
    for (TIWControl* c : form.Controls())
        if (c->Align() == alNone) controls.push_back(c);
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TIWControl* a, const TIWControl* b) { return a->Top() < b->Top(); });
    // Lines: controls whose tops lie within the slack of the line's first.
    for (auto line = controls.begin(); line != controls.end();) {
        // The distance is taken from the line's first control, not from the one before: tops 100,
        // 110 and 120 give a line of 100 and 110, and 120 starts the next. The first control is at
        // distance 0 from itself, so each round moves on by at least one.
        auto end = line;
        while (end != controls.end() && (*end)->Top() - (*line)->Top() <= kLineSlack) ++end;
        std::stable_sort(line, end, [](const TIWControl* a, const TIWControl* b) { return a->Left() < b->Left(); });
        line = end;
    }
    // Taken out and put back in that order, each goes to the end.
    for (TIWControl* c : controls) {
        c->SetParent(nullptr);
        c->SetParent(&form);
    }
}

void NameByLabel(TIWControl& control, const TIWLabel& label) {
    // Works on a copy, so the label keeps its caption. A caption of blanks and colons alone gives
    // an empty name.
    std::string name = label.Caption();
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    control.SetFieldLabel(std::move(name));
}

TStringList NumberedItems(std::string_view prefix, int from, int to) {
    TStringList l;
    // With from greater than to the list stays empty.
    for (int i = from; i <= to; ++i) l.Add(std::string(prefix) + std::to_string(i));
    return l;
}

TIWLabel* AddDemoLabel(TIWAppForm& form, const char* name, const char* caption, int left, int top, int width,
                       bool bold) {
    TIWLabel* l = form.CreateComponent<TIWLabel>(name);
    l->SetBounds(left, top, width, 21);
    l->SetCaption(caption);
    l->Font().SetBold(bold);
    return l;
}

}  // namespace qor
