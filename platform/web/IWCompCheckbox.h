#pragma once
// Check box and radio button. Each keeps its state, "on" or "off", in a
// hidden input named by its HTML name, so that an unchecked box posts too.
#include <string>

#include "platform/web/IWCompBase.h"

namespace qor {

class TIWCustomCheckBox : public TIWStdControl {
public:
    // The design view (see the framework controls' design file).
    void IWPaint() override;
    TIWCustomCheckBox();

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v);
    // The caption is the page author's HTML instead of text.
    bool RawText() const { return rawText_; }
    void SetRawText(bool v);
    bool Checked() const { return checked_; }
    virtual void SetChecked(bool v);

    TIWNotifyEvent OnClick;
    TIWAsyncEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

protected:
    virtual std::string_view InputType() const { return "checkbox"; }
    virtual std::string InputName() const { return {}; }
    virtual std::string SyncScript() const;
    virtual std::string_view AsyncTypeName() const { return "TIWCHECKBOX"; }
    // Stores a posted state.
    virtual void ApplyPosted(bool v) { checked_ = v; }
    void AddContents(TIWHTMLTag& span) const;
    bool checked_ = false;

private:
    std::string caption_;
    bool rawText_ = false;
    std::string lastEvents_;
};

class TIWCheckBox : public TIWCustomCheckBox {};

// One radio button of a group of buttons that share a group name; checking
// one unchecks the others of its page.
class TIWRadioButton : public TIWCustomCheckBox {
public:
    const std::string& Group() const { return group_; }
    void SetGroup(std::string v);
    void SetChecked(bool v) override;

protected:
    std::string_view InputType() const override { return "radio"; }
    std::string InputName() const override;
    std::string SyncScript() const override;
    std::string_view AsyncTypeName() const override { return "TIWRADIOBUTTON"; }
    void ApplyPosted(bool v) override;

private:
    void UncheckOthers(bool invalidate);
    std::string group_;
};

}  // namespace qor
