import type { ComponentType } from "react";
import {
  Bell,
  Calendar,
  CalendarDays,
  FileText,
  Folder,
  House,
  LayoutDashboard,
  MessageCircle,
  Settings2,
  SquareKanban,
  Sun,
  User,
  type LucideProps,
} from "lucide-react";

// The icons that the section tables name, by their names in the icon set.
const ICONS: Record<string, ComponentType<LucideProps>> = {
  bell: Bell,
  calendar: Calendar,
  "calendar-days": CalendarDays,
  "file-text": FileText,
  folder: Folder,
  house: House,
  "layout-dashboard": LayoutDashboard,
  "message-circle": MessageCircle,
  "settings-2": Settings2,
  "square-kanban": SquareKanban,
  sun: Sun,
  user: User,
};

export function NamedIcon({
  name,
  className = "h-4 w-4 shrink-0",
}: {
  name: string;
  className?: string;
}) {
  const Icon = ICONS[name] ?? FileText;
  return <Icon className={className} aria-hidden="true" data-icon={name} />;
}
