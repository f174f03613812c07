#pragma once
// Google Drive folders through the Drive v3 REST API: paged listings with a field mask,
// subfolders and shortcuts followed, files downloaded (`alt=media`), Docs-native files exported
// as PDF. One token refresh when a token is refused; 429 and 5xx answers retried after the
// Retry-After the service asks for.

#include <optional>

#include "pipeline/intake/drive_token.hpp"
#include "pipeline/intake/source.hpp"

namespace merid::server::pipeline::intake {

class GoogleDriveSource : public Source {
public:
    GoogleDriveSource(app::DriveSettings settings, DriveCredentials credentials);
    std::string_view document_source() const override { return "Google_Drive"; }
    Result<std::vector<SourceFile>> list(const std::string& folder_ref) override;
    Result<bool> fetch(const std::string& folder_ref, const SourceFile& file, IncomingFile& out,
                       std::int64_t limit) override;

private:
    struct Answer {
        int status = 0;
        std::string body;  // of a JSON answer
    };
    // GET under the API base; `on_body` (when set) takes a 2xx body instead of `body`.
    Result<Answer> get(const std::string& path_and_query,
                       const std::function<bool(std::string_view)>& on_body = {});
    Result<void> ensure_token(bool fresh);

    app::DriveSettings settings_;
    DriveCredentials credentials_;
    std::optional<std::string> token_;
};

}  // namespace merid::server::pipeline::intake
