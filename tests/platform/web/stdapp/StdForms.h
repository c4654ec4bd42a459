/*
 * Builds a page in its constructor: Make creates and places each control, the member pointers keep
 * them, and lambdas capturing this are hooked to their events. When an event arrives, its handler
 * raises a counter in calls, and in many cases Status also puts the name, the new count and a
 * detail into the label. The two echo buttons count first and then share Echo, which reads both
 * counters. A caller can follow what happened either through Calls or through the label on the
 * page.
 */
#pragma once
// A page with one of each standard control, shared by the in-process tests
// and the browser test server. Every handler counts its calls and writes
// what it saw into the status label.
#include <map>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Classes.h"
#include "platform/web/IWAppForm.h"
#include "platform/web/IWCompButton.h"
#include "platform/web/IWCompCheckbox.h"
#include "platform/web/IWCompEdit.h"
#include "platform/web/IWCompImage.h"
#include "platform/web/IWCompLabel.h"
#include "platform/web/IWCompListbox.h"
#include "platform/web/IWCompMemo.h"
#include "platform/web/IWCompRadioGroup.h"
#include "platform/web/IWCompTimer.h"
#include "platform/web/IWCompURL.h"
#include "platform/web/IWPageSettings.h"

namespace qor::test {

// A small opaque picture: red to blue from left to right.
inline std::string SamplePng(int w = 40, int h = 30) {
    // The divisor below is w - 1, so w must be at least 2; that divisor lets the last column reach
    // the full value.
    TRasterImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Pixel(x, y);
            // Red falls as blue rises. With w = 40, column 0 has red 255 and blue 0, column 20 has
            // 20 * 255 / 39 = 130 blue and 125 red, and column 39 has red 0 and blue 255.
            p[0] = static_cast<std::uint8_t>(255 - x * 255 / (w - 1));
            p[1] = 0;
            p[2] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[3] = 255;
        }
    return EncodePng(img);
}

class TStdForm : public TIWAppForm {
public:
    TIWLabel* IWLabel1;       // echo of the edit
    TIWLabel* IWLabelStatus;  // what the last handler saw
    TIWText* IWText1;
    TIWEdit* IWEdit1;
    TIWEdit* IWEdit2;  // password
    TIWMemo* IWMemo1;
    TIWButton* IWButtonEcho;    // asynchronous echo
    TIWButton* IWButtonSubmit;  // full-submit echo
    TIWButton* IWButtonTimer;   // starts / stops the timer
    TIWListbox* IWListbox1;     // multi-select, asynchronous change
    TIWListbox* IWListbox2;     // single, full submit on change
    TIWComboBox* IWComboBox1;
    TIWCheckBox* IWCheckBox1;
    TIWRadioButton* IWRadioButton1;
    TIWRadioButton* IWRadioButton2;
    TIWRadioGroup* IWRadioGroup1;
    TIWImage* IWImage1;
    TIWImageFile* IWImageFile1;
    TIWTimer* IWTimer1;
    TIWURL* IWURL1;

    // Number of calls by handler name, such as "submit" or "tick". A name gets its entry on its
    // first use, so one that is absent has not been counted.
    std::map<std::string, int> calls;

