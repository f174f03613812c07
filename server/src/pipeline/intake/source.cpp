/*
 * Turns a source name into an object that can list and fetch files. open_source settles
 * configuration and credentials first, so a missing setup comes back as an error before a Source
 * exists.
 */
#include "pipeline/intake/source.hpp"

#include "pipeline/intake/google_drive.hpp"
#include "pipeline/intake/local_folder.hpp"

namespace merid::server::pipeline::intake {

std::filesystem::path intake_root(const app::Config& config) {
    // The configured root wins outright; with a data directory of /srv/data and no setting, the
    // root is /srv/data/intake.
    return config.intake.root ? *config.intake.root : config.data_dir / "intake";
}

std::optional<std::string> drive_unavailable_reason(const app::Config& config) {
    if (!config.intake.drive.configured()) {
        return "Google Drive is not set up on this server: it needs a service-account key or "
               "an OAuth client in its settings.";
    }
    return std::nullopt;
}

Result<std::unique_ptr<Source>> open_source(const app::Config& config, std::string_view name) {
    if (name == kLocalFolder) {
        return std::unique_ptr<Source>(std::make_unique<LocalFolderSource>(intake_root(config)));
    }
    if (name == kGoogleDrive) {
        // Asked before loading credentials, so an unconfigured server answers with the setup
        // message and not a load error.
        if (auto reason = drive_unavailable_reason(config)) {
            return Error{Errc::Unavailable, *reason};
        }
        auto credentials = load_drive_credentials(config.intake.drive);
        if (!credentials) return credentials.error();
        return std::unique_ptr<Source>(
            std::make_unique<GoogleDriveSource>(config.intake.drive, std::move(*credentials)));
    }
    return Error{Errc::Invalid, "`source` must be google_drive or local_folder."};
}

}  // namespace merid::server::pipeline::intake
