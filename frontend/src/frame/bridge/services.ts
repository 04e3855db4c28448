import { backendCommands } from './commands';
import { guardService } from './guard';

export const settingsService = guardService('Settings', {
  getTheme: () => backendCommands.getTheme() as Promise<string>,
});
