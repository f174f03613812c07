/** The case page's state held in its address: tab, sidecar, pinned documents, Documents view. */

export const TABS = ["Overview", "Modules", "Documents", "Docket", "Defense", "Coverage"] as const;
export type TabLabel = (typeof TABS)[number];

export const SIDECAR_MODES = ["ask", "intel", "preview", "corr"] as const;
export type SidecarMode = (typeof SIDECAR_MODES)[number];

export const DOCS_VIEWS = ["folders", "timeline", "list", "intake"] as const;
export type DocsView = (typeof DOCS_VIEWS)[number];

export interface WorkspaceUrlState {
  tab: TabLabel;
  sidecar: SidecarMode | null;
  docs: number[];
  docsView: DocsView;
  docsQuery: string;
}

function oneOf<T extends string>(values: readonly T[], value: string | null): T | null {
  return value !== null && (values as readonly string[]).includes(value) ? (value as T) : null;
}

export function parseTab(value: string | null): TabLabel {
  return oneOf(TABS, value) ?? "Overview";
}

/** The open mode: a valid `sidecar`, else `ask` when the older `chat=1` form is present. */
export function parseSidecar(params: URLSearchParams): SidecarMode | null {
  const mode = oneOf(SIDECAR_MODES, params.get("sidecar"));
  if (mode) return mode;
  return params.get("chat") === "1" ? "ask" : null;
}

/**
 * Pinned documents from every `doc` parameter: split at commas, trimmed, decimal digits only,
 * positive safe integers; the first occurrence of a duplicate wins.
 */
export function parseDocs(values: readonly string[]): number[] {
  const out: number[] = [];
  for (const value of values) {
    for (const piece of value.split(",")) {
      const text = piece.trim();
      if (!/^[0-9]+$/.test(text)) continue;
      const id = Number(text);
      if (!Number.isSafeInteger(id) || id <= 0 || out.includes(id)) continue;
      out.push(id);
    }
  }
  return out;
}

export function readWorkspaceUrl(params: URLSearchParams): WorkspaceUrlState {
  return {
    tab: parseTab(params.get("tab")),
    sidecar: parseSidecar(params),
    docs: parseDocs(params.getAll("doc")),
    docsView: oneOf(DOCS_VIEWS, params.get("docs_view")) ?? "folders",
    docsQuery: params.get("docs_query") ?? "",
  };
}

function copy(params: URLSearchParams): URLSearchParams {
  return new URLSearchParams(params);
}

function setDocs(next: URLSearchParams, docs: readonly number[]): void {
  next.delete("doc");
  for (const id of docs) next.append("doc", String(id));
}

/** Choosing Overview removes `tab`. */
export function withTab(params: URLSearchParams, tab: TabLabel): URLSearchParams {
  const next = copy(params);
  if (tab === "Overview") next.delete("tab");
  else next.set("tab", tab);
  return next;
}

/**
 * Writes the sidecar state; `chat` always goes. Closing (mode null) also drops every `doc`;
 * `docs`, when given, replaces the pinned documents.
 */
export function withSidecar(
  params: URLSearchParams,
  mode: SidecarMode | null,
  docs?: readonly number[],
): URLSearchParams {
  const next = copy(params);
  next.delete("chat");
  if (mode === null) {
    next.delete("sidecar");
    next.delete("doc");
    return next;
  }
  next.set("sidecar", mode);
  if (docs) setDocs(next, docs);
  return next;
}

export function withDocs(params: URLSearchParams, docs: readonly number[]): URLSearchParams {
  const next = copy(params);
  setDocs(next, docs);
  return next;
}

export function withDocsView(params: URLSearchParams, view: DocsView): URLSearchParams {
  const next = copy(params);
  next.set("docs_view", view);
  return next;
}

/** An empty search text removes `docs_query`. */
export function withDocsQuery(params: URLSearchParams, query: string): URLSearchParams {
  const next = copy(params);
  if (query === "") next.delete("docs_query");
  else next.set("docs_query", query);
  return next;
}
