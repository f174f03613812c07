// Intake's decisions taken alone: which case a text names, the manifest from metadata, and which
// folder references the server's intake root answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pipeline/intake/local_folder.hpp"
#include "pipeline/intake/manifest.hpp"
#include "pipeline/intake/match.hpp"
#include "support/server_process.hpp"

using namespace merid::server;
using namespace merid::server::pipeline;
using namespace merid::server::pipeline::intake;
namespace fs = std::filesystem;

namespace {

// The index number comes before the claimant here, but after it in CaseFacts. The claimant is
// copied rather than moved because the caption is built from it as well.
CaseFacts facts(std::int64_t id, std::string index, std::string claimant, std::string loss,
                std::vector<std::string> parties = {}) {
    return {id,
            claimant + " v. Someone",
            claimant,
            std::move(index),
            std::move(loss),
            std::move(parties)};
}

// Page numbers start at 1, so the first string becomes page 1, the number that evidence refers to.
DocumentText text_of(std::vector<std::string> pages) {
    std::vector<PageText> in;
    for (std::size_t i = 0; i < pages.size(); ++i)
        in.push_back({static_cast<int>(i + 1), pages[i]});
    return assemble(in);
}

// A text stays with its target case unless it clearly names another. An index number belonging to
// another case moves it there, and one that matches no case puts it outside the portfolio. Silence
// or a weak resemblance changes nothing.
TEST(IntakeMatch, DecidesWhichCaseATextNames) {
    const auto target = facts(1, "111111/2022", "Maria Lopez", "2021-06-03", {"Skyline Builders"});
    const std::vector<CaseFacts> others = {
        facts(2, "222222/2023", "John Park", "2022-02-11", {"Harbor Steel"}),
        facts(3, "", "Ana Ruiz", "2020-01-05")};
    using K = MatchVerdict::Kind;
    // A zero `match` or an empty `quote` means that the row does not check that part; real case
    // ids here start at 1.
    struct Case {
        std::string text;
        K kind;
        std::int64_t match = 0;
        std::string quote;
    };
    const std::vector<Case> table = {
        {"Re: Park. Index No. 222222/2023. Claimant John Park.", K::OtherCase, 2, "222222/2023"},
        {"Our client Maria Lopez, Index No. 111111/2022, fell on 06/03/2021.", K::Target, 0, ""},
        {"Regarding Brennan, Index No. 987654/2019, please respond.", K::OutsidePortfolio, 0,
         "987654/2019"},
        // Not said to be an index number.
        {"Invoice 100/2021 for crane rental.", K::Target, 0, ""},
        {"Dear counsel, enclosed please find the photographs.", K::Target, 0, ""},
        // Name and date of another case score 0.45: too weak to take it from its case.
        {"Ana Ruiz was seen on January 5, 2020 by the clinic.", K::Target, 0, ""},
    };
    for (const auto& c : table) {
        const auto v = match_text(text_of({c.text}), target, others);
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.match) {
            ASSERT_TRUE(v.match) << c.text;
            EXPECT_EQ(v.match->case_id, c.match);
            // A reported match must reach the threshold yet never claim certainty, hence the upper
            // bound of 0.99.
            EXPECT_GE(v.match->score, kMatchThreshold);
            EXPECT_LE(v.match->score, 0.99);
        }
        if (!c.quote.empty()) {
            ASSERT_TRUE(v.evidence) << c.text;
            EXPECT_EQ(v.evidence->quote, c.quote);
        }
    }
}

// The number is on the second page, so its offsets must include the first page's length as well as
// the position within its own page.
TEST(IntakeMatch, EvidenceNamesThePageAndItsPlaceInTheDocumentText) {
    const auto target = facts(1, "111111/2022", "Maria Lopez", "");
    const auto other = facts(2, "222222/2023", "John Park", "");
    const auto text =
        text_of({"Cover page — nothing here.", "Caption: Park, Index No. 222222/2023"});
    const auto v = match_text(text, target, {other});
    ASSERT_EQ(v.kind, MatchVerdict::Kind::OtherCase);
    ASSERT_TRUE(v.evidence);
    EXPECT_EQ(v.evidence->page, 2);
    // Offsets count UTF-16 units of the whole text, as citations do (the dash is one unit).
    const auto at = text.text.find("222222/2023");
    // The dash on page one takes three bytes in UTF-8 but one UTF-16 unit, so the raw byte
    // position is 2 too high and has to be converted.
    EXPECT_EQ(v.evidence->char_start, utf16_units(text.text.substr(0, at)));
    // The end is exclusive: six digits, a slash and four digits make 11.
    EXPECT_EQ(v.evidence->char_end - v.evidence->char_start, 11);
}

SourceFile file(std::string name, std::int64_t size, std::string folder = "",
                bool exported = false) {
    SourceFile f;
    // The id must be built before the two moves below, which leave `name` and `folder` with
    // unspecified contents.
    f.id = folder + "/" + name;
    f.name = std::move(name);
    f.folder_path = std::move(folder);
    f.size = size;
    f.exported = exported;
    return f;
}

