/*
 * Ties a page to the application current at its construction, gathers its controls, and keeps the
 * process-wide start page class behind a mutex.
 */
#include "platform/web/IWAppForm.h"

#include <mutex>

#include "platform/web/IWApplication.h"

namespace qor {
namespace {
std::mutex gMainFormMutex;
TIWAppFormClass& MainFormSlot() {
    static TIWAppFormClass cls;
    return cls;
}

void CollectControls(const TIWComponent& owner, std::vector<TIWControl*>& out) {
    // Depth first: a control precedes those it owns, and components that are not controls are
    // searched too.
    for (const auto& c : owner.Components()) {
        if (TIWControl* ctl = c->AsControl()) out.push_back(ctl);
        CollectControls(*c, out);
    }
}
}  // namespace

TIWAppForm::TIWAppForm() : application_(qor::WebApplication()) { SetBounds(0, 0, 800, 600); }

TIWAppForm::~TIWAppForm() = default;

void TIWAppForm::Show() {
    if (application_) application_->SetActiveForm(this);
}

void TIWAppForm::Release() {
    if (application_) application_->ReleaseForm(this);
}

std::vector<TIWControl*> TIWAppForm::AllControls() const {
    std::vector<TIWControl*> out;
    CollectControls(*this, out);
    return out;
}

void TIWAppForm::SetAsMainForm(TIWAppFormClass formClass) {
    std::lock_guard<std::mutex> lock(gMainFormMutex);
    MainFormSlot() = std::move(formClass);
}

TIWAppFormClass TIWAppForm::MainFormClass() {
    std::lock_guard<std::mutex> lock(gMainFormMutex);
    // Returns a copy made under the lock, so Create runs without holding it.
    return MainFormSlot();
}

}  // namespace qor
