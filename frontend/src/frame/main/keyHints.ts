// How a shortcut is written for the user: with the Command sign on Apple systems, where the
// shortcuts are pressed with Cmd, and as "Ctrl+" everywhere else. The shortcuts themselves accept
// either key on every system.

const APPLE_PLATFORM = /^(Mac|iPhone|iPad|iPod)/;

function currentPlatform(): string {
  return typeof navigator === "undefined" ? "" : navigator.platform;
}

/** The hint for the command key held with `key`, for `platform` (the running one by default). */
export function commandKeyHint(key: string, platform: string = currentPlatform()): string {
  return APPLE_PLATFORM.test(platform) ? `\u2318${key}` : `Ctrl+${key}`;
}

/** The `aria-keyshortcuts` value for the command key held with `key`: Ctrl or Cmd, as accepted. */
export function commandKeyShortcuts(key: string): string {
  return `Control+${key} Meta+${key}`;
}
