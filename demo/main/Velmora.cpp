// The demonstration program: unit start-up, the demonstration databases
// beside the program (built on first start, made ready while the server
// starts), then the server with the controller's settings until SIGINT or
// SIGTERM, then the finalizations.
#include <future>

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "demo/TopFrame.h"
#include "demo/Units.h"
#include "platform/web/IWServer.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    qor::PrepareDemoDatabases(qor::DemoAppPath());
    // The banner every page shows is converted while the server starts.
    auto banner = std::async(std::launch::async, qor::PrepareTopFramePicture);
    const int rc = qor::RunStandalone(argc, argv);
    banner.wait();
    qor::WaitForDemoDatabases();
    qor::FinalizeDemoUnits();
    return rc;
}
