/*
 * Runs one question from start to stored answer, telling the asker's sink about each stage.
 * Context is gathered first, the answer is written from it, corrections are proposed when a case
 * is in scope, and the receipt is then made and stored with the turn. An emit that returns false,
 * or a step that yields nothing, ends the run before persist_turn, so an abandoned answer leaves
 * no turn behind.
 */
#include "chat/answer.hpp"

#include "chat/context.hpp"
#include "chat/persist.hpp"
#include "chat/proposals.hpp"
#include "chat/receipt.hpp"
#include "chat/suggestions.hpp"
#include "chat/write.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

json::object done_event(store::Connection& c, const ChatRequest& r, const ResolvedScope& scope,
                        const Context& context, const Written& written, const Receipt& receipt,
                        const StoredAnswer& stored) {
    json::object done;
    done["full_text"] = written.composed.markdown;
    done["model"] = written.model;
    done["route"] = written.route;
    done["citations"] = json::value_from(written.composed.citations);
    done["silos_used"] = json::value_from(context.silos_used);
    done["scoped_document_ids"] = json::value_from(scope.scoped);
    done["response_scope"] = scope.response_scope;
    done["effective_document_ids"] = json::value_from(receipt.effective_document_ids);
    done["source_hit_state"] = receipt.source_hit_state;
    done["scope_disclosure"] = json::value_from(receipt.disclosure);
    done["receipt"] = json::value_from(receipt);
    // Known once persist_turn has run, so this event cannot be built before the turn is stored.
    done["conversation_id"] = stored.conversation_id;
    done["assistant_message_id"] = stored.message_id;
    done["follow_up_suggestions"] =
        follow_up_suggestions(c, scope.effective, r.query, scope.case_id);
    done["context_tokens"] = context.context_tokens;
    return done;
}

}  // namespace

void answer_question(app::Services& s, const http::Principal& who, const ChatRequest& r,
                     const ResolvedScope& scope, EventSink& sink, const AnswerOptions& options) {
    auto conn = s.db->lease();
    json::object status;
    status["stage"] = "assembling_context";
    if (!sink.emit("status", status)) return;

    const auto context = gather_context(*conn, who, r, scope, sink);
    if (!context) return;
    status["stage"] = "querying_model";
    // The same object is sent again, so the second event carries the new stage plus the token
    // count.
    status["context_tokens"] = context->context_tokens;
    if (!sink.emit("status", status)) return;

    const auto written = write_answer(s, *conn, who, compose_input(*conn, who, r, scope, *context),
                                      sink, options.token_pace_ms);
    if (!written) return;
    // Corrections are looked up against one case's record, so a question without a case in scope
    // proposes none.
    if (scope.case_id) {
        for (const auto& p :
             correction_proposals(*conn, *scope.case_id, written->composed.citations)) {
            if (!sink.emit("correction_proposal", json::value_from(p).as_object())) return;
        }
    }

    const auto receipt = make_receipt(scope, context->passages, written->composed);
    const auto stored = persist_turn(*conn, who, r, scope, *written, receipt);
    // The result is ignored: the turn is already stored, and no step follows that a closed stream
    // should stop.
    sink.emit("done", done_event(*conn, r, scope, *context, *written, receipt, stored));
}

}  // namespace merid::server::chat
