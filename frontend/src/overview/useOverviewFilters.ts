import { useCallback, useEffect, useState } from "react";
import { settingsService } from "../frame/bridge";
import {
  DEFAULT_OVERVIEW_FILTERS,
  projectFilterText,
  readFilters,
  type OverviewFilters,
} from "./model";

export const FILTER_SAVE_DELAY_MS = 400;

interface FilterState {
  filters: OverviewFilters;
  loaded: boolean;
  // Only what was read or what the user chose is written back: after a failed read the defaults
  // stand in on the screen but must not replace what the settings file may still hold.
  writable: boolean;
}

export interface OverviewFiltersRead {
  filters: OverviewFilters;
  loaded: boolean;
  patch: (change: Partial<OverviewFilters>) => void;
}

/**
 * The overview's filters, read from the settings file when the screen opens and written back
 * 400 ms after their last change. The stored project filter is kept as read even when it names
 * a project that is gone; the screen shows its effective filter instead.
 */
export function useOverviewFilters(): OverviewFiltersRead {
  const [state, setState] = useState<FilterState>({
    filters: DEFAULT_OVERVIEW_FILTERS,
    loaded: false,
    writable: false,
  });

  useEffect(() => {
    let live = true;
    settingsService.getOverviewFilters().then(
      (answer) => {
        if (live) setState({ filters: readFilters(answer ?? {}), loaded: true, writable: true });
      },
      (error: unknown) => {
        console.error("Couldn't read the overview filters", error);
        if (live) setState((s) => ({ ...s, loaded: true }));
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const { filters, loaded, writable } = state;
  useEffect(() => {
    if (!loaded || !writable) return;
    const timer = setTimeout(() => {
      settingsService
        .saveOverviewFilters(projectFilterText(filters.project), filters.kind, filters.priority)
        .catch((error: unknown) => console.error("Couldn't save the overview filters", error));
    }, FILTER_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [filters, loaded, writable]);

  const patch = useCallback((change: Partial<OverviewFilters>) => {
    setState((s) => ({ ...s, filters: { ...s.filters, ...change }, writable: true }));
  }, []);

  return { filters, loaded, patch };
}
