// merid-desktop-scripted: merid-desktop on the same interface build, with the folder dialog
// answered from MERID_TEST_DIALOG_FOLDER. Built only with the tests; never shipped.

#include "app/run.hpp"
#include "scripted/scripted_dialog_plugin.hpp"

int main(int argc, char** argv) {
    return merid::host::run(argc, argv, &merid::host::embedded_assets,
                            merid::host::testing::scripted_dialog_plugin());
}
