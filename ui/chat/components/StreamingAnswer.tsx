import { memo, useRef } from "react";
import Markdown from "react-markdown";
import { StreamingSplitter } from "../utils/fenceScan";
import { markdownClass, remarkPlugins } from "./markdown";

/** A committed block: drawn once, redrawn only if its text changes. */
const CommittedBlock = memo(function CommittedBlock({ text }: { text: string }) {
  return <Markdown remarkPlugins={remarkPlugins}>{text}</Markdown>;
});

/** The committed blocks; the list keeps its identity until a block commits, so a token skips it. */
const CommittedBlocks = memo(function CommittedBlocks({ blocks }: { blocks: readonly string[] }) {
  return blocks.map((block, i) => <CommittedBlock key={i} text={block} />);
});

/**
 * The answer while it streams: finished blocks as Markdown, the unfinished tail as plain text.
 * A token redraws only the tail.
 */
export function StreamingAnswer({ text }: { text: string }) {
  const splitter = useRef<StreamingSplitter | null>(null);
  if (splitter.current === null) splitter.current = new StreamingSplitter();
  const { committed, tail } = splitter.current.update(text);
  return (
    <div className={markdownClass} aria-live="polite">
      <CommittedBlocks blocks={committed} />
      {tail ? <p className="whitespace-pre-wrap">{tail}</p> : null}
    </div>
  );
}
