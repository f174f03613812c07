import { useEffect, useState } from "react";
import { OfflineUnavailable, useUnavailableOffline } from "@/core/frame/offline";
import type { SiloRecord } from "../api/types";
import { useSilos } from "../api/silos";
import { useChatStore } from "../stores/chatStore";

type CatalogueState = "loading" | "ready" | "error" | "offline";

/**
 * Keeps the chat store's silo catalogue filled from the silo read. A catalogue already in the
 * store when the picker mounts is not read again unless `retry` asks.
 */
function useSiloCatalogue(): { state: CatalogueState; retry: () => void } {
  const catalogue = useChatStore((s) => s.availableSilos);
  const setAvailableSilos = useChatStore((s) => s.setAvailableSilos);
  const [held] = useState(() => useChatStore.getState().availableSilos.length > 0);
  const read = useSilos(!held);
  const { data } = read;
  const offline = useUnavailableOffline(read);
  useEffect(() => {
    if (data && data !== catalogue) setAvailableSilos(data);
  }, [data, catalogue, setAvailableSilos]);

  let state: CatalogueState = "loading";
  if (!held && offline) state = "offline";
  else if (read.isError) state = "error";
  else if (read.isSuccess ? data === catalogue : held && read.fetchStatus === "idle") {
    state = "ready";
  }
  return { state, retry: () => void read.refetch() };
}

interface SiloPickerProps {
  compact?: boolean;
  showStatus?: boolean;
  onInspectSilo?: (silo: SiloRecord) => void;
}

/** The silos a user can arm for the assistant: toggles under the chat input, or a status list. */
export function SiloPicker({
  compact = false,
  showStatus = false,
  onInspectSilo,
}: SiloPickerProps) {
  const { state, retry } = useSiloCatalogue();
  const silos = useChatStore((s) => s.availableSilos);
  const armed = useChatStore((s) => s.armedSilos);
  const toggleSilo = useChatStore((s) => s.toggleSilo);

  if (!showStatus) {
    const active = silos.filter((silo) => silo.active === true);
    if (active.length === 0) return null;
    return (
      <div className="flex flex-wrap items-center gap-1 text-[11px]">
        {!compact ? (
          <span
            className="font-semibold text-ink-600"
            title="Armed silos give the model on-demand lookup tools — intelligence enters the answer only when the model queries a silo."
          >
            Silos
          </span>
        ) : null}
        {active.map((silo) => {
          const on = armed.includes(silo.slug);
          return (
            <span key={silo.slug} className="inline-flex items-center">
              <button
                type="button"
                aria-pressed={on}
                title={`Arm/Disarm ${silo.name}`}
                onClick={() => toggleSilo(silo.slug)}
                className={`rounded-full border px-2 py-0.5 ${on ? "border-accent bg-accent-soft text-accent" : "border-hairline-input text-ink-600"}`}
              >
                {silo.name}
              </button>
              {onInspectSilo ? (
                <button
                  type="button"
                  title={`Inspect ${silo.name} extracted intelligence`}
                  onClick={() => onInspectSilo(silo)}
                >
                  🔍
                </button>
              ) : null}
            </span>
          );
        })}
      </div>
    );
  }

  return (
    <section aria-label="Intelligence libraries" className="space-y-2 text-xs">
      <h3 className="font-semibold text-ink-900">Intelligence libraries</h3>
      {state === "loading" ? <p className="text-ink-500">Loading intelligence libraries…</p> : null}
      {state === "offline" ? <OfflineUnavailable className="text-xs" /> : null}
      {state === "error" ? (
        <div className="space-y-1">
          <p className="text-denied">Intelligence libraries could not be verified.</p>
          <button type="button" className="text-accent underline" onClick={retry}>
            Retry catalog
          </button>
        </div>
      ) : null}
      {state === "ready" && silos.length === 0 ? (
        <p className="text-ink-500">No intelligence libraries are available for this account.</p>
      ) : null}
      {state === "ready" && silos.length > 0 ? (
        <>
          <ul className="space-y-1">
            {silos.map((silo) => {
              const active = silo.active === true;
              const on = armed.includes(silo.slug);
              return (
                <li key={silo.slug} className="flex items-start justify-between gap-2">
                  <div className="min-w-0">
                    {onInspectSilo ? (
                      <button
                        type="button"
                        className="font-medium text-ink-900 hover:underline"
                        onClick={() => onInspectSilo(silo)}
                      >
                        {silo.name} Inspect →
                      </button>
                    ) : (
                      <span className="font-medium text-ink-900">{silo.name}</span>
                    )}
                    <p className="text-ink-500">
                      {silo.description ||
                        (active ? "Available to Ask Merid" : "Not yet available")}
                    </p>
                  </div>
                  {active ? (
                    <button
                      type="button"
                      aria-pressed={on}
                      onClick={() => toggleSilo(silo.slug)}
                      className={`shrink-0 rounded border px-2 py-0.5 ${on ? "border-accent bg-accent-soft text-accent" : "border-hairline-input"}`}
                    >
                      {on ? "Armed for Ask" : "Arm for Ask"}
                    </button>
                  ) : (
                    <span className="shrink-0 rounded bg-bg-muted px-2 py-0.5 text-ink-500">
                      Unavailable
                    </span>
                  )}
                </li>
              );
            })}
          </ul>
          <p className="text-ink-500">
            Armed libraries give Ask Merid on-demand research tools. They are consulted only when
            the answer calls the library and the completed answer records which libraries ran.
          </p>
        </>
      ) : null}
    </section>
  );
}
