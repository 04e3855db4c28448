import { invoke } from './shell';

export const backendCommands = {
  getTheme: () => invoke('get_theme', {}),
  openUrl: (url: string) => invoke('open_url', { url }),
};
