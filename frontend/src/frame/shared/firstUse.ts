/**
 * A value made by `make` on its first use and kept from then on: for what costs time to build and
 * need not be built while the window starts. Not for values that can change.
 */
export function madeOnFirstUse<T>(make: () => T): () => T {
  let made: { value: T } | undefined;
  return () => (made ??= { value: make() }).value;
}
