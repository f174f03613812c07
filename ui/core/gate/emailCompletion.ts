import type { EmailCompletion } from "../settings";

/**
 * The sign-in address: trimmed, lower-cased, then completed by the table: without "@" the default
 * domain is appended; "name@<bare>" gets the bare name's configured suffix.
 */
export function completeEmail(raw: string, table: EmailCompletion): string {
  const email = raw.trim().toLowerCase();
  if (!email) return email;
  const at = email.lastIndexOf("@");
  if (at < 0) return table.defaultDomain ? `${email}@${table.defaultDomain}` : email;
  const domain = email.slice(at + 1);
  const suffix = Object.prototype.hasOwnProperty.call(table.bareDomainSuffixes, domain)
    ? table.bareDomainSuffixes[domain]
    : undefined;
  if (!suffix) return email;
  return `${email}${suffix.startsWith(".") ? suffix : `.${suffix}`}`;
}

/** Identity-provider messages that mean only "the widget did not load" and are not shown. */
export function isIgnorableIdentityError(message: string | undefined): boolean {
  return !message || /^\s*(error:\s*)?load failed\.?\s*$/i.test(message);
}
