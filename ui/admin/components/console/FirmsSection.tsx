import { useState } from "react";
import { toast } from "sonner";
import { ApiError } from "@/core/api/ApiError";
import { useCreateFirm, useFirms } from "../../api/firms";
import { messageOf } from "../../utils/messageOf";
import { CountBadge, INPUT, LoadFailure, PRIMARY, Section } from "./Section";

/** Defense firms with their live member and case counts, and the creation of one more. */
export function FirmsSection() {
  const firms = useFirms();
  const create = useCreateFirm();
  const [name, setName] = useState("");
  const trimmed = name.trim();

  const add = async () => {
    if (trimmed === "" || create.isPending) return;
    try {
      await create.mutateAsync(trimmed);
      toast.success(`Firm “${trimmed}” created`);
      setName("");
    } catch (error) {
      if (error instanceof ApiError && error.status === 409) {
        toast.error(`A firm named “${trimmed}” already exists`);
      } else {
        toast.error(`Could not create firm: ${messageOf(error)}`);
      }
    }
  };

  const rows = firms.data ?? [];
  return (
    <Section title="Firms" aside={firms.data ? <CountBadge n={rows.length} /> : null}>
      {firms.isError ? (
        <LoadFailure
          text={`Could not load firms: ${messageOf(firms.error)}`}
          onRetry={() => void firms.refetch()}
        />
      ) : firms.isPending ? (
        <p role="status" className="text-sm text-ink-500">
          Loading firms…
        </p>
      ) : rows.length === 0 ? (
        <p className="text-sm text-ink-600">No defense firms yet — add one below.</p>
      ) : (
        <table className="w-full text-left text-sm">
          <thead className="text-xs text-ink-500">
            <tr>
              {["Firm", "Members", "Cases", "Status"].map((label) => (
                <th key={label} className="py-1 pr-3 font-medium">
                  {label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((firm) => (
              <tr key={firm.id} className="border-t border-hairline-pane">
                <td className="py-1.5 pr-3 text-ink-900">{firm.name}</td>
                <td className="py-1.5 pr-3 text-ink-700">{firm.member_count ?? 0}</td>
                <td className="py-1.5 pr-3 text-ink-700">{firm.case_count ?? 0}</td>
                <td
                  className={`py-1.5 pr-3 ${firm.is_active === false ? "text-ink-500" : "text-granted"}`}
                >
                  {firm.is_active === false ? "Inactive" : "Active"}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <form
        className="flex flex-wrap gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <input
          aria-label="New firm name"
          placeholder="New firm name…"
          value={name}
          onChange={(event) => setName(event.target.value)}
          className={`${INPUT} min-w-64`}
        />
        <button type="submit" className={PRIMARY} disabled={trimmed === "" || create.isPending}>
          Add firm
        </button>
      </form>
    </Section>
  );
}
