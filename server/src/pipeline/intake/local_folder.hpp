#pragma once
// The server's intake folders: `folder_ref` names a folder under the intake root by a relative
// path. An absolute path, a `..` segment, or a link that leads out of the root names nothing.

#include <filesystem>

#include "pipeline/intake/source.hpp"

namespace merid::server::pipeline::intake {

class LocalFolderSource : public Source {
public:
    explicit LocalFolderSource(std::filesystem::path root);
    std::string_view document_source() const override { return "L_Drive"; }
    Result<std::vector<SourceFile>> list(const std::string& folder_ref) override;
    Result<bool> fetch(const std::string& folder_ref, const SourceFile& file, IncomingFile& out,
                       std::int64_t limit) override;

    // The folder's real path under the root; Invalid with a reason otherwise.
    Result<std::filesystem::path> resolve(const std::string& folder_ref) const;
    // The folder names directly under the root, sorted (empty when the root is missing).
    std::vector<std::string> top_folders() const;

private:
    std::filesystem::path root_;
};

}  // namespace merid::server::pipeline::intake
