import { X } from "lucide-react";
import { useState } from "react";
import type { SiloRecord } from "../api/types";
import { useDirectives } from "../api/directives";
import { useChatStore } from "../stores/chatStore";

interface SiloInspectorProps {
  open: boolean;
  onClose: () => void;
  silo: SiloRecord | null;
  caseId?: number | string | null;
  onOpenDocument?: (documentId: number | string, document: unknown) => void;
  onAskSilo?: (question: string) => void;
}

type Tab = "intel" | "docs" | "directives";

/** A silo's extracted intelligence, its linked documents and the case's cross-silo directives. */
export function SiloInspector({ open, onClose, silo, caseId, onAskSilo }: SiloInspectorProps) {
  const armed = useChatStore((s) => s.armedSilos);
  const toggleSilo = useChatStore((s) => s.toggleSilo);
  const [tab, setTab] = useState<Tab>("intel");
  const slug = silo?.slug || "general";
  const directivesRead = useDirectives(caseId, open && silo !== null);
  const directives = directivesRead.data ?? [];
  const loading = directivesRead.isFetching;
  if (!open || !silo) return null;
  const name = silo.name || "Intelligence Silo";
  const isArmed = armed.includes(slug);
  const tabs: [Tab, string][] = [
    ["intel", "Extracted Intelligence"],
    ["docs", "Silo Documents (0)"],
    ["directives", `Oralis Directives (${directives.length})`],
  ];

  return (
    <div className="fixed inset-0 z-50 flex justify-end bg-black/30" onClick={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label={name}
        className="flex h-full w-full max-w-md flex-col overflow-y-auto bg-paper p-4 text-sm shadow-xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-start justify-between gap-2">
          <div>
            <h2 className="text-base font-semibold text-ink-900">
              {name}{" "}
              <span className="ml-1 rounded bg-bg-muted px-1.5 py-0.5 text-[11px] font-normal text-ink-600">
                {isArmed ? "Armed for Ask" : "Ready"}
              </span>
            </h2>
            <p className="text-xs text-ink-500">
              {silo.description || "Structured portfolio intelligence library"}
            </p>
          </div>
          <button
            type="button"
            aria-label="Close silo inspector"
            onClick={onClose}
            className="text-ink-600"
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="mt-3 flex items-center gap-3 text-xs text-ink-600">
          <span>0 docs linked</span>
          <span>Status: Operative</span>
          <button
            type="button"
            aria-pressed={isArmed}
            className="rounded border border-hairline-input px-2 py-0.5"
            onClick={() => toggleSilo(slug)}
          >
            {isArmed ? "Armed in Scope" : "Arm Silo"}
          </button>
        </div>
        <div role="tablist" className="mt-3 flex gap-2 border-b border-hairline-pane text-xs">
          {tabs.map(([key, label]) => (
            <button
              key={key}
              role="tab"
              type="button"
              aria-selected={tab === key}
              className={`px-1 pb-1 ${tab === key ? "border-b-2 border-accent text-ink-900" : "text-ink-500"}`}
              onClick={() => setTab(key)}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="mt-3 space-y-3 text-xs" role="tabpanel">
          {tab === "intel" ? (
            <>
              {slug === "brevholt" || slug === "medical" ? (
                <div className="rounded border border-hairline-pane p-2">
                  <p className="font-semibold">Brevholt Provider Risk Crosswalk</p>
                  <p>
                    No individually RICO-flagged physicians linked to this case roster. 1
                    common-scheme cluster monitored.
                  </p>
                </div>
              ) : null}
              <div className="rounded border border-hairline-pane p-2">
                <p className="font-semibold">
                  Silo Extraction Status{" "}
                  <span className="font-normal text-granted">Verified Structured Payload</span>
                </p>
                <p>
                  Target Schema: <code>{`${slug}_intelligence_v8`}</code>
                </p>
                <p>Extraction Engine: Claude 3.5 Sonnet / Oralis</p>
              </div>
              {onAskSilo ? (
                <button
                  type="button"
                  className="rounded bg-accent px-2 py-1 text-accent-fill-foreground"
                  onClick={() => onAskSilo(`Analyze ${name} silo intelligence for this case`)}
                >
                  {`Ask Merid about ${name} intel`}
                </button>
              ) : null}
            </>
          ) : null}
          {tab === "docs" ? (
            <p className="text-ink-500">No source documents linked to this silo yet.</p>
          ) : null}
          {tab === "directives" ? (
            loading ? (
              <p className="text-ink-500">Loading Oralis cross-silo directives…</p>
            ) : directives.length === 0 ? (
              <div>
                <p className="font-semibold">No active directives</p>
                <p className="text-ink-500">
                  Oralis cross-silo directives generated during synthesis will appear here.
                </p>
              </div>
            ) : (
              directives.map((d, i) => (
                <div key={d.id ?? i} className="rounded border border-hairline-pane p-2">
                  <p className="text-ink-500">
                    {d.directive_type || "Directive"} · Priority: {d.priority || "Normal"}
                  </p>
                  <p className="font-semibold">{d.title || d.description}</p>
                  {d.description ? <p>{d.description}</p> : null}
                </div>
              ))
            )
          ) : null}
        </div>
      </div>
    </div>
  );
}
