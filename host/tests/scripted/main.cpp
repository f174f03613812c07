// merid-desktop-scripted: merid-desktop with the folder dialog answered from
// MERID_TEST_DIALOG_FOLDER and, with MERID_TEST_PRINT_PDF set, print requests written as a PDF.
// Built only with the tests, on the interface build and on the test fixture; never shipped.

#include "app/run.hpp"
#include "scripted/scripted_dialog_plugin.hpp"
#include "scripted/scripted_print.hpp"

int main(int argc, char** argv) {
    return merid::host::run(argc, argv, &merid::host::embedded_assets,
                            merid::host::testing::scripted_dialog_plugin(),
                            merid::host::testing::scripted_print_route());
}
