import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { NO_BACKEND_TEXT } from "../frame/bridge";
import { cardAttrs, LinkPreviewCard } from "./LinkPreviewViews";

describe("preview card outside the shell", () => {
  it("ends in the error state with the refusal of the preview service", async () => {
    const update = vi.fn();
    const url = "https://team1.atlassian.net/browse/ENG-12";
    render(<LinkPreviewCard attrs={cardAttrs({ url, previewType: "jira" })} update={update} />);
    await act(async () => {});
    expect(update.mock.calls).toEqual([[{ loaded: true, error: `Atlassian: ${NO_BACKEND_TEXT}` }]]);
  });
});
