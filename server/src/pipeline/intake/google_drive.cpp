/*
 * Lists a Drive folder tree and downloads its files over HTTP. Listing walks folders breadth first
 * from a queue, page by page, and turns files and shortcut targets into SourceFile entries;
 * fetching later uses an entry's id, type and exported mark to choose between download and export.
 * Both go through one GET routine that holds the token, the retries and the mapping of transport
 * trouble to errors. The token is kept between calls, fetched on first use and replaced when
 * refused. Callers see Invalid for what a retry will not mend and Unavailable for trouble that may
 * pass.
 */
#include "pipeline/intake/google_drive.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <chrono>
#include <deque>
#include <set>
#include <thread>

#include "net/outbound.hpp"
#include "pipeline/intake/url_encode.hpp"
#include "util/json_read.hpp"

namespace merid::server::pipeline::intake {

namespace json = boost::json;

namespace {

constexpr std::string_view kFolderType = "application/vnd.google-apps.folder";
constexpr std::string_view kShortcutType = "application/vnd.google-apps.shortcut";
constexpr std::string_view kNativePrefix = "application/vnd.google-apps.";
// Drive returns only the fields named in the mask. Without nextPageToken a listing would end after
// its first page, and without shortcutDetails shortcuts could not be followed.
constexpr const char* kListFields =
    "nextPageToken,files(id,name,mimeType,size,shortcutDetails(targetId,targetMimeType))";
constexpr const char* kFileFields = "id,name,mimeType,size";

// Docs-native types that export to PDF.
bool exports_to_pdf(std::string_view mime) {
    // A match makes list mark the file as exported, which changes both its name and the address
    // fetch uses.
    return mime == "application/vnd.google-apps.document" ||
           mime == "application/vnd.google-apps.spreadsheet" ||
           mime == "application/vnd.google-apps.presentation" ||
           mime == "application/vnd.google-apps.drawing";
}

using util::string_field;

// Drive's JSON carries 64-bit numbers as strings, such as "size":"2048", so both forms are read. A
// missing or unreadable size gives nullopt, which callers treat as unknown rather than zero.
std::optional<std::int64_t> size_of(const json::object& o) {
    const auto* v = o.if_contains("size");
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    if (v->is_string()) {
        try {
            return std::stoll(std::string(v->as_string()));
        } catch (...) {
        }
    }
    return std::nullopt;
}

// The fallback wait doubles from 1 s and stops growing at 16 s. A numeric header replaces it, and
// a header that does not start with a number, such as an HTTP date, leaves it in place. The result
// is held to 0..cap: with a cap of 60, attempt 3 without a header waits 8 s, and a header of "120"
// waits 60 s. The cap must not be negative, as std::clamp requires ordered bounds.
int retry_after_seconds(const std::string& header, int attempt, int cap) {
    int wait = 1 << std::min(attempt, 4);
    if (!header.empty()) {
        try {
            wait = std::stoi(header);
        } catch (...) {
        }
    }
    return std::clamp(wait, 0, cap);
}

std::string ends_pdf(std::string name) {
    // The length test comes first, since size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive: "Plan" becomes "Plan.pdf" and "Plan.PDF" becomes
    // "Plan.PDF.pdf".
    if (name.size() < 4 || name.substr(name.size() - 4) != ".pdf") name += ".pdf";
    return name;
}

}  // namespace

GoogleDriveSource::GoogleDriveSource(app::DriveSettings settings, DriveCredentials credentials)
    : settings_(std::move(settings)), credentials_(std::move(credentials)) {}

// Without `fresh` a token already held is reused, whatever its age; expiry shows up as a 401 in
// get, which then asks for a fresh one.
Result<void> GoogleDriveSource::ensure_token(bool fresh) {
    if (token_ && !fresh) return {};
    auto t = fetch_access_token(settings_, credentials_);
    if (!t) return t.error();
    token_ = std::move(*t);
    return {};
}

// Loops until an answer is final. An error means no token, no connection, refused credentials or a
// service still failing after the retries; other statuses, 404 and 403 among them, come back as an
// Answer, so callers must check the status themselves.
Result<GoogleDriveSource::Answer> GoogleDriveSource::get(
    const std::string& path_and_query, const std::function<bool(std::string_view)>& on_body) {
    if (auto ok = ensure_token(false); !ok) return ok.error();
    bool refreshed = false;
    for (int attempt = 0;; ++attempt) {
        net::OutboundRequest r;
        r.method = "GET";
        r.url = settings_.api_base + path_and_query;
        r.headers = {{"Authorization", "Bearer " + *token_}};
        Answer a;
        net::OutboundResponse res;
        try {
            // With on_body the pieces go straight to the caller and Answer.body stays empty on
            // success. Otherwise they are buffered, and reaching 32 MiB asks the transfer to stop,
            // which bounds memory for JSON answers.
            res = net::send_streaming(r, [&](std::string_view piece) {
                if (on_body) return on_body(piece);
                a.body.append(piece);
                return a.body.size() < 32 * 1024 * 1024;
            });
        } catch (const net::OutboundError& e) {
            if (attempt < settings_.max_retries) {
                // Connection failures back off by 1, 2, 4 s and so on, with no header to consult.
                std::this_thread::sleep_for(std::chrono::seconds(1 << attempt));
                continue;
            }
            return Error{Errc::Unavailable,
                         std::string("Google Drive could not be reached: ") + e.what()};
        }
        a.status = res.status;
        // `refreshed` allows one renewal per call, so a token that is refused again cannot loop.
        // The `continue` also raises `attempt`: with max_retries at 3, a 401 on the first try
        // leaves two retries for later trouble.
        if (res.status == 401 && !refreshed) {
            refreshed = true;
            if (auto ok = ensure_token(true); !ok) return ok.error();
            continue;
        }
        if ((res.status == 429 || res.status >= 500) && attempt < settings_.max_retries) {
            const auto wait =
                retry_after_seconds(res.retry_after, attempt, settings_.max_retry_after_seconds);
            spdlog::info("google drive answered {}; retrying in {} s", res.status, wait);
            std::this_thread::sleep_for(std::chrono::seconds(wait));
            continue;
        }
        if (res.status == 401) {
            return Error{Errc::Unavailable, "Google Drive refused this server’s credentials."};
        }
        // Reached only once the retries are used up, as the branch above takes these statuses
        // before that.
        if (res.status == 429 || res.status >= 500) {
            return Error{Errc::Unavailable, "Google Drive is not answering now (status " +
                                                std::to_string(res.status) + "). Try again later."};
        }
        if (res.status < 300) return a;
        a.body = res.error_body;
        return a;
    }
}

Result<std::vector<SourceFile>> GoogleDriveSource::list(const std::string& folder_ref) {
    const auto not_shared = Error{
        Errc::Invalid, "Google Drive folder “" + folder_ref +
                           "” was not found, or is not shared with " + credentials_.account +
                           ". Share the folder with " + credentials_.account + " and try again."};
    auto root = get("/drive/v3/files/" + url_encode(folder_ref) +
                    "?supportsAllDrives=true&fields=" + url_encode(kFileFields));
    if (!root) return root.error();
    // Both statuses get the same message, since Drive answers 404 for files the account may not
    // see as well as for missing ones.
    if (root->status == 404 || root->status == 403) return not_shared;
    if (root->status != 200) {
        return Error{Errc::Unavailable,
                     "Google Drive answered " + std::to_string(root->status) + " for the folder."};
    }
    boost::system::error_code ec;
    const auto meta = json::parse(root->body, ec);
    if (ec || !meta.is_object() || string_field(meta.as_object(), "mimeType") != kFolderType) {
        return Error{Errc::Invalid, "“" + folder_ref + "” is not a Google Drive folder."};
    }

    std::vector<SourceFile> out;
    // Folder ids already queued, starting with the root. A shortcut can point back to a folder
    // above it, and without this set the walk would not end.
    std::set<std::string> seen_folders{folder_ref};
    std::set<std::string> seen_files;
    std::deque<std::pair<std::string, std::string>> folders{{folder_ref, ""}};
    // Adds a file once by id. When it is met both directly and through a shortcut, the first
    // meeting decides its folder path.
    auto add_file = [&](const json::object& f, const std::string& path) {
        const auto id = string_field(f, "id");
        const auto mime = string_field(f, "mimeType");
        if (id.empty() || !seen_files.insert(id).second) return;
        SourceFile s;
        s.id = id;
        s.name = safe_file_name(string_field(f, "name"));
        s.folder_path = path;
        s.mime_type = mime;
        s.size = size_of(f);
        if (exports_to_pdf(mime)) {
            s.exported = true;
            s.name = ends_pdf(s.name);
        }
        out.push_back(std::move(s));
    };
    while (!folders.empty()) {
        // The pair is copied out before pop_front destroys the element.
        const auto [id, path] = folders.front();
        folders.pop_front();
        std::string page_token;
        do {
            std::string q =
                "/drive/v3/files?q=" + url_encode("'" + id + "' in parents and trashed = false") +
                "&fields=" + url_encode(kListFields) +
                "&pageSize=1000&supportsAllDrives=true&includeItemsFromAllDrives=true";
            if (!page_token.empty()) q += "&pageToken=" + url_encode(page_token);
            auto page = get(q);
            if (!page) return page.error();
            if (page->status != 200) {
                return Error{Errc::Unavailable, "Google Drive answered " +
                                                    std::to_string(page->status) +
                                                    " while listing the folder."};
            }
            const auto v = json::parse(page->body, ec);
            if (ec || !v.is_object()) {
                return Error{Errc::Unavailable, "Google Drive sent a listing that does not read."};
            }
            const auto& o = v.as_object();
            page_token = string_field(o, "nextPageToken");
            const auto* files = o.if_contains("files");
            // In a do-while, `continue` jumps to the condition, so a page without files still
            // leads on to the next page when a token came with it.
            if (!files || !files->is_array()) continue;
            for (const auto& item : files->as_array()) {
                if (!item.is_object()) continue;
                const auto& f = item.as_object();
                const auto mime = string_field(f, "mimeType");
                const auto name = string_field(f, "name");
                // The path is built from display names: "A" at the top, then "A/B" below it. Files
                // receive the path of their folder, so those directly in the root have an empty
                // one.
                const auto sub = path.empty() ? name : path + "/" + name;
                if (mime == kFolderType) {
                    if (seen_folders.insert(string_field(f, "id")).second)
                        folders.emplace_back(string_field(f, "id"), sub);
                    continue;
                }
                if (mime == kShortcutType) {
                    const auto* d = f.if_contains("shortcutDetails");
                    if (!d || !d->is_object()) continue;
                    const auto target = string_field(d->as_object(), "targetId");
                    // A linked folder is queued under the shortcut's own name and walked like a
                    // real subfolder.
                    if (string_field(d->as_object(), "targetMimeType") == kFolderType) {
                        if (!target.empty() && seen_folders.insert(target).second)
                            folders.emplace_back(target, sub);
                        continue;
                    }
                    // The shortcut's details hold no name or size for the target, so these take a
                    // request of their own. The entry then has the target's id and name but the
                    // shortcut's place in the tree.
                    auto t = get("/drive/v3/files/" + url_encode(target) +
                                 "?supportsAllDrives=true&fields=" + url_encode(kFileFields));
                    if (!t) return t.error();
                    if (t->status != 200) continue;  // a shortcut to what we may not read
                    const auto tv = json::parse(t->body, ec);
                    if (ec || !tv.is_object()) continue;
                    add_file(tv.as_object(), path);
                    continue;
                }
                add_file(f, path);
            }
        } while (!page_token.empty());
    }
    return out;
}

Result<bool> GoogleDriveSource::fetch(const std::string&, const SourceFile& file, IncomingFile& out,
                                      std::int64_t limit) {
    std::int64_t total = 0;
    bool within = true;
    const auto path =
        file.exported && file.mime_type.rfind(kNativePrefix, 0) == 0
            ? "/drive/v3/files/" + url_encode(file.id) +
                  "/export?mimeType=" + url_encode("application/pdf")
            : "/drive/v3/files/" + url_encode(file.id) + "?alt=media&supportsAllDrives=true";
    auto a = get(path, [&](std::string_view piece) {
        // Counting comes before writing, so the piece that crosses the limit is not written. With
        // a limit of 100 and two pieces of 60 bytes, the first is written, the second brings the
        // total to 120 and stops the transfer, and `within` turns false.
        total += static_cast<std::int64_t>(piece.size());
        if (total > limit) {
            within = false;
            return false;
        }
        out.write(piece);
        return true;
    });
    if (!a) return a.error();
    // Invalid makes settle_one_file fail the file at once, whereas the Unavailable below counts as
    // an attempt and may be retried.
    if (a->status == 404 || a->status == 403) {
        return Error{Errc::Invalid, "“" + file.name + "” can no longer be read from the folder."};
    }
    if (a->status < 200 || a->status >= 300) {
        return Error{Errc::Unavailable, "Google Drive answered " + std::to_string(a->status) +
                                            " for “" + file.name + "”."};
    }
    return within;
}

}  // namespace merid::server::pipeline::intake
