interface Fence {
  char: string;
  length: number;
}

const FENCE_LINE = /^ {0,3}(`{3,}|~{3,})(.*)$/;

/** Walks the lines of `text` from an open state and gives the fence still open at its end. */
export function openFenceAfter(text: string, open: Fence | null = null): Fence | null {
  let fence = open;
  let start = 0;
  while (start <= text.length) {
    let end = text.indexOf("\n", start);
    if (end === -1) end = text.length;
    const match = FENCE_LINE.exec(text.slice(start, end));
    if (match) {
      const run = match[1];
      const rest = match[2];
      if (fence === null) {
        if (!(run[0] === "`" && rest.includes("`"))) fence = { char: run[0], length: run.length };
      } else if (run[0] === fence.char && run.length >= fence.length && rest.trim() === "") {
        fence = null;
      }
    }
    start = end + 1;
  }
  return fence;
}

export interface StreamingSplit {
  /** Blocks complete enough to draw as Markdown, in order. */
  committed: string[];
  /** Text after the last committed block, drawn as plain text. */
  tail: string;
}

/**
 * Splits partial answer text at blank lines into Markdown-ready blocks and a plain tail; pieces
 * are kept together while a code fence is open, so an unclosed fence stays in the tail.
 */
export function splitStreamingText(text: string): StreamingSplit {
  const pieces = text.split("\n\n");
  const committed: string[] = [];
  let pending: string | null = null;
  for (let i = 0; i < pieces.length; i += 1) {
    const candidate: string = pending === null ? pieces[i] : `${pending}\n\n${pieces[i]}`;
    if (i === pieces.length - 1) return { committed, tail: candidate };
    if (openFenceAfter(candidate) !== null) {
      pending = candidate;
    } else {
      if (candidate.trim() !== "") committed.push(candidate);
      pending = null;
    }
  }
  return { committed, tail: "" };
}

/**
 * Incremental form of `splitStreamingText` for text that only grows: each call scans only the
 * text after the last committed point, so the work per token does not grow with the answer.
 */
export class StreamingSplitter {
  private committed: string[] = [];
  private consumed = 0;
  private source = "";

  update(text: string): StreamingSplit {
    // A cheap continuity check: an answer only grows, and a new answer starts shorter.
    const probe = Math.max(0, this.source.length - 32);
    if (text.length < this.source.length || !text.startsWith(this.source.slice(probe), probe)) {
      this.committed = [];
      this.consumed = 0;
    }
    this.source = text;
    const rest = text.slice(this.consumed);
    const { committed, tail } = splitStreamingText(rest);
    if (committed.length > 0) {
      this.committed = [...this.committed, ...committed];
      this.consumed = text.length - tail.length;
    }
    return { committed: this.committed, tail };
  }
}
