import { useEffect, useState } from 'react';
import { settingsService } from './frame/bridge/services';

function describe(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

// Until the frame's boot lands: asks the core for the theme and shows what came back.
export default function App() {
  const [line, setLine] = useState('…');
  useEffect(() => {
    settingsService.getTheme().then(
      (theme) => setLine(`Theme: ${theme}`),
      (reason: unknown) => setLine(describe(reason)),
    );
  }, []);
  return (
    <main className="p-6 font-sans text-sm" data-testid="theme-line">
      {line}
    </main>
  );
}
