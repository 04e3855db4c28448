// The marketing side of Pellowyn: the launch campaign of the rider app.
#include "demo/data_set.h"
#include "demo/set_parts.h"

namespace demo {
namespace {

using namespace parts;
using service::ContextType;
using service::topics::TopicResourceType;

// Serves as the project record's id, as the project_id handed to the builders below and as the
// name of the folder that check_folders looks at under the data folder. seed_test spells the same
// id out in its paths, so a change here has to be made there too.
constexpr std::string_view kProject = "demo-proj-pellowyn-marketing";

// The three people are constants because several places need the same person: the actor record,
// the topic link and the thread's messages, which take a pointer to the constant. The page and
// meeting texts spell the names out by hand and do not follow a change made here.
constexpr Person kMarketingLead{"Elena", "Varga"};
constexpr Person kContent{"Jonah", "Reyes"};
constexpr Person kGrowth{"Sofia", "Brandt"};

// The number is an offset in days from the seeding instant, not a calendar date. Seeded on 10
// March, this row falls on 15 March, both in the stored deadline and in each text that mentions
// it, because deadline_record and mention read the same row.
constexpr DeadlineRow kAsoCopy{"demo-dl-aso-copy", "ASO Copy Finalized", 5,
                               "App Store / Play Store listing copy and keywords locked"};
// Besides its mentions, this row supplies the id and title of the deadline link in the influencer
// topic, so a rename here reaches the link by itself.
constexpr DeadlineRow kInfluencerSignoff{
    "demo-dl-influencer-signoff", "Influencer Sign-off", 7,
    "All launch-week influencer partnerships confirmed and briefed"};
// Day 10 lies between the sign-off on day 7 and the launch on day 14. The marketing plan lists the
// rows in that order by hand, so an offset moved past its neighbour needs that paragraph
// rearranged as well.
constexpr DeadlineRow kPressEmbargo{"demo-dl-press-embargo", "Press Embargo Lift", 10,
                                    "Embargo lifts — press release and media kit go live"};
// This row is also the project's own deadline, set through its id in second_set. The standup
// meeting is dated with a literal 14 rather than with this row, so the two numbers have to be
// changed together.
constexpr DeadlineRow kLaunchDay{
    "demo-dl-launch-day", "Launch Day", 14,
    "Coordinated launch across both app stores, social and press, aligned with engineering's "
    "submission date"};

// The order of the pushes shows in the stored list: seed_test expects demo-task-launch-analytics,
// pushed last here, to be the last task of all. It also counts the seven tasks of this set, so
// adding, removing or reordering tasks means adjusting that test.
std::vector<DemoTask> tasks(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<DemoTask> out;
  // A negative offset puts the start in the past: the task began eight days before the seeding
  // instant. The nullopt after it is the done date, so the task is started but not finished.
  out.push_back(task("demo-task-press-release", kProject, "Write press release", d.at(-8),
                     std::nullopt,
                     GoAnyArray{
                         para("Announce the public launch of the Pellowyn Rider App. Angle: "
                              "car-free navigation built for cyclists and pedestrians."),
                         h3("Must include"),
                     },
                     now));
  // A mention can stand inside a sentence only through the para overload that takes an array: the
  // text is cut into pieces around the mention node, and the pieces carry their own spaces and the
  // closing full stop.
  out.push_back(task("demo-task-aso-copy", kProject, "App Store / Play Store listing copy",
                     d.at(-9), std::nullopt,
                     GoAnyArray{
                         para({text("Finalize title, subtitle, keywords, and screenshots captions "
                                    "before "),
                               mention(kAsoCopy, d), text(".")}),
                         h3("Keyword candidates"),
                         bullets({"bike navigation", "walking directions offline",
                                  "cyclist route planner", "pedestrian gps"}),
                     },
                     now));
  // The influencer topic links to this task by id and repeats its title as plain text. Neither is
  // checked against this entry, so a change to one of them must be copied to the link in
  // second_set.
  out.push_back(
      task("demo-task-influencer-brief", kProject, "Brief launch-week influencers", d.at(-7),
           std::nullopt,
           GoAnyArray{
               para("Five cycling and hiking creators confirmed. Send them the "
                    "briefing doc, their promo codes and the embargo terms."),
               para({text("Sign-off needed by "), mention(kInfluencerSignoff, d), text(".")}),
           },
           now));
  out.push_back(task("demo-task-referral-program", kProject, "Set up referral program", d.at(-6),
                     std::nullopt,
                     GoAnyArray{
                         para("Give-a-month, get-a-month of premium routing for both sides of a "
                              "referral, with one tracked link per rider as growth's attribution "
                              "setup needs."),
                         quote("Sofia: attribution links must work offline-first — most installs "
                               "happen after a ride, not during one."),
                     },
                     now));
  // The three nullopt values are start, done date and content. This task and the two after it are
  // therefore not started, and task() leaves their content unset instead of building an empty one.
  out.push_back(task("demo-task-social-calendar", kProject, "Launch week social content calendar",
                     std::nullopt, std::nullopt, std::nullopt, now));
  out.push_back(task("demo-task-creative-assets", kProject,
                     "Creative assets — banners, store graphics, video teaser", std::nullopt,
                     std::nullopt, std::nullopt, now));
  out.push_back(task("demo-task-launch-analytics", kProject, "Launch day analytics dashboard",
                     std::nullopt, std::nullopt, std::nullopt, now));
  return out;
}

// Positions count among pages with the same parent, not across the set. The top-level pages are
// numbered 0, 1 and 2, while Channel Strategy, the one child page, starts again at 0 under the
// marketing plan.
std::vector<WithContent<domain::WikiPage>> pages(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<WithContent<domain::WikiPage>> out;
  // The Key Dates paragraph strings the four mentions together with arrow texts between them. The
  // days come from the rows, 5, 7, 10 and 14 after seeding, but their order is fixed by this list
  // and is not sorted.
  out.push_back(page(
      "demo-wiki-marketing-plan", kProject, "Marketing Plan", std::nullopt, 0,
      GoAnyArray{
          h1("Marketing Plan — Launch"),
          para("Goal: 25,000 installs and 5,000 weekly active riders within 30 days of launch."),
          h2("Positioning"),
          para("Built for people who don't drive: a first-class experience for cyclists and "
               "pedestrians, not an afterthought in a car app."),
          h2("Target Audience"),
          bullets({"Urban commuter cyclists", "Hikers and trail walkers",
                   "Car-free / car-light households"}),
          h2("Phases"),
          numbered({"Pre-launch: influencer seeding, press embargo, ASO",
                    "Launch day: coordinated push across all channels",
                    "Post-launch: referral loop, retention content"}),
          h2("Key Dates"),
          para({mention(kAsoCopy, d), text(" → "), mention(kInfluencerSignoff, d), text(" → "),
                mention(kPressEmbargo, d), text(" → "), mention(kLaunchDay, d)}),
      },
      now));
  // The fourth argument is the parent page's id, written out as a literal. It must equal the id of
  // the marketing plan pushed above, or the page would name a parent that this set does not
  // contain.
  out.push_back(page(
      "demo-wiki-channel-strategy", kProject, "Channel Strategy", "demo-wiki-marketing-plan", 0,
      GoAnyArray{
          h1("Channel Strategy"),
          h2("Owned"),
          para({text("Instagram, TikTok and the Pellowyn blog, run by content & social (Jonah). "
                     "Five posts a week from "),
                mention(kPressEmbargo, d), text(".")}),
          h2("Earned"),
          para("Press release to cycling and outdoor press, plus five confirmed creator "
               "partnerships."),
          h2("Paid"),
          para("Performance campaigns run by growth (Sofia). Budget gated on the beta's cost per "
               "install."),
          h2("Referral"),
          para("The in-app referral loop — see the referral program task. Expected to be the "
               "highest-value channel after launch."),
      },
      now));
  out.push_back(page(
      "demo-wiki-brand-guidelines", kProject, "Brand Guidelines", std::nullopt, 1,
      GoAnyArray{
          h1("Brand Guidelines"),
          para({italic("Source of truth for all launch creative.")}),
          h2("Voice"),
          para("Confident, outdoorsy, never corporate. We talk like riders, not like a bank."),
          h2("Colors"),
          bullets({"Primary: route-green #2F9E44", "Accent: trail-orange #F08C00",
                   "Neutral: asphalt #1A1A1A"}),
          h2("Logo Usage"),
          para("Never stretch or recolour the logo, and never place it on busy photo backgrounds "
               "without the contrast scrim."),
          h2("Do Not"),
          para("Do not position us against car-based navigation apps by name."),
      },
      now));
  // The closing quote refers to the numbered steps by their place: step 1 is the check of the
  // store listings, and steps 2 to 5 run from the press release to the paid campaigns. An item
  // inserted or moved in the list shifts these numbers, and the quote has to be rewritten with it.
  out.push_back(
      page("demo-wiki-launch-checklist", kProject, "Launch Day Checklist", std::nullopt, 2,
           GoAnyArray{
               h1("Launch Day Checklist"),
               para({text("Run through in order on "), mention(kLaunchDay, d), text(".")}),
               numbered({"Confirm the store listings are live in all regions",
                         "Publish the press release at embargo lift",
                         "Post the first launch content on every social channel",
                         "Tell the influencer partners to go live", "Enable paid campaigns",
                         "Watch the analytics dashboard for install spikes and crash reports"}),
               quote("If step 1 is blocked, halt steps 2 to 5 and tell Elena at once."),
           },
           now));
  return out;
}

// The meetings are spread around the seeding instant, at days -14, 0 and 14, so freshly seeded
// data holds one past meeting, one at the seeding instant and one still to come.
std::vector<WithContent<domain::MeetingNote>> meetings(const Dates& d) {
  const GoTime& now = d.now;
  std::vector<WithContent<domain::MeetingNote>> out;
  out.push_back(meeting(
      "demo-meet-campaign-kickoff", kProject, "Campaign Kickoff", d.at(-14),
      GoAnyArray{
          h2("Attendees"),
          para("Elena Varga (Lead), Jonah Reyes (Content), Sofia Brandt (Growth)"),
          h2("Campaign Goals"),
          numbered({"25k installs / 5k WAU in first 30 days", "5 influencer partnerships locked",
                    "Press coverage in 3+ cycling/outdoor outlets"}),
          h2("Key Decisions"),
          para({bold("Lead with \"built for riders, not drivers\""),
                text(" — it tested better than feature-first messaging in early copy tests.")}),
          para({text("Launch date locked to "), mention(kLaunchDay, d),
                text(" to align with engineering's App Store submission.")}),
          h2("Action Items"),
          bullets({"Jonah: Press release draft and launch content calendar",
                   "Sofia: Paid campaign budget and audiences", "Elena: Influencer shortlist"}),
      },
      now));
  // The reminder in the notes is only a mention node; the record behind it is built in second_set.
  // Id, message and the offset of 2 days are written in both places and must agree, with
  // trigger(2) giving the text form of the same instant that at(2) gives the record.
  out.push_back(meeting(
      "demo-meet-creative-review", kProject, "Creative Review", d.at(0),
      GoAnyArray{
          h2("Agenda"),
          numbered({"Review store screenshots and ASO copy", "Review press release draft",
                    "Confirm brand guideline compliance"}),
          h2("Notes"),
          para({text("ASO copy needs one more pass before "), mention(kAsoCopy, d),
                text(". Keywords are too generic — lean into offline and car-free.")}),
          para({text("Reminder: "),
                reminder_mention_node("demo-rem-aso-review",
                                      "Send revised ASO copy for final review", d.trigger(2))}),
          h2("Status"),
          bullets({"Press release — second draft ✓", "Store screenshots — final ✓",
                   "Video teaser — in progress"}),
      },
      now));
  // Dated 14 days ahead to fall on the launch deadline. The reference to the checklist is plain
  // text, not a link, so renaming that page means editing the title here too.
  out.push_back(meeting(
      "demo-meet-launch-day-standup", kProject, "Launch Day Standup", d.at(14),
      GoAnyArray{
          h2("Purpose"),
          para("15-minute standup at 8am launch day to walk the checklist and assign real-time "
               "monitoring."),
          h2("Watch List"),
          bullets({"Install rate vs. forecast", "Crash-free rate",
                   "App Store review sentiment (first 24h)", "Influencer post engagement"}),
          para({text("Full sequence: see "), text("Launch Day Checklist")}),
      },
      now));
  return out;
}

}  // namespace

// Only builds the set in memory and touches no store; write_checked hands the result on to be
// written. The parts refer to one another by literal ids, which nothing here verifies, so an id
// changed in one table must be followed through the others.
DataSet second_set(const GoTime& now) {
  // Every offset in the set is counted from this one instant, which keeps deadlines, mentions,
  // meetings and reminders consistent with each other.
  const Dates d{now};
  DataSet set;
  set.project.id = std::string(kProject);
  set.project.name = "Pellowyn Marketing";
  // The project's content is filed under the project's own id with the type Project, in the way
  // that task(), page() and meeting() file theirs under the id of their record.
  set.project_content = context_content(
      kProject, ContextType::Project,
      GoAnyArray{para("Go-to-market campaign for the launch of the Pellowyn Rider App.")}, now);
  // Names the deadline by id only, so the row must be among those the loop below turns into
  // records.
  set.project_deadline_id = std::string(kLaunchDay.id);
  // Each actor's id is derived from the Person constant, which is why the topic link further down
  // can reach the content lead through actor_id() without repeating an id. The attributes are free
  // key and value pairs and differ per person: only one of the three has an Instagram entry.
  set.actors = {
      actor(kMarketingLead, kProject,
            {{"Role", "Marketing Lead"}, {"Email", "elena.varga@pellowyn.com"}}),
      actor(kContent, kProject,
            {{"Role", "Content & Social"},
             {"Email", "jonah.reyes@pellowyn.com"},
             {"Instagram", "@pellowyn"}}),
      actor(kGrowth, kProject,
            {{"Role", "Growth & Performance Marketing"}, {"Email", "sofia.brandt@pellowyn.com"}}),
  };
  // The mentions in the texts do not create deadlines; this loop does. A new row has to be added
  // to the list here, or its mentions would point at an id for which the set has no record.
  for (const DeadlineRow& row : {kAsoCopy, kInfluencerSignoff, kPressEmbargo, kLaunchDay})
    set.deadlines.push_back(deadline_record(row, kProject, d));
  set.tasks = tasks(d);
  set.pages = pages(d);
  set.meetings = meetings(d);
  // Both reminders hang on meeting notes of this set and fall due two days after seeding. The
  // context type and the context id belong together: the type says which kind of record the id is
  // to be looked for in.
  set.reminders = {
      reminder("demo-rem-influencer-followup", kProject,
               "Follow up with influencers on embargo terms and promo codes", ContextType::Meeting,
               "demo-meet-campaign-kickoff", d.at(2)),
      reminder("demo-rem-aso-review", kProject, "Send revised ASO copy for final review",
               ContextType::Meeting, "demo-meet-creative-review", d.at(2)),
  };
  // The braces fill three parts in order: the topic record, its content nodes and its links. Each
  // link repeats the topic's id. The deadline and actor links take id and title from the
  // constants, whereas the task link spells both out.
  set.topics.push_back({
      topic("demo-topic-influencer-terms", kProject, "Influencer embargo & promo code terms"),
      GoAnyArray{
          para("Tracking what influencers may post before the press embargo lifts."),
          para({text("Embargo lifts "), mention(kPressEmbargo, d), text(".")}),
      },
      {
          link("demo-topic-influencer-terms", TopicResourceType::Task, "demo-task-influencer-brief",
               "Brief launch-week influencers"),
          link("demo-topic-influencer-terms", TopicResourceType::Deadline, kInfluencerSignoff.id,
               kInfluencerSignoff.name),
          link("demo-topic-influencer-terms", TopicResourceType::Actor, kContent.actor_id(),
               kContent.full_name()),
      },
  });
  // Two ids tie this together: the thread names the topic pushed above, and messages() receives
  // the thread's own id. The entries are kept in the order written, so the question comes before
  // its answers. The pointers refer to constants with static lifetime and stay valid throughout.
  set.threads.push_back({
      thread("demo-thread-influencer-terms", "demo-topic-influencer-terms",
             "Embargo terms negotiation"),
      messages("demo-thread-influencer-terms",
               {
                   {&kMarketingLead,
                    "Can influencers post teaser content before the embargo lifts, or nothing at "
                    "all until Launch Day?"},
                   {&kContent,
                    "Strictly nothing public. They can record ahead, but publishing waits for the "
                    "embargo lift."},
                   {&kGrowth,
                    "I'll add a unique promo code per influencer so we can track conversion "
                    "separately from the paid channels."},
               }),
  });
  return set;
}

}  // namespace demo
