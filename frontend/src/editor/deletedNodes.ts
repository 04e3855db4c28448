// Nodes deleted since the page started, module-wide and never emptied. An editor whose block was
// deleted must not write its text back while it unmounts, and a save queued behind the delete of
// its node is dropped rather than sent after it.

export const deletedNodeIds = new Set<string>();
