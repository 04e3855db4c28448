import { memo, useCallback, useMemo, useState } from "react";
import { AnimatePresence } from "framer-motion";
import { Plus, User } from "lucide-react";
import {
  CardButton,
  CreatePanel,
  DeleteCorner,
  EmptyState,
  RefusalText,
  useCardDeletions,
  useScrollIntoViewWhen,
  useOneSendAtATime,
  useSectionSearch,
  QuickAddRow,
  quickAddKeys,
} from "../controls";
import { useNavigation } from "../frame/navigation";
import { PlaceKeyedCardGrid, useCardShown, type CardShown } from "../frame/shared/placeKeyedCards";
import { SidePane } from "../frame/shared/SidePane";
import { PANE_WIDTHS } from "../frame/shared/storedWidth";
import { ActorEditor } from "./ActorEditor";
import { useNewHeaderAction } from "../frame/main/headerAction";
import { LoadedFailure, loadedOf, type Loaded } from "../frame/shared/LoadFailure";
import { actorColor, actorDisplayName, actorInitials, attributeText, type Actor } from "./model";
import { useActors, useCreateActor, useDeleteActor } from "./queries";
import { focusWhenShown } from "../frame/shared/focusAfterRemoval";

const NO_ACTORS: readonly Actor[] = [];

/** A project's people as cards, with the open one's editor in a pane beside them. */
export function PeopleScreen({ projectId }: { projectId: string }) {
  const actorsRead = useActors(projectId);
  const actors = actorsRead.data ?? NO_ACTORS;
  const loaded = loadedOf(actorsRead);
  const selectedPageId = useNavigation((s) => s.selectedPageId);
  const deselectPage = useNavigation((s) => s.deselectPage);
  const [creating, setCreating] = useState(false);
  const startCreate = useCallback(() => setCreating(true), []);
  const endCreate = useCallback(() => setCreating(false), []);
  useNewHeaderAction("new-actor", "New actor", startCreate);
  const open = actors.find((actor) => actor.id === selectedPageId);

  return (
    <div className="flex h-full min-h-0 w-full" data-testid="screen-actors">
      <div className="min-w-0 flex-1 overflow-y-auto p-6">
        <ActorCardList
          actors={actors}
          loaded={loaded}
          projectId={projectId}
          openId={open?.id ?? null}
        />
      </div>
      {open && (
        <SidePane
          icon={<User />}
          title={
            <h2 className="truncate text-sm font-semibold text-neutral-100">
              {actorDisplayName(open)}
            </h2>
          }
          storageKey={PANE_WIDTHS.actorPane.key}
          onClose={deselectPage}
        >
          <ActorEditor key={open.id} actor={open} />
        </SidePane>
      )}
      <AnimatePresence>
        {creating && <NewActorPanel projectId={projectId} onClose={endCreate} />}
      </AnimatePresence>
    </div>
  );
}

export function ActorCardList({
  actors,
  loaded = { state: "ready" },
  projectId,
  openId,
}: {
  actors: readonly Actor[];
  /** Whether `actors` was read: none read is no empty list. */
  loaded?: Loaded;
  projectId: string;
  openId: string | null;
}) {
  const search = useSectionSearch("Search actors\u2026");
  const shown = useMemo(() => {
    const query = search.toLowerCase();
    return actors.filter((actor) => actorDisplayName(actor).toLowerCase().includes(query));
  }, [actors, search]);
  const create = useCreateActor(projectId);
  const running = useOneSendAtATime();
  const selectSection = useNavigation((s) => s.selectSection);
  const selectPage = useNavigation((s) => s.selectPage);

  if (loaded.state === "failed")
    return <LoadedFailure loaded={loaded} title="Couldn't load the actors" />;
  if (loaded.state === "loading") return null;
  if (actors.length === 0) {
    return (
      <EmptyState
        message="No actors yet"
        action={
          <button
            type="button"
            disabled={create.isPending}
            onClick={() => {
              if (!running.begin()) return;
              create.mutate(
                { name: "New Actor", lastName: "" },
                {
                  onSuccess: (actor) => {
                    selectSection("actors");
                    selectPage(actor.id);
                    focusActorCard(actor.id);
                  },
                  onSettled: running.end,
                },
              );
            }}
            className="flex items-center gap-1.5 rounded-lg border border-neutral-700 px-3 py-1.5 text-xs text-neutral-200 hover:bg-neutral-800 disabled:opacity-50"
          >
            <Plus aria-hidden className="h-3.5 w-3.5" />
            Create your first actor
          </button>
        }
      />
    );
  }
  if (shown.length === 0) return <EmptyState message={`No actors match "${search}"`} />;
  return <ActorCards shown={shown} projectId={projectId} openId={openId} />;
}

