import { RefreshCw } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { OfflineUnavailable, useOnline } from "@/core/frame/offline";
import { Card, fieldClass, primaryButtonClass } from "../Card";
import { ThreadEntryItem } from "./ThreadEntryItem";
import { useActivityThread, type ActivityThreadOptions } from "./useActivityThread";

/** The case team's conversation interleaved with the case's activity events. */
export function ActivityThread(options: ActivityThreadOptions) {
  const { state, refreshing, setComposer, send, refresh } = useActivityThread(options);
  const listRef = useRef<HTMLUListElement>(null);
  const online = useOnline();
  // Until one read has answered, an offline device has no thread to show; it is read again as
  // soon as the connection returns.
  const offline = !online && !state.verified;
  const wasOffline = useRef(offline);
  useEffect(() => {
    if (online && wasOffline.current && !state.verified) refresh();
    wasOffline.current = !online;
  }, [online, state.verified, refresh]);

  useEffect(() => {
    const list = listRef.current;
    if (list) list.scrollTop = list.scrollHeight;
  }, [state.entries]);

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      void send();
    }
  }

  let body;
  if (offline) {
    body = <OfflineUnavailable />;
  } else if (!state.loaded) {
    body = <p className="text-sm text-ink-500">Loading thread…</p>;
  } else if (state.unprovisioned) {
    body = (
      <p className="text-sm text-ink-500">Messaging is not provisioned in this environment yet.</p>
    );
  } else if (state.entries.length === 0) {
    body = (
      <p className="text-sm text-ink-500">
        The case’s conversation and activity live here. Messages email the other participants;
        replies land back in the thread.
      </p>
    );
  } else {
    body = (
      <ul
        ref={listRef}
        // Scrolls on its own, so it takes focus for keyboard scrolling.
        tabIndex={0}
        aria-label="Conversation and activity"
        className="max-h-96 divide-y divide-hairline-row overflow-y-auto pr-1"
      >
        {state.entries.map((entry, i) => (
          <ThreadEntryItem
            key={`${entry.kind}-${"id" in entry ? entry.id : i}-${i}`}
            entry={entry}
          />
        ))}
      </ul>
    );
  }

  return (
    <Card
      title="Activity Thread"
      action={
        <button
          type="button"
          aria-label="Refresh thread"
          title="Refresh"
          onClick={refresh}
          className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          <RefreshCw
            aria-hidden="true"
            className={`h-3.5 w-3.5 ${refreshing ? "animate-spin" : ""}`}
          />
        </button>
      }
    >
      {body}
      {options.readOnly || (state.loaded && state.unprovisioned) ? (
        state.error ? (
          <p role="alert" className="mt-2 text-xs text-denied">
            {state.error}
          </p>
        ) : null
      ) : (
        <div className="mt-3 flex flex-col gap-1.5">
          <textarea
            aria-label="Message"
            value={state.composer}
            onChange={(e) => setComposer(e.target.value)}
            onKeyDown={onKeyDown}
            placeholder="Message the case team… (@name mentions someone)"
            rows={2}
            className={`${fieldClass} resize-y`}
          />
          <div className="flex items-center justify-between gap-2">
            <span className="text-[11px] text-ink-500">
              Participants are notified by email · ⌘↵ to send
            </span>
            <button
              type="button"
              onClick={() => void send()}
              disabled={state.sending || state.composer.trim() === ""}
              className={primaryButtonClass}
            >
              {state.sending ? "Sending…" : "Send"}
            </button>
          </div>
          {state.error ? (
            <p role="alert" className="text-xs text-denied">
              {state.error}
            </p>
          ) : null}
        </div>
      )}
    </Card>
  );
}
