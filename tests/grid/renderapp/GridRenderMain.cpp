// Server of the grid rendering browser test.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/grid/renderapp/GridRenderForms.h"

int main(int argc, char** argv) {
    qor::RegisterGridScripts();
    qor::TIWAppForm::SetAsMainForm<qor::test::TGridRenderForm>();
    return qor::RunStandalone(argc, argv);
}