// Of seven files, the spreadsheet is unsupported and the 101 MiB video.pdf is oversized, which
// leaves five. Notice.pdf is flagged as a possible duplicate but still counts as supported.
TEST(IntakeManifest, CountsFromMetadataAndPricesEachRateItNames) {
    ManifestInputs in;
    in.files = {file("a.pdf", 120'000),
                file("scan.tif", 500'000, "Scans"),
                file("specials.xlsx", 9'000),
                file("video.pdf", 101LL * 1024 * 1024),
                file("Memo.pdf", 0, "", true),
                file("Notice.pdf", 60'000),
                file("Fax of site report.PDF", 70'000)};
    // Index 4 is Memo.pdf, the exported file, which now has no size at all. Inserting a file ahead
    // of it in the list would clear the wrong one.
    in.files[4].size.reset();
    in.names_on_file = {{"Notice.pdf", 41}};
    in.margin_multiplier = 2.5;
    // The defaults are used on purpose: the prices searched for in the assumptions below come from
    // them.
    const app::IntakeRates rates;

    auto m = build_manifest(in, rates);
    EXPECT_EQ(m.at("file_count").as_int64(), 7);
    EXPECT_EQ(m.at("supported_count").as_int64(), 5);
    EXPECT_EQ(m.at("unsupported").as_array().size(), 1u);
    EXPECT_EQ(m.at("oversized").as_array().size(), 1u);
    ASSERT_EQ(m.at("duplicate_candidates").as_array().size(), 1u);
    EXPECT_EQ(m.at("duplicate_candidates").as_array()[0].at("existing_document_id").as_int64(), 41);
    const auto& scope = m.at("scope").as_object();
    // The fax also shows that an upper-case .PDF extension is accepted, since it is among the five
    // supported files.
    EXPECT_EQ(scope.at("ocr_likely_docs").as_int64(), 2) << "the picture, and the fax by its name";
    EXPECT_LE(scope.at("estimated_minutes_low").as_int64(),
              scope.at("estimated_minutes_high").as_int64());
    // Three pages at $0.0015 make $0.0045, less than half a cent, so the cost shown is zero.
    const auto& est = m.at("estimate").as_object();
    // No provider, no model cost; three OCR pages at $0.0015 round to nothing.
    EXPECT_DOUBLE_EQ(est.at("internal_cost_usd").as_double(), 0.0);
    EXPECT_DOUBLE_EQ(est.at("margin_multiplier").as_double(), 2.5);
    std::string assumptions;
    for (const auto& a : est.at("assumptions").as_array())
        assumptions += std::string(a.as_string()) + "\n";
    EXPECT_NE(assumptions.find("$0.0015 per page"), std::string::npos) << assumptions;
    EXPECT_NE(assumptions.find("local writer"), std::string::npos) << assumptions;

    // With a provider, its token prices are charged and named.
    in.provider = "anthropic";
    in.files.push_back(file("scan2.png", 25'000'000));
    // This replaces the object that `scope` and `est` refer into, so neither may be used from here
    // on; `priced` is bound to the new one.
    m = build_manifest(in, rates);
    const auto& priced = m.at("estimate").as_object();
    EXPECT_GT(priced.at("internal_cost_usd").as_double(), 0.0);
    // The tolerance of just over one cent absorbs the rounding of the amounts.
    EXPECT_NEAR(priced.at("client_price_usd").as_double(),
                priced.at("internal_cost_usd").as_double() * 2.5, 0.011);
    std::string named;
    for (const auto& a : priced.at("assumptions").as_array()) named += std::string(a.as_string());
    EXPECT_NE(named.find("anthropic"), std::string::npos) << named;
    EXPECT_NE(named.find("$1.00 per million input tokens"), std::string::npos) << named;
}

// The root has a sibling folder outside it, and links lead both out of the root and back into it,
// so a reference has to be judged by where it ends up, not by how it is spelled.
TEST(IntakeLocalFolder, AnswersOnlyFoldersInsideTheRoot) {
    const fs::path base = merid::test::make_temp_dir("merid-intake-root");
    const auto root = base / "intake";
    fs::create_directories(root / "Case A" / "Sub");
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret.pdf") << "%PDF-secret";
    std::ofstream(root / "Case A" / "Sub" / "in.pdf") << "%PDF-in";
    fs::create_directory_symlink(base / "outside", root / "escape");
    fs::create_symlink(base / "outside" / "secret.pdf", root / "Case A" / "linked.pdf");
    fs::create_directory_symlink(root / "Case A" / "Sub", root / "alias");
    const LocalFolderSource source(root);
    struct Case {
        std::string ref;
        bool ok;
    };
    // The absolute path matters because joining one to the root with the filesystem's / operator
    // discards the root. "Case A/../../outside" starts inside the root and climbs out to the
    // sibling folder.
    for (const auto& c : std::vector<Case>{{"Case A", true},
                                           {"Case A/Sub", true},
                                           {"alias", true},  // a link that stays inside
                                           {"../outside", false},
                                           {"Case A/../../outside", false},
                                           {(base / "outside").string(), false},
                                           {"escape", false},
                                           {"missing", false},
                                           {"", false}}) {
        const auto r = source.resolve(c.ref);
        EXPECT_EQ(static_cast<bool>(r), c.ok) << c.ref;
        if (!r) {
            // Each refusal carries the same code, whether the folder lies outside the root or does
            // not exist.
            EXPECT_EQ(r.error().code, Errc::Invalid) << c.ref;
        }
    }
    LocalFolderSource lister(root);
    const auto files = lister.list("Case A");
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 1u) << "the link leading out of the root is not listed";
    EXPECT_EQ((*files)[0].name, "in.pdf");
    // The path is relative to the folder that was listed, not to the root, so "Case A" does not
    // appear in it.
    EXPECT_EQ((*files)[0].folder_path, "Sub");
    // Removing the tree deletes the links themselves and does not follow them.
    fs::remove_all(base);
}

}  // namespace
