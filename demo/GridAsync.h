#pragma once
// The "Grid Async" page: a grid edited, paged and sorted through
// asynchronous callbacks; choosing a country completes the capital and
// company cells of the row when it is posted.
#include "demo/DemoPage.h"
#include "grid/StringGrid.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompLabel.h"

namespace qor {

class TformGridAsync : public TIWAppForm {
public:
    TformGridAsync();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel2;
    TQorAdvWebGrid* QorAdvWebGrid1;
    TIWText* IWText1;
    TIWButton* IWButtonPresets;
    TIWButton* IWButtonEdit;
    TIWButton* IWButtonPost;
    TIWButton* IWButtonCancel;

    void IWAppFormCreate(TIWAppForm& Sender);
    void SetBrowseMode();
    void SetEditMode();
    void PostData();
    void IWButtonPresetsAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWButtonEditAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWButtonPostAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void IWButtonCancelAsyncClick(TIWControl& Sender, TStringList& EventParams);
    void QorAdvWebGrid1AsyncEdit(TQorCustomWebGrid& Sender, TStringList& EventParams);
    void QorAdvWebGrid1AsyncPost(TQorCustomWebGrid& Sender, TStringList& EventParams);
    void QorAdvWebGrid1AsyncCancel(TQorCustomWebGrid& Sender, TStringList& EventParams);
    void QorAdvWebGrid1AsyncPostValidate(TQorCustomWebGrid& Sender, TStringList& PostData, bool& Allow, bool& EditMode,
                                         std::string& AlertMessage);

    int EditedRow() const { return FEditedRow; }

private:
    int CountryCol = 2;
    // The page row being edited (the grid's row within its page).
    int FEditedRow = -1;
};

// The capital and a sample company of a country; both empty for any other
// text.
void CountryDetails(const std::string& Country, std::string& Capital, std::string& Company);

void GridAsyncInitialization();

}  // namespace qor