/** The people found, as a card grid that draws only the rows near the view once it is long. */
function ActorCards({
  shown,
  projectId,
  openId,
}: {
  shown: readonly Actor[];
  projectId: string;
  openId: string | null;
}) {
  const deleteActor = useDeleteActor().mutateAsync;
  const { confirming, refusals, onConfirmingChange, onDelete } = useCardDeletions(
    useCallback((id: string) => deleteActor({ id, projectId }), [deleteActor, projectId]),
  );
  const draw = useCallback(
    (actor: Actor, onShown: CardShown) => (
      <ActorCard
        actor={actor}
        open={actor.id === openId}
        confirming={actor.id === confirming}
        refusal={refusals.get(actor.id)}
        onConfirmingChange={onConfirmingChange}
        onDelete={onDelete}
        onShown={onShown}
      />
    ),
    [openId, confirming, refusals, onConfirmingChange, onDelete],
  );
  return <PlaceKeyedCardGrid items={shown} draw={draw} openId={openId} />;
}

// Drawn again only when its own person, openness or deletion state changes. A card is drawn for one
// person and then another as the list changes, so it holds nothing of its person itself, nor any
// mutation or store subscription: a long list mounts a screenful of them at once.
export const ActorCard = memo(function ActorCard({
  actor,
  open,
  confirming,
  refusal,
  onConfirmingChange,
  onDelete,
  onShown,
}: {
  actor: Actor;
  open: boolean;
  confirming: boolean;
  refusal: string | undefined;
  onConfirmingChange: (id: string, confirming: boolean) => void;
  onDelete: (id: string) => void;
  onShown?: CardShown;
}) {
  const ref = useScrollIntoViewWhen<HTMLDivElement>(open, actor.id);
  useCardShown(() => ref.current, actor.id, onShown);
  const label = actorDisplayName(actor);
  const chips = Object.entries(actor.attributes).slice(0, 3);

  return (
    <div ref={ref} data-actor-card={actor.id}>
      <CardButton
        label={label}
        open={open}
        onOpen={() => useNavigation.getState().selectPage(actor.id)}
        corner={
          <DeleteCorner
            label={label}
            confirming={confirming}
            onConfirmingChange={(now) => onConfirmingChange(actor.id, now)}
            onDelete={() => onDelete(actor.id)}
          />
        }
        below={<RefusalText text={refusal} />}
      >
        <span
          aria-hidden
          className={`flex h-11 w-11 items-center justify-center rounded-full text-sm font-semibold text-white ${actorColor(actor.id)}`}
        >
          {actorInitials(actor)}
        </span>
        <span className="break-words font-medium text-neutral-100 [overflow-wrap:anywhere]">
          {label}
        </span>
        {chips.length > 0 && (
          <span className="flex flex-wrap gap-1">
            {chips.map(([key, value]) => (
              <span
                key={key}
                className="max-w-full truncate rounded bg-neutral-800 px-1.5 py-0.5 text-xs text-neutral-400"
              >
                {key}: {attributeText(value)}
              </span>
            ))}
          </span>
        )}
      </CardButton>
    </div>
  );
});

/** The person just made is where the keyboard goes on from: their card. */
function focusActorCard(id: string) {
  focusWhenShown(() =>
    document.querySelector<HTMLElement>(`[data-actor-card="${CSS.escape(id)}"] button`),
  );
}

export function NewActorPanel({ projectId, onClose }: { projectId: string; onClose: () => void }) {
  const [name, setName] = useState("");
  const [lastName, setLastName] = useState("");
  const create = useCreateActor(projectId);
  const selectPage = useNavigation((s) => s.selectPage);
  const trimmed = name.trim();

  const running = useOneSendAtATime();

  const submit = () => {
    if (trimmed === "" || !running.begin()) return;
    create.mutate(
      { name: trimmed, lastName: lastName.trim() },
      {
        onSuccess: (actor) => {
          selectPage(actor.id);
          onClose();
          focusActorCard(actor.id);
        },
        onError: running.end,
      },
    );
  };
  const onKeyDown = quickAddKeys(submit, onClose);

  return (
    <CreatePanel onClose={onClose}>
      <QuickAddRow
        className="px-4 py-3"
        icon={<User />}
        label="First name"
        placeholder="First name…"
        value={name}
        onChange={setName}
        onKeyDown={onKeyDown}
        canAdd={trimmed !== ""}
        onAdd={submit}
        busy={create.isPending}
      />
      <div className="flex items-center gap-3 border-t border-neutral-700 px-4 py-2">
        <input
          dir="auto"
          aria-label="Last name"
          placeholder="Last name (optional)"
          value={lastName}
          onChange={(event) => setLastName(event.target.value)}
          onKeyDown={onKeyDown}
          className="min-w-0 flex-1 bg-transparent text-xs text-neutral-400 placeholder:text-neutral-500 focus:outline-none"
        />
        <span className="shrink-0 text-2xs text-neutral-500">Esc to cancel</span>
      </div>
    </CreatePanel>
  );
}
