/*
 * Supplies the built-in defaults for origins, providers and the data directory, and splits a
 * listen address into host and port.
 */
#include "app/config.hpp"

#include <cstdlib>
#include <stdexcept>

namespace merid::server::app {

std::vector<std::string> default_allowed_origins() {
    return {"merid://app", "http://localhost:5173", "http://127.0.0.1:5173"};
}

// The key of each provider starts out unset here.
std::map<std::string, ProviderSetting> default_providers() {
    // Each speaks the chat-completions protocol at this base address.
    return {
        {"anthropic", {"https://api.anthropic.com/v1", "claude-haiku-4-5", std::nullopt}},
        {"openai", {"https://api.openai.com/v1", "gpt-4.1-mini", std::nullopt}},
        {"gemini",
         {"https://generativelanguage.googleapis.com/v1beta/openai", "gemini-2.5-flash",
          std::nullopt}},
        {"xai", {"https://api.x.ai/v1", "grok-3-mini", std::nullopt}},
    };
}

// Splits at the last colon, so the colons within an IPv6 host stay in the host: "[::1]:8787" gives
// "::1" and 8787. The outputs are assigned only after every check has passed, so a throw leaves
// them unchanged.
void parse_listen(const std::string& text, std::string& host, std::uint16_t& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) {
        throw std::invalid_argument("--listen needs host:port, got '" + text + "'");
    }
    std::string h = text.substr(0, colon);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    // ":8787" therefore listens on loopback only, not on every interface.
    if (h.empty()) h = "127.0.0.1";
    const std::string p = text.substr(colon + 1);
    size_t used = 0;
    long value = -1;
    try {
        value = std::stol(p, &used);
    } catch (...) {
    }
    // Text that is no number leaves value at -1, and "80x" is refused because only 2 of its 3
    // characters were used. Port 0 is accepted.
    if (used != p.size() || value < 0 || value > 65535) {
        throw std::invalid_argument("--listen has an invalid port '" + p + "'");
    }
    host = h;
    port = static_cast<std::uint16_t>(value);
}

std::string default_data_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/merid";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/merid";
    }
    // Relative, so it depends on the working directory.
    return "merid-data";
}

}  // namespace merid::server::app
