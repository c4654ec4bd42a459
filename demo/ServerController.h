#pragma once
// The demonstration's server controller (the settings of every session) and
// its per-session object.
#include <random>

#include "platform/web/IWAppForm.h"
#include "platform/web/IWServerController.h"

namespace qor {

class TIWApplication;

// What a session of the demonstration keeps (the session owns it and frees
// it with itself): its random numbers, seeded once when the session starts.
class TUserSession : public TIWComponent {
public:
    std::mt19937& Random() { return random_; }

private:
    std::mt19937 random_{std::random_device{}()};
};

// The current session's random numbers (a generator of the thread's own
// outside a demonstration session).
std::mt19937& SessionRandom();
// A whole number from Low to High, both included.
int SessionRandomInt(int Low, int High);
// One entry of a table, at random.
template <std::size_t N>
const char* SessionPick(const char* const (&Table)[N]) {
    return Table[SessionRandomInt(0, static_cast<int>(N) - 1)];
}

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
