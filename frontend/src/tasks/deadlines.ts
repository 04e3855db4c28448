import { useQuery } from "@tanstack/react-query";
import { allDeadlinesQuery } from "../frame/main/frameQueries";

// The deadlines of every project, from the cache entry the frame and the
// deadline screens share.
export function useAllDeadlines() {
  return useQuery(allDeadlinesQuery());
}
