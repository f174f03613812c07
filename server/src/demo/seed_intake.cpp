/*
 * Lays out two folders on disk under the intake root, then builds a set of intake holds for one
 * case of the first firm. Both halves rest on the pair picked from suited_cases: the target, whose
 * folder and holds these are, and the other case, which the stray papers name. Each hold's bytes
 * go into the document store while the hold is still only in memory; the rows and the two
 * decisions follow in one transaction. The order of the holds carries meaning, since the third is
 * approved and the last rejected.
 */
#include "demo/seed_intake.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "demo/files/builders.hpp"
#include "documents/store.hpp"
#include "pipeline/extract/extract.hpp"
#include "pipeline/intake/file_step.hpp"
#include "pipeline/intake/match.hpp"
#include "pipeline/intake/source.hpp"
#include "pipeline/intake/store.hpp"
#include "pipeline/intake/types.hpp"
#include "pipeline/upload_store.hpp"

namespace merid::server::demo {

namespace fs = std::filesystem;
namespace in = pipeline::intake;

namespace {

// Replaces a file of the same name. Nothing is raised when the file cannot be opened, so the
// folder must be created first. The stream is a temporary, so the bytes are flushed and the file
// closed by the end of the statement.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file over the intake limit that takes no room on disk.
void write_sparse(const fs::path& p, std::int64_t size) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Growing an empty file this way sets its length without writing data, so where the file
    // system supports holes it reports the full size and takes up no blocks for it.
    if (::ftruncate(fd, size) != 0) {
        ::close(fd);
        return;
    }
    ::close(fd);
}

// The positions of the first firm's cases that carry documents and an index number.
std::vector<std::size_t> suited_cases(const std::vector<content::CaseSpec>& cases) {
    // Positions rather than copies, in ascending order, because the caller uses each one to index
    // both the cases and their ids. Two documents are required since the folder is built from the
    // first and second, and the index number is what the letters quote.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].firm_index == 0 && cases[i].documents.size() >= 2 &&
            !cases[i].nyscef_index_number.empty())
            out.push_back(i);
    }
    return out;
}

// Quotes the index number and the claimant, so the text extracted from it in hold_of can be
// compared with the case facts. The caption is cut to 40 characters; a shorter one is taken whole.
std::string letter_about(const content::CaseSpec& c) {
    return files::text_pdf(
        {"Re: " + c.case_caption.substr(0, 40), "Index No. " + c.nyscef_index_number,
         "Claimant: " + c.claimant_name, "Enclosed are the authorizations you asked for."},
        612, 300);
}

// Just the parts that declare a spreadsheet package and name one sheet. There is no worksheet
// part, so it has no cells.
std::string spreadsheet() {
    return files::zip_of({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"><Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
         "spreadsheetml/2006/main\"><sheets><sheet name=\"Specials\" sheetId=\"1\"/></sheets>"
         "</workbook>"},
    });
}

}  // namespace

