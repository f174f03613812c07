#pragma once
// Document classification by rules: phrases in the file name and on the first pages, each rule
// naming a document-type key of the taxonomy. Method "rule"; the confidence grows with how many
// places agree; the runners-up are kept as alternatives.

#include <string>
#include <string_view>
#include <vector>

namespace merid::server::pipeline {

struct TypeGuess {
    std::string document_type;  // "unclassified" when no rule matched
    double confidence = 0;
    std::vector<std::pair<std::string, double>> alternatives;  // best first
    std::string method = "rule";
};

TypeGuess classify_document(std::string_view filename, std::string_view text);

// Every type key a rule can name.
std::vector<std::string> rule_type_keys();

}  // namespace merid::server::pipeline
