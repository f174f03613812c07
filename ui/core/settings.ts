/**
 * Build settings of the interface. Every value comes from a `VITE_*` variable at build time
 * (documented in ui/.env.example); an empty or missing variable takes the default given here.
 * `readSettings` is pure so the build configuration (entry document) and the application share
 * one definition.
 */

export type EnvSource = Record<string, string | boolean | undefined>;

export interface IdentityProviderSettings {
  /** Auth0 tenant domain, e.g. "tenant.eu.auth0.com". */
  domain: string;
  /** Auth0 client identifier (32 alphanumeric characters). */
  clientId: string;
  /** API audience in URL form; sent with every authorization request. */
  audience: string;
}

export interface EmailCompletion {
  /** Appended (after "@") to an address typed without "@"; empty turns this rule off. */
  defaultDomain: string;
  /** Bare domain name → suffix appended when the address ends in "@<name>". */
  bareDomainSuffixes: Readonly<Record<string, string>>;
}

export interface Settings {
  /** Origin of the backend service without trailing slash; empty means "derive at run time". */
  apiBaseUrl: string;
  /** Backend origin used when the page runs on the desktop scheme and `apiBaseUrl` is empty. */
  desktopApiBaseUrl: string;
  /** Null when the Auth0 settings are incomplete: Google sign-in is then not offered. */
  identityProvider: IdentityProviderSettings | null;
  makerSiteUrl: string;
  makerLine: string;
  legalNotice: string;
  /** Absolute origin used for the link-preview addresses of the entry document. */
  linkPreviewBaseUrl: string;
  /** Stylesheet address of the public web-font service; empty leaves the link out. */
  webFontCssUrl: string;
  emailCompletion: EmailCompletion;
  /** Lower-case name fragments that mark a case as hot when the record does not say. */
  fallbackHotList: readonly string[];
  /** Lower-case e-mail address of the fixed system administrator account. */
  systemAccountEmail: string;
  /** MCP endpoint address shown to users; empty means "<API base URL>/mcp". */
  mcpEndpointUrl: string;
  mcpDocsUrl: string;
  /** Download addresses of the desktop installers; empty when this installation offers none. */
  desktopInstallerMacUrl: string;
  desktopInstallerWindowsUrl: string;
}

export const DEFAULT_DESKTOP_API_BASE_URL = "http://127.0.0.1:8787";

function text(env: EnvSource, key: string, fallback = ""): string {
  const value = env[key];
  if (typeof value !== "string") return fallback;
  const trimmed = value.trim();
  return trimmed === "" ? fallback : trimmed;
}

function stripTrailingSlashes(value: string): string {
  return value.replace(/\/+$/, "");
}

function list(value: string): string[] {
  return value
    .split(",")
    .map((entry) => entry.trim())
    .filter((entry) => entry !== "");
}

/** Parses "name=suffix,name2=suffix2" into a lookup table; malformed pairs are skipped. */
export function parseSuffixTable(value: string): Record<string, string> {
  const table: Record<string, string> = {};
  for (const pair of list(value)) {
    const at = pair.indexOf("=");
    if (at <= 0) continue;
    const name = pair.slice(0, at).trim().toLowerCase();
    const suffix = pair
      .slice(at + 1)
      .trim()
      .toLowerCase();
    if (name && suffix) table[name] = suffix;
  }
  return table;
}

export function readSettings(env: EnvSource): Settings {
  const domain = text(env, "VITE_AUTH0_DOMAIN");
  const clientId = text(env, "VITE_AUTH0_CLIENT_ID");
  const audience = text(env, "VITE_AUTH0_AUDIENCE");
  return {
    apiBaseUrl: stripTrailingSlashes(text(env, "VITE_API_BASE_URL")),
    desktopApiBaseUrl: stripTrailingSlashes(
      text(env, "VITE_DESKTOP_API_BASE_URL", DEFAULT_DESKTOP_API_BASE_URL),
    ),
    identityProvider: domain && clientId ? { domain, clientId, audience } : null,
    makerSiteUrl: text(env, "VITE_MAKER_SITE_URL"),
    makerLine: text(env, "VITE_MAKER_LINE", "Built by Merid Intelligence"),
    legalNotice: text(env, "VITE_LEGAL_NOTICE", "© Merid Intelligence. All rights reserved."),
    linkPreviewBaseUrl: stripTrailingSlashes(text(env, "VITE_LINK_PREVIEW_BASE_URL")),
    webFontCssUrl: text(env, "VITE_WEBFONT_CSS_URL"),
    emailCompletion: {
      defaultDomain: text(env, "VITE_SIGNIN_DEFAULT_EMAIL_DOMAIN").toLowerCase().replace(/^@/, ""),
      bareDomainSuffixes: parseSuffixTable(text(env, "VITE_SIGNIN_BARE_DOMAIN_SUFFIXES")),
    },
    fallbackHotList: list(text(env, "VITE_FALLBACK_HOT_LIST")).map((s) => s.toLowerCase()),
    // The demo store's system account unless the build names another.
    systemAccountEmail: text(env, "VITE_SYSTEM_ACCOUNT_EMAIL", "admin@merid.example").toLowerCase(),
    mcpEndpointUrl: stripTrailingSlashes(text(env, "VITE_MCP_ENDPOINT_URL")),
    mcpDocsUrl: text(env, "VITE_MCP_DOCS_URL"),
    desktopInstallerMacUrl: text(env, "VITE_DESKTOP_INSTALLER_MAC_URL"),
    desktopInstallerWindowsUrl: text(env, "VITE_DESKTOP_INSTALLER_WINDOWS_URL"),
  };
}

/** The settings this build was made with. */
export const settings: Settings = readSettings(import.meta.env ?? {});

interface PageLocation {
  protocol: string;
  origin: string;
}

/**
 * Backend origin for a page: the configured value; else the page's own origin when it is served
 * over http(s); else (desktop scheme) the desktop default.
 */
export function resolveApiBaseUrl(s: Settings, page: PageLocation | undefined): string {
  if (s.apiBaseUrl) return s.apiBaseUrl;
  if (page && (page.protocol === "http:" || page.protocol === "https:")) return page.origin;
  return s.desktopApiBaseUrl;
}

/** Backend origin of this page (no trailing slash). */
export function apiBaseUrl(): string {
  return resolveApiBaseUrl(settings, typeof window === "undefined" ? undefined : window.location);
}

/** Absolute address of a backend path that begins "/api/". */
export function apiUrl(path: string): string {
  return `${apiBaseUrl()}${path}`;
}

export function mcpEndpointUrl(): string {
  return settings.mcpEndpointUrl || `${apiBaseUrl()}/mcp`;
}
