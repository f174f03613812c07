/*
 * Checks how a question is sorted into intent, subjects, scope and qualifiers, and how that result
 * selects sentences from a case's facts and record. The classifier tests work on plain strings.
 * The findings tests chain both halves: the output of classify() goes into case_findings() or
 * list_line() together with one hand-built case from material(), whose dates, repeated fact and
 * conflicting heights the expected sentences rely on. The present day is a field of that case, so
 * what counts as upcoming does not depend on the real clock.
 */
#include <gtest/gtest.h>

#include "chat/findings.hpp"
#include "chat/question.hpp"

using namespace merid::server;
namespace intelligence = merid::server::intelligence;
using chat::Intent;
using chat::QuestionScope;
using chat::Subject;

namespace {

// Subjects are compared in order, as the question raises them: a §240 claim followed by "how far
// did he fall" gives LaborLaw, then Height, and the intent stays with the opening "Is there". A
// specific subject can displace a general one, so "Who witnessed the accident?" is about Witnesses
// alone. Questions over several cases, "How many" included, become List with Portfolio scope. An
// empty subject list is a valid result.
TEST(QuestionClassifier, ChoosesIntentSubjectsAndScope) {
    struct Row {
        const char* question;
        Intent intent;
        std::vector<Subject> subjects;
        QuestionScope scope;
    };
    const std::vector<Row> rows = {
        {"What happened on the day of the accident?",
         Intent::What,
         {Subject::Accident},
         QuestionScope::Case},
        {"Who was the plaintiff's employer?",
         Intent::Who,
         {Subject::Employer},
         QuestionScope::Case},
        {"Who is the plaintiff’s employer?", Intent::Who, {Subject::Employer}, QuestionScope::Case},
        {"What injuries did the plaintiff suffer?",
         Intent::What,
         {Subject::Injuries},
         QuestionScope::Case},
        {"Did he have surgery?", Intent::Whether, {Subject::Treatment}, QuestionScope::Case},
        {"How far did the plaintiff fall?", Intent::HowFar, {Subject::Height}, QuestionScope::Case},
        {"Is there a §240 claim and how far did he fall?",
         Intent::Whether,
         {Subject::LaborLaw, Subject::Height},
         QuestionScope::Case},
        {"What ladder was he using?", Intent::What, {Subject::Device}, QuestionScope::Case},
        {"What is the coverage and has the claim been tendered?",
         Intent::What,
         {Subject::Coverage, Subject::Tender},
         QuestionScope::Case},
        {"Did the carrier disclaim coverage?",
         Intent::Whether,
         {Subject::Disclaimer, Subject::Coverage},
         QuestionScope::Case},
        {"Has the defense been tendered to the insurer?",
         Intent::Whether,
         {Subject::Tender},
         QuestionScope::Case},
        {"Did the carrier disclaim?", Intent::Whether, {Subject::Disclaimer}, QuestionScope::Case},
        {"When is the next court date?", Intent::When, {Subject::CourtDates}, QuestionScope::Case},
        {"Who is the judge?", Intent::Who, {Subject::Judge}, QuestionScope::Case},
        {"Who witnessed the accident?", Intent::Who, {Subject::Witnesses}, QuestionScope::Case},
        {"Who represents the plaintiff?", Intent::Who, {Subject::Parties}, QuestionScope::Case},
        {"Give me the case posture", Intent::What, {Subject::Posture}, QuestionScope::Case},
        {"What should I verify first?", Intent::What, {Subject::VerifyFirst}, QuestionScope::Case},
        {"Which cases involve falls from ladders?",
         Intent::List,
         {Subject::Device},
         QuestionScope::Portfolio},
        {"List all cases with a scaffold",
         Intent::List,
         {Subject::Device},
         QuestionScope::Portfolio},
        {"How many cases plead 241(6)?",
         Intent::List,
         {Subject::LaborLaw},
         QuestionScope::Portfolio},
        {"Summarize the deposition", Intent::What, {}, QuestionScope::Case},
        // "Tenderness" is a finding on examination, not a tender of the defense.
        {"Was there tenderness on examination?", Intent::Whether, {}, QuestionScope::Case},
        // "Employment" history is not the employer.
        {"What is his employment history?", Intent::What, {}, QuestionScope::Case},
    };
    for (const auto& r : rows) {
        const auto q = chat::classify(r.question);
        // Names are compared instead of enum values, so a failure prints readable words.
        EXPECT_EQ(chat::intent_name(q.intent), std::string(chat::intent_name(r.intent)))
            << r.question;
        // Turning both lists into names lets one comparison cover their length, order and content.
        std::vector<std::string> got, want;
        for (auto s : q.subjects) got.emplace_back(chat::subject_name(s));
        for (auto s : r.subjects) want.emplace_back(chat::subject_name(s));
        EXPECT_EQ(got, want) << r.question;
        EXPECT_EQ(q.scope, r.scope) << r.question;
    }
}

// Qualifiers are the words a case must match to be listed, reduced to their stems: "falls from
// ladders" leaves "fall" and "ladder". General words such as "involve", "claim" and "injuries" are
// dropped, so the question about injuries narrows nothing. "241(6)" keeps only "241", while "§240"
// keeps its sign.
TEST(QuestionClassifier, KeepsTheWordsThatNarrowAList) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> rows = {
        {"Which cases involve falls from ladders?", {"fall", "ladder"}},
        {"Which cases have a §240 claim?", {"§240"}},
        {"List the cases with a scaffold collapse", {"scaffold", "collapse"}},
        {"Which cases involve injuries?", {}},
        {"Which cases plead 241(6)?", {"241"}},
    };
    for (const auto& [question, want] : rows) {
        EXPECT_EQ(chat::classify(question).qualifiers, want) << question;
    }
}

