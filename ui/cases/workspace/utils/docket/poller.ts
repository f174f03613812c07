import {
  ADAPTIVE_POLL_START,
  afterPollFailure,
  afterPollSuccess,
  nextPollDelay,
  type AdaptivePollState,
} from "@/core/poll/adaptivePoll";

export interface PollerOptions {
  /** One read; a rejection counts as a failure. */
  read: () => Promise<unknown>;
  /** The base interval at the time of scheduling (it may change between reads). */
  baseMs: () => number;
  firstDelayMs: number;
  onState: (state: AdaptivePollState) => void;
}

/**
 * Runs the adaptive schedule: the first read after `firstDelayMs`, each next one after
 * `nextPollDelay(base, failures)`, none after the halting failure. Reads that settle after a
 * stop or restart are ignored.
 */
export class AdaptivePoller {
  private state: AdaptivePollState = ADAPTIVE_POLL_START;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private generation = 0;
  private running = false;

  constructor(private readonly options: PollerOptions) {}

  get current(): AdaptivePollState {
    return this.state;
  }

  /** Begins the schedule unless it is already running or halted. */
  start(): void {
    if (this.running || this.state.health === "halted") return;
    this.running = true;
    this.schedule(this.options.firstDelayMs);
  }

  stop(): void {
    this.running = false;
    this.generation += 1;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Back to a healthy state with no failures; the schedule begins anew when `active`. */
  restart(active: boolean): void {
    this.stop();
    this.setState(ADAPTIVE_POLL_START);
    if (active) this.start();
  }

  private setState(state: AdaptivePollState): void {
    this.state = state;
    this.options.onState(state);
  }

  private schedule(delay: number): void {
    const generation = this.generation;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.tick(generation);
    }, delay);
  }

  private async tick(generation: number): Promise<void> {
    let next: AdaptivePollState;
    try {
      await this.options.read();
      next = afterPollSuccess();
    } catch {
      next = afterPollFailure(this.state);
    }
    if (generation !== this.generation || !this.running) return;
    this.setState(next);
    if (next.health === "halted") {
      this.running = false;
      return;
    }
    this.schedule(nextPollDelay(this.options.baseMs(), next.failures));
  }
}
