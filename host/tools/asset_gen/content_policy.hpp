#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace merid::host::tools {

// Origins the entry document may reach besides its own.
struct PolicySettings {
    std::string api_origin;                 // the backend service, e.g. http://127.0.0.1:8787
    std::vector<std::string> font_origins;  // the web-font service (stylesheet and font files)
};

// Bodies of the inline <script> and <style> elements of an HTML document.
struct InlineContent {
    std::vector<QByteArray> scripts;
    std::vector<QByteArray> styles;
};

InlineContent find_inline_content(const QByteArray& html);

// The policy of the embedded interface: its own files, the inline scripts of the entry
// document by digest, inline styles, the web-font service, the backend service, and no
// plug-ins, framing targets or form posts.
std::string content_security_policy(const InlineContent& inline_content,
                                    const PolicySettings& settings);

// The document with the policy as a <meta http-equiv> element placed before its first script
// (after the charset declaration when there is one). Throws std::runtime_error without <head>.
QByteArray with_policy(const QByteArray& html, const std::string& policy);

}  // namespace merid::host::tools
