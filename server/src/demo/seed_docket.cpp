/*
 * Builds a court docket for the demo cases that have an index number and a filing date. Held
 * papers, papers typeset here and plain events are gathered as JSON entries, sorted by date and
 * written to a feed file, and a refresh job is queued for the case. Once the feeds are on disk the
 * queued jobs are claimed and run in turn, which fills the mirrored rows. Only then are rows
 * counted and complaints linked, because a link needs a mirrored row to point at. One leased
 * connection serves the queueing, the sync and the linking.
 */
#include "demo/seed_docket.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <set>

#include "demo/content/civil_date.hpp"
#include "demo/content/document_plan.hpp"
#include "demo/content/template_support.hpp"
#include "demo/content/text_util.hpp"
#include "docket/jobs.hpp"
#include "docket/local_feed.hpp"
#include "docket/reconcile.hpp"
#include "docket/store.hpp"
#include "pdf/typesetter.hpp"
#include "util/crypto.hpp"

namespace merid::server::demo {

namespace json = boost::json;
namespace fs = std::filesystem;
using content::CaseSpec;
using content::CivilDate;

namespace {

// A docket paper the case does not hold yet, typeset like the court's own filings.
std::string render_paper(const CaseSpec& c, const std::string& title, const std::string& filed,
                         int number, const std::vector<std::string>& paragraphs) {
    content::BlockList b;
    content::court_caption(b, c, content::upper(title));
    for (const auto& p : paragraphs) b.para(p);
    b.spacer();
    b.para("Dated: " + content::long_date(filed));
    content::DocumentFrame frame;
    frame.title = title;
    frame.header_left =
        "FILED: " + content::upper(c.county) + " COUNTY CLERK " + CivilDate::parse(filed).slashed();
    // The number printed here must equal the entry's docket_number, so callers reserve a number
    // before they typeset the paper.
    frame.header_right =
        "NYSCEF DOC. NO. " + std::to_string(number) + "   INDEX NO. " + c.nyscef_index_number;
    frame.footer_left = title;
    // The filing date also serves as the creation date, so the paper takes no date from the clock.
    frame.creation_date = filed;
    return pdf::typeset(frame, b.blocks()).bytes;
}

// The result is ISO text because number_after and the final sort compare dates as plain strings.
// Year, month and day stand in that order at fixed width, so string order is date order.
std::string business_day(const CivilDate& d) {
    return content::next_business_day(d).iso();
}

// Collects the entries of one docket record in memory while writing their PDFs to disk at once.
// The folder dir/files must exist before the first add. The stem starts each PDF's name, which
// keeps the papers of different records apart in that shared folder.
struct FeedWriter {
    fs::path dir;
    std::string stem;
    json::array entries;
    int files = 0;

