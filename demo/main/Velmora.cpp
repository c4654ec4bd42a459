// The demonstration program: unit start-up, then the server with the
// controller's settings until SIGINT or SIGTERM, then the finalizations.
#include "demo/Units.h"
#include "platform/web/IWServer.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    const int rc = qor::RunStandalone(argc, argv);
    qor::FinalizeDemoUnits();
    return rc;
}
