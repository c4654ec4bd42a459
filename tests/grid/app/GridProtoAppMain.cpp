// Server of the grid protocol's browser test.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/grid/app/GridProtoForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TGridProtoForm>();
    return qor::RunStandalone(argc, argv);
}
