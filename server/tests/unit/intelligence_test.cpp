/*
 * Follows case documents through to finished output: extract_facts reads facts with character
 * ranges, Material gathers them for one case, and analyze, write_briefing, action_items_for and
 * build_snapshot work from that material. Documents are made in memory by doc() and joined by
 * material_of(), so only the last test opens a database, in a temporary directory. Offsets count
 * UTF-16 units, not bytes, and quotes are cut out of the source text again to prove the offsets.
 * Case id 7 is shared by the documents, the material and the database row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <boost/json.hpp>

#include "intelligence/analysis.hpp"
#include "intelligence/briefing.hpp"
#include "intelligence/rules.hpp"
#include "intelligence/snapshot.hpp"
#include "intelligence/store.hpp"
#include "intelligence/text_span.hpp"
#include "pipeline/text_layout.hpp"
#include "store/migrate.hpp"

using namespace merid::server::intelligence;
namespace json = boost::json;

namespace {

// A document whose passages are its lines, so a fact must lie within one line's passage.
SourceDocument doc(std::int64_t id, const std::string& type, const std::string& text) {
    // The split is on blank lines, so lines joined by a single newline share a passage. kReport
    // therefore has three: the field block, the narrative and the witness paragraph.
    SourceDocument d;
    d.id = id;
    d.case_id = 7;
    d.document_type = type;
    d.filename = type + ".pdf";
    d.text = text;
    // Two positions advance together: b counts bytes for find and substr, at counts UTF-16 units
    // for the stored ranges. They drift apart at the first non-ASCII character, since "ü" is two
    // bytes but one unit.
    std::int64_t at = 0;
    int index = 0;
    std::size_t b = 0;
    // The test is <= so that an empty text still gets one empty passage. After the last passage b
    // becomes size + 2, which ends the loop.
    while (b <= text.size()) {
        auto e = text.find("\n\n", b);
        if (e == std::string::npos) e = text.size();
        const auto units = merid::server::pipeline::utf16_units(text.substr(b, e - b));
        // The index doubles as the position in the vector, which the fact checks rely on. Four
        // passages make a page: indexes 0 to 3 are on page 1, index 4 starts page 2.
        d.passages.push_back({100 + index, index, 1 + index / 4, at, at + units});
        // The separator belongs to no passage but still takes up room in the text, so it is
        // counted before the next start. At the end of the text substr(e, 2) is empty and adds
        // nothing.
        at += units + merid::server::pipeline::utf16_units(text.substr(e, 2));
        ++index;
        b = e + 2;
    }
    return d;
}

// Sets drop repeats, so a value stated twice, such as the 8 feet in both the field block and the
// narrative of kReport, shows up once. Differing values for one key stay side by side.
std::map<std::string, std::set<std::string>> by_key(const std::vector<Fact>& facts) {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& f : facts) out[f.key].insert(f.normalized);
    return out;
}

// The "ü" and the curly quotes are deliberate test material: from the witness's name on, byte
// offsets and UTF-16 offsets no longer agree, so a fact located by bytes would fail its quote
// check.
const std::string kReport =
    "SKYLINE BUILDERS GROUP LLC\n"
    "Date of incident March 14, 2023 (03/14/2023)\n"
    "Site address 455 Atlantic Avenue, Brooklyn, New York 11217\n"
    "Type of incident Fall / elevation-related\n"
    "Equipment involved 10-foot A-frame fiberglass ladder\n"
    "Height of fall or drop 8 feet\n"
    "Fall protection Harness issued; anchorage available at work area\n"
    "Foreman Luis Ortega (Apex Drywall Corp.)\n\n"
    "At approximately 10:40 a.m. the worker was on the ladder. According to the worker and the\n"
    "witness, the ladder shifted and he fell approximately 8 feet to the floor.\n\n"
    "Witness: Ana Lüders, co-worker, Apex Drywall Corp. Statement taken by “Dan” Ruiz.";

// One document and what its rules should read from it. The want list is a lower bound: further
// keys or values do not fail a case, so anything that must stay out has to be named in absent.
struct RuleCase {
    const char* name;
    std::string type;
    std::string text;
    std::map<std::string, std::set<std::string>> want;  // key → normal values, each present
    std::vector<std::string> absent;                    // keys that must not appear
};

// Each case runs one document type through extract_facts alone. The type matters as much as the
// wording: a section cited in a complaint is pleaded while the same citation in a letter is not,
// and a report's field label yields nothing in a deposition.
TEST(IntelligenceRules, ReadTheFactsEachFamilyStates) {
    // Expected values are in normal form, not as written: dates become year-month-day, names lose
    // their capitals, "About 12 feet." becomes "12" and "Not applicable (same level)" becomes a
    // height of "0". Several texts break a line inside a question or a citation, to show that a
    // wrapped phrase is still read whole.
    const std::vector<RuleCase> cases = {
        {"incident report fields and narrative",
         "accident_report",
         kReport,
         {{"accident.date", {"2023-03-14"}},
          {"accident.height_feet", {"8"}},
          {"accident.harness", {"provided"}},
          {"accident.anchorage", {"available"}},
          {"accident.directed_by", {"luis ortega"}},
          {"accident.equipment", {"10-foot a-frame fiberglass ladder"}},
          {"accident.witness", {"ana lüders"}},
          {"accident.mechanism",
           {"the ladder shifted and he fell approximately 8 feet to the floor"}}},
         {"nycrr.pleaded"}},
        {"same-level report without height",
         "accident_report",
         "Type of incident Slip, trip or same-level fall\nHeight of fall or drop Not applicable "
         "(same level)\nFall protection No personal fall arrest equipment issued for this task",
         {{"accident.height_feet", {"0"}}, {"accident.harness", {"not_provided"}}},
         {"accident.anchorage"}},
        {"deposition answers across wrapped questions",
         "ebt_plaintiff",
         "Q. Who gave you your assignments on that\njob?\nA. My foreman, Luis Ortega. He told us.\n"
         "Q. How high off the ground were you when the accident\nhappened?\nA. About 12 feet.\n"
         "Q. Were you provided with a safety harness that day?\nA. Yes, I had a harness.\n"
         "Q. Was there anything to tie the harness off to?\nA. No. There was nothing up there.",
         {{"accident.directed_by", {"luis ortega"}},
          {"accident.height_feet", {"12"}},
          {"accident.harness", {"provided"}},
          {"accident.anchorage", {"unavailable"}}},
         {}},
        {"pleaded sections, wrapped and listed",
         "verified_complaint",
         "AS AND FOR A SECOND CAUSE OF ACTION (Labor Law § 240(1))\nin violation of the Industrial "
         "Code, including 12 NYCRR\n23-1.21(b)(1), 12 NYCRR 23-1.7(d) and 12 NYCRR 23-5.1(j).",
         {{"nycrr.pleaded", {"23-1.21(b)(1)", "23-1.7(d)", "23-5.1(j)"}},
          {"claim.pleaded", {"240(1)"}}},
         {}},
        {"sections in a letter are not pleaded",
         "tender_letter",
         "alleging violations of 12 NYCRR 23-1.21(b)(1).\nTender February 17, 2021 (this letter)",
         {{"coverage.tender_date", {"2021-02-17"}}},
         {"nycrr.pleaded"}},
        {"a carrier's disclaimer",
         "disclaimer_letter",
         "NOTICE OF DISCLAIMER OF COVERAGE\nCatskill Surety Co. disclaims coverage to Owner LLC "
         "for this claim on the following ground: late notice of the occurrence. Accordingly.",
         {{"coverage.response", {"disclaimer"}},
          {"coverage.sub_carrier", {"catskill surety co"}},
          {"coverage.ground", {"late notice of the occurrence"}}},
         {}},
        {"medical record diagnoses and surgery",
         "medical_record",
         "Provider Dr. Maria Ramirez\nDiagnoses: L4-L5 disc herniation, right wrist fracture and "
         "cervical strain.\nProcedure L4-L5 microdiscectomy",
         {{"injury.diagnosis",
           {"l4-l5 disc herniation", "right wrist fracture", "cervical strain"}},
          {"injury.surgery", {"l4-l5 microdiscectomy"}},
          {"injury.treater", {"dr. maria ramirez"}}},
         {}},
        {"report labels mean nothing in a deposition",
         "ebt_plaintiff",
         "Owner of the building said nothing.\nHeight of fall or drop 8 feet",
         {},
         {"accident.owner", "accident.height_feet"}},
    };
    for (const auto& c : cases) {
        const auto d = doc(1, c.type, c.text);
        const auto facts = extract_facts(d);
        const auto got = by_key(facts);
        for (const auto& [key, values] : c.want) {
            // ASSERT rather than EXPECT, because got.at(key) below would throw for a missing key.
            // A failure here ends the whole test, including the cases that follow.
            ASSERT_TRUE(got.count(key)) << c.name << ": no " << key;
            for (const auto& v : values) {
                EXPECT_TRUE(got.at(key).count(v)) << c.name << ": " << key << " lacks " << v;
            }
        }
        for (const auto& key : c.absent) EXPECT_FALSE(got.count(key)) << c.name << ": " << key;
        // Every fact quotes the text over its range and lies in the passage it names.
        for (const auto& f : facts) {
            EXPECT_TRUE(quote_matches(d.text, f)) << c.name << ": " << f.key << " " << f.quote;
            // chunk_index serves directly as a vector position, which holds because doc() numbers
            // passages from 0 in order. at() throws if a fact names a passage that does not exist.
            const auto& p = d.passages.at(static_cast<std::size_t>(f.chunk_index));
            // Together the two bounds keep a fact inside a single passage; a range running over a
            // blank line into the next paragraph would break the second one.
            EXPECT_LE(p.char_start, f.char_start) << c.name;
            EXPECT_LE(f.char_end, p.char_end) << c.name;
            EXPECT_EQ(f.page, p.page) << c.name;
        }
    }
}

// Covers the two helpers that the other checks lean on, slicing by UTF-16 range and normalizing
// dates, with the inputs they must refuse.
TEST(IntelligenceRules, OffsetsCountUtf16UnitsAndRefuseSplitCharacters) {
    // In units: "a" is 0, the opening quote 2, "b" 3, the closing quote 4, the emoji 6 and 7 as a
    // surrogate pair, and "c" 9. The length is 10, and ranges exclude their end, so 2 to 5 covers
    // the quoted letter with both quotes.
    const std::string text = "a “b” 😀 c";
    EXPECT_EQ(slice_utf16(text, 2, 5), std::optional<std::string>("“b”"));
    EXPECT_EQ(slice_utf16(text, 6, 8), std::optional<std::string>("😀"));
    EXPECT_FALSE(slice_utf16(text, 7, 8));   // inside the surrogate pair
    EXPECT_FALSE(slice_utf16(text, 4, 40));  // past the end
    Fact f;
    f.char_start = 2;
    f.char_end = 5;
    f.quote = "“b”";
    EXPECT_TRUE(quote_matches(text, f));
    // Straight quotes in place of curly ones are a mismatch: the comparison is exact, with no
    // folding of typographic variants.
    f.quote = "\"b\"";
    EXPECT_FALSE(quote_matches(text, f));
    EXPECT_EQ(normalize_date("March 14, 2023"), "2023-03-14");
    EXPECT_EQ(normalize_date("03/14/2023"), "2023-03-14");
    // The whole string has to be a date. Trailing words give an empty result rather than a partial
    // parse, even though the tender rule does read the date out of a line ending this way.
    EXPECT_EQ(normalize_date("March 14, 2023 (this letter)"), "");
    EXPECT_EQ(normalize_date("Smarch 14, 2023"), "");
}

// Builds the Material that later stages take, pairing each document's reference with the facts
// extracted from it, in the order given. The county, caption, index number and timestamp are
// fixed, so two calls with the same documents get equal input, which the repeatability checks
// depend on.
Material material_of(const std::vector<SourceDocument>& docs) {
    std::vector<DocumentRef> refs;
    std::vector<Fact> facts;
    for (const auto& d : docs) {
        refs.push_back({d.id, d.filename, d.document_type, "", "2027-01-01T00:00:00.000Z"});
        // The vector returned by extract_facts lives until the loop ends, so its elements can be
        // moved out instead of copied.
        for (auto& f : extract_facts(d)) facts.push_back(std::move(f));
    }
    CaseFacts record;
    record.county = "Kings";
    record.caption = "Doe v. Owner LLC";
    record.index_number = "100/2024";
    return Material(7, record, refs, facts);
}

// at() throws when the section or its state is missing, so an absent section fails the test
// instead of comparing as an empty string.
std::string state(const json::object& a, const char* key) {
    return std::string(a.at("element_breakdown").at(key).at("evidence_state").as_string());
}

// Runs whole cases through material_of and analyze, then checks each named section's evidence
// state, the triable flag, and that each supporting passage can be found again in its document.
TEST(IntelligenceAnalysis, SectionsFollowTheRecord) {
    const std::string complaint =
        "in violation of the Industrial Code, including 12 NYCRR 23-1.21(b)(1).";
    struct Case {
        const char* name;
        std::vector<SourceDocument> docs;
        std::map<std::string, std::string> want;
        bool triable;
    };
    // The cases work as contrasts. The same pleaded section supports 241(6) for the ladder fall
    // but leaves it insufficient for the same-level slip. One height of 8 feet is evidence, while
    // 8 in the report against 12 in the testimony makes 240(1) disputed and is the only case
    // marked triable. A document with no usable facts gives insufficient_proof, not
    // not_applicable.
    const std::vector<Case> cases = {
        {"ladder fall with a fitting pleaded section",
         {doc(1, "accident_report", kReport), doc(2, "verified_complaint", complaint)},
         {{"240(1)", "evidence_present"},
          {"240(2)", "not_applicable"},
          {"240(3)", "not_applicable"},
          {"241(6)", "evidence_present"},
          {"200", "insufficient_proof"}},
         false},
        {"8 feet against 12 feet",
         {doc(1, "accident_report", kReport),
          doc(3, "ebt_plaintiff",
              "Q. How high off the ground were you when the accident happened?\nA. About 12 "
              "feet.")},
         {{"240(1)", "disputed"}},
         true},
        {"same-level slip with notice",
         {doc(1, "accident_report",
              "Type of incident Slip, trip or same-level fall\nHeight of fall or drop Not "
              "applicable (same level)"),
          doc(3, "ebt_plaintiff",
              "Q. How long had that condition been there?\nA. At least since the day before."),
          doc(2, "verified_complaint", complaint)},
         {{"240(1)", "not_applicable"},
          {"241(6)", "insufficient_proof"},
          {"200", "evidence_present"}},
         false},
        {"scaffold above twenty feet that collapsed",
         {doc(1, "accident_report",
              "Type of incident Fall / elevation-related\nEquipment involved pipe scaffold\n"
              "Height of fall or drop 24 feet\n\nAccording to the worker and the witness, the "
              "scaffold plank broke under the load.")},
         {{"240(1)", "evidence_present"},
          {"240(2)", "evidence_present"},
          {"240(3)", "evidence_present"},
          {"241(6)", "insufficient_proof"}},
         false},
        {"nothing known",
         {doc(1, "accident_report", "Nothing useful here.")},
         {{"240(1)", "insufficient_proof"}, {"241(6)", "insufficient_proof"}},
         false},
    };
    for (const auto& c : cases) {
        const auto m = material_of(c.docs);
        const auto a = analyze(m);
        // The id is given as the number 7 but comes out as a JSON string.
        EXPECT_EQ(a.at("case_id"), json::value("7")) << c.name;
        for (const auto& [key, want] : c.want)
            EXPECT_EQ(state(a, key.c_str()), want) << c.name << " " << key;
        EXPECT_EQ(a.at("has_triable_fact_issue").as_bool(), c.triable) << c.name;
        // Goes over all the sections in the result, not just those named in want, so a bad locator
        // in an unlisted section is caught too.
        for (const auto& [key, section] : a.at("element_breakdown").as_object()) {
            for (const auto& p : section.at("supporting_passages").as_array()) {
                // Documents are looked up by id because ids are not positions: the same-level case
                // lists its documents as 1, 3, 2.
                const auto doc_id = p.at("document_id").as_int64();
                const auto& d =
                    *std::find_if(c.docs.begin(), c.docs.end(),
                                  [&](const SourceDocument& x) { return x.id == doc_id; });
                const auto& loc = p.at("source_locator");
                // slice_utf16 yields an optional, so a range that is out of bounds or splits a
                // character compares unequal to the quote and fails, rather than throwing.
                EXPECT_EQ(
                    slice_utf16(d.text, loc.at("char_start").as_int64(),
                                loc.at("char_end").as_int64()),
                    std::optional<std::string>(std::string(p.at("verbatim_quote").as_string())))
                    << c.name << " " << std::string(key);
            }
        }
    }
}

// Checks the briefing as text, its layout, its marks and its citations, and then the action items
// drawn from the same material.
TEST(IntelligenceBriefing, SectionsCiteEveryFactSentenceAndRepeatExactly) {
    const auto docs = std::vector<SourceDocument>{
        doc(1, "accident_report", kReport),
        doc(2, "tender_letter", "Tender February 17, 2021 (this letter)")};
    const auto m = material_of(docs);
    const auto a = analyze(m);
    const auto b = write_briefing(m, a);
    // The second briefing starts again from the documents, with a new Material and a new analysis,
    // so any dependence on the clock or on unstable ordering in those steps could show up as a
    // difference.
    EXPECT_EQ(b.text, write_briefing(material_of(docs), analyze(material_of(docs))).text);
    int sections = 0;
    std::istringstream lines(b.text);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. Headings are counted and skipped, so the layout rules below apply to body lines
        // only.
        if (line.rfind("== SECTION ", 0) == 0) {
            ++sections;
            continue;
        }
        EXPECT_EQ(line.find('|'), std::string::npos) << line;  // no tables
        std::size_t stars = 0;
        // Stepping by two keeps the pairs from overlapping, so "****" counts as two marks. An even
        // total means that bold text opened on a line is also closed on it.
        for (auto p = line.find("**"); p != std::string::npos; p = line.find("**", p + 2)) ++stars;
        EXPECT_EQ(stars % 2, 0u) << line;
    }
    EXPECT_EQ(sections, 9);
    for (const auto* title :
         {": Summary ==", ": Case Posture ==", ": Accident Facts ==",
          ": Liability Exposure — Labor Law § 240(1) ==", ": Injuries and Damages ==",
          ": Coverage and Tender ==", ": Next Steps =="}) {
        EXPECT_NE(b.text.find(title), std::string::npos) << title;
    }
    // The searched text stops after "ch.", so the fact and its document are pinned while the
    // passage number is left open.
    EXPECT_NE(b.text.find("Height given: 8 feet. [Doc #1 ch."), std::string::npos) << b.text;
    ASSERT_FALSE(b.citations.empty());
    // Each entry in the citation list must appear in the text in the exact bracketed form, for
    // example [Doc #1 ch.0 p.1] for the first passage. The list is checked for being non-empty
    // first, as the loop would otherwise pass without testing anything.
    for (const auto& c : b.citations) {
        const auto mention = "Doc #" + std::to_string(c.at("document_id").as_int64()) + " ch." +
                             std::to_string(c.at("chunk_index").as_int64()) + " p." +
                             std::to_string(c.at("page").as_int64());
        EXPECT_NE(b.text.find("[" + mention + "]"), std::string::npos) << mention;
    }
    // The unanswered tender is an action item once thirty days have passed, not before.
    const auto keys = [&](const std::string& today) {
        // Only the rule keys are kept. The current day is passed in as a string, so the outcome
        // does not depend on when the test runs.
        std::set<std::string> out;
        for (const auto& i : action_items_for(m, today)) out.insert(i.rule_key);
        return out;
    };
    // The tender is dated 2021-02-17, so thirty days end on 2021-03-19. March 20 is day 31 and the
    // item is due; March 1 is day 12 and it is not.
    EXPECT_TRUE(keys("2021-03-20").count("tender_unanswered"));
    EXPECT_FALSE(keys("2021-03-01").count("tender_unanswered"));
    EXPECT_TRUE(keys("2021-03-01").count("depose_plaintiff"));
    // 2024 is a leap year: two days after February 28 pass through February 29 to March 1.
    EXPECT_EQ(add_days("2024-02-28", 2), "2024-03-01");
}

// Checks that equal content gives an equal digest, that the references inside the snapshot
// resolve, and that failing quotes are recorded in the sealed result.
TEST(IntelligenceSnapshot, DigestIsOverCanonicalContentAndValidatesQuotes) {
    // Keys are sorted at both levels, no spaces are written, and "é" stays as it is instead of
    // becoming an escape. Without one fixed form, the same content could give different digests.
    EXPECT_EQ(canonical_json(json::parse(R"({"b":[{"z":1,"a":null}],"a":"é"})")),
              R"({"a":"é","b":[{"a":null,"z":1}]})");
    const auto docs = std::vector<SourceDocument>{
        doc(1, "accident_report", kReport),
        doc(2, "verified_complaint", "including 12 NYCRR 23-1.21(b)(1).")};
    const auto m = material_of(docs);
    const auto a = analyze(m);
    const auto manifest = record_manifest(m.documents());
    // The caller decides through this callback whether a fact's quote still holds. Here it accepts
    // all of them; the last part of the test swaps in one that refuses.
    const auto holds = [](const Fact&) { return true; };
    const auto first = build_snapshot(m, a, manifest, holds);
    // A second Material built from the same documents must give the same digest, so nothing tied
    // to one particular object may enter the content.
    EXPECT_EQ(first.digest, build_snapshot(material_of(docs), a, manifest, holds).digest);
    const auto sealed = json::parse(first.json_text);
    EXPECT_TRUE(sealed.at("citation_validation").at("valid").as_bool());
    const auto& memo = sealed.at("memo_projection");
    // Makes sure the loop below has entries to check. Only applications is required to be
    // non-empty; counterapplications may have none.
    ASSERT_FALSE(memo.at("applications").as_array().empty());
    for (const auto* list : {"applications", "counterapplications"}) {
        for (const auto& e : memo.at(list).as_array()) {
            const auto ref = std::string(e.at("fact_ref").as_string());
            // A memo entry carries references, not copies, so a fact_ref or authority_ref without
            // an entry in source_index would point nowhere. ASSERT stops at the first dangling
            // fact.
            ASSERT_TRUE(sealed.at("source_index").at("facts").as_object().contains(ref)) << ref;
            for (const auto& k : e.at("authority_refs").as_array()) {
                EXPECT_TRUE(sealed.at("source_index")
                                .at("authorities")
                                .as_object()
                                .contains(k.as_string()));
            }
            EXPECT_TRUE(e.at("rationale").at("method").as_string().starts_with("rule:"));
        }
    }
    EXPECT_EQ(sealed.at("application_payload").at("case_id"), json::value("7"));
    // The material, analysis and manifest are unchanged, so the different digest comes from the
    // callback alone: the validation result is part of what is digested. A refused quote still
    // yields a snapshot, marked as not valid.
    const auto broken = build_snapshot(m, a, manifest, [](const Fact&) { return false; });
    EXPECT_NE(broken.digest, first.digest);
    EXPECT_FALSE(json::parse(broken.json_text).at("citation_validation").at("valid").as_bool());
}

}  // namespace

namespace {

// Syncs three times against a real migrated database. Each call passes the full list of rules that
// fire now, so an item whose rule is missing from the list is taken as cleared and completed.
TEST(IntelligenceActionItems, ARerunUpdatesItemsInPlaceAndCompletesClearedOnes) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // database.
    const auto dir = fs::temp_directory_path() / ("merid-actions-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the connection before the directory is removed below.
        merid::server::store::Connection c(dir / "db.sqlite3");
        merid::server::store::migrate(c);
        c.exec(
            "INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES (7, 'Doe v. Roe', "
            "'2027-01-01', '2027-01-01')");
        const auto items = [&] {
            // Reads the table afresh on each call, so the checks see the stored rows rather than
            // anything held in memory.
            std::map<std::string, std::pair<std::string, std::string>> out;  // key → status, action
            auto st = c.prepare(
                "SELECT rule_key, status, action, id FROM action_items WHERE case_id = 7");
            while (st.step()) out[st.get_text(0)] = {st.get_text(1), st.get_text(2)};
            return out;
        };
        sync_action_items(c, 7,
                          {{"depose_plaintiff", "Notice the plaintiff's deposition", "medium", {}},
                           {"next_appearance", "Prepare", "high", std::string("2027-02-01")}});
        // Leaves out depose_plaintiff, which completes it, and changes the wording of
        // next_appearance, which stays open with the new text. Both rows remain, because clearing
        // an item does not delete it.
        sync_action_items(
            c, 7, {{"next_appearance", "Prepare for court", "high", std::string("2027-03-01")}});
        auto got = items();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got.at("depose_plaintiff").first, "completed");
        EXPECT_EQ(got.at("next_appearance"),
                  std::make_pair(std::string("open"), std::string("Prepare for court")));
        // A rule that fires again reopens its item rather than adding one.
        sync_action_items(
            c, 7, {{"depose_plaintiff", "Notice the plaintiff's deposition", "medium", {}}});
        got = items();
        EXPECT_EQ(got.size(), 2u);
        EXPECT_EQ(got.at("depose_plaintiff").first, "open");
        // The third list named only depose_plaintiff, so the two items have swapped states since
        // the second sync.
        EXPECT_EQ(got.at("next_appearance").first, "completed");
    }
    fs::remove_all(dir);
}

}  // namespace
