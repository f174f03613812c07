export type Role = "admin" | "attorney" | "cfo" | "viewer";

/** Role groups that guard the surfaces. */
export const ROLE_GROUPS = {
  cases: ["admin", "attorney", "viewer"],
  work: ["admin", "attorney"],
  reports: ["admin", "attorney", "cfo"],
  account: ["admin", "attorney", "cfo", "viewer"],
} as const satisfies Record<string, readonly Role[]>;

/** Where a role lands after sign-in; null when the role has no surface. */
export function landingRouteFor(role: Role | null | undefined): "/reports" | "/cases" | null {
  if (role === "cfo") return "/reports";
  if (role && (ROLE_GROUPS.cases as readonly string[]).includes(role)) return "/cases";
  return null;
}

export interface NavItem {
  label: string;
  to: string;
}

const ALL_NAV: readonly NavItem[] = [
  { label: "Cases", to: "/cases" },
  { label: "Chat", to: "/chat" },
  { label: "Pipeline", to: "/pipeline" },
  { label: "Reports (Beta)", to: "/reports" },
];

/** Navigation items shown to a role, in display order. */
export function navItemsFor(role: Role | null | undefined): NavItem[] {
  switch (role) {
    case "admin":
    case "attorney":
      return [...ALL_NAV];
    case "viewer":
      return ALL_NAV.filter((item) => item.to === "/cases");
    case "cfo":
      return ALL_NAV.filter((item) => item.to === "/reports");
    default:
      return [];
  }
}

/** A nav item is emphasised while the path is its target or lies below it. */
export function isNavActive(itemPath: string, pathname: string): boolean {
  return pathname === itemPath || pathname.startsWith(`${itemPath}/`);
}

/** Write controls show only once the me record has loaded with role admin or attorney. */
export function readOnlyState(
  role: Role | null | undefined,
  loading: boolean,
): { readOnly: boolean; roleLoading: boolean } {
  return { readOnly: loading || !(role === "admin" || role === "attorney"), roleLoading: loading };
}

/** Role badge text of the account menu. */
export function roleBadge(role: Role | null | undefined): string {
  if (role === "admin") return "Enterprise admin";
  return role ?? "Member";
}

/** Label of the settings link: the account group except viewers sees the full settings. */
export function settingsLabel(role: Role | null | undefined): string {
  return role === "admin" || role === "attorney" || role === "cfo"
    ? "Account & settings"
    : "Account";
}
