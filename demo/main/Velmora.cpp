// The demonstration program: unit start-up, the demonstration databases
// beside the program (built on first start, made ready while the server
// starts), then the server with the controller's settings until SIGINT or
// SIGTERM, then the finalizations.
#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "demo/Units.h"
#include "platform/web/IWServer.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    qor::PrepareDemoDatabases(qor::DemoAppPath());
    const int rc = qor::RunStandalone(argc, argv);
    qor::WaitForDemoDatabases();
    qor::FinalizeDemoUnits();
    return rc;
}
