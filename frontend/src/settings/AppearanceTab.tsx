import { useRef, useState } from "react";
import { settingsService } from "../frame/bridge";
import { errorText } from "../frame/data";
import {
  DEFAULT_THEME,
  THEMES,
  THEME_LABELS,
  applyTheme,
  currentTheme,
  type ThemeName,
} from "../frame/boot/theme";
import { SECTION_LABEL, joinClasses } from "../frame/shared/classes";

export function AppearanceTab() {
  const [theme, setTheme] = useState<ThemeName>(() => currentTheme() ?? DEFAULT_THEME);
  const [error, setError] = useState<string | undefined>();
  const lastSaved = useRef<ThemeName>(theme);
  // Only the latest choice may undo itself on failure; an older save that fails late is ignored.
  const attempts = useRef(0);

  const choose = async (name: ThemeName) => {
    const attempt = ++attempts.current;
    setError(undefined);
    setTheme(name);
    applyTheme(name);
    try {
      await settingsService.setTheme(name);
      lastSaved.current = name;
    } catch (reason) {
      if (attempt !== attempts.current) return;
      setTheme(lastSaved.current);
      applyTheme(lastSaved.current);
      setError(errorText(reason));
    }
  };

  return (
    <div className="flex flex-col gap-4 p-8">
      <h3 className={SECTION_LABEL}>Theme</h3>
      <div role="radiogroup" aria-label="Theme" className="grid grid-cols-3 gap-3">
        {THEMES.map((name) => (
          <label
            key={name}
            className={joinClasses(
              "flex cursor-pointer flex-col gap-2 rounded-xl border p-3",
              name === theme ? "border-edge" : "border-neutral-800",
            )}
          >
            <ThemePreview name={name} />
            <span className="flex items-center gap-2 text-sm text-neutral-200">
              <input
                type="radio"
                name="theme"
                value={name}
                checked={name === theme}
                onChange={() => void choose(name)}
              />
              {THEME_LABELS[name]}
            </span>
          </label>
        ))}
      </div>
      {error !== undefined && (
        <p role="alert" className="text-xs text-red-400">
          {error}
        </p>
      )}
    </div>
  );
}

// Each theme's darkest background, raised surface and brand colour. The page's tokens belong to
// the root element's one theme, so a preview of another theme has to carry its own colours.
const PREVIEW_BANDS: Record<ThemeName, [string, string, string]> = {
  default: ["19 19 21", "26 26 30", "224 145 79"],
  neon: ["11 8 32", "21 15 49", "34 228 255"],
  paper: ["247 246 243", "255 255 255", "194 105 44"],
};

function ThemePreview({ name }: { name: ThemeName }) {
  const [background, raised, brand] = PREVIEW_BANDS[name];
  return (
    <div
      aria-hidden="true"
      data-preview={name}
      className="flex h-12 overflow-hidden rounded-md border border-neutral-800"
    >
      <div style={{ flex: 3, background: `rgb(${background})` }} />
      <div style={{ flex: 2, background: `rgb(${raised})` }} />
      <div style={{ flex: 1, background: `rgb(${brand})` }} />
    </div>
  );
}
