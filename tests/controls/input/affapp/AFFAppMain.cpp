// Test server of the automatic form fill: serves TAFFTestForm to every new
// session.
#include "platform/web/IWServer.h"
#include "tests/controls/input/affapp/AFFForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TAFFTestForm>();
    return qor::RunStandalone(argc, argv);
}
