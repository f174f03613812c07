#include <gtest/gtest.h>

#include "chat/findings.hpp"
#include "chat/question.hpp"

using namespace merid::server;
using chat::Intent;
using chat::QuestionScope;
using chat::Subject;

namespace {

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
        {"Did the carrier disclaim?",
         Intent::Whether,
         {Subject::Coverage, Subject::Disclaimer},
         QuestionScope::Case},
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
        EXPECT_EQ(chat::intent_name(q.intent), std::string(chat::intent_name(r.intent)))
            << r.question;
        std::vector<std::string> got, want;
        for (auto s : q.subjects) got.emplace_back(chat::subject_name(s));
        for (auto s : r.subjects) want.emplace_back(chat::subject_name(s));
        EXPECT_EQ(got, want) << r.question;
        EXPECT_EQ(q.scope, r.scope) << r.question;
    }
}

TEST(QuestionClassifier, KeepsTheWordsThatNarrowAList) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> rows = {
        {"Which cases involve falls from ladders?", {"fall", "ladder"}},
        {"Which cases have a §240 claim?", {"§240"}},
        {"List the cases with a scaffold collapse", {"scaffold", "collapse"}},
        {"Which cases involve injuries?", {}},
    };
    for (const auto& [question, want] : rows) {
        EXPECT_EQ(chat::classify(question).qualifiers, want) << question;
    }
}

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

TEST(QuestionClassifier, ReadsWordsThroughApostrophesAndTheSectionSign) {
    EXPECT_EQ(chat::words_of_text("The plaintiff's employer’s ladder, §240(1)."),
              (std::vector<std::string>{"the", "plaintiff", "employer", "ladder", "§240", "1"}));
}

TEST(Findings, NamesDatesTheWayAnAnswerReadsThem) {
    EXPECT_EQ(chat::long_date("2023-03-14"), "March 14, 2023");
    EXPECT_EQ(chat::long_date("2027-12-01"), "December 1, 2027");
    EXPECT_EQ(chat::long_date("soon"), "soon");
    EXPECT_EQ(chat::long_date("2023-13-01"), "2023-13-01");
}

}  // namespace
