import { describe, expect, it } from "vitest";
import { filesSummary, formatFileSize, isImageMimeType } from "./model";

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [1024 * 1024, "1.0 MB"],
    [5 * 1024 * 1024 + 512 * 1024, "5.5 MB"],
    [5 * 1024 * 1024 * 1024, "5120.0 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("filesSummary", () => {
  it.each([
    [[512, 512, 512], "3 files \u00b7 1.5 KB"],
    [[1023], "1 file \u00b7 1023 B"],
    [[1024 * 1024], "1 file \u00b7 1.0 MB"],
    [[], "0 files \u00b7 0 B"],
    [[1000, 24], "2 files \u00b7 1.0 KB"],
  ])("sizes %j give %s", (sizes, text) => {
    expect(filesSummary(sizes.map((size) => ({ size })))).toBe(text);
  });
});

describe("isImageMimeType", () => {
  it.each([
    ["image/png", true],
    ["image/svg+xml", true],
    ["application/pdf", false],
    ["IMAGE/PNG", false],
    ["text/image/png", false],
    ["", false],
    [undefined, false],
  ])("%s is an image: %s", (mimeType, image) => {
    expect(isImageMimeType(mimeType)).toBe(image);
  });
});
