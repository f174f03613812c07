/*
 * Writes a note as JSON, using put_nullable for the optional fields so that a typed note has the
 * same keys as a promoted one, with null where it has no source.
 */
#include "notes/note.hpp"

#include "util/json_fields.hpp"

namespace merid::server::notes {

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Note& n) {
    using util::put_nullable;
    auto& o = jv.emplace_object();
    o["id"] = n.id;
    o["content"] = n.content;
    put_nullable(o, "tag", n.tag);
    put_nullable(o, "author", n.author);
    put_nullable(o, "author_color", n.author_color);
    o["created_at"] = n.created_at;
    put_nullable(o, "source_conversation_id", n.source_conversation_id);
    put_nullable(o, "source_message_id", n.source_message_id);
}

}  // namespace merid::server::notes
