#pragma once

#include "assets/asset_records.hpp"
#include "bridge/operation_registry.hpp"
#include "window/printing.hpp"

namespace merid::host {

// The whole life of the desktop process: options, builder, plug-ins (file system, dialog,
// shell), setup hook, command handler, the context built on its own 8 MiB thread, then the
// window `main` and the event loop. Returns the process's exit status. `dialog` is the dialog
// plug-in and `print` the window's print route (empty: the print dialog); only the scripted test
// host passes others than the native ones.
int run(int argc, char** argv, const AssetTableData& (*assets)(), Plugin dialog = dialog_plugin(),
        PrintRoute print = {});

}  // namespace merid::host
