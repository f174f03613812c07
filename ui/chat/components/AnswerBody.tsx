import { createContext, useContext, useMemo, type ReactNode } from "react";
import Markdown, { type Components } from "react-markdown";
import {
  buildCitationLookup,
  lookupMention,
  mentionLabel,
  mentionTooltip,
  splitMentions,
  type CitationLookup,
  type DocMention,
} from "../utils/citationMentions";
import type { CitationRecord } from "../utils/evidenceTrace";
import { markdownClass, remarkPlugins } from "./markdown";

export type DocClick = (documentId: number | string, citation: CitationRecord) => void;

interface CitationContextValue {
  lookup: CitationLookup;
  onDocClick?: DocClick;
  active: boolean;
}

const CitationContext = createContext<CitationContextValue | null>(null);

function CitationButton({ mention }: { mention: DocMention }) {
  const context = useContext(CitationContext);
  const found = context ? lookupMention(context.lookup, mention) : null;
  return (
    <button
      type="button"
      title={mentionTooltip(found)}
      data-citation
      className="mx-0.5 inline-flex items-center rounded border border-accent-soft-border bg-accent-wash px-1 font-mono text-[11px] text-accent hover:bg-accent-soft"
      onClick={(event) => {
        event.stopPropagation();
        context?.onDocClick?.(mention.document_id, found ?? { ...mention });
      }}
    >
      {mentionLabel(mention)}
    </button>
  );
}

function withCitations(children: ReactNode): ReactNode {
  const mapOne = (child: ReactNode, index: number): ReactNode => {
    if (typeof child !== "string") return child;
    const pieces = splitMentions(child);
    if (pieces.length === 1 && pieces[0].kind === "text") return child;
    return pieces.map((piece, i) =>
      piece.kind === "text" ? (
        <span key={`${index}-${i}`}>{piece.text}</span>
      ) : (
        <span key={`${index}-${i}`}>
          {piece.mentions.map((m, j) => (
            <span key={j}>
              {j > 0 ? " " : null}
              <CitationButton mention={m} />
            </span>
          ))}
        </span>
      ),
    );
  };
  return Array.isArray(children) ? children.map(mapOne) : mapOne(children, 0);
}

function Cited({ children }: { children: ReactNode }) {
  const context = useContext(CitationContext);
  return <>{context?.active ? withCitations(children) : children}</>;
}

function Plain({ children }: { children: ReactNode }) {
  const context = useContext(CitationContext);
  if (!context) return <>{children}</>;
  return (
    <CitationContext.Provider value={{ ...context, active: false }}>
      {children}
    </CitationContext.Provider>
  );
}

const heading =
  (Tag: "h1" | "h2" | "h3" | "h4" | "h5" | "h6"): Components["h1"] =>
  ({ children }) => (
    <Tag>
      <Plain>{children}</Plain>
    </Tag>
  );

const components: Components = {
  p: ({ children }) => (
    <p>
      <Cited>{children}</Cited>
    </p>
  ),
  li: ({ children, className }) => (
    <li className={className}>
      <Cited>{children}</Cited>
    </li>
  ),
  strong: ({ children }) => (
    <strong>
      <Cited>{children}</Cited>
    </strong>
  ),
  em: ({ children }) => (
    <em>
      <Cited>{children}</Cited>
    </em>
  ),
  h1: heading("h1"),
  h2: heading("h2"),
  h3: heading("h3"),
  h4: heading("h4"),
  h5: heading("h5"),
  h6: heading("h6"),
  td: ({ children }) => (
    <td>
      <Plain>{children}</Plain>
    </td>
  ),
  th: ({ children }) => (
    <th>
      <Plain>{children}</Plain>
    </th>
  ),
  a: ({ children, href }) => (
    <a href={href} target="_blank" rel="noreferrer noopener">
      <Plain>{children}</Plain>
    </a>
  ),
  code: ({ children, className }) => (
    <code className={className}>
      <Plain>{children}</Plain>
    </code>
  ),
};

interface AnswerBodyProps {
  text: string;
  citations?: readonly CitationRecord[];
  onDocClick?: DocClick;
}

/** A finished answer: Markdown with its "[Doc #…]" references as buttons that open the source. */
export function AnswerBody({ text, citations, onDocClick }: AnswerBodyProps) {
  const lookup = useMemo(() => buildCitationLookup(citations), [citations]);
  const value = useMemo(() => ({ lookup, onDocClick, active: true }), [lookup, onDocClick]);
  return (
    <div className={markdownClass}>
      <CitationContext.Provider value={value}>
        <Markdown remarkPlugins={remarkPlugins} components={components}>
          {text}
        </Markdown>
      </CitationContext.Provider>
    </div>
  );
}
