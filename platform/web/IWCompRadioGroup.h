#pragma once
// A group of radio buttons laid out in columns; posts the chosen index.
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/web/IWCompBase.h"

namespace qor {

enum TIWRadioGroupLayout { glVertical, glHorizontal };

class TIWRadioGroup : public TIWStdControl {
public:
    TIWRadioGroup();

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& v) { items_.Assign(v); }
    // -1 for none.
    int ItemIndex() const { return itemIndex_ < items_.Count() ? itemIndex_ : -1; }
    void SetItemIndex(int v);
    // Items fill the columns top to bottom (vertical) or the rows left to
    // right (horizontal); at least one column.
    int Columns() const { return columns_; }
    void SetColumns(int v);
    TIWRadioGroupLayout Layout() const { return layout_; }
    void SetLayout(TIWRadioGroupLayout v);
    // Item texts are the page author's HTML instead of text.
    bool RawText() const { return rawText_; }
    void SetRawText(bool v);

    TIWNotifyEvent OnClick;
    TIWAsyncEvent OnAsyncClick;

    std::unique_ptr<TIWHTMLTag> RenderHTML(TIWBaseHTMLComponentContext& AContext) override;
    std::unique_ptr<TIWXMLTag> RenderAsync(TIWBaseHTMLComponentContext& AContext) override;
    void SetValue(const std::string& AValue) override;
    void Submit(const std::string& AValue) override;

private:
    std::string TableHTML() const;
    TStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
    TIWRadioGroupLayout layout_ = glVertical;
    bool rawText_ = false;
    std::string lastEvents_;
};

}  // namespace qor
