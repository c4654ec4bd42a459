// Test server of the standard controls: serves TStdForm to every new session.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/platform/web/stdapp/StdForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TStdForm>();
    return qor::RunStandalone(argc, argv);
}
