/*
 * Checks the text format for input events and the module that plays or records such files. Lines
 * are first parsed and written by the format functions alone; then a module is opened with
 * replayFile or recordFile, and Watcher notes the frame in which an event reaches a component.
 * Playback follows the event times, so the frames expected here come from steps of 1/60 s. Broken
 * input has to fail with an error naming the line.
 */
#include <fstream>
#include <sstream>

#include "InputFixture.h"
#include "engine/core/GameObject.h"
#include "engine/input/ReplayFormat.h"

namespace kal::test {
namespace {

TEST(ReplayFormat, ReadsTheDocumentedLines) {
    struct Case {
        const char* line;
        InputEvent::Kind kind;
        double time;
    };
    // A key line may name a button of another device, and the event then takes that device's kind:
    // joystick button 3 gives PadDown and mouse 1 gives MouseDown.
    const Case cases[] = {
        {"1.50 key down f", InputEvent::Kind::KeyDown, 1.5},
        {"0 key up left shift", InputEvent::Kind::KeyUp, 0},
        {"2 key down joystick button 3", InputEvent::Kind::PadDown, 2},
        {"2 key down mouse 1", InputEvent::Kind::MouseDown, 2},
        {"2.00 touch down 320 180", InputEvent::Kind::TouchDown, 2},
        {"2.10 touch move 330 180 2", InputEvent::Kind::TouchMove, 2.1},
        {"2.20 touch up 330 180", InputEvent::Kind::TouchUp, 2.2},
        {"3 mouse down 0 12 34", InputEvent::Kind::MouseDown, 3},
        {"3 mouse move 12 34", InputEvent::Kind::MouseMove, 3},
        {"3 mouse motion -4 2.5", InputEvent::Kind::MouseMotion, 3},
        {"3 pad axis 2 -0.75", InputEvent::Kind::PadAxis, 3},
        {"3 pad down 19", InputEvent::Kind::PadDown, 3},
    };
    for (const Case& c : cases) {
        InputEvent e;
        std::string error;
        ASSERT_TRUE(input::ParseReplayLine(c.line, e, error)) << c.line << ": " << error;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(e.time, c.time) << c.line;
        // What the recorder writes reads back as the same event.
        InputEvent again;
        ASSERT_TRUE(input::ParseReplayLine(input::FormatReplayLine(e), again, error)) << input::FormatReplayLine(e);
        EXPECT_EQ(input::FormatReplayLine(again), input::FormatReplayLine(e));
    }
    InputEvent e;
    std::string error;
    ASSERT_TRUE(input::ParseReplayLine("2.10 touch move 330 180 2", e, error));
    EXPECT_EQ(e.finger, 2);
    EXPECT_EQ(e.position, Vec2(330, 180));
}

TEST(ReplayFormat, RejectsBadLinesWithTheLineNumber) {
    const char* const bad[] = {
        "key down f",                // no time
        "-1 key down f",             // negative time
        "nan key down f",            // not a number
        "1 key down",                // no key
        "1 key down shfit",          // unknown key
        "1 key press f",             // unknown action
        "1 touch down 320",          // no y
        "1 touch down 320 180 -1",   // bad finger
        "1 touch down 320 180 2 9",  // extra words
        "1 pad axis 29 0.5",         // no such axis
        "1 pad axis 2 1.5",          // out of range
        "1 pad down 20",             // no such button
        "1 mouse down 9",            // no such button
        "1 joystick down 1",         // unknown device
        "1 mouse move 1e30 0",       // absurd coordinate
        "1e250 key down f",          // a time too late to be written back
    };
    std::vector<std::string> lines(std::begin(bad), std::end(bad));
    // Built apart from the array because a C string would end at the first zero byte; std::string
    // keeps all three, so the parser sees them right after 1e2.
    lines.push_back("1e2" + std::string(3, '\0') + " key down f");  // a number with bytes glued on
    for (const std::string& line : lines) {
        // The bad line is the third, after a comment and a valid event, so the expected number
        // shows that comment lines are counted too.
        std::istringstream in("# header\n0.5 key down e\n" + line + "\n");
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(input::ParseReplay(in, events, error)) << line;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
    }
    // Times must not go back from line to line, though equal times are allowed, as in play.txt
    // further down.
    std::istringstream backwards("2 key down e\n1 key up e\n");
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(input::ParseReplay(backwards, events, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// Notes in which frame it saw what a player would do.
class Watcher : public Component {
    KAL_COMPONENT(Watcher)
public:
    std::vector<std::string> seen;
    // Each note is the frame number, a space and what was seen. Within one frame f down is noted
    // before f up and touches come last, whatever order the events came in.
    void Update() override {
        const std::string f = std::to_string(Time::frameCount);
        if (Input::GetKeyDown("f")) seen.push_back(f + " f down");
        if (Input::GetKeyUp("f")) seen.push_back(f + " f up");
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Input::GetTouch(i).phase == TouchPhase::Began) {
                const Vec2 p = Input::GetTouch(i).position;
                seen.push_back(f + " touch " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
            }
    }
    static void Describe(TypeBuilder<Watcher>&) {}
};

TEST_F(InputTest, AReplayFileDrivesAComponentFrameByFrame) {
    TempDir dir;
    const std::string file = dir.Str() + "/play.txt";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before Open reads it.
    std::ofstream(file) << "# hand-written\n"
                           "0.50 key down f\n"
                           "0.50 key up f\n"
                           "1.00 touch down 320 180\n"
                           "1.20 touch up 320 180\n";
    InputModuleDesc desc;
    desc.replayFile = file;
    Open(desc);
    RegisterComponent<Watcher>();
    auto* w = h.world.CreateObject("Watcher")->AddComponent<Watcher>();
    // This makes 90 frames, enough to pass the last event at 1.2 s, which is frame 72, so none is
    // left pending.
    h.Advance(1.5);
    // Frames of 1/60 s: 0.5 s is frame 30; the release waits one frame; 1.0 s is frame 60.
    EXPECT_EQ(w->seen, (std::vector<std::string>{"30 f down", "31 f up", "60 touch 320,180"}));
    EXPECT_EQ(module->PendingReplayEvents(), 0u);
}

TEST_F(InputTest, ARecordingReplaysToTheSameFrames) {
    TempDir dir;
    const std::string file = dir.Str() + "/rec.txt";
    RegisterComponent<Watcher>();
    std::vector<std::string> live;
    {
        InputModuleDesc desc;
        desc.recordFile = file;
        Open(desc);
        auto* w = h.world.CreateObject("Live")->AddComponent<Watcher>();
        h.Step(10);
        InputInject::KeyDown("f");
        h.Step(3);
        InputInject::TouchDown(0, {12, 34});
        InputInject::KeyUp("f");
        h.Step(5);
        live = w->seen;
        ASSERT_EQ(live.size(), 3u);  // f down, touch began, f up
        h.world.Destroy(w->gameObject);
        Close();
    }
    // The live run never lifts finger 0, so input is reset before the second run.
    InputInject::ResetAll();
    // The same world goes on counting frames, so the replay's notes start from this number; the
    // live run started with a new harness and needs no shift.
    const int64_t offset = Time::frameCount;
    InputModuleDesc desc;
    desc.replayFile = file;
    Open(desc);
    auto* w = h.world.CreateObject("Replayed")->AddComponent<Watcher>();
    // As long as the live run: 10 + 3 + 5 frames.
    h.Step(18);
    ASSERT_EQ(w->seen.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        // Same frames relative to each run's start.
        const int64_t liveFrame = std::stoll(live[i]);
        // stoll reads the leading number and stops at the space, so "30 f down" gives 30.
        const int64_t replayFrame = std::stoll(w->seen[i]) - offset;
        EXPECT_EQ(replayFrame, liveFrame) << live[i] << " / " << w->seen[i];
        EXPECT_EQ(live[i].substr(live[i].find(' ')), w->seen[i].substr(w->seen[i].find(' ')));
    }
}

TEST_F(InputTest, AMissingOrBrokenReplayFileIsAReadableError) {
    TempDir dir;
    InputModuleDesc desc;
    desc.replayFile = dir.Str() + "/none.txt";
    // The modules in this test are started by hand and never join the world, since only the result
    // of Start and its message matter.
    InputModule missing(desc);
    std::string error;
    EXPECT_FALSE(missing.Start(error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;

    desc.replayFile = dir.Str() + "/bad.txt";
    std::ofstream(desc.replayFile) << "1 key down f\n1 kye up f\n";
    InputModule broken(desc);
    EXPECT_FALSE(broken.Start(error));
    EXPECT_NE(error.find("bad.txt: line 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace kal::test
