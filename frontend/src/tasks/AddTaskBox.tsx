import { useEffect, useId, useRef, useState } from "react";
import { Plus } from "lucide-react";
import { SelectMenu } from "../controls/SelectMenu";
import { errorText } from "../frame/data";
import { useNavigation } from "../frame/navigation";
import { joinClasses } from "../frame/shared/classes";
import { useProjects } from "../projects/queries";
import type { TaskModel } from "./model";
import { useCreateTask } from "./queries";

// `projectId` undefined: the personal scope, where the user picks the project. `onAdded` hears of
// each task the core has created.
export function AddTaskBox({
  projectId,
  onAdded,
}: {
  projectId?: string;
  onAdded?: (task: TaskModel) => void;
}) {
  const [title, setTitle] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const [chosenProject, setChosenProject] = useState("");
  const [startNow, setStartNow] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const latestTitle = useRef("");
  const messageId = useId();
  const create = useCreateTask();
  const projects = useProjects();
  const createRequested = useNavigation((s) => s.createRequest === "tasks");
  const endCreate = useNavigation((s) => s.endCreate);

  useEffect(() => {
    if (createRequested) input.current?.focus();
  }, [createRequested]);

  const change = (value: string) => {
    latestTitle.current = value;
    setTitle(value);
  };

  const submit = () => {
    const trimmed = title.trim();
    if (trimmed === "") return;
    change("");
    setMessage(null);
    create.mutate(
      { projectId: projectId ?? chosenProject, title: trimmed, startNow },
      {
        onSuccess: (task) => onAdded?.(task),
        onError: (error) => {
          setMessage(errorText(error));
          // Give the title back unless the user has started typing another.
          if (latestTitle.current === "") change(trimmed);
        },
      },
    );
    endCreate();
  };

  return (
    <div className="flex flex-col gap-1">
      <div
        className="flex h-11 items-center gap-2 rounded-xl border border-dashed border-neutral-700 px-3"
        onClick={(event) => {
          if (event.target === event.currentTarget) input.current?.focus();
        }}
      >
        <Plus
          className="h-4 w-4 shrink-0 text-neutral-500"
          aria-hidden
          onClick={() => input.current?.focus()}
        />
        <input
          ref={input}
          dir="auto"
          value={title}
          onChange={(event) => change(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            } else if (event.key === "Escape") {
              event.preventDefault();
              change("");
              input.current?.blur();
            }
          }}
          onBlur={() => {
            if (createRequested) endCreate();
          }}
          placeholder="Add a task — Enter to save"
          aria-label="Add a task — Enter to save"
          aria-describedby={message ? messageId : undefined}
          className="min-w-0 flex-1 bg-transparent text-sm text-neutral-100 outline-none placeholder:text-neutral-500"
        />
        {projectId === undefined && (
          <SelectMenu
            label="Project"
            value={chosenProject}
            options={[
              { value: "", label: "No project" },
              ...(projects.data ?? []).map((p) => ({ value: p.id, label: p.name })),
            ]}
            onChange={setChosenProject}
            className="max-w-40 shrink"
          />
        )}
        <button
          type="button"
          aria-pressed={startNow}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => setStartNow((on) => !on)}
          className={joinClasses(
            "shrink-0 rounded-md px-2 py-1 text-xs",
            startNow
              ? "bg-neutral-700 text-neutral-100"
              : "text-neutral-400 hover:text-neutral-200",
          )}
        >
          Start now
        </button>
      </div>
      {message && (
        <p id={messageId} role="alert" className="text-xs text-red-400">
          {message}
        </p>
      )}
    </div>
  );
}
