#pragma once
// What a listed file is, from its name and declared type alone: whether intake takes it, the
// category the manifest counts it under, and whether reading it likely needs OCR.

#include <cstdint>
#include <string>
#include <string_view>

#include "pipeline/intake/source.hpp"

namespace merid::server::pipeline::intake {

// The largest file intake takes: the upload limit, 100 MiB.
inline constexpr std::int64_t kMaxIntakeFileBytes = kMaxUploadFileBytes;

// The MIME type of an accepted extension (lower-cased), else "".
std::string mime_type_of_name(std::string_view name);

// The category of the manifest's composition: "pdf", "word documents", "images", "email",
// "google docs", "spreadsheets", "other".
std::string category_of(const SourceFile& f);

// An accepted type (by extension or declared MIME type), or a Docs-native export.
bool is_supported(const SourceFile& f);

// A picture, or a PDF named a scan or a fax or large for its kind: likely read by OCR.
bool ocr_likely(const SourceFile& f);

}  // namespace merid::server::pipeline::intake
