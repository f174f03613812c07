import { RefreshCw } from "lucide-react";
import { useSiloHealth, type SiloProbe } from "../../api/siloHealth";
import { BUTTON, LoadFailure, Section } from "./Section";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** A probe's detail: text as it is, a record as "name value" pairs joined by " · ". */
export function siloDetailText(detail: SiloProbe["detail"]): string {
  if (typeof detail === "string") return detail || "—";
  if (detail && typeof detail === "object") {
    const parts = Object.entries(detail).map(([name, value]) => `${name} ${String(value)}`);
    return parts.length > 0 ? parts.join(" · ") : "—";
  }
  return "—";
}

/** The live probe of every active intelligence silo, on opening and on demand. */
export function SiloHealthSection() {
  const health = useSiloHealth();
  const result = health.data;
  const allHealthy =
    result !== undefined && result.checked > 0 && result.healthy === result.checked;
  return (
    <Section
      title="Silo health"
      aside={
        <>
          {result ? (
            <span
              data-testid="silo-health-count"
              className={`text-sm font-medium ${allHealthy ? "text-granted" : "text-denied"}`}
            >
              {result.healthy}/{result.checked} healthy
            </span>
          ) : null}
          <button
            type="button"
            className={`${BUTTON} ml-auto`}
            disabled={health.isFetching}
            onClick={() => void health.refetch()}
          >
            <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
            Refresh
          </button>
        </>
      }
    >
      <p className="text-sm text-ink-600">
        Live probe of every active intelligence silo — the same check the upkeep workflow runs on
        its cron, on demand.
      </p>
      {health.isPending && health.isFetching ? (
        <p role="status" className="text-sm text-ink-500">
          Checking silos…
        </p>
      ) : health.isError ? (
        <LoadFailure
          text={`Could not check silo health: ${messageOf(health.error)}`}
          onRetry={() => void health.refetch()}
        />
      ) : result && result.silos.length === 0 ? (
        <p className="text-sm text-ink-600">No active silos.</p>
      ) : result ? (
        <table className="w-full text-left text-sm">
          <thead className="text-xs text-ink-500">
            <tr>
              <th className="py-1 font-medium">Silo</th>
              <th className="py-1 font-medium">Connector</th>
              <th className="py-1 font-medium">Status</th>
              <th className="py-1 font-medium">Detail</th>
            </tr>
          </thead>
          <tbody>
            {result.silos.map((silo, i) => (
              <tr key={`${silo.slug}-${i}`} className="border-t border-hairline-pane align-top">
                <td className="py-1.5 font-mono text-xs text-ink-900">{silo.slug}</td>
                <td className="py-1.5 text-ink-700">{silo.connector ?? "—"}</td>
                <td
                  className={`py-1.5 font-medium ${silo.ok === true ? "text-granted" : "text-denied"}`}
                >
                  {silo.ok === true ? "OK" : "FAIL"}
                </td>
                <td className="py-1.5 text-ink-700">
                  {siloDetailText(silo.detail)}
                  {silo.warning ? <p className="text-xs text-denied">{silo.warning}</p> : null}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : null}
    </Section>
  );
}
