import type { ApplicationSnapshot } from "@/cases/workspace/utils/snapshot";
import { currentLawLine } from "@/cases/workspace/utils/snapshot";
import { chipClass } from "./tones";

/** The law the snapshot cites, each with its official-source status, and the current-law line. */
export function SnapshotLaw({ snapshot }: { snapshot: ApplicationSnapshot }) {
  const law = snapshot.memo_projection?.law;
  const refs = Array.isArray(law?.authority_refs) ? law.authority_refs : [];
  const authorities = snapshot.source_index?.authorities ?? {};
  return (
    <section className="text-xs text-ink-700">
      <h4 className="mb-1 font-semibold text-ink-900">Law</h4>
      {refs.length === 0 ? (
        <p>No authority references in this snapshot.</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {refs.map((ref) => {
            const authority = authorities[ref];
            const binding = authority?.official_source_binding;
            const status = binding?.official_source_status;
            const gap = binding?.official_source_gap;
            return (
              <li key={ref} className="flex flex-wrap items-center gap-1.5">
                <span>
                  {authority?.caption ? `${authority.caption}, ` : ""}
                  {binding?.official_reporter_citation || authority?.citation || ref}
                </span>
                {status === "available" && binding?.official_source_uri ? (
                  <a
                    href={binding.official_source_uri}
                    target="_blank"
                    rel="noreferrer noopener"
                    className="text-accent underline"
                  >
                    official source
                  </a>
                ) : status === "gap" ? (
                  <>
                    <span className={chipClass("warn")}>Official source gap</span>
                    <span className="text-ink-500">
                      {gap?.code ? gap.code.replace(/_/g, " ") : "no online official source"}
                      {gap?.checked_at ? ` · checked ${gap.checked_at}` : ""}
                    </span>
                    {gap?.catalog_uri ? (
                      <a
                        href={gap.catalog_uri}
                        target="_blank"
                        rel="noreferrer noopener"
                        className="text-accent underline"
                      >
                        official catalog
                      </a>
                    ) : null}
                  </>
                ) : status ? (
                  <span className="text-ink-500">{status}</span>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      <p className="mt-1.5 text-ink-600">{currentLawLine(law?.current_law_status)}</p>
    </section>
  );
}
