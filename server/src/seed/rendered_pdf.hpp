#pragma once

#include <string>

namespace merid::server::seed {

struct RenderedPdf {
    std::string bytes;  // a complete PDF file
    int page_count = 0;
};

}  // namespace merid::server::seed
