import { afterEach, describe, expect, it } from "vitest";
import { BackupInfo } from "../frame/bridge";
import { dateTimeText, lastBackupDay, lastBackupText, renameStem, sizeText } from "./backupTexts";

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

// Zones from -11:00 to +14:00, and one with a half hour.
const ZONES = [
  "UTC",
  "Pacific/Pago_Pago",
  "America/New_York",
  "Asia/Kolkata",
  "Pacific/Kiritimati",
];

const backups = (...createdAt: string[]) =>
  createdAt.map((text, i) =>
    BackupInfo.fromWire({ filename: `b${i}.zip`, size: 1, createdAt: text }),
  );

describe("size text", () => {
  it.each([
    [0, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048473, "1023.9 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    // Ties take the larger decimal.
    [1792, "1.8 KB"],
    [2304, "2.3 KB"],
    [1310720, "1.3 MB"],
    [5 * 1024 * 1024 * 1024, "5120.0 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe("date and time of a backup", () => {
  it("is the instant in the viewer's zone, medium date and short time", () => {
    process.env.TZ = "UTC";
    expect(dateTimeText("2024-05-01T16:03:00+02:00", "en-GB")).toBe("1 May 2024, 14:03");
    process.env.TZ = "Asia/Kolkata";
    expect(dateTimeText("2024-05-01T16:03:00+02:00", "en-GB")).toBe("1 May 2024, 19:33");
  });

  it("shows the web view's own text for what is no date", () => {
    expect(dateTimeText("garbage")).toBe("Invalid Date");
  });
});

describe("last backup", () => {
  it("is the latest instant's text, whatever the offsets, and reads its own date in every zone", () => {
    const list = backups("2024-04-30T22:00:00Z", "2024-05-01T23:30:00+02:00", "garbage");
    for (const zone of ZONES) {
      process.env.TZ = zone;
      const latest = lastBackupText(list);
      expect(latest).toBe("2024-05-01T23:30:00+02:00");
      expect(lastBackupDay(latest!, "en-US")).toBe("May 1, 2024");
    }
  });

  it("keeps the first of equal instants and skips texts that are no date", () => {
    expect(lastBackupText(backups("2024-05-01T11:30:00+02:00", "2024-05-01T09:30:00Z"))).toBe(
      "2024-05-01T11:30:00+02:00",
    );
    expect(lastBackupText(backups("garbage", ""))).toBeUndefined();
    expect(lastBackupText([])).toBeUndefined();
  });

  it("takes the local date of a date-time that does not begin with its day", () => {
    process.env.TZ = "America/New_York";
    expect(lastBackupDay("Wed, 01 May 2024 02:00:00 GMT", "en-US")).toBe("Apr 30, 2024");
  });
});

describe("rename field", () => {
  it.each([
    ["april.zip", "april"],
    ["april.ZIP", "april.ZIP"],
    ["a.zip.zip", "a.zip"],
    ["zip", "zip"],
  ])("starts %s as %s", (filename, stem) => {
    expect(renameStem(filename)).toBe(stem);
  });
});
