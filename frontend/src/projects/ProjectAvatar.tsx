import { joinClasses } from "../frame/shared/classes";
import { projectColor, projectInitial, type ProjectModel } from "./model";

export type AvatarSize = "sm" | "md" | "lg";

const SIZES: Record<AvatarSize, { box: string; text: string; radius: string }> = {
  sm: { box: "h-5 w-5", text: "text-2xs", radius: "0.375rem" },
  md: { box: "h-7 w-7", text: "text-xs", radius: "0.5rem" },
  lg: { box: "h-14 w-14", text: "text-xl", radius: "0.75rem" },
};

export function ProjectAvatar({
  project,
  size,
}: {
  project: Pick<ProjectModel, "id" | "name" | "imageDataUrl">;
  size: AvatarSize;
}) {
  const look = SIZES[size];
  if (project.imageDataUrl) {
    return (
      <img
        src={project.imageDataUrl}
        alt=""
        className={joinClasses(look.box, "shrink-0 object-cover")}
        style={{ borderRadius: look.radius }}
      />
    );
  }
  return (
    // The initial is drawn, not written: a button that shows the avatar beside the project's name
    // is named by that name, and its text must read the same.
    <span
      aria-hidden
      data-initial={projectInitial(project.name)}
      className={joinClasses(
        look.box,
        look.text,
        projectColor(project.id),
        "flex shrink-0 items-center justify-center font-bold text-white after:content-[attr(data-initial)]",
      )}
      style={{ borderRadius: look.radius }}
    />
  );
}