    // With bytes the entry gets a file, a document_id and the requires_order flag; with a null
    // pointer it gets none of the three, and requires_order is ignored. The entry_id has to be
    // unique within a stem, since it names both the file and the document: stem S and id e3 give
    // S-e3.pdf and S#e3.
    void add(const std::string& entry_id, std::optional<int> number, const std::string& filed,
             const std::string& name, const std::string& kind, const std::string* bytes,
             bool requires_order = false, const std::string& text = {}) {
        json::object e;
        e["entry_id"] = entry_id;
        // An entry without a number lacks the key altogether, and the numbering code in
        // seed_dockets tests for the key's presence.
        if (number) e["docket_number"] = *number;
        e["filed_date"] = filed;
        e["entry_date"] = filed;
        e["document_name"] = name;
        if (!text.empty()) e["entry_text"] = text;
        e["kind"] = kind;
        if (bytes) {
            const auto file = stem + "-" + entry_id + ".pdf";
            // The temporary stream closes at the end of this statement, so the PDF is flushed
            // before the entry that names it is stored.
            std::ofstream(dir / "files" / file, std::ios::binary) << *bytes;
            e["file"] = file;
            e["document_id"] = stem + "#" + entry_id;
            e["requires_order"] = requires_order;
            ++files;
        }
        entries.push_back(std::move(e));
    }
};

// Takes the entries by value so that callers can move them in; the array they passed is empty
// afterwards.
json::object record(const std::string& id, const std::string& number, const std::string& caption,
                    bool primary, json::array entries) {
    json::object r;
    r["case_id"] = id;
    r["case_number"] = number;
    r["caption"] = caption;
    r["primary"] = primary;
    r["entries"] = std::move(entries);
    return r;
}

}  // namespace

// The order of cases matters: DocketPaper::case_pos is an index into this same vector. A return of
// 0 can mean that a provider is configured and nothing was written.
int seed_dockets(app::Services& s, const std::vector<DocketCase>& cases,
                 const std::vector<DocketPaper>& papers) {
    // With a provider configured the dockets come from it, when people sync them.
    if (!s.config.docket_provider_url.empty()) return 0;
    const auto feed_dir = s.config.data_dir / "docket-feed";
    // An output stream does not create missing folders, so both levels are made before any paper
    // or feed is written.
    fs::create_directories(feed_dir / "files");
    auto conn = s.db->lease();
    // Only the first two eligible cases that name a third-party defendant get a second record in
    // their feed.
    int related_left = 2;
    std::vector<std::int64_t> jobs;
    for (std::size_t pos = 0; pos < cases.size(); ++pos) {
        const auto& c = *cases[pos].spec;
        // Without an index number there is no feed name, and without a filing date nothing to
        // count the later dates from. Such a case gets neither a feed nor a job.
        if (c.nyscef_index_number.empty() || c.filing_date.empty()) continue;
        // Asking for the feed path with an empty folder yields just the name, so the PDFs share
        // the stem of the feed file they belong to.
        FeedWriter w{
            feed_dir, docket::feed_file_for({}, c.nyscef_index_number).stem().string(), {}, 0};
        const auto filed = CivilDate::parse(c.filing_date);
        std::string complaint_date = c.filing_date;
        // The papers the case holds, under the numbers their file names carry.
        for (const auto& p : papers) {
            if (p.case_pos != pos) continue;
            // A paper whose file name carries no docket number is left out, and so is one whose
            // stored bytes cannot be read.
            const auto number = docket::nyscef_number_in(p.spec->filename);
            if (!number) continue;
            const auto bytes = s.documents->read(p.sha256);
            if (!bytes) continue;
            const auto title = content::upper(content::document_title(c, p.spec->document_type));
            // The id comes from the number, so number 3 becomes e3. The bytes are passed by
            // pointer into the optional, which outlives the call.
            w.add("e" + std::to_string(*number), static_cast<int>(*number), p.spec->document_date,
                  title, "document", &*bytes);
            if (p.spec->document_type == "verified_complaint")
                complaint_date = p.spec->document_date;
        }
        // What the court holds that the case file does not.
        const auto answered = business_day(filed.plus_days(28));
        // Offsets are calendar days from filing, moved to a business day. They rise from the
        // answer at 28 through the request at 90, the conference at 120, the third-party action at
        // 150 and the motion at 400 to its submission at 430.
        const auto pc_order = business_day(filed.plus_days(120));
        const auto motion = business_day(filed.plus_days(400));
        // Numbers already taken by the held papers. The papers made below add theirs, so no two of
        // them share a number.
        std::set<int> used;
        for (const auto& e : w.entries) {
            if (const auto* n = e.as_object().if_contains("docket_number")) {
                used.insert(static_cast<int>(n->as_int64()));
            }
        }
        // A paper the court numbered after the ones filed before it, in a number still free.
        auto number_after = [&](const std::string& date) {
            // Starts one above the highest number filed on or before the date, then skips taken
            // ones. With 1 and 2 filed earlier and 3 filed later, n rises to 3, finds it used and
            // returns 4.
            int n = 1;
            for (const auto& e : w.entries) {
                const auto& o = e.as_object();
                if (const auto* k = o.if_contains("docket_number");
                    k && std::string(o.at("filed_date").as_string()) <= date) {
                    n = std::max(n, static_cast<int>(k->as_int64()) + 1);
                }
            }
            while (used.count(n)) ++n;
            // Reserved at once, before the paper becomes an entry, so that two calls in a row for
            // the same date give different numbers.
            used.insert(n);
            return n;
        };
        const int answer_no = number_after(answered);
        const auto answer = render_paper(
            c, "Verified Answer", answered, answer_no,
            {"Defendant " + c.operating_entity + ", by its attorneys " + c.defense_firm +
                 ", answering the verified complaint, denies knowledge or information sufficient "
                 "to form a belief as to each allegation of the complaint concerning the "
                 "occurrence of " +
                 content::long_date(c.incident.loss_date) + ".",
             "As a first affirmative defense, the culpable conduct of the plaintiff caused or "
             "contributed to the injuries alleged, and any recovery must be diminished "
             "accordingly (CPLR 1411)."});
        w.add("e" + std::to_string(answer_no), answer_no, answered, "VERIFIED ANSWER", "document",
              &answer);
        w.add("ev-rji", std::nullopt, business_day(filed.plus_days(90)),
              "Request for Judicial Intervention filed", "event", nullptr);
        w.add("ev-pc", std::nullopt, pc_order, "Preliminary conference held", "event", nullptr,
              false, "Conference held before " + c.assigned_judge + ", " + c.ias_part + ".");
        // Called after the answer was added, because number_after reads the entries and must see
        // it to number the order above it.
        const int pc_no = number_after(pc_order);
        const auto order = render_paper(
            c, "Preliminary Conference Order", pc_order, pc_no,
            {"Upon the preliminary conference held this day, it is ORDERED that the plaintiff "
             "serve a verified bill of particulars within thirty days; that depositions of all "
             "parties be held within one hundred twenty days; and that the note of issue be "
             "filed on or before the date the Court sets at the compliance conference.",
             "SO ORDERED. " + c.assigned_judge + ", J.S.C."});
        // The one entry marked requires_order; the others with a file carry false.
        w.add("e" + std::to_string(pc_no), pc_no, pc_order, "PRELIMINARY CONFERENCE ORDER",
              "document", &order, true);
        if (c.case_stage == "dispositive_motions" || c.case_stage == "trial" ||
            c.case_stage == "depositions") {
            // Both numbers are drawn before either paper is added, and the notice comes first so
            // that it gets the lower one.
            const int notice_no = number_after(motion);
            const int affirmation_no = number_after(motion);
            const auto notice = render_paper(
                c, "Notice of Motion (Motion #001)", motion, notice_no,
                {"PLEASE TAKE NOTICE that upon the annexed affirmation, defendant " +
                 c.operating_entity +
                 " will move this Court for an order pursuant to CPLR 3212 granting summary "
                 "judgment dismissing the plaintiff's Labor Law § 200 and common-law "
                 "negligence claims."});
            w.add("e" + std::to_string(notice_no), notice_no, motion,
                  "NOTICE OF MOTION (MOTION #001)", "document", &notice, false,
                  "Summary judgment, Motion Seq. 001");
            const auto affirmation = render_paper(
                c, "Affirmation in Support (Motion #001)", motion, affirmation_no,
                {c.handling_attorney + ", an attorney admitted to practice in the courts of this "
                                       "State, affirms under penalty of perjury that the "
                                       "plaintiff's own testimony shows the defendant neither "
                                       "directed nor controlled the means and methods of the "
                                       "work."});
            w.add("e" + std::to_string(affirmation_no), affirmation_no, motion,
                  "AFFIRMATION IN SUPPORT (MOTION #001)", "document", &affirmation, false,
                  "Motion Seq. 001");
            w.add("ev-sub", std::nullopt, business_day(filed.plus_days(430)),
                  "Motion #001 submitted", "event", nullptr);
        }
        // The docket lists papers and events in the order they were filed.
        std::stable_sort(w.entries.begin(), w.entries.end(),
                         [](const json::value& a, const json::value& b) {
                             return a.at("filed_date").as_string() < b.at("filed_date").as_string();
                         });
        json::array records;
        // This moves the entries out, so numbering and sorting must be finished by now. The
        // writer's stem stays valid and is used again below.
        records.push_back(
            record("main", c.nyscef_index_number, c.case_caption, true, std::move(w.entries)));
        if (related_left > 0 && !c.third_party_defendant.empty()) {
            --related_left;
            // The -tp suffix keeps this record's PDFs from overwriting those of the main record.
            FeedWriter t{feed_dir, w.stem + "-tp", {}, 0};
            const std::string caption =
                c.operating_entity + " v. " + c.third_party_defendant + " (third-party action)";
            // The third-party record repeats the complaint as an exhibit row of its own.
            for (const auto& p : papers) {
                if (p.case_pos == pos && p.spec->document_type == "verified_complaint") {
                    const auto bytes = s.documents->read(p.sha256);
                    // Unlike in the main record, a complaint whose bytes cannot be read is still
                    // listed, just without a file. Its date is the one found above, or the filing
                    // date if no numbered complaint was held.
                    t.add("t1", 1, complaint_date,
                          content::upper(content::document_title(c, p.spec->document_type)),
                          "document", bytes ? &*bytes : nullptr);
                }
            }
            const auto tp_date = business_day(filed.plus_days(150));
            const auto tp = render_paper(
                c, "Third-Party Summons and Complaint", tp_date, 2,
                {"Defendant and third-party plaintiff " + c.operating_entity +
                 " demands contractual indemnification and defense from third-party defendant " +
                 c.third_party_defendant + " under the subcontract for the work."});
            // This record has its own numbering, where the complaint is 1 and this paper 2, so
            // number_after is not used.
            t.add("t2", 2, tp_date, "THIRD-PARTY SUMMONS AND COMPLAINT", "document", &tp);
            records.push_back(
                record("third-party", c.nyscef_index_number, caption, false, std::move(t.entries)));
        }
        json::object feed;
        feed["order_delay_seconds"] = 20;
        feed["records"] = std::move(records);
        // The stream closes with this statement, so the feed is complete on disk before the job
        // that reads it is queued.
        std::ofstream(docket::feed_file_for(feed_dir, c.nyscef_index_number))
            << json::serialize(feed);
        const docket::CaseRef ref{cases[pos].id, c.nyscef_index_number, c.court};
        jobs.push_back(docket::queue_refresh(*conn, ref, 1));
    }
    // Each mirror is filled by the sync job itself, here rather than by a worker, so the links
    // below find their rows.
    const std::string owner = "demo-seed-" + util::random_token(4);
    // A job that cannot be claimed is passed over. The same owner string goes to the claim and the
    // run, and its random part tells one seeding run from another.
    for (const auto id : jobs) {
        if (auto job = docket::claim_job(*conn, id, owner, 600)) {
            docket::run_docket_job(s, *conn, *job, owner);
        }
    }
    // People already matched the complaint of each case to its docket row; the rest stay open.
    int rows = 0;
    for (const auto& dc : cases) {
        const auto ref = docket::case_ref(*conn, dc.id);
        if (!ref || !ref->nyscef_index_number) continue;
        // Counted before the test for a lead attorney, so the total includes cases where nobody
        // decided anything.
        rows += static_cast<int>(docket::docket_of(*conn, *ref).entries.size());
        // A link is recorded under the person who decided it, so a case with no lead attorney
        // keeps its candidates open.
        if (dc.decided_by == 0) continue;
        for (const auto& k : docket::reconcile_case(*conn, dc.id)) {
            // Titles were upper-cased when the feed was written, so a capital search is enough. It
            // would also match the third-party summons and complaint; the tier test narrows the
            // choice further.
            if (!k.docket_title || k.docket_title->find("COMPLAINT") == std::string::npos) continue;
            if (k.tier != "doc_number") continue;
            // The echo repeats the candidate's own fields unchanged, so link_candidate receives
            // the pair just as reconcile_case reported it.
            docket::CandidateEcho echo{k.document_id,         k.candidate_key,     k.docket_number,
                                       k.source_case_number,  k.docket_filed_date, k.docket_title,
                                       k.unicourt_document_id};
            (void)docket::link_candidate(*conn, dc.id, k.docket_entry_id, echo, dc.decided_by);
            // One attempt per case, whatever its result, so the remaining candidates are left for
            // people to decide.
            break;
        }
    }
    spdlog::info("seeded the demo dockets: {} mirrored rows", rows);
    return rows;
}

}  // namespace merid::server::demo
