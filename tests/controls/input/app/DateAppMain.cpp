// Server of the date controls' callback browser test.
#include "platform/web/IWAppForm.h"
#include "platform/web/IWServer.h"
#include "tests/controls/input/app/DateAppForms.h"

int main(int argc, char** argv) {
    qor::TIWAppForm::SetAsMainForm<qor::test::TDateAppForm>();
    return qor::RunStandalone(argc, argv);
}
