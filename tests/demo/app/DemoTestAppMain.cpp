// The demonstration shell with stand-in pages on three menu items, for the
// browser tests: the real start-up, then the stand-ins, then the server.
#include "demo/Units.h"
#include "platform/web/IWServer.h"
#include "tests/demo/StubPages.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    qor::test::RegisterStubPages();
    const int rc = qor::RunStandalone(argc, argv);
    qor::FinalizeDemoUnits();
    return rc;
}