    TStdForm() {
        SetTitle("Standard controls");
        SetStyleSheet("iw.css");
        SetBounds(0, 0, 900, 700);
        TIWPageLock::Of(*this);

        IWLabel1 = Make<TIWLabel>("IWLabel1", 10, 10, 300, 20);
        IWLabel1->SetCaption("Echo");
        IWLabelStatus = Make<TIWLabel>("IWLabelStatus", 10, 35, 500, 20);
        IWText1 = Make<TIWText>("IWText1", 520, 10, 200, 60);
        // Unescaped, the <line> in this text would be read by a browser as a tag and would not be
        // shown.
        IWText1->Lines().SetText("First line\r\nSecond <line>");
        IWEdit1 = Make<TIWEdit>("IWEdit1", 10, 60, 200, 21);
        IWEdit1->SetText("hello");
        IWEdit1->SetMaxLength(200);
        // This handler only counts; the status label keeps what an earlier handler wrote.
        IWEdit1->OnAsyncExit = [this](TIWControl&, TStringList&) { Count("edit-exit"); };
        IWEdit2 = Make<TIWEdit>("IWEdit2", 220, 60, 120, 21);
        IWEdit2->SetPasswordPrompt(true);
        IWMemo1 = Make<TIWMemo>("IWMemo1", 10, 90, 300, 80);
        IWMemo1->Lines().SetText("memo line 1\r\nmemo & line 2");

        IWButtonEcho = Make<TIWButton>("IWButtonEcho", 350, 60, 80, 25);
        IWButtonEcho->SetCaption("Echo");
        IWButtonEcho->OnAsyncClick = [this](TIWControl&, TStringList&) {
            Count("echo");
            Echo();
        };
        IWButtonSubmit = Make<TIWButton>("IWButtonSubmit", 440, 60, 80, 25);
        IWButtonSubmit->SetCaption("Submit");
        IWButtonSubmit->OnClick = [this](TIWControl&) {
            Count("submit");
            Echo();
        };
        IWButtonTimer = Make<TIWButton>("IWButtonTimer", 530, 60, 80, 25);
        IWButtonTimer->SetCaption("Timer");
        IWButtonTimer->OnAsyncClick = [this](TIWControl&, TStringList&) {
            Count("timer-toggle");
            // IWTimer1 is created further down. That works because the lambda captures this and
            // reads the member when the click arrives, not when the handler is hooked.
            IWTimer1->SetEnabled(!IWTimer1->Enabled());
        };

        IWListbox1 = Make<TIWListbox>("IWListbox1", 320, 90, 150, 100);
        IWListbox1->SetMultiSelect(true);
        IWListbox1->Items().SetText("Alpha\r\nBeta\r\nGamma");
        IWListbox1->OnAsyncChange = [this](TIWControl&, TStringList&) {
            std::string s;
            // The comma goes in front of every index but the first: items 0 and 2 selected give
            // "0,2", and an empty selection gives an empty detail.
            for (int i : IWListbox1->SelectedIndexes()) s += (s.empty() ? "" : ",") + std::to_string(i);
            Status("list1", s);
        };
        IWListbox2 = Make<TIWListbox>("IWListbox2", 480, 90, 150, 100);
        IWListbox2->Items().SetText("One\r\nTwo\r\nThree");
        IWListbox2->SetItemIndex(0);
        IWListbox2->OnChange = [this](TIWControl&) { Status("list2", std::to_string(IWListbox2->ItemIndex())); };
        IWComboBox1 = Make<TIWComboBox>("IWComboBox1", 640, 90, 150, 21);
        IWComboBox1->Items().SetText("Red\r\nGreen\r\nBlue");
        IWComboBox1->SetItemIndex(1);
        IWComboBox1->OnAsyncChange = [this](TIWControl&, TStringList&) {
            // The index is used directly to fetch the text, so an entry has to be selected; the
            // page starts with index 1, which is Green.
            Status("combo", IWComboBox1->Items()[IWComboBox1->ItemIndex()]);
        };

        IWCheckBox1 = Make<TIWCheckBox>("IWCheckBox1", 10, 200, 150, 21);
        IWCheckBox1->SetCaption("Check <me>");
        IWCheckBox1->OnAsyncClick = [this](TIWControl&, TStringList&) {
            Status("check", IWCheckBox1->Checked() ? "on" : "off");
        };
        IWRadioButton1 = Make<TIWRadioButton>("IWRadioButton1", 170, 200, 120, 21);
        IWRadioButton1->SetCaption("Style 1");
        IWRadioButton1->SetGroup("grp");
        IWRadioButton1->SetChecked(true);
        IWRadioButton2 = Make<TIWRadioButton>("IWRadioButton2", 300, 200, 120, 21);
        IWRadioButton2->SetCaption("Style 2");
        IWRadioButton2->SetGroup("grp");
        // One lambda serves both radio buttons and tells them apart by the sender's name, for
        // example "radio #1: IWRadioButton2 on". The cast holds only because it is hooked to
        // nothing but TIWRadioButton controls.
        auto radio = [this](TIWControl& s, TStringList&) {
            Status("radio", s.Name() + (static_cast<TIWRadioButton&>(s).Checked() ? " on" : " off"));
        };
        IWRadioButton1->OnAsyncClick = radio;
        IWRadioButton2->OnAsyncClick = radio;
        IWRadioGroup1 = Make<TIWRadioGroup>("IWRadioGroup1", 430, 200, 250, 60);
        IWRadioGroup1->Items().SetText("North\r\nSouth\r\nEast\r\nWest");
        IWRadioGroup1->SetColumns(2);
        IWRadioGroup1->SetItemIndex(0);
        IWRadioGroup1->OnClick = [this](TIWControl&) { Status("group", std::to_string(IWRadioGroup1->ItemIndex())); };

        IWImage1 = Make<TIWImage>("IWImage1", 10, 270, 40, 30);
        IWImage1->SetPicture(SamplePng());
        // The picture is handed over as PNG bytes while the output type asks for JPEG, so the
        // source format and the requested one differ here.
        IWImage1->SetOutputType(ioJPEG);
        IWImage1->OnAsyncClick = [this](TIWControl&, TStringList&, int x, int y) {
            Status("image", std::to_string(x) + "," + std::to_string(y));
        };
        IWImageFile1 = Make<TIWImageFile>("IWImageFile1", 100, 270, 40, 30);
        IWImageFile1->SetFilename("pic.png");
        IWImageFile1->OnClick = [this](TIWControl&, int x, int y) {
            Status("imagefile", std::to_string(x) + "," + std::to_string(y));
        };

        IWTimer1 = Make<TIWTimer>("IWTimer1", 0, 0, 0, 0);
        IWTimer1->SetInterval(200);
        IWTimer1->SetEnabled(false);
        IWTimer1->OnAsyncTimer = [this](TIWControl&, TStringList&) {
            // The detail is worked out before Status counts this tick, hence the + 1. On the first
            // tick the counter is still 0, the detail is "1", and the label ends up as "tick #1:
            // 1".
            Status("tick", std::to_string(calls["tick"] + 1));
        };

        IWURL1 = Make<TIWURL>("IWURL1", 200, 270, 100, 20);
        IWURL1->SetText("Files & more");
        IWURL1->SetURL("/files/pic.png");
    }