// Each row asks whether a word is an inflection of a term. Shared opening letters are not enough:
// "tendered" belongs to "tender" but "tenderness" does not, and "policies" belongs to "policy" but
// "police" does not. Irregular forms are not resolved, so "fell" does not match "fall".
TEST(QuestionClassifier, StemsWithoutTheFalseFriendsOfThePractice) {
    const std::vector<std::tuple<const char*, const char*, bool>> rows = {
        {"tendered", "tender", true},    {"tendering", "tender", true},
        {"tenderness", "tender", false}, {"tendon", "tender", false},
        {"employers", "employer", true}, {"employment", "employer", false},
        {"employee", "employer", false}, {"claims", "claim", true},
        {"claimant", "claim", false},    {"policies", "policy", true},
        {"police", "policy", false},     {"particulars", "part", false},
        {"ladders", "ladder", true},     {"injuries", "injury", true},
        {"fell", "fall", false},         {"scaffolding", "scaffold", true},
    };
    for (const auto& [word, term, want] : rows) {
        EXPECT_EQ(chat::same_stem(word, term), want) << word << " ~ " << term;
    }
}

// The possessive s disappears after a straight or a curly apostrophe. The section sign stays
// attached to its number, and the bracket splits "§240(1)" into "§240" and "1".
TEST(QuestionClassifier, ReadsWordsThroughApostrophesAndTheSectionSign) {
    EXPECT_EQ(chat::words_of_text("The plaintiff's employer’s ladder, §240(1)."),
              (std::vector<std::string>{"the", "plaintiff", "employer", "ladder", "§240", "1"}));
}

// The leading zero of a day is dropped. Text that is no date, or has a month such as 13, comes
// back unchanged.
TEST(Findings, NamesDatesTheWayAnAnswerReadsThem) {
    EXPECT_EQ(chat::long_date("2023-03-14"), "March 14, 2023");
    EXPECT_EQ(chat::long_date("2027-12-01"), "December 1, 2027");
    EXPECT_EQ(chat::long_date("soon"), "soon");
    EXPECT_EQ(chat::long_date("2023-13-01"), "2023-13-01");
}

// Builds a fact whose quote is its own value. The end offset is exclusive: "14 feet" starting at
// 100 has seven characters and ends at 107. The fixed page 1 is the "p.1" in the expected
// citations.
intelligence::Fact fact(const std::string& key, const std::string& value,
                        const std::string& normalized, std::int64_t document_id, int start) {
    intelligence::Fact f;
    f.key = key;
    f.value = value;
    f.normalized = normalized;
    f.document_id = document_id;
    f.chunk_id = document_id * 10;
    f.page = 1;
    f.char_start = start;
    f.char_end = start + static_cast<std::int64_t>(value.size());
    f.quote = value;
    return f;
}

