import { BUCKET_TONES, type DueBucket } from "../dates";
import { SECTION_LABEL, joinClasses } from "./classes";

export function SectionLabel({
  label,
  tone,
  className,
}: {
  label: string;
  tone?: DueBucket;
  className?: string;
}) {
  return (
    <p
      role="heading"
      aria-level={3}
      className={joinClasses(
        "select-none",
        SECTION_LABEL,
        tone && BUCKET_TONES[tone].text,
        className,
      )}
    >
      {label}
    </p>
  );
}