// The ids must run parallel to the cases, as the same position is used in both without a check.
// The folders are written before the database is read, so they exist even when no hold is made.
IntakeSeed seed_intake(app::Services& s, store::Connection& c,
                       const std::vector<content::CaseSpec>& cases,
                       const std::vector<std::int64_t>& case_ids, std::int64_t owner) {
    IntakeSeed out;
    const auto suited = suited_cases(cases);
    // One case is needed for the folder and a second for the letters about another case; with
    // fewer, nothing is written and both counts stay zero.
    if (suited.size() < 2) return out;
    // The folder's case is the second suited case when there are three (the first is shared
    // with the other firm's co-counsel), and its stray letter is about the one after it.
    const std::size_t at = suited.size() >= 3 ? 1 : 0;
    // With exactly two suited cases the pair is entries 0 and 1, with three or more it is 1 and 2,
    // so the entry after the target's exists either way.
    const auto& target = cases[suited[at]];
    const auto& other = cases[suited[at + 1]];
    const auto target_id = case_ids[suited[at]];
    const auto other_id = case_ids[suited[at + 1]];
    const auto root = in::intake_root(s.config);
    std::error_code ec;

    // A new claimant's papers, for a run that opens a new case.
    const auto fresh = root / "New claimant - Anselm Okonkwo";
    // Creates the claimant's folder along with the subfolder, so it has to come before the writes
    // below. The error code form does not throw on a file system error.
    fs::create_directories(fresh / "Medical", ec);
    write_file(fresh / "Notice of Claim - Anselm Okonkwo.pdf",
               files::text_pdf(
                   {"NOTICE OF CLAIM", "Claimant: Anselm Okonkwo", "Date of accident: 03/14/2026",
                    "Fell from a scaffold at 41-10 Crescent Street, Queens."},
                   612, 300));
    write_file(fresh / "Medical" / "Elmhurst ER record - Okonkwo.pdf",
               files::text_pdf({"EMERGENCY DEPARTMENT RECORD", "Patient: Anselm Okonkwo",
                                "Arrived 03/14/2026 by ambulance after a fall of 14 feet.",
                                "Impression: closed fracture of the left calcaneus."},
                               612, 300));
    write_file(fresh / "Okonkwo statement.docx",
               files::docx_of({"Statement of Anselm Okonkwo",
                               "I was setting planks on the third level of the scaffold when the "
                               "guardrail gave way."}));
    ++out.folders;

    // One case's folder, with everything a person has to look at.
    const auto folder = root / ("TAR-" + std::to_string(target_id) + " " +
                                target.claimant.last_name + " site files");
    fs::create_directories(folder / "Scans", ec);
    // Rendered once and kept, since the same bytes serve as the copy on file and as the source of
    // the scan below.
    const auto first = content::render_document(target, target.documents[0]);
    write_file(folder / target.documents[0].filename, first.bytes);  // the very copy on file
    // Takes the name of the target's second document but other text, so name and content disagree
    // with what the case holds.
    write_file(folder / target.documents[1].filename,
               files::text_pdf({"DRAFT - not the version served", target.claimant_name,
                                "Index No. " + target.nyscef_index_number},
                               612, 300));
    // Placed in the target's folder while its index number and claimant are the other case's, so
    // only its content tells where it belongs.
    write_file(folder / ("Letter re " + other.claimant.last_name + " records request.pdf"),
               files::text_pdf({"Re: records request", "Index No. " + other.nyscef_index_number,
                                "Claimant: " + other.claimant_name,
                                "Please send the employer's payroll records."},
                               612, 300));
    write_file(folder / "Medical specials.xlsx", spreadsheet());
    // The scan is rendered from the PDF with its fonts, which only larger portfolios do (as the
    // other scans of the seed).
    if (suited.size() >= 3) {
        // Takes the first page at 150 dots per inch. A page of 612 by 792 points, which is 8.5 by
        // 11 inches, becomes 1275 by 1650 pixels.
        const auto page = files::render_page(first.bytes, 0, 150);
        write_file(folder / "Scans" / (target.claimant.last_name + " signed page scan.pdf"),
                   files::image_pdf(files::png_bytes(page.get()), 612, 792));
    }
    // 101 MiB, or 105,906,176 bytes.
    write_sparse(folder / "Site camera export (full day).pdf", 101LL * 1024 * 1024);
    ++out.folders;

    // Holds of every status, from an earlier intake of the case's papers, matched as a run
    // matches them.
    const auto target_facts = in::case_facts(c, target_id);
    const auto other_facts = in::case_facts(c, other_id);
    // Without the facts of both cases nothing can be matched, so the result reports the two
    // folders and no holds, before any bytes are stored.
    if (!target_facts || !other_facts) return out;
    // Builds a hold for the target case without inserting it, though its bytes are put in the
    // store at once to obtain the hash. The bytes must be a PDF, because both the content type and
    // the extraction format are fixed.
    auto hold_of = [&](const std::string& name, const std::string& bytes) {
        in::NewHold h;
        h.case_id = target_id;
        h.filename = name;
        h.source = "L_Drive";
        h.content_type = "application/pdf";
        h.sha256 = s.documents->put(bytes);
        h.size = static_cast<std::int64_t>(bytes.size());
        const auto text = pipeline::assemble(
            pipeline::extract::extract_file(bytes, pipeline::extract::Format::Pdf).pages);
        // The other case is the sole alternative offered to the matcher. A verdict for it gives
        // "case_match"; every other verdict is recorded as "outside_portfolio".
        const auto v = in::match_text(text, *target_facts, {*other_facts});
        h.reason = v.kind == in::MatchVerdict::Kind::OtherCase ? "case_match" : "outside_portfolio";
        if (v.match) {
            h.match_case_id = v.match->case_id;
            h.confidence = v.match->score;
        }
        // Match and evidence are tested separately, as either may be absent; the hold's fields
        // then keep their defaults.
        if (v.evidence) {
            h.match_page = v.evidence->page;
            h.match_char_start = v.evidence->char_start;
            h.match_char_end = v.evidence->char_end;
            h.match_quote = v.evidence->quote;
        }
        return h;
    };
    // Its caption and index number are fixed text, not drawn from the target or the other case, to
    // stand for a paper from outside.
    auto stray = files::text_pdf({"Re: Brennan v. Harborview Towers LLC", "Index No. 987123/2019",
                                  "Please find the deposition notice enclosed."},
                                 612, 300);
    // These take positions 0 and 1, so whatever is added next becomes the third hold, the one
    // approved below.
    std::vector<in::NewHold> holds = {
        hold_of(other.claimant.last_name + " authorizations (fax).pdf", letter_about(other)),
        hold_of("Brennan deposition notice.pdf", stray),
    };
    // A copy of a document already on file in the case it names (the first that names it):
    // approved, it is that document.
    for (const auto& d : other.documents) {
        auto h = hold_of(d.filename, content::render_document(other, d).bytes);
        // Both tests are needed: the reason says the text points away from the target, the id that
        // it points to the other case. The loop stops at the first such document, so it adds one
        // hold at most.
        if (h.reason == "case_match" && h.match_case_id == other_id) {
            holds.push_back(std::move(h));
            break;
        }
    }
    // Reached when none of the other case's documents was matched to it. It guarantees a third
    // entry, which is read below without a bounds check.
    if (holds.size() < 3) {
        holds.push_back(hold_of(
            other.claimant.last_name + " HIPAA release.pdf",
            files::text_pdf({"HIPAA AUTHORIZATION", "Index No. " + other.nyscef_index_number,
                             "Patient: " + other.claimant_name},
                            612, 300)));
    }
    const auto& near_name = target.documents[1].filename;
    const auto near = pipeline::live_document_named(c, target_id, near_name);
    // The label makes the two texts differ, so each has its own bytes. With the three holds above
    // this gives five, and the "Superseded" copy is the last, the one rejected.
    for (const char* label : {"Revised", "Superseded"}) {
        in::NewHold h;
        h.case_id = target_id;
        h.filename = near_name;
        h.source = "L_Drive";
        h.content_type = "application/pdf";
        const auto bytes = files::text_pdf({std::string(label) + " copy", target.claimant_name});
        h.sha256 = s.documents->put(bytes);
        h.size = static_cast<std::int64_t>(bytes.size());
        // Set by hand instead of by the matcher: the near duplicate belongs to the target itself,
        // so that case is also its match.
        h.reason = "near_duplicate";
        h.match_case_id = target_id;
        h.confidence = 1.0;
        // When the target has no live document of that name, the hold is kept without a link to
        // one.
        if (near) h.near_duplicate_of = near->id;
        holds.push_back(std::move(h));
    }
    // The blob records, the holds and both decisions take effect together at the commit.
    store::Transaction tx(c);
    std::vector<std::int64_t> ids;
    for (const auto& h : holds) {
        documents::record_blob(c, h.sha256, h.size);
        // Keeps the ids in step with the holds, so position 2 and the last position mean the same
        // hold in both lists.
        ids.push_back(in::insert_hold(c, h));
    }
    // The third was approved into the case it names; the last rejected, its bytes let go.
    const auto& approved = holds[2];
    // If the other case already has a document with these bytes, the approval points to it; filing
    // again would give the case the same content twice. Otherwise the held file is filed there as
    // a new document.
    auto filed = documents::case_document_with_content(c, other_id, approved.sha256);
    if (!filed) {
        filed = in::file_document(c, other_id, approved.filename, approved.source,
                                  approved.content_type, approved.sha256, approved.size, owner);
    }
    in::decide_hold(c, ids[2], "approved", owner, filed);
    in::decide_hold(c, ids.back(), "rejected", owner, std::nullopt);
    // Asked with the rejected hold itself left out, and kept for use after the commit, as another
    // record may rely on the same bytes.
    const bool shared = in::bytes_in_use(c, holds.back().sha256, ids.back());
    in::release_hold_bytes(c, ids.back(), holds.back().sha256);
    tx.commit();
    // Removed only once the commit has succeeded, so a failed transaction cannot leave rows that
    // refer to a file already gone.
    if (!shared) fs::remove(s.documents->path_of(holds.back().sha256), ec);
    out.holds = static_cast<int>(holds.size());
    return out;
}

}  // namespace merid::server::demo
