// The bridge held against the core's command catalogue (catalogue.ts, written from the core): the
// wrappers' names, order, argument keys and parameter types, the services' operations, the
// models' keys, and the tagged unions' tags, variants and keys. The type checks below fail `tsc`
// naming what drifted; the tests fail Vitest.
import { afterEach, describe, expect, it, vi } from "vitest";
import { MIGRATION_EVENTS } from "../../migration/MigrationScreen";
import { COMMAND_CATALOGUE, WIRE_RECORDS, WIRE_UNIONS } from "./catalogue";
import type { BackendCommands } from "./commands";
import type { Backlink, ContentMap, CreateNodeRequest, MODEL_CLASSES, TaskProject } from "./models";
import type { ShellChannel } from "./shell";
import { installFakeShell, type FakeShell } from "./testing/fakeShell";

// The runtime kind is decided once per page, so every test loads the bridge afresh.
async function loadBridge() {
  vi.resetModules();
  return import("./index");
}

/** The TypeScript type a wrapper takes for each argument kind of the catalogue. */
interface ArgumentTypes {
  text: string;
  bool: boolean;
  i32: number;
  textList: string[];
  bytes: number[];
  ContentDto: ContentMap | null;
  CreateNodeRequestDto: CreateNodeRequest;
  channel: ShellChannel;
}

type Catalogue = typeof COMMAND_CATALOGUE;
type CamelCase<S extends string> = S extends `${infer Head}_${infer Tail}`
  ? `${Head}${Capitalize<CamelCase<Tail>>}`
  : S;
type ParameterTypes<Arguments> = {
  -readonly [I in keyof Arguments]: Arguments[I] extends readonly [
    string,
    infer Kind extends keyof ArgumentTypes,
  ]
    ? ArgumentTypes[Kind]
    : never;
};
type Same<A, B> =
  (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;

type CatalogueParameters = {
  [Name in keyof Catalogue as CamelCase<Name & string>]: ParameterTypes<Catalogue[Name]>;
};
type WrapperParameters = { [Name in keyof BackendCommands]: Parameters<BackendCommands[Name]> };
type EitherWrapper = keyof CatalogueParameters | keyof WrapperParameters;
/** The wrappers that only one side has, or whose parameter types are not the catalogue's. */
type DriftedWrappers = {
  [Name in EitherWrapper]: Name extends keyof CatalogueParameters & keyof WrapperParameters
    ? Same<CatalogueParameters[Name], WrapperParameters[Name]> extends true
      ? never
      : Name
    : Name;
}[EitherWrapper];

type Models = typeof MODEL_CLASSES;
type Records = typeof WIRE_RECORDS;
type DeclaredFields<Model> = Exclude<keyof Model, "convertNested">;
/**
 * The models without a wire record, or whose keys are not their record's in its order, or whose
 * declared fields are not those keys.
 */
type DriftedModels = {
  [Name in keyof Models]: `${Name}Dto` extends keyof Records
    ? Same<Models[Name]["keys"], Records[`${Name}Dto`]> extends true
      ? Same<DeclaredFields<InstanceType<Models[Name]>>, Records[`${Name}Dto`][number]> extends true
        ? never
        : Name
      : Name
    : Name;
}[keyof Models];

type Unions = typeof WIRE_UNIONS;
/** A front-end union by its tag's values, each with the keys its variant has beside the tag. */
type VariantKeys<Union, Tag extends keyof Union> = {
  [Variant in Union as Variant[Tag] & string]: Exclude<keyof Variant, Tag>;
};
type CoreVariantKeys<Name extends keyof Unions> = {
  -readonly [
    Value in keyof Unions[Name]["variants"]
  ]: Unions[Name]["variants"][Value] extends readonly (infer Key)[] ? Key : never;
};
/** The front end's union types held against the core's: the tag, and each variant's keys. */
type DriftedUnion<Name extends keyof Unions, Union> = Unions[Name]["tag"] extends keyof Union
  ? Same<VariantKeys<Union, Unions[Name]["tag"]>, CoreVariantKeys<Name>> extends true
    ? never
    : Name
  : Name;
type DriftedUnions =
  DriftedUnion<"BacklinkDto", Backlink> | DriftedUnion<"TaskProjectDto", TaskProject>;

// `tsc` refuses these while anything drifted, naming it in place of "none".
const driftedWrappers: [DriftedWrappers] extends [never] ? "none" : DriftedWrappers = "none";
const driftedModels: [DriftedModels] extends [never] ? "none" : DriftedModels = "none";
const driftedUnions: [DriftedUnions] extends [never] ? "none" : DriftedUnions = "none";

const camel = (name: string) => name.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());
const COMMANDS = Object.entries(COMMAND_CATALOGUE).map(
  ([name, args]) => [name, args.map(([key]) => key)] as const,
);

let fake: FakeShell | undefined;
afterEach(() => {
  fake?.remove();
  fake = undefined;
});

describe("the bridge against the core's catalogue", () => {
  it("type-checks only while the wrappers, models and unions follow the catalogue", () => {
    expect([driftedWrappers, driftedModels, driftedUnions]).toEqual(["none", "none", "none"]);
  });

  it("names every migration event the core sends, in its order", () => {
    expect(MIGRATION_EVENTS).toEqual(Object.keys(WIRE_UNIONS.MigrationEventDto.variants));
  });

  it("holds one wrapper per command, in registration order", async () => {
    const { backendCommands } = await loadBridge();
    expect(COMMANDS).toHaveLength(140);
    expect(Object.keys(backendCommands)).toEqual(COMMANDS.map(([name]) => camel(name)));
  });

  it("sends each command with exactly its argument keys, values passed through by position", async () => {
    fake = installFakeShell();
    const { backendCommands } = await loadBridge();
    const wrappers = backendCommands as unknown as Record<
      string,
      (...args: unknown[]) => Promise<unknown>
    >;
    for (const [name, keys] of COMMANDS) {
      const values = keys.map((key) => ({ value: key }));
      fake.calls.length = 0;
      await wrappers[camel(name)]!(...values);
      expect(fake.calls, name).toEqual([
        { cmd: name, args: Object.fromEntries(keys.map((k, i) => [k, values[i]])) },
      ]);
      expect(Object.keys(fake.calls[0]!.args), name).toEqual(keys);
    }
  });

  it("covers every command but open_url with exactly one service operation", async () => {
    const bridge = await loadBridge();
    const operations = Object.values(bridge.SERVICES).flatMap((service) => Object.keys(service));
    expect(operations.sort()).toEqual(
      COMMANDS.map(([name]) => camel(name))
        .filter((name) => name !== "openUrl")
        .sort(),
    );
  });

  it("gives each model exactly its wire record's keys, in the record's order", async () => {
    const { MODEL_CLASSES: models } = await loadBridge();
    const records: Record<string, readonly string[]> = WIRE_RECORDS;
    for (const [name, model] of Object.entries(models)) {
      expect(model.keys, name).toEqual(records[`${name}Dto`]);
    }
  });
});