// The one case behind the findings tests, and changing it changes their expected sentences. The
// heights disagree, 14 feet in document 11 against 8 in document 12, and the last fact repeats the
// first to test that duplicates are cited once. It has no employer fact and no tender letter,
// which the tests for gaps depend on. Today lies before both the appearance and the trial.
chat::CaseMaterial material() {
    chat::CaseMaterial m;
    m.record.id = 7;
    m.record.caption = "Ruiz v. Skyline Builders LLC";
    m.record.claimant = "Ana Ruiz";
    m.record.judge = "Hon. Miriam T. Halvorsen";
    m.record.next_appearance = "2026-05-01";
    m.record.trial_date = "2027-03-02";
    m.record.status = "active";
    m.record.stage = "depositions";
    // The time and the name given here return in the judge sentence as "corrected by Eleanor
    // Whitcombe on November 2, 2026".
    m.record.corrections["assigned_judge"] = {"2026-11-02T10:00:00Z", "Eleanor Whitcombe", 12};
    m.documents[11] = {"Accident Report.pdf", "accident_report", "2023-03-15", ""};
    m.documents[12] = {"EBT Ruiz.pdf", "ebt_plaintiff", "2024-06-01", ""};
    m.documents[13] = {"Policy.pdf", "insurance_policy", "2023-01-01", ""};
    m.documents[14] = {"ROR.pdf", "reservation_of_rights_letter", "2023-09-01", ""};
    m.facts = {fact("accident.height_feet", "14 feet", "14", 11, 100),
               fact("accident.equipment", "unsecured extension ladder", "", 11, 40),
               fact("accident.height_feet", "about 8 feet", "8", 12, 900),
               fact("accident.height_feet", "14 feet", "14", 11, 100)};
    m.open_items = {{"Serve the IME notice", "high", std::string("2026-04-20")}};
    m.today = "2026-04-01";
    return m;
}

// Joins the sentences, so a test can search them all without fixing which one holds the text.
std::string lead_text(const chat::Findings& f) {
    std::string s;
    for (const auto& l : f.lead) s += l + " ";
    return s;
}

TEST(Findings, LeadWithTheFactAndStateADisagreementWithBothSources) {
    const chat::ModelRun run{"local", "merid-extractive-1", "local_extractive", 0};
    auto m = material();
    const auto both = chat::case_findings(chat::classify("How far did she fall?"), m, run);
    ASSERT_TRUE(both.answered);
    const auto text = lead_text(both);
    EXPECT_NE(text.find("the accident report gives 14 feet [Doc #11 ch.0 p.1]"), std::string::npos)
        << text;
    // The sentence uses the normalized number, hence "8 feet", although the fact's value is "about
    // 8 feet". The citation checked below keeps the original wording.
    EXPECT_NE(text.find("the plaintiff deposition gives 8 feet [Doc #12 ch.0 p.1]"),
              std::string::npos)
        << text;
    // The repeated fact is cited once; each citation quotes its fact's place.
    ASSERT_EQ(both.citations.size(), 2u);
    // The second citation belongs to the deposition, whose fact starts at 900; the repeated fact
    // at 100 added none.
    EXPECT_EQ(both.citations[1].locator.char_start, 900);
    EXPECT_EQ(both.citations[1].quote, "about 8 feet");

    // Removes the fact at index 2, the 8 feet from the deposition. Both remaining heights say 14,
    // so the answer becomes one sentence, which also brings in the claimant and the ladder.
    m.facts.erase(m.facts.begin() + 2);
    const auto one = chat::case_findings(chat::classify("How far did she fall?"), m, run);
    EXPECT_EQ(
        one.lead.at(0),
        "Ana Ruiz fell about 14 feet from the unsecured extension ladder [Doc #11 ch.0 p.1].");
}

TEST(Findings, TheRecordIsCitedWithItsCorrectionAndPastDatesAreNotNext) {
    const chat::ModelRun run{"local", "merid-extractive-1", "local_extractive", 0};
    auto m = material();
    const auto judge = chat::case_findings(chat::classify("Who is the judge?"), m, run);
    EXPECT_EQ(judge.lead.at(0),
              "The case is assigned to Hon. Miriam T. Halvorsen [case record, corrected by "
              "Eleanor Whitcombe on November 2, 2026].");
    // The case record is named in the sentence itself; citations are kept for documents.
    EXPECT_TRUE(judge.citations.empty());

    const auto next = chat::case_findings(chat::classify("When is the next court date?"), m, run);
    // Position 0 means the text starts with this sentence; others may follow it.
    EXPECT_EQ(lead_text(next).find("The next court date is May 1, 2026"), 0u) << lead_text(next);
    // The appearance of May 1 is now past, so the trial date becomes the next one.
    m.today = "2026-06-01";
    const auto later = chat::case_findings(chat::classify("When is the next court date?"), m, run);
    EXPECT_EQ(later.lead.at(0), "Trial is set for March 2, 2027 [case record].");
    // Now both dates are past. That counts as a gap and not as an answer, but the sentence still
    // reports the old dates.
    m.today = "2027-04-01";
    const auto past = chat::case_findings(chat::classify("When is the next court date?"), m, run);
    EXPECT_TRUE(past.gap);
    EXPECT_FALSE(past.answered);
    EXPECT_EQ(past.lead.at(0),
              "The case record holds no upcoming court date; the last recorded appearance was "
              "May 1, 2026; trial was set for March 2, 2027 [case record].");
}

