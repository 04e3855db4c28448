/**
 * What the features bring to a shared piece (the editor's nodes, the slash menu's lists, the
 * frame's screens and counts), each under its own key, kept in the order it was added. The
 * composition root fills every registry while the front end starts, before anything is drawn; the
 * first read closes a registry, so a piece added later (which the readers would never see) is an
 * error, as is a key added twice.
 */
let registriesMade = 0;

/** Whether any registry exists yet: nothing that reads one has been loaded while none does. */
export function anyRegistryMade(): boolean {
  return registriesMade > 0;
}

export class Registry<T> {
  private readonly added = new Map<string, T>();
  private closed = false;

  constructor(private readonly what: string) {
    registriesMade++;
  }

  add(key: string, value: T): void {
    if (this.closed) throw new Error(`${this.what} "${key}" is added after the first read`);
    if (this.added.has(key)) throw new Error(`${this.what} "${key}" is added twice`);
    this.added.set(key, value);
  }

  /** The value under a key; undefined when no feature added one. */
  get(key: string): T | undefined {
    this.closed = true;
    return this.added.get(key);
  }

  /** Every value, in the order added. */
  values(): T[] {
    this.closed = true;
    return [...this.added.values()];
  }

  /** Every key with its value, in the order added. */
  entries(): [string, T][] {
    this.closed = true;
    return [...this.added.entries()];
  }
}