    // Looks up with find rather than the index operator, which would insert a missing name and
    // cannot be used in a const method. A name never counted gives 0.
    int Calls(const std::string& what) const {
        const auto it = calls.find(what);
        return it == calls.end() ? 0 : it->second;
    }

private:
    template <class T>
    T* Make(const char* name, int l, int t, int w, int h) {
        // The name is the one the page and the tests know the control by, so it is kept equal to
        // the member's name in the constructor.
        T* c = CreateComponent<T>(name);
        c->SetBounds(l, t, w, h);
        return c;
    }
    void Count(const std::string& what) { ++calls[what]; }
    void Status(const std::string& what, const std::string& detail) {
        // Counting comes first so that the number in the label includes the current call: the
        // first click on the check box shows "check #1: on".
        Count(what);
        IWLabelStatus->SetCaption(what + " #" + std::to_string(calls[what]) + ": " + detail);
    }
    // The user's text goes into a label, a list and a memo.
    void Echo() {
        const std::string& t = IWEdit1->Text();
        IWLabel1->SetCaption(t);
        // Every echo makes the list longer. The first one lands behind One, Two and Three at index
        // 3, which is what a later change of that list would report.
        IWListbox2->Items().Add(t);
        IWMemo1->Lines().Add(t);
        // Both callers have already counted themselves, so the sum is the number of echoes by
        // either route: one asynchronous click and one submit with "hello" in the edit give "echo
        // #2: hello".
        IWLabelStatus->SetCaption("echo #" + std::to_string(Calls("echo") + Calls("submit")) + ": " + t);
    }
};

}  // namespace qor::test
