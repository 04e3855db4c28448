import { MutationCache, QueryClient } from "@tanstack/react-query";
import { isSaveMeta, saveTargetKey, saveTracker, type SaveTracker } from "./saveTracker";

/** A client whose mutation cache reports every save's outcome to the tracker. */
export function createQueryClient(tracker: SaveTracker = saveTracker): QueryClient {
  const mutationCache = new MutationCache({
    onError: (error, variables, _result, mutation) => {
      const meta = mutation.options.meta;
      if (isSaveMeta(meta)) tracker.getState().saveFailed(saveTargetKey(meta, variables), error);
    },
    onSuccess: (_data, variables, _result, mutation) => {
      const meta = mutation.options.meta;
      if (isSaveMeta(meta)) tracker.getState().saveSucceeded(saveTargetKey(meta, variables));
    },
  });
  return new QueryClient({
    mutationCache,
    defaultOptions: {
      queries: { retry: 1, staleTime: 30_000, refetchOnWindowFocus: false },
      mutations: { retry: 0 },
    },
  });
}

/** The one client of the page. */
export const queryClient = createQueryClient();
