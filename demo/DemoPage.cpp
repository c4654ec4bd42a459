#include "demo/DemoPage.h"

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

void NameByLabel(TIWControl& control, const TIWLabel& label) {
    std::string name = label.Caption();
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    control.SetFieldLabel(std::move(name));
}

TStringList NumberedItems(std::string_view prefix, int from, int to) {
    TStringList l;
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
