#pragma once
// A case note as the case page reads it: typed in the case page or promoted from an assistant
// answer (then it carries the conversation and message it came from).

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::notes {

struct Note {
    std::int64_t id = 0;
    std::string content;
    std::optional<std::string> tag;
    std::optional<std::string> author;
    std::optional<std::string> author_color;
    std::string created_at;
    std::optional<std::string> source_conversation_id;
    std::optional<std::string> source_message_id;
};

// Every member is always present; absent values are JSON null.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Note& n);

}  // namespace merid::server::notes
