// The engineering side of Pellowyn: the rider app project.
#include "demo/data_set.h"
#include "demo/set_parts.h"

namespace demo {
namespace {

using namespace parts;
using service::ContextType;
using service::topics::TopicResourceType;

// Owner id of every record built here and of the project's own content. It keeps the "demo-proj-"
// prefix and lower-case slug that the tests demand, and the tests also use it to tell how many
// reminder mentions to expect.
constexpr std::string_view kProject = "demo-proj-pellowyn-mobile";

// The three people are constants because one value feeds several places: the actor record,
// mentions, topic links and message authors. A name changed here changes in all of those together,
// but not in the running text of pages and notes, which spells names out and has to be edited by
// hand.
constexpr Person kProductManager{"Maya", "Lindqvist"};
constexpr Person kBackendLead{"Tomas", "Okafor"};
constexpr Person kDesigner{"Priya", "Raman"};

// The number is an offset in whole days from now, so 0 puts this deadline on the current day. The
// page and meeting texts that say "today" rely on that. The same row builds the stored deadline
// and each mention of it, which keeps name and date equal in both.
constexpr DeadlineRow kDesignFreeze{"demo-dl-design-freeze", "Design Freeze", 0,
                                    "All UI screens finalized and handed off to engineering"};
// One day back, so this deadline has already passed when the set is built. It is still stored as
// not done, which the tests expect of every deadline in a set.
constexpr DeadlineRow kBetaRelease{
    "demo-dl-beta-release", "Beta Release", -1,
    "Distribute to 50 external testers via TestFlight & Play Console"};
// Two weeks ahead. This is the deadline the project itself is linked to, through
// project_deadline_id in first_set.
constexpr DeadlineRow kAppLaunch{"demo-dl-app-launch", "App Store Submission", 14,
                                 "Submit to App Store and Google Play for review"};
// The furthest date, 30 days ahead. The offline task, several pages, the planning meeting and the
// storage topic all refer to it, and the topic link takes its id and name from this row.
constexpr DeadlineRow kInvestorDemo{
    "demo-dl-investor-demo", "Investor Demo", 30,
    "Live demo for Series A investors — must include route search and offline mode"};

// The two times after the title are start and finish, and the optional list after them is the
// content. One task has both times, three have only a start and three have neither, which gives
// the 1 done, 3 doing and 3 to do that the tests count. The trailing now becomes the creation time
// of the content nodes.
std::vector<DemoTask> tasks(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<DemoTask> out;
  // Started seven days ago and finished two days ago, so it is the one task that counts as done.
  // The roadmap page lists this login work as done as well; moving the finish time to nullopt
  // would make the two disagree.
  out.push_back(task(
      "demo-task-oauth", kProject, "Implement OAuth login (Google + Apple)", d.at(-7), d.at(-2),
      GoAnyArray{
          h2("OAuth Implementation"),
          para("Support sign-in with Google and with Apple through the PKCE flow. Tokens are kept "
               "in the secure keychain, never in plain storage."),
          h3("Checklist"),
          bullets({"Register app in Google Cloud Console", "Enable Apple Sign-In capability",
                   "Implement PKCE challenge/verifier", "Store refresh token in Keychain"}),
      },
      now));
  // A start without a finish makes this a task in progress. The string form of para gives one
  // plain paragraph, while the braced form joins parts, here bold text with plain text and then
  // text with a deadline mention.
  out.push_back(task(
      "demo-task-map", kProject, "Route rendering performance — 60fps on mid-range devices",
      d.at(-5), std::nullopt,
      GoAnyArray{
          para({bold("Problem: "), text("The map renderer drops to around 30fps when displaying "
                                        "routes over 50 km on a Pixel 6.")}),
          h3("Investigation"),
          bullets({"Profile with Android GPU Inspector",
                   "Check tile cache hit rate — currently 40%, target 85%",
                   "Evaluate polyline simplification at zoom levels < 12"}),
          para({text("Related: "), mention(kAppLaunch, d)}),
      },
      now));
  // Its id and title are repeated as literals in the link of the notification topic. The tests
  // compare the two titles character by character, so a new wording has to go into both places.
  out.push_back(task(
      "demo-task-notif", kProject, "Push notification setup (FCM + APNs)", d.at(-4), std::nullopt,
      GoAnyArray{
          para("Configure Firebase Cloud Messaging and APNs for ride start/end alerts."),
          quote("Tomas: the notification infrastructure of pellowyn.webapi can probably be "
                "reused — check the existing topics first."),
      },
      now));
  // Linked from the storage topic, again with id and title written out there. The mention takes
  // name and date from the deadline row, so only the surrounding words are fixed text.
  out.push_back(task(
      "demo-task-offline", kProject, "Offline mode — cache last 3 routes", d.at(-3), std::nullopt,
      GoAnyArray{
          para({text("Required for "), mention(kInvestorDemo, d),
                text(" — investors specifically asked for offline capability.")}),
          h3("Approach"),
          para("Use SQLite to persist tile chunks and route geometry. Evict oldest when > 200 MB."),
      },
      now));
  // This task and the next two have no times and no content, which makes them the to-do group. The
  // missing content is nullopt and not an empty list: write_tasks stops after create for such a
  // task and never reads it back.
  out.push_back(task("demo-task-docs", kProject, "API documentation — OpenAPI 3.1 spec",
                     std::nullopt, std::nullopt, std::nullopt, now));
  out.push_back(task("demo-task-perf", kProject, "Performance profiling report", std::nullopt,
                     std::nullopt, std::nullopt, now));
  out.push_back(task("demo-task-store", kProject, "App Store screenshots and metadata",
                     std::nullopt, std::nullopt, std::nullopt, now));
  return out;
}

// Pages are listed parent first, because they are stored in this order and the tests reject a
// child that precedes its parent. The number after the parent counts from 0 among pages with the
// same parent: 0, 1 and 2 at the top level, and 0 again for the single child.
std::vector<WithContent<domain::WikiPage>> pages(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<WithContent<domain::WikiPage>> out;
  // Has to stay ahead of the API page, which names it as parent. Both topics link to it with its
  // title repeated as a literal, and its decision log is what the storage thread refers to at its
  // end.
  out.push_back(page(
      "demo-wiki-architecture", kProject, "Architecture Overview", std::nullopt, 0,
      GoAnyArray{
          h1("Architecture Overview"),
          para("Pellowyn's mobile app is a React Native app backed by ASP.NET microservices. This "
               "document is the canonical reference for system structure."),
          h2("Core Services"),
          bullets({"pellowyn.webapi — route planning, location search, OSM integration",
                   "pellowyn.service.blobs — tile and asset storage",
                   "pellowyn.infrastructure.aspdotnet — shared auth, tracing, health checks"}),
          h2("Mobile Stack"),
          para("React Native (Expo) with Redux Toolkit. Navigation via React Navigation v7."),
          para({bold("Key libs: "), code("react-native-maps"), text(", "), code("@reduxjs/toolkit"),
                text(", "), code("react-query"), text(", "), code("expo-location")}),
          h2("Critical Milestones"),
          para({text("The "), mention(kBetaRelease, d), text(" is our first external gate. "),
                mention(kAppLaunch, d), text(" locks the feature set.")}),
          h2("Decision Log"),
          numbered({"SQLite over Realm for offline storage (better ecosystem, same bundle size)",
                    "Self-hosted OSM tiles over Google Maps (no per-request billing)",
                    "APNs + FCM over a custom push server (less infrastructure to run)"}),
      },
      now));
  // The only child page. Its reminder mention has to agree with the record "demo-rem-stakeholder"
  // in first_set: trigger(1) here goes with at(1) there, and the message here is the beginning of
  // the longer one stored there. Changing the day or the opening words on one side alone breaks
  // the mention.
  out.push_back(page(
      "demo-wiki-api", kProject, "API Reference", "demo-wiki-architecture", 0,
      GoAnyArray{
          h1("API Reference"),
          para({text("All mobile ↔ backend communication uses REST over HTTPS. JWT tokens issued "
                     "by "),
                code("pellowyn.infrastructure.aspdotnet.jwtauthentication"), text(".")}),
          h2("Route Search"),
          para({bold("GET "), code("/api/routes/search?from=lat,lng&to=lat,lng&mode=cycling")}),
          bullets({"Returns up to 3 alternatives sorted by duration",
                   "mode: cycling | walking | wheelchair", "Cache-Control: public, max-age=300"}),
          h2("Tile Proxy"),
          para({bold("GET "), code("/api/tiles/{z}/{x}/{y}.png")}),
          para({text("Proxied from self-hosted OSM server. Correlation ID injected by "),
                code("pellowyn.infrastructure.aspdotnet.tracing.correlation"), text(".")}),
          h2("Auth"),
          para({text("Include "), code("Authorization: Bearer <token>"),
                text(" on every request. Tokens expire after one hour.")}),
          quote("Full OpenAPI spec in progress — see the API docs task in Sprint 7."),
          para({text("Reminder: "),
                reminder_mention_node("demo-rem-stakeholder", "Send weekly update to stakeholders",
                                      d.trigger(1))}),
      },
      now));
  // The closing line says that no new screens come after today, which holds because the mentioned
  // deadline has offset 0. Another offset in that row would need other words here.
  out.push_back(page(
      "demo-wiki-ux-principles", kProject, "UX Principles", std::nullopt, 1,
      GoAnyArray{
          h1("UX Principles"),
          para({italic("Defined by Priya Raman, reviewed in the Design Freeze session.")}),
          h2("1. One Hand, Always"),
          para("Every primary action reachable with one thumb. No critical UI above the fold "
               "line."),
          h2("2. Map First"),
          para("The map is the product. UI chrome invisible until needed — bottom sheets, not "
               "full-screen modals."),
          h2("3. Offline-Graceful"),
          para({text("Never show a blank screen because of connectivity. Show cached data with a "
                     "stale indicator. Required for "),
                mention(kInvestorDemo, d), text(".")}),
          h2("4. Speed Perception"),
          para("Optimistic updates everywhere. If an action takes > 200ms, show a skeleton "
               "immediately."),
          para({text("\u26A0\uFE0F  "), mention(kDesignFreeze, d),
                text(" — no new screens after today.")}),
      },
      now));
  // The last paragraph strings three deadlines together with arrows in date order, offsets -1, 14
  // and 30. The dates come from the rows, but the order is fixed here, so changed offsets may call
  // for reordering the mentions.
  out.push_back(
      page("demo-wiki-roadmap", kProject, "Roadmap", std::nullopt, 2,
           GoAnyArray{
               h1("Product Roadmap — Q3 2026"),
               para("Living document, updated each sprint by Maya Lindqvist."),
               h2("Now — Sprint 7"),
               bullets({"OAuth login (done)", "Route renderer performance", "Push notifications"}),
               h2("Next — Sprint 8"),
               bullets({"Offline mode (3-route SQLite cache)", "Turn-by-turn voice guidance",
                        "Social sharing of routes"}),
               h2("Later — Post-Launch"),
               bullets({"Elevation profile graph", "Strava / Garmin sync",
                        "Community-submitted route corrections"}),
               h2("Key Dates"),
               para({mention(kBetaRelease, d), text(" → "), mention(kAppLaunch, d), text(" → "),
                     mention(kInvestorDemo, d)}),
           },
           now));
  return out;
}

// The three meetings lie at -7, 0 and 7 days: one past, one on the current day and one to come.
// Their texts are written to suit, with decisions taken in the first and open questions in the
// last.
std::vector<WithContent<domain::MeetingNote>> meetings(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<WithContent<domain::MeetingNote>> out;
  // Held on the day the login task starts, both at -7. The login review reminder names this
  // meeting as its context, so the id is needed there too.
  out.push_back(meeting(
      "demo-meet-kickoff", kProject, "Sprint 7 Kickoff", d.at(-7),
      GoAnyArray{
          h2("Attendees"),
          para("Maya Lindqvist (PM), Tomas Okafor (Backend Lead), Priya Raman (UX)"),
          h2("Sprint Goals"),
          numbered({"Ship OAuth login by day 3", "Improve map rendering to hit 60fps target",
                    "Begin push notification setup"}),
          h2("Key Decisions"),
          para({bold("Offline mode deferred to Sprint 8"),
                text(" — Tomas flagged that the SQLite integration needs a design spike first.")}),
          para({text("The "), mention(kBetaRelease, d),
                text(" date is fixed — we cannot slip it.")}),
          h2("Action Items"),
          bullets({"Tomas: OAuth PR ready for review by day 3",
                   "Priya: Share the final onboarding screens — Design Freeze is approaching",
                   "Maya: Set up the TestFlight group for beta testers"}),
      },
      now));
  // Takes place at offset 0, the same day as the design deadline it mentions, which is why its
  // heading can say today. The reminder mention uses trigger(3) to match at(3) in the record
  // "demo-rem-qa-env", and that record in turn has this meeting as its context.
  out.push_back(meeting(
      "demo-meet-design-review", kProject, "Design Handoff Review", d.at(0),
      GoAnyArray{
          h2("Agenda"),
          numbered({"Walk through final screen designs", "Confirm component library handoff",
                    "Discuss animation specs"}),
          h2("Design Freeze — today"),
          para({text("This meeting marks the "), mention(kDesignFreeze, d),
                text(" cutoff. No new screens after this session.")}),
          para({text("Assets uploaded to Figma. Book QA environment: "),
                reminder_mention_node("demo-rem-qa-env", "Book QA environment for beta testing",
                                      d.trigger(3))}),
          h2("Screen Status"),
          bullets({"Onboarding flow ✓", "Map + route overlay ✓", "Search & suggestions ✓",
                   "Profile & settings ✓", "Offline indicator — minor revision needed"}),
      },
      now));
  // Lies a week ahead, well before the deadline at 30 days whose requirements it plans for.
  // Nothing links to this note, so its id and title appear only here.
  out.push_back(meeting(
      "demo-meet-sprint8-plan", kProject, "Sprint 8 Planning", d.at(7),
      GoAnyArray{
          h2("Preparation Notes"),
          para({text("Sprint 8 must deliver offline mode and voice guidance to meet "),
                mention(kInvestorDemo, d), text(" requirements.")}),
          h2("Proposed Scope"),
          bullets({"Offline mode (3-route SQLite cache)", "Turn-by-turn voice (TTS, no streaming)",
                   "App Store screenshots & metadata", "Performance profiling report"}),
          h2("Open Questions"),
          para("1. Should voice guidance be optional (saves ~8 MB APK size)?"),
          para("2. Which devices do we show in the App Store screenshots? Settle with Priya."),
      },
      now));
  return out;
}

// Each entry is a bare topic, its description and its links, kept apart because the store takes
// them in separate steps. A link repeats the id of its topic and carries the title of its target
// as a copy, so it does not follow when a task or page is renamed. The tests also expect two nodes
// in each description.
std::vector<DemoTopic> topics(const Dates& d) {
  std::vector<DemoTopic> out;
  // The actor link takes both id and title from the person constant. The full name has to equal
  // first name, space, last name, as that is the title the tests build from the actor record.
  out.push_back({
      topic("demo-topic-notif-infra", kProject, "Reuse pellowyn.webapi notification infra?"),
      GoAnyArray{
          para("Tomas flagged that the existing push dispatch service might be reused instead of "
               "building a parallel one for mobile. The spike is tracked here."),
          para({text("See: "), actor_mention_node(kBackendLead), text(" investigating.")}),
      },
      {
          link("demo-topic-notif-infra", TopicResourceType::Task, "demo-task-notif",
               "Push notification setup (FCM + APNs)"),
          link("demo-topic-notif-infra", TopicResourceType::Actor, kBackendLead.actor_id(),
               kBackendLead.full_name()),
          link("demo-topic-notif-infra", TopicResourceType::Wiki, "demo-wiki-architecture",
               "Architecture Overview"),
      },
  });
  // Task and page titles are literals here, while the deadline link reads id and name from its row
  // and so follows a rename by itself.
  out.push_back({
      topic("demo-topic-offline-storage", kProject, "Offline storage: SQLite vs Realm"),
      GoAnyArray{
          para("Engineering debate behind the architecture decision log entry — captured here "
               "for context."),
          para({text("Required for "), mention(kInvestorDemo, d), text(".")}),
      },
      {
          link("demo-topic-offline-storage", TopicResourceType::Wiki, "demo-wiki-architecture",
               "Architecture Overview"),
          link("demo-topic-offline-storage", TopicResourceType::Task, "demo-task-offline",
               "Offline mode — cache last 3 routes"),
          link("demo-topic-offline-storage", TopicResourceType::Deadline, kInvestorDemo.id,
               kInvestorDemo.name),
      },
  });
  return out;
}

// Needs no dates, since neither threads nor messages are given one here. A thread names its topic
// by id, so a topic id changed in topics has to be changed here as well.
std::vector<DemoThread> threads() {
  std::vector<DemoThread> out;
  // The thread id is passed twice, once for the thread and once for its messages, and the two have
  // to match or the messages would belong to another thread. Authors are given as pointers to the
  // person constants, so each one is also an actor of this set.
  out.push_back({
      thread("demo-thread-notif-infra", "demo-topic-notif-infra", "Backend reuse discussion"),
      messages("demo-thread-notif-infra",
               {
                   {&kBackendLead,
                    "Before we build a new notification pipeline for mobile: has anyone checked "
                    "whether the pellowyn.webapi dispatch service can simply take a new channel "
                    "for FCM/APNs?"},
                   {&kProductManager,
                    "Good question. The shared pellowyn.infrastructure.aspdotnet library already "
                    "has the auth and tracing wiring we'd need. Worth a spike before Sprint 8 "
                    "planning."},
                   {&kBackendLead,
                    "Agreed. I'll timebox half a day to check the dispatch service interface and "
                    "report back here."},
               }),
  });
  // Messages are stored in the order listed, so the findings come first and the closing remark
  // last. With three messages in each thread the set reaches the six that the tests count.
  out.push_back({
      thread("demo-thread-offline-storage", "demo-topic-offline-storage", "Storage spike findings"),
      messages("demo-thread-offline-storage",
               {
                   {&kBackendLead,
                    "Ran the spike: SQLite wins on bundle size, and we already use it for tile "
                    "caching — one less dependency."},
                   {&kDesigner,
                    "Realm's offline-first sync would have been nice later, but we don't need live "
                    "sync yet. SQLite is fine for the 3-route cache."},
                   {&kBackendLead,
                    "Decision logged in the Architecture Overview doc. Closing this out."},
               }),
  });
  return out;
}

}  // namespace

DataSet first_set(const GoTime& now) {
  // One Dates value serves the whole set, so that a record and the mentions of it are reckoned
  // from the same instant.
  const Dates d{now};
  DataSet set;
  // Only id and name are set; deadline_id stays empty because the deadlines do not exist yet when
  // the project is created.
  set.project.id = std::string(kProject);
  set.project.name = "Pellowyn Rider App";
  // Yields the pair of nodes stored as the project's content, with ids made from the project id
  // and now as creation time.
  set.project_content = context_content(
      kProject, ContextType::Project,
      GoAnyArray{para("Cross-platform navigation app for cyclists and pedestrians.")}, now);
  // Has to be the id of a row in the deadline loop below, or the project would be linked to a
  // deadline outside the set.
  set.project_deadline_id = std::string(kAppLaunch.id);
  set.actors = {
      actor(kProductManager, kProject,
            {{"Role", "Product Manager"}, {"Email", "maya.lindqvist@pellowyn.com"}}),
      actor(kBackendLead, kProject,
            {{"Role", "Backend Lead"},
             {"Email", "tomas.okafor@pellowyn.com"},
             {"GitHub", "tomasokafor"}}),
      actor(kDesigner, kProject,
            {{"Role", "UX Designer"},
             {"Email", "priya.raman@pellowyn.com"},
             {"Figma", "priya-raman"}}),
  };
  // Every row that a text mentions belongs in this list. A row left out would still compile, but
  // its mentions would point to a deadline that is never stored.
  for (const DeadlineRow& row : {kDesignFreeze, kBetaRelease, kAppLaunch, kInvestorDemo})
    set.deadlines.push_back(deadline_record(row, kProject, d));
  set.tasks = tasks(d);
  set.pages = pages(d);
  set.meetings = meetings(d);
  // Each reminder names its context by type and id, and the target has to be among the pages and
  // meetings built above. The offsets are -1, 1 and 3, so the first has already come due, yet it
  // is kept undismissed like the others. The last two are also mentioned in content, which ties
  // their day and opening words to those mentions.
  set.reminders = {
      reminder("demo-rem-oauth-review", kProject, "Review OAuth PR and leave approval comment",
               ContextType::Meeting, "demo-meet-kickoff", d.at(-1)),
      reminder("demo-rem-stakeholder", kProject,
               "Send weekly update to stakeholders (include beta status)", ContextType::Wiki,
               "demo-wiki-api", d.at(1)),
      reminder("demo-rem-qa-env", kProject, "Book QA environment for beta testing window",
               ContextType::Meeting, "demo-meet-design-review", d.at(3)),
  };
  set.topics = topics(d);
  set.threads = threads();
  return set;
}

}  // namespace demo
