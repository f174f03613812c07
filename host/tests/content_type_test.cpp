/*
 * Checks the mapping from a request path to a MIME type against a table of paths and expected
 * types.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace merid::host {
namespace {

TEST(ContentType, ByExtension) {
    // Case is ignored, so .PNG equals .png. The dot in /assets.v2/readme belongs to a folder,
    // which leaves the file without an extension, and for /archive.tar.zst the unlisted ending
    // also falls back to application/octet-stream.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-Bx81kq2d.js", "text/javascript"},
        {"/assets/pdf.worker-9f8e.mjs", "text/javascript"},
        {"/assets/index-C3vZ0a9e.css", "text/css"},
        {"/favicon.svg", "image/svg+xml"},
        {"/assets/unicourt-logo-77aa.svg", "image/svg+xml"},
        {"/data.json", "application/json"},
        {"/icon-512.png", "image/png"},
        {"/fonts/geist-latin-400.woff2", "font/woff2"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"/ICON.PNG", "image/png"},
        {"/LICENSE", "application/octet-stream"},
        {"/assets.v2/readme", "application/octet-stream"},
        {"/archive.tar.zst", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace merid::host
