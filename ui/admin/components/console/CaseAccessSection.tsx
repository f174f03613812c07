import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { useAdminCaseList } from "../../api/adminCases";
import { useGrantedCases, useSaveGrantedCases, type GrantOwner } from "../../api/caseGrants";
import { filterCases, listCaption, sortedIds } from "../../utils/accessRules";
import { messageOf } from "../../utils/messageOf";
import { INPUT, LoadFailure, PRIMARY, Section } from "./Section";

export interface GrantOwnerChoice {
  id: number | string;
  label: string;
}

/** The texts that tell a firm's assignments from a user's direct grants. */
export interface CaseAccessTexts {
  title: string;
  ownerListName: string;
  ownerPlaceholder: string;
  noOwner: string;
  filterName: string;
  loading: string;
  loadFailure: string;
  counted: string;
  save: string;
  saved: string;
  saveFailure: string;
}

export const FIRM_TEXTS: CaseAccessTexts = {
  title: "Case assignments",
  ownerListName: "Assignment firm",
  ownerPlaceholder: "Select a firm…",
  noOwner: "Select a firm to manage which cases its members can see.",
  filterName: "Filter cases",
  loading: "Loading case assignments…",
  loadFailure: "Could not load assignments",
  counted: "assigned",
  save: "Save assignments",
  saved: "Assignments saved",
  saveFailure: "Could not save assignments",
};

export const USER_TEXTS: CaseAccessTexts = {
  title: "User case access",
  ownerListName: "Access user",
  ownerPlaceholder: "Select a user…",
  noOwner: "Select a user to grant them specific cases directly.",
  filterName: "Filter user cases",
  loading: "Loading user case access…",
  loadFailure: "Could not load grants",
  counted: "granted",
  save: "Save case access",
  saved: "Case access saved",
  saveFailure: "Could not save case access",
};

/**
 * Which cases a firm's members, or one user directly, may see. The ticked set belongs to the
 * owner shown: choosing another discards it, and an answer for an earlier owner never lands in it.
 */
export function CaseAccessSection({
  owner,
  owners,
  texts,
  ownersFailure,
}: {
  owner: GrantOwner;
  owners: readonly GrantOwnerChoice[];
  texts: CaseAccessTexts;
  ownersFailure?: ReactNode;
}) {
  const cases = useAdminCaseList();
  // The chosen owner's id as text, as the list holds it.
  const [ownerId, setOwnerId] = useState<string | null>(null);
  const [draft, setDraft] = useState<{ ownerId: string; ids: Set<number> } | null>(null);
  const [filter, setFilter] = useState("");
  const granted = useGrantedCases(owner, ownerId);
  const save = useSaveGrantedCases(owner);

  const selected: ReadonlySet<number> | null =
    draft && draft.ownerId === ownerId
      ? draft.ids
      : granted.data && ownerId !== null
        ? new Set(granted.data)
        : null;

  const choose = (value: string) => {
    setDraft(null);
    save.reset();
    setOwnerId(value === "" ? null : value);
  };

  const toggle = (caseId: number) => {
    if (ownerId === null || selected === null) return;
    const ids = new Set(selected);
    if (ids.has(caseId)) ids.delete(caseId);
    else ids.add(caseId);
    setDraft({ ownerId, ids });
  };

  const submit = async () => {
    if (ownerId === null || selected === null || save.isPending) return;
    try {
      const result = await save.mutateAsync({ id: ownerId, caseIds: sortedIds(selected) });
      toast.success(`${texts.saved} — ${result.added ?? 0} added, ${result.removed ?? 0} removed`);
    } catch (error) {
      toast.error(`${texts.saveFailure}: ${messageOf(error)}`);
    }
  };

  const all = cases.data ?? [];
  const shown = filterCases(all, filter);
  const loading = ownerId !== null && (cases.isPending || granted.isPending);

  return (
    <Section title={texts.title}>
      {ownersFailure}
      {cases.isError ? (
        <LoadFailure
          text={`Could not load cases: ${messageOf(cases.error)}`}
          onRetry={() => void cases.refetch()}
        />
      ) : null}
      <div className="flex flex-wrap items-center gap-3">
        <select
          aria-label={texts.ownerListName}
          value={ownerId ?? ""}
          onChange={(event) => choose(event.target.value)}
          className={`${INPUT} min-w-64`}
        >
          <option value="">{texts.ownerPlaceholder}</option>
          {owners.map((o) => (
            <option key={o.id} value={String(o.id)}>
              {o.label}
            </option>
          ))}
        </select>
        {selected !== null && cases.data ? (
          <span className="text-sm text-ink-600" data-testid={`${owner}-grant-count`}>
            {selected.size} of {all.length} cases {texts.counted}
          </span>
        ) : null}
      </div>
      {ownerId === null ? (
        <p className="text-sm text-ink-600">{texts.noOwner}</p>
      ) : loading ? (
        <p role="status" className="text-sm text-ink-500">
          {texts.loading}
        </p>
      ) : granted.isError ? (
        <LoadFailure
          text={`${texts.loadFailure}: ${messageOf(granted.error)}`}
          onRetry={() => void granted.refetch()}
        />
      ) : selected !== null ? (
        <>
          <input
            aria-label={texts.filterName}
            placeholder="Filter cases…"
            value={filter}
            onChange={(event) => setFilter(event.target.value)}
            className={`${INPUT} max-w-sm`}
          />
          {all.length === 0 ? (
            <p className="text-sm text-ink-600">No cases in the portfolio.</p>
          ) : shown.length === 0 ? (
            <p className="text-sm text-ink-600">No cases match the filter.</p>
          ) : (
            <ul className="grid max-h-80 grid-cols-1 gap-1 overflow-y-auto sm:grid-cols-2">
              {shown.map((c) => (
                <li key={c.id}>
                  <label className="flex items-center gap-2 rounded px-1.5 py-1 text-sm text-ink-800 hover:bg-bg-hover">
                    <input
                      type="checkbox"
                      checked={selected.has(c.id)}
                      onChange={() => toggle(c.id)}
                    />
                    <span className="truncate">{listCaption(c)}</span>
                    <span className="ml-auto font-mono text-xs text-ink-500">#{c.id}</span>
                  </label>
                </li>
              ))}
            </ul>
          )}
          <div>
            <button
              type="button"
              className={PRIMARY}
              disabled={save.isPending}
              onClick={() => void submit()}
            >
              {texts.save}
            </button>
          </div>
        </>
      ) : null}
    </Section>
  );
}
