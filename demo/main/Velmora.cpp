// The demonstration program: unit start-up, the demonstration databases
// beside the program (built on first start), then the server with the
// controller's settings until SIGINT or SIGTERM, then the finalizations.
#include <cstdio>
#include <future>

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "demo/TopFrame.h"
#include "demo/Units.h"
#include "platform/data/DemoDatabases.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWServer.h"

int main(int argc, char** argv) {
    qor::InitializeDemoUnits();
    // A first start builds the databases before the server listens. Their
    // limits and the banner every page shows are made ready while it starts:
    // the first page needs neither, and the database pages wait for theirs.
    const auto unavailable = [](const qor::Exception& e) {
        // The server still runs; the database pages report the error when
        // they open.
        std::fprintf(stderr, "The demonstration databases are not available: %s\n", e.Message().c_str());
    };
    bool built = true;
    try {
        qor::CreateDemoDatabases(qor::DemoAppPath());
    } catch (const qor::Exception& e) {
        unavailable(e);
        built = false;
    }
    const auto limit = [built, unavailable] {
        try {
            if (built) qor::LimitDemoDatabases(qor::DemoAppPath());
        } catch (const qor::Exception& e) {
            unavailable(e);
        }
    };
    const std::shared_future<void> databases = std::async(std::launch::async, limit).share();
    qor::SetDemoDatabasesReady(databases);
    auto banner = std::async(std::launch::async, qor::PrepareTopFramePicture);
    const int rc = qor::RunStandalone(argc, argv);
    banner.wait();
    databases.wait();
    qor::FinalizeDemoUnits();
    return rc;
}
