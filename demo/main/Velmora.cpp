// The demonstration program: its command line (refused or answered before
// anything is built), unit start-up, the demonstration databases beside the
// program (built on first start, built again when broken), then the server
// with the controller's settings until SIGINT or SIGTERM, then the
// finalizations.
#include <cstdio>
#include <string>

#include "demo/DBDemo.h"
#include "demo/GridDemo.h"
#include "demo/TopFrame.h"
#include "demo/Units.h"
#include "platform/data/DemoDatabases.h"
#include "platform/rtl/Exception.h"
#include "platform/web/IWCommandLine.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"

int main(int argc, char** argv) {
    qor::TStandaloneOptions options;
    if (const std::string error = qor::ParseStandaloneOptions(argc, argv, options); !error.empty()) {
        std::fprintf(stderr, "%s: %s\nRun %s --help for the options.\n", argv[0], error.c_str(), argv[0]);
        return 2;
    }
    qor::InitializeDemoUnits();
    if (options.help) {
        const int port = qor::TIWServerControllerBase::CreateServerController()->Port();
        std::fputs(qor::StandaloneUsage(argv[0], port).c_str(), stdout);
        qor::FinalizeDemoUnits();
        return 0;
    }
    // A first start builds the databases before the server listens; a file
    // without its tables is built again. The pages are never served without
    // their tables: a database that cannot be built stops the start. The
    // banner every page shows is made as soon as the server serves, on this
    // thread, beside the first request: no thread of its own (on a virtual
    // machine a thread and the work beside it cost more than they save).
    // The databases' limits are set by the first database page, which
    // waits for them; the first page needs none.
    const std::string folder = qor::DemoAppPath();
    try {
        qor::CreateDemoDatabases(folder);
    } catch (const qor::EDatabaseBusy& e) {
        // Only busy: its rows are kept, so no word of removing it.
        std::fprintf(stderr,
                     "The demonstration databases cannot be opened: %s\n"
                     "Stop the process using it (another server from %s?) and start again.\n",
                     e.Message().c_str(), folder.c_str());
        qor::FinalizeDemoUnits();
        return 1;
    } catch (const qor::Exception& e) {
        std::fprintf(stderr,
                     "The demonstration databases cannot be built: %s\n"
                     "Stop every server using them, remove them with\n"
                     "    rm -f %sdemos.db* %scars.db*\n"
                     "and start again.\n",
                     e.Message().c_str(), folder.c_str(), folder.c_str());
        qor::FinalizeDemoUnits();
        return 1;
    }
    qor::SetDemoDatabasesPreparation([folder] {
        try {
            qor::LimitDemoDatabases(folder);
        } catch (const qor::Exception& e) {
            // The database pages report the error when they open, and the
            // next one tries again.
            std::fprintf(stderr, "The demonstration databases are not available: %s\n", e.Message().c_str());
            throw qor::EDatabaseError("The demonstration databases are not available: " + e.Message());
        }
    });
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
