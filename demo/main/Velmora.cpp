// The demonstration program: unit start-up, the demonstration databases
// beside the program (built on first start), then the server with the
// controller's settings until SIGINT or SIGTERM, then the finalizations.
#include <cstdio>
#include <future>

#include "demo/GridDemo.h"
#include "demo/TopFrame.h"
#include "demo/Units.h"
#include "platform/data/DemoDatabases.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWServer.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    try {
        qor::EnsureDemoDatabases(qor::DemoAppPath());
    } catch (const qor::Exception& e) {
        // The server still runs; the database pages report the error when
        // they open.
        std::fprintf(stderr, "The demonstration databases are not available: %s\n", e.Message().c_str());
    }
    // The banner every page shows is converted while the server starts.
    auto banner = std::async(std::launch::async, qor::PrepareTopFramePicture);
    const int rc = qor::RunStandalone(argc, argv);
    banner.wait();
    qor::FinalizeDemoUnits();
    return rc;
}
