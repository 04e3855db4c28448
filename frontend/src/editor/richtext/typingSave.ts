// Text written only on blur is lost whole when the program dies while the caret is still in it.
// A typing saver writes it through the editor's own save after a short pause in typing, and every
// few seconds while typing never pauses, so a crash costs at most the last moments typed.

/** How long typing must rest before the text is written. */
export const TYPING_PAUSE_MS = 1000;
/** The longest an unsaved change waits while typing goes on without a pause. */
export const TYPING_SAVE_EVERY_MS = 4000;

type Timer = ReturnType<typeof setTimeout>;

/**
 * Schedules one editor's saves while it is typed in. `typed` is called on every change of the
 * document and only notes the time (no timer is made or cleared per key); `settled` is called by
 * every save, from whatever cause, so that one save covers all that was pending. `stop` ends it
 * while the editor is away from the page (and `start` takes it up again when it comes back).
 */
export class TypingSaver {
  private lastTyped = 0;
  private firstUnsaved: number | null = null;
  private timer: Timer | null = null;
  private stopped = false;

  constructor(
    private readonly save: () => void,
    private readonly now: () => number = () => Date.now(),
  ) {}

  typed(): void {
    if (this.stopped) return;
    const at = this.now();
    this.lastTyped = at;
    if (this.firstUnsaved === null) this.firstUnsaved = at;
    if (this.timer === null) this.arm(TYPING_PAUSE_MS);
  }

  settled(): void {
    this.firstUnsaved = null;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  start(): void {
    this.stopped = false;
  }

  stop(): void {
    this.settled();
    this.stopped = true;
  }

  private arm(delay: number): void {
    this.timer = setTimeout(() => this.wake(), Math.max(0, delay));
  }

  private wake(): void {
    this.timer = null;
    if (this.stopped || this.firstUnsaved === null) return;
    const at = this.now();
    const rested = at - this.lastTyped;
    const waited = at - this.firstUnsaved;
    if (rested >= TYPING_PAUSE_MS || waited >= TYPING_SAVE_EVERY_MS) {
      this.settled();
      this.save();
      return;
    }
    this.arm(Math.min(TYPING_PAUSE_MS - rested, TYPING_SAVE_EVERY_MS - waited));
  }
}
