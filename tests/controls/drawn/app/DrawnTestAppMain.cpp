// Test server of the server-drawn controls: serves TDrawnForm to every new
// session.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/controls/drawn/app/DrawnForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TDrawnForm>();
    return qor::RunStandalone(argc, argv);
}
