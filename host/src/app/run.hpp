#pragma once

#include "assets/asset_records.hpp"

namespace merid::host {

// The whole life of the desktop process: options, builder, plug-ins (file system, dialog,
// shell), setup hook, command handler, the context built on its own 8 MiB thread, then the
// window `main` and the event loop. Returns the process's exit status.
int run(int argc, char** argv, const AssetTableData& (*assets)());

}  // namespace merid::host
