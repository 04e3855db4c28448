import { createContext } from "react";
import type { NodeModel, RootMove } from "./model";

/**
 * Moves the root block `id` one place down (1) or up (-1) on its page and resolves once the move
 * is stored and read back; null when the block already stands at that end, or is no root block.
 */
export type MoveBlock = (id: string, step: 1 | -1) => Promise<void> | null;

export const BlockMover = createContext<MoveBlock | null>(null);

const LOWEST = -(2 ** 31);
const HIGHEST = 2 ** 31 - 1;

/**
 * The position changes that put `id` one place further down (1) or up (-1) among the root blocks
 * `ordered` (in page order), or null when it stands at that end. Only the block moves when there
 * is a free position beside its neighbour; with none (positions one apart) it changes places with
 * the neighbour, so a step never jumps over two blocks.
 */
export function stepMoves(
  ordered: readonly NodeModel[],
  id: string,
  step: 1 | -1,
): RootMove[] | null {
  const from = ordered.findIndex((n) => n.id === id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= ordered.length) return null;
  const block = ordered[from];
  const neighbour = ordered[to];
  const beyond = ordered[to + step];
  const position = neighbour.position + step;
  const free =
    position >= LOWEST &&
    position <= HIGHEST &&
    (!beyond || (step > 0 ? beyond.position > position : beyond.position < position));
  if (free || block.position === neighbour.position) return [{ id, position }];
  return [
    { id, position: neighbour.position },
    { id: neighbour.id, position: block.position },
  ];
}
