#pragma once
// Stand-in demonstration pages for the shell's tests: one that opens like a
// real page, one whose set-up fails in OnCreate and one whose constructor
// fails.
#include "demo/DemoPage.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWCompLabel.h"

namespace qor::test {

class TformDemoStub : public TIWAppForm {
public:
    TformDemoStub() {
        SetBounds(0, 0, 953, 866);
        ApplyDemoPageSettings(*this);
        const TDemoFrames frames = EmbedDemoFrames(*this);
        FrameTopFrame1 = frames.Top;
        FrameLeftFrame1 = frames.Left;
        IWLabel1 = CreateComponent<TIWLabel>("StubLabel");
        IWLabel1->SetBounds(300, 150, 300, 24);
        IWLabel1->SetCaption("Stand-in page");
        OnCreate = [this](TIWAppForm&) { AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1}); };
        ++Instances;
    }
    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;
    TIWLabel* IWLabel1;
    static inline int Instances = 0;
};

class TformFailingOnCreate : public TformDemoStub {
public:
    TformFailingOnCreate() {
        OnCreate = [](TIWAppForm&) { throw EInvalidOperation("Cannot open the demonstration database."); };
    }
};

class TformFailingConstructor : public TIWAppForm {
public:
    TformFailingConstructor() { throw EInvalidOperation("The page cannot be built."); }
};

// Wires the stand-ins to the items "Demo Calenders" (2), "Demo Edits" (4)
// and "Demo Creditcards" (3), and takes "Demo Menus" (10) back, so that it
// stands for a page not built.
inline void RegisterStubPages() {
    RegisterDemoPage("TformMenu", {});
    RegisterDemoPage("TformCalendars", TIWAppFormClass::Of<TformDemoStub>());
    RegisterDemoPage("TformEdits", TIWAppFormClass::Of<TformFailingOnCreate>());
    RegisterDemoPage("TformCreditcards", TIWAppFormClass::Of<TformFailingConstructor>());
}

}  // namespace qor::test
