/*
 * Picks a media type by comparing the last extension of a path with a fixed table, ignoring ASCII
 * case. Paths without a listed extension get the generic binary type, so there is always an
 * answer.
 */
#include "assets/content_type.hpp"

#include <array>
#include <utility>

namespace merid::host {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> types{{
    {".html", "text/html"},       {".js", "text/javascript"},
    {".mjs", "text/javascript"},  {".css", "text/css"},
    {".svg", "image/svg+xml"},    {".json", "application/json"},
    {".map", "application/json"}, {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},        {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},      {".gif", "image/gif"},
    {".webp", "image/webp"},      {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},     {".woff", "font/woff"},
    {".ttf", "font/ttf"},         {".wasm", "application/wasm"},
    {".txt", "text/plain"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path) noexcept {
    // Only the last path segment is searched for a dot, so "/v1.2/LICENSE" has no extension, while
    // "/app.min.js" yields ".js".
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const auto extension = name.substr(dot);
    for (const auto& [suffix, type] : types) {
        // Equal lengths keep the indexing below in range and stop ".js" from matching ".json".
        if (suffix.size() != extension.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < suffix.size() && same; ++i) {
            const char c = extension[i];
            // Only the path's side is lowered, so table entries must stay lowercase.
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == suffix[i];
        }
        if (same) return type;
    }
    return "application/octet-stream";
}

}  // namespace merid::host
