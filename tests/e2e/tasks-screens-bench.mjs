// Measures the tasks section of the real window with a large and a small project side by side in
// one run (not a test): one data folder holds a project of 10,000 tasks and one of 100, each pair
// is timed in turn, several rounds, and the medians are printed with their ratio, the small
// project being the floor. Timed from the click or key in the page to the frame that shows its
// result: the section opened (a first row drawn), one key typed into the search (only matching
// rows drawn), a task added (its row drawn), all of "To do" revealed ("Show N more", the last
// row reached by scrolling), the board opened (a first card drawn).
//   node tests/e2e/tasks-screens-bench.mjs   (program as in lib.mjs: $ORDELIN_PROGRAM or the release build)
//   ORDELIN_BENCH_ROUNDS=5 (rounds per pair), ORDELIN_BENCH_TASKS=10000 (tasks of the large project)
import { invokeMany, report, timeClick } from "./bench-lib.mjs";
import { clickNamed, launchReady, reloadToMainFrame, waitFor } from "./lib.mjs";

const ROUNDS = Number(process.env.ORDELIN_BENCH_ROUNDS ?? 5);
const TASKS = { large: Number(process.env.ORDELIN_BENCH_TASKS ?? 10000), small: 100 };
const NAMES = { large: "Large", small: "Small" };
const WORDS = "plan budget review launch design travel costs notes draft call".split(" ");

// Every third task is under way and every fourth finished; one in ten carries the word "zeta",
// which the search key narrows the list to.
const title = (size, i) =>
  `${NAMES[size]} ${String(i + 1).padStart(5, "0")} ${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]}${i % 10 === 3 ? " zeta" : ""}`;

async function seed(browser, projectId, size) {
  const created = [];
  for (let at = 0; at < TASKS[size]; at += 500) {
    created.push(
      ...(await invokeMany(
        browser,
        Array.from({ length: Math.min(500, TASKS[size] - at) }, (_, k) => [
          "create_task",
          { projectId, title: title(size, at + k), startNow: (at + k) % 3 === 0 },
        ]),
        1,
      )),
    );
  }
  await invokeMany(
    browser,
    created
      .filter((_, i) => i % 4 === 1)
      .map((task) => ["set_task_builtin_status", { id: task.id, status: "done" }]),
  );
}

