import { useState, type ComponentType } from "react";
import {
  Archive,
  Palette,
  Paperclip,
  Plug2,
  SlidersHorizontal,
  Wrench,
  type LucideProps,
} from "lucide-react";
import { joinClasses, SELECTED_SURFACE } from "../frame/shared/classes";
import { AppearanceTab } from "./AppearanceTab";
import { BackupsTab } from "./BackupsTab";
import { ConfigurationTab } from "./ConfigurationTab";
import { DataTab } from "./DataTab";
import { FilesTab } from "./FilesTab";
import { IntegrationsTab } from "./IntegrationsTab";
import { SETTINGS_TABS, type SettingsTabId } from "./tabs";

const TAB_ICONS: Record<SettingsTabId, ComponentType<LucideProps>> = {
  configuration: SlidersHorizontal,
  appearance: Palette,
  integrations: Plug2,
  files: Paperclip,
  data: Wrench,
  backups: Archive,
};

export function SettingsScreen() {
  const [tab, setTab] = useState<SettingsTabId>("configuration");
  return (
    <div className="flex h-full min-h-0">
      <nav aria-label="Settings" className="w-52 shrink-0 border-r border-neutral-800 p-4">
        <h2 className="mb-3 px-2 text-sm font-semibold text-neutral-100">Settings</h2>
        <ul className="flex flex-col gap-0.5">
          {SETTINGS_TABS.map(({ id, label }) => {
            const Icon = TAB_ICONS[id];
            const selected = id === tab;
            return (
              <li key={id}>
                <button
                  type="button"
                  aria-current={selected ? "page" : undefined}
                  className={joinClasses(
                    "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-neutral-300 hover:text-neutral-100",
                    selected && SELECTED_SURFACE,
                    selected && "text-neutral-100",
                  )}
                  onClick={() => setTab(id)}
                >
                  <Icon className="h-4 w-4 shrink-0" aria-hidden="true" />
                  {label}
                </button>
              </li>
            );
          })}
        </ul>
      </nav>
      <div className="min-w-0 flex-1 overflow-auto">
        <SettingsTab tab={tab} />
      </div>
    </div>
  );
}

function SettingsTab({ tab }: { tab: SettingsTabId }) {
  switch (tab) {
    case "configuration":
      return <ConfigurationTab />;
    case "appearance":
      return <AppearanceTab />;
    case "integrations":
      return <IntegrationsTab />;
    case "files":
      return <FilesTab />;
    case "data":
      return <DataTab />;
    case "backups":
      return <BackupsTab />;
  }
}
