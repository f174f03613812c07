#pragma once
// Outlook .msg: the header lines (From, To, Sent, Subject), then the plain body, else the text
// of the HTML body, else the decompressed RTF body; attachments come out as files of their own.

#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable when the file is not a readable Outlook message.
Extraction read_msg(std::string_view bytes);

}  // namespace merid::server::pipeline::extract
