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
    // A first start builds the databases before the server listens. The
    // banner every page shows is made as soon as the server serves, on this
    // thread, beside the first request: no thread of its own (on a virtual
    // machine a thread and the work beside it cost more than they save).
    // The databases' limits are set by the first database page, which
    // waits for them; the first page needs none.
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
    qor::SetDemoDatabasesReady(std::async(std::launch::deferred, limit).share());
    const int rc = qor::RunStandalone(argc, argv, [] {
        try {
            qor::PrepareTopFramePicture();
        } catch (const qor::Exception& e) {
            // The page makes the picture itself and reports what fails.
            std::fprintf(stderr, "The banner picture could not be made: %s\n", e.Message().c_str());
        }
    });
    qor::FinalizeDemoUnits();
    return rc;
}
