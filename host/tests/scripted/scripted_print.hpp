#pragma once

#include "window/printing.hpp"

namespace merid::host::testing {

// The print route of the scripted test host: with MERID_TEST_PRINT_PDF set, a print request
// writes the view as a PDF to that path instead of showing the print dialog; unset, the native
// route. For the scripted test host only.
PrintRoute scripted_print_route();

}  // namespace merid::host::testing
