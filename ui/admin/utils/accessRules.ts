import { captionDisplay } from "@/core/cases/captionDisplay";
import type { AccessUser, AccountSetup, LinkPurpose } from "../api/users";

export interface CaseChoice {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
}

const filled = (text: string | null | undefined) => (text ?? "").trim() !== "";

/** A case's name in the access lists: its caption, else the claimant, else "Case #<id>". */
export function listCaption(c: CaseChoice): string {
  if (filled(c.case_caption)) return captionDisplay(c.case_caption);
  if (filled(c.claimant_name)) return captionDisplay(c.claimant_name);
  return `Case #${c.id}`;
}

/** Cases whose caption holds the trimmed filter in any letter case, or whose id contains it. */
export function filterCases<T extends CaseChoice>(cases: readonly T[], filter: string): T[] {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return [...cases];
  return cases.filter(
    (c) => listCaption(c).toLowerCase().includes(needle) || String(c.id).includes(needle),
  );
}

/** The identifiers a grant save sends, in ascending numeric order. */
export const sortedIds = (ids: Iterable<number>) => [...ids].sort((a, b) => a - b);

/** What a user row lets the signed-in administrator do to that user. */
export interface RowRules {
  /** The administrator's own row: no role change, deactivation or removal. */
  own: boolean;
  /** The fixed system administrator: no set-up links, no removal. */
  system: boolean;
}

export function rowRules(
  user: Pick<AccessUser, "id" | "email">,
  me: { id: string | number; email?: string | null },
  systemAccountEmail: string,
): RowRules {
  const email = (user.email ?? "").toLowerCase();
  return {
    own: String(user.id) === String(me.id),
    system: systemAccountEmail !== "" && email === systemAccountEmail.toLowerCase(),
  };
}

/** Users with a password get a reset link; the others are invited to set one. */
export const linkPurpose = (user: Pick<AccessUser, "password_login">): LinkPurpose =>
  user.password_login ? "password_reset" : "invite";

export const wasSent = (setup: AccountSetup | undefined | null) =>
  setup?.delivery_status === "sent";

/** The hand-off text: the service's own, else one built from the set-up address. */
export function handoffText(email: string, setup: AccountSetup, origin: string): string {
  if (filled(setup.email_text)) return setup.email_text!;
  return [
    "Your Merid account is ready.",
    "",
    `Finish setup: ${filled(setup.url) ? setup.url : origin}`,
    `Sign-in email: ${email}`,
    "",
    "This secure link is single-use.",
  ].join("\n");
}
