#pragma once
// Where intake runs read folders from. A source lists a folder's files (its subfolders'
// included) from metadata alone, and streams one file to disk. Two exist: Google Drive
// (`google_drive`) and a folder under the server's intake root (`local_folder`).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.hpp"
#include "pipeline/upload_form.hpp"
#include "util/result.hpp"

namespace merid::server::pipeline::intake {

struct SourceFile {
    std::string id;           // the source's own identity of the file, stable across listings
    std::string name;         // as it is to be filed (an exported file ends in ".pdf")
    std::string folder_path;  // the subfolder it sits in, "" for the folder itself
    std::string mime_type;    // as the source declares it ("" when unknown)
    std::optional<std::int64_t> size;  // as the source declares it
    bool exported = false;             // a Docs-native file, fetched as its PDF export
};

class Source {
public:
    virtual ~Source() = default;
    // The `source` label its filed documents carry: Google_Drive or L_Drive.
    virtual std::string_view document_source() const = 0;
    // Every file of the folder and its subfolders. Fails Invalid when the folder cannot be
    // found (the detail says what to do), Unavailable when the source cannot be reached now.
    virtual Result<std::vector<SourceFile>> list(const std::string& folder_ref) = 0;
    // Writes the file's bytes to `out`. Answers false, having stopped reading, as soon as more
    // than `limit` bytes arrived, whatever size the source declared.
    virtual Result<bool> fetch(const std::string& folder_ref, const SourceFile& file,
                               IncomingFile& out, std::int64_t limit) = 0;
};

inline constexpr std::string_view kGoogleDrive = "google_drive";
inline constexpr std::string_view kLocalFolder = "local_folder";

// The source of that name: Invalid for a name no source has, Unavailable (with the reason) for
// Google Drive without credentials.
Result<std::unique_ptr<Source>> open_source(const app::Config& config, std::string_view name);

// The intake root of local folders: the setting, else <data-dir>/intake.
std::filesystem::path intake_root(const app::Config& config);

// Why Google Drive is not offered, or nothing when it is.
std::optional<std::string> drive_unavailable_reason(const app::Config& config);

}  // namespace merid::server::pipeline::intake
