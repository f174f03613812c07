import { useEffect, useRef, useState, type ReactNode } from "react";
import { useMe } from "@/core/session/me";
import { useFirms } from "../api/firms";
import { useAccessUsers, type AccessUser } from "../api/users";
import { messageOf } from "../utils/messageOf";
import { AdminHeader } from "./console/AdminHeader";
import { CaseAccessSection, FIRM_TEXTS, USER_TEXTS } from "./console/CaseAccessSection";
import { FirmsSection } from "./console/FirmsSection";
import { OperatorKeysSection, UserKeysSection, type KeyTarget } from "./console/KeySections";
import {
  SECTION_FILTERS,
  visibleSections,
  type ConsoleSection,
  type SectionFilter,
} from "./console/sections";
import { LoadFailure } from "./console/Section";
import { SiloHealthSection } from "./console/SiloHealthSection";
import { SubmissionsSection } from "./console/SubmissionsSection";
import { UsersSection } from "./console/UsersSection";

const ownerLabel = (user: AccessUser) =>
  user.full_name ? `${user.full_name} — ${user.email}` : user.email;

/** The administration page: submissions, firms and users, keys, silo health and case access. */
export function AdminView() {
  const { me, isLoading } = useMe();
  const admin = me?.role === "admin";
  const firms = useFirms(admin);
  const [filter, setFilter] = useState<SectionFilter>("all");
  const [keyTarget, setKeyTarget] = useState<KeyTarget | null>(null);
  const keysSection = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (keyTarget) keysSection.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });
  }, [keyTarget]);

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

  const firmList = firms.data ?? [];
  const SECTIONS: Readonly<Record<ConsoleSection, () => ReactNode>> = {
    submissions: () => <SubmissionsSection />,
    firms: () => <FirmsSection />,
    users: () => (
      <UsersSection
        me={me}
        firms={firmList}
        onKeys={(user) => {
          // The keys section must be on the page to be scrolled to.
          if (!visibleSections(filter).includes("user-keys")) setFilter("all");
          setKeyTarget((last) => ({
            userId: user.id,
            email: user.email,
            nonce: (last?.nonce ?? 0) + 1,
          }));
        }}
      />
    ),
    "user-keys": () => <UserKeysSection ref={keysSection} target={keyTarget} />,
    "operator-keys": () => <OperatorKeysSection />,
    "silo-health": () => <SiloHealthSection />,
    "firm-cases": () => (
      <CaseAccessSection
        owner="firm"
        texts={FIRM_TEXTS}
        owners={firmList.map((f) => ({ id: f.id, label: f.name ?? `Firm #${f.id}` }))}
      />
    ),
    "user-cases": () => <UserCaseAccess />,
  };

  return (
    <div className="mx-auto flex w-full max-w-7xl flex-col gap-6 px-6 py-10">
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

/** Direct grants of one user; the users are read when the section opens. */
function UserCaseAccess() {
  const users = useAccessUsers();
  return (
    <CaseAccessSection
      owner="user"
      texts={USER_TEXTS}
      owners={(users.data ?? []).map((u) => ({ id: u.id, label: ownerLabel(u) }))}
      ownersFailure={
        users.isError ? (
          <LoadFailure
            text={`Could not load users: ${messageOf(users.error)}`}
            onRetry={() => void users.refetch()}
          />
        ) : null
      }
    />
  );
}