// Does `act` in the page and answers the milliseconds until a drawn frame shows what `until` asks.
// Acts: ["type", text] types into the focused field, ["enter"] presses Enter in it, ["click", css,
// name] clicks the element of that selector whose text begins with name, ["end"] scrolls the
// section's pane to its end. Untils: ["matching", needle], every row drawn in view has a title
// holding the needle (and one row at least is drawn); ["row", title], the row of that title is drawn
// in view; ["focused"], the focus is on a row's title in view.
async function timeAct(browser, act, until) {
  const answer = await browser.executeAsync(
    ([what, arg, name], [test, wanted], done) => {
      const pane = document.querySelector("[data-task-id]")?.closest(".overflow-y-auto");
      const inView = (el) => {
        const box = el.getBoundingClientRect();
        if (box.height === 0) return false;
        const view = pane?.getBoundingClientRect() ?? { top: 0, bottom: innerHeight };
        return box.bottom > view.top && box.top < view.bottom;
      };
      const titleOf = (row) => row.querySelector("button[title]:not([aria-label])");
      const rows = () => [...document.querySelectorAll("[data-task-id]")].filter(inView);
      const shown = () => {
        if (test === "matching") {
          const drawn = rows();
          return drawn.length > 0 && drawn.every((row) => titleOf(row)?.textContent.toLowerCase().includes(wanted));
        }
        if (test === "row") return rows().some((row) => titleOf(row)?.textContent === wanted);
        const focused = document.activeElement;
        return focused?.closest("[data-task-id]") !== null && titleOf(focused.closest("[data-task-id]")) === focused && inView(focused);
      };
      const field = document.activeElement;
      let target = null;
      if (what === "click") {
        target = [...document.querySelectorAll(arg)].find((el) => el.textContent.trim().startsWith(name));
        if (!target) return done({ err: `no ${arg} named ${name}` });
      } else if (what !== "end" && !(field instanceof HTMLInputElement)) return done({ err: "no field has the focus" });
      if (what === "end" && !pane) return done({ err: "no scrolling pane" });
      const start = performance.now();
      if (what === "type") document.execCommand("insertText", false, arg);
      else if (what === "enter")
        field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }));
      else if (what === "click") target.click();
      else pane.scrollTop = pane.scrollHeight;
      const poll = () => {
        if (shown()) return done({ ok: performance.now() - start });
        if (performance.now() - start > 120000) return done({ err: `not shown: ${test} ${wanted ?? ""}` });
        requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    },
    act,
    until,
  );
  if (answer.err) throw new Error(answer.err);
  return answer.ok;
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const app = await launchReady({ size: { width: 1600, height: 960 } });
try {
  const { browser } = app.instance;
  await browser.setTimeout({ script: 15 * 60 * 1000 });
  const projects = {};
  const began = Date.now();
  for (const size of ["large", "small"]) {
    projects[size] = (await app.instance.invoke("create_project", { name: NAMES[size] })).ok;
    await seed(browser, projects[size].id, size);
    await app.instance.invoke("set_project_sections", {
      id: projects[size].id,
      sections: ["tasks", "wiki"],
    });
  }
  console.log(`seeded ${TASKS.large} and ${TASKS.small} tasks in ${Math.round((Date.now() - began) / 1000)} s`);

  await browser.execute(() => localStorage.removeItem("qd-tasks-layout"));
  await reloadToMainFrame(app);

  const sectionButton = (size) => `div[aria-label="${NAMES[size]} sections"] button`;
  // The project's wiki, then its tasks: each round opens the tasks section afresh.
  const openTasks = async (size) => {
    await waitFor(
      () =>
        clickNamed(browser, 'section[aria-label="Projects"] button', NAMES[size], { prefix: true }).then(
          () => true,
          () => false,
        ),
      { what: `the project ${NAMES[size]}` },
    );
    await waitFor(() => browser.$(`div[aria-label="${NAMES[size]} sections"]`).isExisting(), {
      what: `the sections of ${NAMES[size]}`,
    });
    await clickNamed(browser, sectionButton(size), "Wiki", { prefix: true });
    await pause(300);
    return timeClick(browser, sectionButton(size), "Tasks", ["drawn", ["[data-task-id]", NAMES[size]]]);
  };
  const focusField = (label) =>
    browser.execute((name) => {
      const field = document.querySelector(`input[aria-label="${name}"]`);
      field?.focus();
      return document.activeElement === field;
    }, label);

  const times = { open: {}, key: {}, more: {}, end: {}, add: {}, board: {} };
  // The last task of "To do": the last seeded one neither started nor finished, then the one added last.
  const lastTodo = {};
  for (const size of ["large", "small"]) {
    let last = TASKS[size] - 1;
    while (last % 3 === 0 || last % 4 === 1) last--;
    lastTodo[size] = title(size, last);
  }
  for (const pair of Object.values(times)) for (const size of ["large", "small"]) pair[size] = [];
  // The first open of each fetches the task list; it is left out of the medians.
  await openTasks("large");
  await openTasks("small");
  for (let round = 0; round < ROUNDS; round++) {
    for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
      times.open[size].push(await openTasks(size));
      await pause(300);

      // One key in the search: only the rows holding "z" are left.
      if (!(await browser.$('input[aria-label="Search tasks…"]').isExisting()))
        await clickNamed(browser, "button", "Search");
      await waitFor(() => focusField("Search tasks…"), { what: "the search field" });
      times.key[size].push(await timeAct(browser, ["type", "z"], ["matching", "z"]));
      await pause(300);
      await browser.execute(() => {
        document.execCommand("selectAll");
        document.execCommand("delete");
      });
      await waitFor(
        () =>
          browser.execute(() =>
            [...document.querySelectorAll("[data-task-id] button[title]:not([aria-label])")].some(
              (b) => !b.textContent.includes("zeta"),
            ),
          ),
        { what: "the search cleared" },
      );
      await pause(300);

      // All of "To do" shown (the focus on its first newly shown row), then its end scrolled to.
      times.more[size].push(
        await timeAct(browser, ["click", 'button[data-click-unit="more:todo"]', "Show"], ["focused"]),
      );
      await pause(300);
      times.end[size].push(await timeAct(browser, ["end"], ["row", lastTodo[size]]));
      await pause(300);

      // A task added from the add box: its row drawn in view at the end of "To do".
      const added = `${NAMES[size]} added ${round}`;
      await waitFor(() => focusField("Add a task — Enter to save"), { what: "the add box" });
      await browser.execute((text) => document.execCommand("insertText", false, text), added);
      times.add[size].push(await timeAct(browser, ["enter"], ["row", added]));
      lastTodo[size] = added;
      await pause(300);

      // The board, from the list.
      times.board[size].push(
        await timeClick(browser, '[role="group"][aria-label="Layout"] button', "Board", [
          "drawn",
          ["[data-task-id]", NAMES[size]],
        ]),
      );
      await pause(300);
      await clickNamed(browser, '[role="group"][aria-label="Layout"] button', "List");
      await pause(300);
    }
  }
  const n = (size) => TASKS[size].toLocaleString("en");
  const pairLabel = `${n("large")} tasks vs ${n("small")}`;
  report(`tasks section open, first row drawn (${pairLabel})`, times.open.large, times.open.small);
  report(`one search key, matching rows drawn (${pairLabel})`, times.key.large, times.key.small);
  report(`"Show N more" of To do, its first new row focused (${pairLabel})`, times.more.large, times.more.small);
  report(`To do scrolled to its end, its last row drawn (${pairLabel})`, times.end.large, times.end.small);
  report(`task added, its row drawn (${pairLabel})`, times.add.large, times.add.small);
  report(`board opened, first card drawn (${pairLabel})`, times.board.large, times.board.small);
} finally {
  await app.close();
}
