#pragma once

#include "bridge/operation_registry.hpp"

namespace merid::host::testing {

// The native dialog plug-in with dialog.open for a folder answered from the environment
// (MERID_TEST_DIALOG_FOLDER); for the scripted test host only.
Plugin scripted_dialog_plugin();

}  // namespace merid::host::testing
