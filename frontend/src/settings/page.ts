/**
 * The page itself, for what only a whole new start can do: after a restore the front end starts
 * again from its start-up, the data-version check included. An object, so tests can stand in.
 */
export const page = {
  reload(): void {
    window.location.reload();
  },
};
