/*
 * Creates submissions for each firm through the submission store and leaves them in different
 * states. Folders for new cases come from a second generated portfolio, while the approved
 * submission is built from a case already seeded. Each one starts in create as a draft with a
 * manifest and stored bytes; marking it submitted must come before approve or reject is called on
 * it. Failed reviews are logged and the seeding goes on.
 */
#include "demo/seed_submissions.hpp"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <boost/json.hpp>
#include <string>

#include "demo/content/portfolio.hpp"
#include "submissions/manifest.hpp"
#include "submissions/review.hpp"
#include "submissions/store.hpp"

namespace merid::server::demo {

namespace json = boost::json;
using submissions::ManifestEntry;

namespace {

// Case folders that are not (yet) cases of the portfolio.
constexpr std::uint64_t kFolderSeed = 20270102;

struct FolderFile {
    std::string name;
    std::string bytes;  // empty: declared but never uploaded
};

// The document as a client sends it again: dated a week apart, so the rendered papers differ.
content::DocumentSpec resent(const content::DocumentSpec& d) {
    // Days before the 20th move forward and the rest back, so the date stays in its month: 19
    // becomes 26, 20 becomes 13, and 01 becomes 08 with its zero restored. A date that is not ten
    // characters long is left as it is.
    auto copy = d;
    if (copy.document_date.size() == 10) {
        const int day = std::stoi(copy.document_date.substr(8, 2));
        const int moved = day < 20 ? day + 7 : day - 7;
        copy.document_date.replace(8, 2, (moved < 10 ? "0" : "") + std::to_string(moved));
    }
    return copy;
}

// Takes documents in case order and returns fewer than asked when the case has fewer.
std::vector<FolderFile> folder_of(const content::CaseSpec& c, std::size_t count) {
    std::vector<FolderFile> out;
    for (std::size_t i = 0; i < c.documents.size() && out.size() < count; ++i) {
        out.push_back({c.documents[i].filename, content::render_document(c, c.documents[i]).bytes});
    }
    return out;
}

// Leaves the submission a draft. Entries are flagged before the insert, so the flags are stored
// with the manifest, and the cost estimate is made from the same entries.
std::int64_t create(app::Services& s, store::Connection& c, const SubmissionSeedFirm& f,
                    const std::string& caption, const std::vector<FolderFile>& files) {
    std::vector<ManifestEntry> entries;
    for (const auto& file : files) {
        entries.push_back({file.name,
                           static_cast<std::int64_t>(file.bytes.size()),
                           std::string("application/pdf"),
                           {}});
    }
    submissions::flag_entries(entries);
    const auto estimate = submissions::estimate_cost(entries, s.config.ocr_page_rate_usd);
    const auto id = submissions::insert_submission(c, f.firm_id, f.submitter, caption, entries,
                                                   json::serialize(json::value_from(estimate)));
    // Read back because the entry ids are known only after the insert. The manifest is taken to be
    // in the order of the files, which pairs each upload with its entry.
    const auto sub = submissions::find_submission(c, id);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].bytes.empty()) continue;
        const auto sha = s.documents->put(files[i].bytes);
        submissions::record_entry_bytes(c, sub->manifest.at(i).id, sha,
                                        static_cast<std::int64_t>(files[i].bytes.size()));
    }
    return id;
}

}  // namespace

int seed_submissions(app::Services& s, const std::vector<SubmissionSeedFirm>& firms,
                     const std::vector<SeededCase>& cases, std::int64_t admin_id) {
    // The fixed seed gives the same folders on each run, whatever portfolio was seeded.
    const auto folders = content::generate_portfolio(kFolderSeed, 24);
    auto conn = s.db->lease();
    int made = 0;
    for (const auto& f : firms) {
        // The firm's fullest new folders: one for review, one returned, one still a draft.
        std::vector<const content::CaseSpec*> own;
        for (const auto& c : folders) {
            if (c.firm_index == f.firm_index) own.push_back(&c);
        }
        // Three separate folders are needed below, so a firm with fewer gets no submissions, not
        // even the approved one.
        if (own.size() < 3) continue;
        // Folders with equally many documents keep their portfolio order, so the choice does not
        // vary between runs.
        std::stable_sort(own.begin(), own.end(), [](const auto* a, const auto* b) {
            return a->documents.size() > b->documents.size();
        });

        // Awaiting review: nine documents, the last the first one sent again under its name.
        auto review = folder_of(*own[0], 8);
        // Same name as the first entry but a shifted date, so the bytes differ. The total is nine
        // only if the folder has at least eight documents.
        review.push_back(
            {review.front().name,
             content::render_document(*own[0], resent(own[0]->documents.front())).bytes});
        const auto waiting = create(s, *conn, f, own[0]->case_caption, review);
        submissions::mark_submitted(*conn, waiting);

        // Approved onto one of the firm's cases: two of its papers sent again, later dated.
        const SeededCase* target = nullptr;
        // The first of the firm's seeded cases with two documents is enough, as the update sends
        // exactly the first two.
        for (const auto& c : cases) {
            if (c.spec->firm_index == f.firm_index && c.spec->documents.size() >= 2) {
                target = &c;
                break;
            }
        }
        if (target) {
            std::vector<FolderFile> update;
            for (std::size_t i = 0; i < 2; ++i) {
                const auto d = resent(target->spec->documents[i]);
                update.push_back({"Client copy - " + d.filename,
                                  content::render_document(*target->spec, d).bytes});
            }
            const auto approved = create(s, *conn, f, target->spec->case_caption, update);
            submissions::mark_submitted(*conn, approved);
            // The submission is counted below even when the approval fails, since it has been
            // created by then.
            if (const auto r = submissions::approve(s, approved, target->id, admin_id, false); !r) {
                spdlog::warn("demo submission approval: {}", r.error().detail);
            }
            ++made;
        }

        // Returned with a reason.
        const auto returned = create(s, *conn, f, own[1]->case_caption, folder_of(*own[1], 3));
        submissions::mark_submitted(*conn, returned);
        if (const auto r = submissions::reject(
                s, returned,
                "This folder holds only part of the file. Please add the summons and complaint "
                "and the bill of particulars, then submit it again.",
                false);
            !r) {
            spdlog::warn("demo submission return: {}", r.error().detail);
        }

        // A draft: two files declared, one uploaded so far.
        auto draft = folder_of(*own[2], 2);
        // Emptied bytes make create declare the file with size 0 and skip its upload. A folder
        // with a single document keeps that one uploaded.
        if (draft.size() == 2) draft[1].bytes.clear();
        create(s, *conn, f, own[2]->case_caption, draft);
        // The one awaiting review, the returned one and the draft; the approved one was counted on
        // its own, as it depends on a target.
        made += 3;
    }
    return made;
}

}  // namespace merid::server::demo
