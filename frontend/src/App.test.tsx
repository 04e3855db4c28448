import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import App from './App';

describe('App outside the shell', () => {
  it("shows the settings service's refusal", async () => {
    render(<App />);
    expect(
      await screen.findByText('Settings: no backend (the app is not running in its shell)'),
    ).toBeTruthy();
  });
});
