// Test server of the framework: serves TTestForm to every new session, or
// with QOR_TESTAPP_DATABASE set, a page over that database.
#include <cstdlib>

#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/platform/web/app/TestForms.h"

int main(int argc, char** argv) {
    if (std::getenv(qor::test::TDatabaseForm::kDatabaseVariable))
        qor::TIWAppForm::SetAsMainForm<qor::test::TDatabaseForm>();
    else
        qor::TIWAppForm::SetAsMainForm<qor::test::TTestForm>();
    return qor::RunStandalone(argc, argv);
}
