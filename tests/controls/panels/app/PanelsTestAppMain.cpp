// Test server of the panels controls: serves TPanelsForm to every new session.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/controls/panels/app/PanelsForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TPanelsForm>();
    return qor::RunStandalone(argc, argv);
}
