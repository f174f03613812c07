#pragma once
// The content policy the service sends with the interface it serves.

#include <string>
#include <string_view>
#include <vector>

namespace merid::server::http {

// The policy for an entry document: scripts only from this origin plus the document's own
// inline scripts (by SHA-256 digest), no plugins, no framing by any page; style sheets, fonts and
// connections may also use HTTPS origins, whose addresses are build settings of the interface
// (web fonts, the identity provider).
std::string entry_document_policy(std::string_view html);

// The SHA-256 digests (base64) of the inline <script> elements of a document, in order.
std::vector<std::string> inline_script_digests(std::string_view html);

}  // namespace merid::server::http
