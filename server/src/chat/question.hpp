#pragma once
// What a question asks, read from its words: the kind of answer (intent), what it is about
// (subject) and whether it asks about one case or lists cases across the portfolio. It only
// chooses what to look up; the answer always comes from the case's facts, record and passages.

#include <string>
#include <string_view>
#include <vector>

namespace merid::server::chat {

enum class Intent { Who, What, When, Where, HowFar, HowMuch, Whether, List, Other };

enum class Subject {
    None,
    Accident,
    Employer,
    Injuries,
    Treatment,
    Height,
    Device,
    LaborLaw,
    Coverage,
    Tender,
    Disclaimer,
    CourtDates,
    Judge,
    Parties,
    Witnesses,
    Posture,
    VerifyFirst,
};

enum class QuestionScope { Case, Portfolio };

struct Question {
    Intent intent = Intent::Other;
    std::vector<Subject> subjects;  // in the order the question names them; empty: none known
    QuestionScope scope = QuestionScope::Case;
    // The question's own words that narrow a list ("ladder" in "Which cases involve falls from
    // ladders?"), singular, lower case.
    std::vector<std::string> qualifiers;

    Subject subject() const { return subjects.empty() ? Subject::None : subjects.front(); }
    bool asks(Subject s) const;
};

Question classify(const std::string& question);

const char* intent_name(Intent i);
const char* subject_name(Subject s);

// Whether `word` is a form of `term` (both lower case): the same word, or one sharing its stem,
// except for words of the practice that share a stem but not a meaning ("tenderness" is no
// "tender", "employment" no "employer", "claimant" no "claim", "police" no "policy").
bool same_stem(std::string_view word, std::string_view term);

// Lower-case words of a text (letters, digits and the section sign), in order.
std::vector<std::string> words_of_text(std::string_view text);

}  // namespace merid::server::chat
