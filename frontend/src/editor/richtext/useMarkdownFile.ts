import { useEffect } from "react";
import { useQuery } from "@tanstack/react-query";
import { filesService, queryKeys } from "../../frame/bridge";
import { errorText } from "../../frame/data";

export type MarkdownReading =
  | { state: "no-link" }
  | { state: "reading" }
  | { state: "unreadable"; reason: string }
  | { state: "shown"; text: string };

/** A linked markdown file as the core reads it, read again whenever the window gets the focus. */
export function useMarkdownFile(path: string): { reading: MarkdownReading; reload(): void } {
  const query = useQuery({
    queryKey: queryKeys.markdownFile(path),
    queryFn: () => filesService.readMarkdownFile(path),
    enabled: path !== "",
    staleTime: 0,
    retry: false,
    // The window's own focus, below: the library's focus signal is the page's visibility.
    refetchOnWindowFocus: false,
  });
  const { refetch } = query;

  useEffect(() => {
    if (path === "") return;
    const onFocus = () => void refetch();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [path, refetch]);

  let reading: MarkdownReading;
  if (path === "") reading = { state: "no-link" };
  else if (query.isError) reading = { state: "unreadable", reason: errorText(query.error) };
  else if (query.data === undefined) reading = { state: "reading" };
  else reading = { state: "shown", text: query.data };

  return {
    reading,
    reload: () => {
      if (path !== "") void refetch();
    },
  };
}
