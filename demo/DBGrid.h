#pragma once
// The "DB Grid" page: the data-bound grid on the fish table with templates,
// a detail row, footers and the fish pictures, a navigator, and two edits
// that show the current record's number and name.
#include "demo/DemoPage.h"
#include "grid/IWDBAdvWebGrid.h"
#include "platform/data/ADODB.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWDBNavigator.h"

namespace qor {

class TformDBGrid : public TIWAppForm {
public:
    TformDBGrid();

    TIWLabel* IWLabel1;
    // Stand-ins for the data-aware edits: they show the fields of the
    // current record and are kept in step by the page's own data link.
    TIWEdit* QorDBAdvEdit1;
    TIWEdit* QorDBAdvEdit2;
    TIWDBNavigator* IWDBNavigator1;
    TQorDBAdvWebGrid* QorDBAdvWebGrid1;
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TADOConnection ADOConnection1;
    TADOQuery ADOQuery1;
    TDataSource DataSource1;

    void IWAppFormCreate(TIWAppForm& Sender);
    // Copies the bound fields of the current record into the two edits.
    void ShowCurrentFields();

private:
    class TFieldEditsLink : public TDataLink {
    public:
        explicit TFieldEditsLink(TformDBGrid& owner) : owner_(owner) {}

    protected:
        void ActiveChanged() override { owner_.ShowCurrentFields(); }
        void RecordChanged(TField*) override { owner_.ShowCurrentFields(); }

    private:
        TformDBGrid& owner_;
    };
    TFieldEditsLink editsLink_{*this};
};

void DBGridInitialization();

}  // namespace qor
