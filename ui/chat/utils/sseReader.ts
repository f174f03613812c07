/** One framed event: its name and the raw text of its last `data: ` line. */
export interface SseBlock {
  event: string;
  data: string;
}

/**
 * Parses one block (the text between two LF LF separators). The last `event: ` and the last
 * `data: ` line win; a block missing either yields null. Carriage returns are ordinary text.
 */
export function parseSseBlock(block: string): SseBlock | null {
  let event: string | null = null;
  let data: string | null = null;
  let start = 0;
  while (start <= block.length) {
    let end = block.indexOf("\n", start);
    if (end === -1) end = block.length;
    if (block.startsWith("event: ", start)) event = block.slice(start + 7, end);
    else if (block.startsWith("data: ", start)) data = block.slice(start + 6, end);
    start = end + 1;
  }
  if (event === null || data === null) return null;
  return { event, data };
}

/**
 * Incremental reader of an event stream framed by bare LF LF. Feed it byte chunks as they arrive;
 * it decodes UTF-8 in streaming mode (a character split across chunks is completed by the next)
 * and hands every complete, non-blank block to `onBlock`. Text after the last separator is held
 * until more arrives and is dropped by `end`.
 *
 * The cost is linear in the bytes read: an unfinished block is kept as a list of pieces and joined
 * once, when its separator arrives, so one very large event costs no more than its size.
 */
export class SseReader {
  private readonly decoder = new TextDecoder("utf-8");
  private pending: string[] = [];
  private pendingEndsWithLf = false;

  constructor(private readonly onBlock: (block: SseBlock) => void) {}

  push(chunk: Uint8Array): void {
    this.pushText(this.decoder.decode(chunk, { stream: true }));
  }

  /** Feeds already-decoded text. */
  pushText(text: string): void {
    if (text === "") return;
    let from = 0;
    // A separator split between the held text and this piece.
    if (this.pendingEndsWithLf && text.charCodeAt(0) === 10) {
      const held = this.pending.join("");
      this.pending = [];
      this.pendingEndsWithLf = false;
      this.emit(held.slice(0, -1));
      from = 1;
    }
    for (;;) {
      const at = text.indexOf("\n\n", from);
      if (at === -1) break;
      const piece = text.slice(from, at);
      if (this.pending.length > 0) {
        this.pending.push(piece);
        const block = this.pending.join("");
        this.pending = [];
        this.emit(block);
      } else {
        this.emit(piece);
      }
      from = at + 2;
    }
    if (from < text.length) {
      this.pending.push(from === 0 ? text : text.slice(from));
      this.pendingEndsWithLf = text.charCodeAt(text.length - 1) === 10;
    }
  }

  /** Ends the stream: an unfinished last block is dropped. */
  end(): void {
    this.decoder.decode();
    this.pending = [];
    this.pendingEndsWithLf = false;
  }

  // A blank block names no event, so parsing skips it.
  private emit(block: string): void {
    const parsed = parseSseBlock(block);
    if (parsed) this.onBlock(parsed);
  }
}
