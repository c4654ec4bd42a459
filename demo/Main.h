#pragma once
// The start page of every session: the two frames and nothing else.
#include "demo/LeftFrame.h"
#include "demo/TopFrame.h"
#include "platform/web/IWAppForm.h"

namespace qor {

class TformMain : public TIWAppForm {
public:
    TformMain();

    TFrameTopFrame* FrameTopFrame1;
    TFrameLeftFrame* FrameLeftFrame1;

    // Aligns the page's frames and switches the session to a new page of
    // the class.
    void Move(const TIWAppFormClass& AFormClass);
};

// Unit start-up: declares the main page the start page.
void MainInitialization();
void MainFinalization();

}  // namespace qor
