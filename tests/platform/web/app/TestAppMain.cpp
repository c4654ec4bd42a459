// Test server of the framework: serves TTestForm to every new session.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/platform/web/app/TestForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TTestForm>();
    return qor::RunStandalone(argc, argv);
}
