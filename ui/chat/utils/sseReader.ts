/** One framed event: its name and the raw text of its last `data: ` line. */
export interface SseBlock {
  event: string;
  data: string;
}

const LF = 10;
const D = 100;
const E = 101;

/**
 * Incremental reader of an event stream framed by bare LF LF. Feed it byte chunks as they arrive;
 * it decodes UTF-8 in streaming mode (a character split across chunks is completed by the next)
 * and hands every complete block to `onBlock`. Within a block the last `event: ` and the last
 * `data: ` line win; a block missing either is skipped. Carriage returns are ordinary text. Text
 * after the last separator is held until more arrives and is dropped by `end`.
 *
 * Lines are read in place in each decoded piece (no copy of a block or a line, no split), and the
 * cost is linear in the bytes read: the start of a line that spans pieces is kept as a list of
 * pieces and joined once, with the piece in which its LF arrives, so one very large event costs
 * no more than its size.
 */
export class SseReader {
  private readonly decoder = new TextDecoder("utf-8");
  /** The start of a line whose LF has not arrived yet, as pieces; never holds "". */
  private held: string[] = [];
  private event: string | null = null;
  private data: string | null = null;

  constructor(private readonly onBlock: (block: SseBlock) => void) {}

  push(chunk: Uint8Array): void {
    this.pushText(this.decoder.decode(chunk, { stream: true }));
  }

  /** Feeds already-decoded text. */
  pushText(text: string): void {
    let lf = text.indexOf("\n");
    if (lf === -1) {
      if (text !== "") this.held.push(text);
      return;
    }
    let from = 0;
    if (this.held.length > 0) {
      // The held line ends in this piece. Reading on in the joined copy rather than in the piece
      // is also what keeps reading fast: a fresh flat string costs less per character read than
      // the decoder's output.
      const heldLength = this.held.reduce((sum, piece) => sum + piece.length, 0);
      this.held.push(text);
      text = this.held.join("");
      this.held = [];
      lf += heldLength;
    }
    // The block's fields stay in locals while this piece is read.
    let { event, data } = this;
    const onBlock = this.onBlock;
    while (lf !== -1) {
      if (lf !== from) {
        const first = text.charCodeAt(from);
        if (first === D && isDataField(text, from)) data = text.slice(from + 6, lf);
        else if (first === E && isEventField(text, from)) event = text.slice(from + 7, lf);
        from = lf + 1;
        // On to the next line, unless the blank line that ends the block follows at once.
        if (text.charCodeAt(from) !== LF) {
          lf = text.indexOf("\n", from);
          continue;
        }
      }
      // A blank line at `from`: the block ends.
      if (event !== null && data !== null) onBlock({ event, data });
      event = null;
      data = null;
      from += 1;
      lf = text.indexOf("\n", from);
    }
    this.event = event;
    this.data = data;
    if (from < text.length) this.held.push(from === 0 ? text : text.slice(from));
  }

  /** Ends the stream: an unfinished last block is dropped. */
  end(): void {
    this.decoder.decode();
    this.held = [];
    this.event = null;
    this.data = null;
  }
}

// Character tests rather than `startsWith`: these run twice per event.
/** Whether `data: ` starts at `i`. */
function isDataField(text: string, i: number): boolean {
  return (
    text.charCodeAt(i + 1) === 97 &&
    text.charCodeAt(i + 2) === 116 &&
    text.charCodeAt(i + 3) === 97 &&
    text.charCodeAt(i + 4) === 58 &&
    text.charCodeAt(i + 5) === 32
  );
}

/** Whether `event: ` starts at `i`. */
function isEventField(text: string, i: number): boolean {
  return (
    text.charCodeAt(i + 1) === 118 &&
    text.charCodeAt(i + 2) === 101 &&
    text.charCodeAt(i + 3) === 110 &&
    text.charCodeAt(i + 4) === 116 &&
    text.charCodeAt(i + 5) === 58 &&
    text.charCodeAt(i + 6) === 32
  );
}
