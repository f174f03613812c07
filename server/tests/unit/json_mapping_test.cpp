// The records' JSON where absence is subtle: some members are left out when the store has
// nothing, others are sent as null. The interface tells the two apart.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "cases/detail_types.hpp"
#include "cases/record.hpp"
#include "messages/thread.hpp"
#include "notes/note.hpp"

using namespace merid::server;
namespace json = boost::json;

namespace {

// Serialized objects keep the order in which members were added, so the comparisons below fix the
// order of members as well as their values.
std::string text(const json::value& v) {
    return json::serialize(v);
}

// Compares whole serialized records, so an unexpected extra member fails as surely as a missing
// one. The document record is the exception: it is long, and only its null and derived members are
// checked.
TEST(JsonMapping, CaseRecordsLeaveOutWhatNothingFilledAndSendNullWhereTheInterfaceWaitsForIt) {
    struct Case {
        const char* what;
        json::value value;
        std::string expected;
    };
    // With only the id set, optional members vanish, yet the two counts are still sent as 0, since
    // zero is a real count.
    cases::CaseListRecord bare;
    bare.identity.id = 3;
    cases::CaseListRecord decided_no = bare;
    // An explicit false has to be sent. Leaving it out would make it look the same as a flag
    // nobody has decided on.
    decided_no.identity.is_priority = false;
    decided_no.case_stage = "discovery";
    // One stored time goes out under two names, last_analyzed_at and updated_at. The
    // default-constructed record has no time and sends neither.
    cases::DocumentIntelligence analysed{2, "2026-01-02T03:04:05.000Z"};
    documents::DocumentRecord doc;
    doc.id = 9;
    // The nullopt member and the empty citation list are both left out of the output. The copy
    // below gains one citation, and only then does the citations member appear.
    cases::CaseBriefing brief{"text", "2026-01-01T00:00:00.000Z", std::nullopt, "summary", {}};
    cases::CaseBriefing cited = brief;
    cited.citations.emplace_back(json::object{{"document_id", 4}});
    // Notes follow the other convention: unset links and labels are sent as null, while content
    // and created_at go out as empty strings.
    notes::Note note;
    note.id = 1;

    const Case cases[] = {
        {"list record without optional fields", json::value_from(bare),
         R"({"id":3,"doc_count":0,"docket_entry_count":0})"},
        {"a decided no is false, not absent", json::value_from(decided_no),
         R"({"id":3,"is_priority":false,"case_stage":"discovery","doc_count":0,)"
         R"("docket_entry_count":0})"},
        {"no briefing yet", json::value_from(cases::SinceBriefing{}),
         R"({"has_briefing":false,"count":0,"since":null})"},
        {"intelligence never analysed", json::value_from(cases::DocumentIntelligence{}),
         R"({"count":0})"},
        {"intelligence analysed", json::value_from(analysed),
         R"({"count":2,"last_analyzed_at":"2026-01-02T03:04:05.000Z",)"
         R"("updated_at":"2026-01-02T03:04:05.000Z"})"},
        {"briefing summaries left out", json::value_from(brief),
         R"({"briefing_text":"text","generated_at":"2026-01-01T00:00:00.000Z",)"
         R"("case_summary":"summary"})"},
        {"briefing citations when it has some", json::value_from(cited),
         R"({"briefing_text":"text","generated_at":"2026-01-01T00:00:00.000Z",)"
         R"("case_summary":"summary","citations":[{"document_id":4}]})"},
        {"note nulls", json::value_from(note),
         R"({"id":1,"content":"","tag":null,"author":null,"author_color":null,"created_at":"",)"
         R"("source_conversation_id":null,"source_message_id":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.value), c.expected) << c.what;

    const auto d = json::value_from(doc).as_object();
    for (const char* key : {"page_count", "document_date", "classification_confidence",
                            "ocr_confidence", "superseded_by", "skip_reason"}) {
        // Checks presence before value, because at() would throw on a missing key; absent and null
        // are different results here.
        ASSERT_TRUE(d.contains(key)) << key;
        EXPECT_TRUE(d.at(key).is_null()) << key;
    }
    EXPECT_EQ(d.at("document_id"), d.at("id"));
    EXPECT_EQ(text(d.at("classification_alternatives")), "[]");
}

// A case detail mixes three treatments: unset parts are left out, lists are sent as arrays even
// when empty, and claim is put together from members held elsewhere.
TEST(JsonMapping, CaseDetailKeepsItsClaimAndLeavesOutPartsNothingProduced) {
    cases::CaseDetail d;
    d.identity.id = 5;
    d.identity.claimant_name = "Ana Ruiz";
    d.employer = "Acme";
    // Two blank documents are enough, as doc_count is expected to match the size of this list.
    d.documents.resize(2);
    const auto o = json::value_from(d).as_object();
    // The claimant's name comes from the identity and the employer from the detail itself. The
    // exact match shows that claim carries no unset members.
    EXPECT_EQ(text(o.at("claim")), R"({"claimant_name":"Ana Ruiz","employer":"Acme"})");
    EXPECT_EQ(o.at("doc_count").as_int64(), 2);
    for (const char* absent : {"case_briefing", "treating_providers", "case_status", "trial_date",
                               "last_docket_count", "is_priority"}) {
        EXPECT_FALSE(o.contains(absent)) << absent;
    }
    for (const char* list :
         {"documents", "action_items", "notes", "current_counsel", "field_corrections"}) {
        EXPECT_TRUE(o.at(list).is_array()) << list;
    }
}

// Messages and events share one entries list, told apart by kind and kept in the order they were
// added. Missing links such as ref_id and reply_to_message_id are sent as null, and a removed
// attachment still names its document.
TEST(JsonMapping, ThreadEntriesNameTheirKindAndSendNullForMissingLinks) {
    messages::Thread t;
    t.case_id = 4;
    messages::MessageEntry m;
    m.id = 1;
    m.attachments.push_back({12, "Document 12", messages::Attachment::Status::Removed});
    t.entries.emplace_back(m);
    t.entries.emplace_back(messages::EventEntry{2, "document_ingested", std::nullopt, "Filed", ""});
    EXPECT_EQ(text(json::value_from(t)),
              R"({"case_id":4,"entries":[{"kind":"message","id":1,"unread":false,)"
              R"("author":{"name":"","email":"","color":null},"at":"","body":"",)"
              R"("attachments":[{"document_id":12,"filename":"Document 12","status":"removed",)"
              R"("error":null}],"source":"","reply_to_message_id":null},)"
              R"({"kind":"event","id":2,"event_type":"document_ingested","ref_id":null,)"
              R"("label":"Filed","at":""}]})");
}

}  // namespace
