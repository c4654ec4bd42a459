#pragma once
// The demonstration's server controller (the settings of every session) and
// its per-session object.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"

namespace qor {

class TIWApplication;

// Empty per-session container, kept as the place for session data. The
// session owns it and frees it with itself.
class TUserSession : public TIWComponent {};

class TIWServerController : public TIWServerControllerBase {
public:
    TIWServerController();

    // Every new session gets its own TUserSession; the start page stays.
    void IWServerControllerBaseNewSession(TIWApplication& ASession, TIWAppFormClass& VMainForm);
};

// Unit start-up: registers the controller class with the framework.
void ServerControllerInitialization();
void ServerControllerFinalization();

}  // namespace qor
