#pragma once

#include <string_view>

namespace merid::host {

// The media type an asset is served with, chosen by the extension of its key.
std::string_view content_type_for(std::string_view path) noexcept;

}  // namespace merid::host
