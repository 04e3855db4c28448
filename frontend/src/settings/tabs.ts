export const SETTINGS_TABS = [
  { id: "configuration", label: "Configuration", icon: "sliders-horizontal" },
  { id: "appearance", label: "Appearance", icon: "palette" },
  { id: "integrations", label: "Integrations", icon: "plug-2" },
  { id: "files", label: "Files", icon: "paperclip" },
  { id: "data", label: "Data", icon: "wrench" },
  { id: "backups", label: "Backups", icon: "archive" },
] as const;

export type SettingsTabId = (typeof SETTINGS_TABS)[number]["id"];
