/*
 * Turns a thread and its entries into the JSON the case page reads. Converting a Thread walks its
 * entries and hands each one to the overload for the type it holds, and a message converts its
 * attachments the same way. Both types land in one array, in the order of the thread, so `kind` is
 * what tells them apart.
 */
#include "messages/thread.hpp"

#include "util/json_fields.hpp"

namespace merid::server::messages {

namespace {

const char* status_name(Attachment::Status s) {
    switch (s) {
        case Attachment::Status::Referenced:
            return "referenced";
        case Attachment::Status::Superseded:
            return "superseded";
        case Attachment::Status::Removed:
            return "removed";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the switch has no
    // default, so compilers can warn when a new status is left out.
    return "removed";
}

}  // namespace

void tag_invoke(json::value_from_tag, json::value& jv, const Attachment& a) {
    auto& o = jv.emplace_object();
    o["document_id"] = a.document_id;
    o["filename"] = a.filename;
    o["status"] = status_name(a.status);
    o["error"] = nullptr;
}

void tag_invoke(json::value_from_tag, json::value& jv, const MessageEntry& m) {
    auto& o = jv.emplace_object();
    o["kind"] = "message";
    o["id"] = m.id;
    o["unread"] = m.unread;
    json::object author;
    author["name"] = m.author.name;
    author["email"] = m.author.email;
    util::put_nullable(author, "color", m.author.color);
    o["author"] = std::move(author);
    o["at"] = m.at;
    o["body"] = m.body;
    o["attachments"] = json::value_from(m.attachments);
    o["source"] = m.source;
    util::put_nullable(o, "reply_to_message_id", m.reply_to_message_id);
}

void tag_invoke(json::value_from_tag, json::value& jv, const EventEntry& e) {
    auto& o = jv.emplace_object();
    o["kind"] = "event";
    o["id"] = e.id;
    o["event_type"] = e.event_type;
    util::put_nullable(o, "ref_id", e.ref_id);
    o["label"] = e.label;
    o["at"] = e.at;
}

void tag_invoke(json::value_from_tag, json::value& jv, const Thread& t) {
    auto& o = jv.emplace_object();
    o["case_id"] = t.case_id;
    json::array entries;
    entries.reserve(t.entries.size());
    for (const auto& e : t.entries) {
        // The lambda is compiled for each alternative, so a type added to the variant needs a JSON
        // conversion too.
        std::visit([&](const auto& x) { entries.push_back(json::value_from(x)); }, e);
    }
    o["entries"] = std::move(entries);
}

}  // namespace merid::server::messages
