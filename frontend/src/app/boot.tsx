import { createRoot } from "react-dom/client";
import App from "../App";
import { editorBlockComponents } from "../editor/registry";
import { settingsService } from "../frame/bridge";
import { queryClient } from "../frame/data";
import { registerBlockComponents } from "../editor/blockRegistry";
import { installCloseFlush } from "../frame/boot/closing";
import { loadTheme, waitForFonts } from "../frame/boot/theme";

/** Starts the front end: nothing is drawn until the theme and the fonts have settled. */
export async function boot(
  rootElement: HTMLElement | null = document.getElementById("root"),
): Promise<void> {
  registerBlockComponents(editorBlockComponents);
  installCloseFlush(queryClient);
  await Promise.all([loadTheme(() => settingsService.getTheme()), waitForFonts()]);
  if (!rootElement) return;
  createRoot(rootElement).render(<App />);
}
