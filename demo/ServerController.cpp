/*
 * Holds the settings of the demonstration's server and gives each new session its own random
 * numbers. The constructor hooks OnNewSession, which stores a TUserSession as the session's data;
 * SessionRandom later finds it there through the current application.
 */
#include "demo/ServerController.h"

#include <memory>

#include "demo/DemoPage.h"
#include "platform/web/IWApplication.h"

namespace qor {
namespace {
int gControllerInitCount = 0;
}

TIWServerController::TIWServerController() {
    SetPort(8888);
    SetSessionTimeout(10);
    SetRestrictIPs(true);
    SetExceptionDisplayMode(smAlert);
    SetThreadPoolSize(32);
    SetAppName("MyApp");
    // What every page's title bar shows.
    SetTitle(kDemoTitle);
    SetDescription("My Web Application");
    // The folder beside the program; stored paths use "/" here.
    SetFilesDir("Files");
    SetCompressionEnabled(false);
    OnNewSession = [this](TIWApplication& ASession, TIWAppFormClass& VMainForm) {
        IWServerControllerBaseNewSession(ASession, VMainForm);
    };
}

void TIWServerController::IWServerControllerBaseNewSession(TIWApplication& ASession, TIWAppFormClass&) {
    ASession.SetData(std::make_unique<TUserSession>());
}

std::mt19937& SessionRandom() {
    if (TIWApplication* app = WebApplication())
        if (auto* session = dynamic_cast<TUserSession*>(app->Data())) return session->Random();
    // One generator for each thread, seeded at its first use, so threads outside a session share
    // no state.
    thread_local std::mt19937 fallback{std::random_device{}()};
    return fallback;
}

int SessionRandomInt(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(SessionRandom()); }

void ServerControllerInitialization() {
    // Only the call that finds the count at 0 registers the class; a second start-up just raises
    // it from 1 to 2.
    if (gControllerInitCount++ != 0) return;
    TIWServerControllerBase::SetServerControllerClass<TIWServerController>();
}

void ServerControllerFinalization() { --gControllerInitCount; }

}  // namespace qor