TEST(Findings, SayWhatTheFileDoesNotHoldAndWhatItDoes) {
    const chat::ModelRun run{"local", "merid-extractive-1", "local_extractive", 0};
    const auto m = material();
    // No tender letter is among the documents. The sentence says so and then names the related
    // ones that are there, the policy and the reservation of rights letter.
    const auto tender = chat::case_findings(chat::classify("Has it been tendered?"), m, run);
    EXPECT_TRUE(tender.gap);
    EXPECT_FALSE(tender.answered);
    EXPECT_EQ(tender.lead.at(0),
              "The file holds no tender letter; the insurance policy and a reservation of "
              "rights letter are on file.");
    // No fact covers the employer, so the reply lists documents on file. Their names come from the
    // type with underscores turned into spaces, as in "ebt plaintiff" from ebt_plaintiff.
    const auto employer = chat::case_findings(chat::classify("Who was her employer?"), m, run);
    EXPECT_TRUE(employer.gap);
    EXPECT_EQ(employer.lead.at(0).find("The file holds nothing on the plaintiff’s employer; an "
                                       "accident report and an ebt plaintiff are on file."),
              0u)
        << employer.lead.at(0);
    // No subject known: nothing is said, the passages answer.
    const auto none = chat::case_findings(chat::classify("Summarize the deposition"), m, run);
    EXPECT_TRUE(none.lead.empty());
    // Neither flag is set, a third outcome beside an answer and a gap.
    EXPECT_FALSE(none.answered || none.gap);
}

TEST(Findings, PostureAndWhatToVerifyFirstCiteEveryLine) {
    const chat::ModelRun run{"local", "merid-extractive-1", "local_extractive", 0};
    const auto m = material();
    const auto posture = chat::case_findings(chat::classify("Give me the case posture"), m, run);
    ASSERT_TRUE(posture.answered);
    // The expected text stops inside the bracket, so whatever the source note says after "case
    // record" is left open.
    EXPECT_EQ(posture.lead.at(0).find("Ruiz v. Skyline Builders LLC is active, at the depositions "
                                      "stage, before Hon. Miriam T. Halvorsen [case record"),
              0u)
        << posture.lead.at(0);
    const auto verify = chat::case_findings(chat::classify("What should I verify first?"), m, run);
    const auto text = lead_text(verify);
    // The three checks cover three sources of things to verify: facts that contradict each other,
    // a document that is absent, and an open action item with its due date.
    EXPECT_NE(text.find("The file disagrees on the height of the fall"), std::string::npos);
    EXPECT_NE(text.find("The file holds no tender letter"), std::string::npos);
    EXPECT_NE(text.find("Open: Serve the IME notice, due April 20, 2026 [case record, action "
                        "items]."),
              std::string::npos)
        << text;
    for (const auto& line : verify.lead) {
        // A line saying that something is absent has no source to point to, so its opening words
        // are accepted in place of a citation.
        const bool sourced = line.find("[Doc #") != std::string::npos ||
                             line.find("[case record") != std::string::npos ||
                             line.find("The file holds no") == 0;
        EXPECT_TRUE(sourced) << line;
    }
}

// A case is listed only when its facts cover every qualifier of the question. The line then shows
// the matching facts, each with its citation.
TEST(Findings, AListLineNeedsEveryQualifierInTheCasesFacts) {
    const chat::ModelRun run{"local", "merid-extractive-1", "local_extractive", 0};
    auto m = material();
    // The shared case has no accident type. This fact supplies a match for "fall", while the
    // extension ladder already there matches "ladder".
    m.facts.push_back(fact("accident.type", "Fall / elevation-related", "", 11, 20));
    const auto q = chat::classify("Which cases involve falls from ladders?");
    const auto line = chat::list_line(q, m, run);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->case_id, 7);
    // The line is grouped by the stage of the case.
    EXPECT_EQ(line->group, "depositions");
    EXPECT_EQ(line->text,
              "**Ruiz v. Skyline Builders LLC**: Fall / elevation-related [Doc #11 ch.0 p.1]; "
              "unsecured extension ladder [Doc #11 ch.0 p.1]");
    EXPECT_EQ(line->citations.size(), 2u);
    // None of the facts mentions a scaffold, so the case gives no line at all.
    EXPECT_FALSE(chat::list_line(chat::classify("Which cases involve scaffolds?"), m, run));
}

}  // namespace
