import { useState, type ReactNode } from "react";
import { useMe } from "@/core/session/me";
import { useFirms } from "../api/firms";
import { AdminHeader } from "./console/AdminHeader";
import { PendingSection } from "./console/Section";
import {
  SECTION_FILTERS,
  visibleSections,
  type ConsoleSection,
  type SectionFilter,
} from "./console/sections";
import { SiloHealthSection } from "./console/SiloHealthSection";
import { SubmissionsSection } from "./console/SubmissionsSection";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The administration page: submissions, firms and users, keys, silo health and case access. */
export function AdminView() {
  const { me, isLoading } = useMe();
  const admin = me?.role === "admin";
  const firms = useFirms(admin);
  const [filter, setFilter] = useState<SectionFilter>("all");

  if (isLoading) {
    return (
      <p role="status" className="px-6 py-10 text-sm text-ink-500">
        Loading admin console…
      </p>
    );
  }
  if (!admin) {
    return <p className="px-6 py-10 text-sm text-ink-700">Management access required.</p>;
  }

  const firmsFailure = firms.isError ? (
    <p role="alert" className="text-sm text-denied">
      Could not load firms: {messageOf(firms.error)}
    </p>
  ) : null;

  const SECTIONS: Readonly<Record<ConsoleSection, () => ReactNode>> = {
    submissions: () => <SubmissionsSection />,
    firms: () => <PendingSection title="Firms" note={firmsFailure} />,
    users: () => <PendingSection title="Users" />,
    "user-keys": () => <PendingSection title="User API keys" />,
    "operator-keys": () => <PendingSection title="Operator keys" />,
    "silo-health": () => <SiloHealthSection />,
    "firm-cases": () => <PendingSection title="Firm case assignments" />,
    "user-cases": () => <PendingSection title="User case access" />,
  };

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-6 py-10">
      <AdminHeader firmCount={firms.data ? firms.data.length : null} email={me.email ?? ""} />
      <div role="group" aria-label="Sections" className="flex flex-wrap gap-1.5">
        {SECTION_FILTERS.map(([value, label]) => (
          <button
            key={value}
            type="button"
            aria-pressed={filter === value}
            onClick={() => setFilter(value)}
            className={`rounded-full border px-3 py-1 text-sm font-medium ${
              filter === value
                ? "border-ink-900 bg-ink-900 text-ink-fill-foreground"
                : "border-paper-border-strong text-ink-800 hover:bg-bg-hover"
            }`}
          >
            {label}
          </button>
        ))}
      </div>
      {visibleSections(filter).map((name) => (
        <div key={name} data-section={name}>
          {SECTIONS[name]()}
        </div>
      ))}
    </div>
  );
}
