// The frame-rate cap's stored values and the readout's figure over a steady frame rate.
#include <gtest/gtest.h>

#include "calibration/FpsReadout.hpp"
#include "calibration/FrameRateCap.hpp"
#include "host/core/Settings.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

class DisplaySettingsTest : public HostTest {};

TEST_F(DisplaySettingsTest, OnlyTheOfferedCapsAreKeptAndAStrangeStoredOneReadsAsSixty) {
  struct Case {
    int cap;
    bool kept;
  };
  // The settings are wiped in each round, so a refused cap cannot read back the value kept by the
  // round before. For 90, Store returns false and Stored falls back to 60.
  for (const Case c : {Case{60, true}, Case{120, true}, Case{144, true}, Case{0, true},
                       Case{90, false}, Case{-1, false}}) {
    host::Settings::DeleteAll();
    EXPECT_EQ(FrameRateCap::Store(c.cap), c.kept) << c.cap;
    EXPECT_EQ(FrameRateCap::Stored(), c.kept ? c.cap : 60) << c.cap;
  }
  // Written straight into the settings, past the check in Store, as a hand-edited value would be.
  host::Settings::SetInt(FrameRateCap::kKey, 75);
  log.Clear();
  EXPECT_EQ(FrameRateCap::Stored(), 60);
  EXPECT_TRUE(log.Contains("75"));
  FrameRateCap::Store(144);
  FrameRateCap::Apply(engine());
  EXPECT_EQ(engine().targetFrameRate(), 144);
  // Uncapped waits for the display's vsync; with no window it keeps 60 instead of spinning.
  FrameRateCap::Store(0);
  FrameRateCap::Apply(engine());
  EXPECT_EQ(engine().targetFrameRate(), 60);
}

TEST_F(DisplaySettingsTest, TheReadoutShowsTheFrameRateOfTheLastHalfSecond) {
  host::Screen::SetSize(540, 960);
  host::UISystem::Install(engine());
  host::SceneStack::Install(engine());
  FpsReadout::SetShown(true);
  auto* readout = host::SceneStack::Instance().uiRoot()->GetComponentInChildren<FpsReadout>();
  ASSERT_NE(readout, nullptr);
  for (const double fps : {144.0, 30.0}) {
    clock().SetVirtualStep(1.0 / fps);
    // One and a half seconds of frames, 216 at 144 fps and 45 at 30 fps. That is longer than the
    // half second measured, so no frame at the former rate is left in the figure.
    Frames(static_cast<int>(fps * 1.5));
    EXPECT_NEAR(readout->fps(), fps, 0.5) << fps;
    EXPECT_NE(readout->label->text().find("FPS " + std::to_string(static_cast<int>(fps))),
              std::string::npos)
        << readout->label->text();
  }
  FpsReadout::SetShown(false);
  // The readout is looked up only after a frame has passed, so its removal need not be immediate.
  Frames(1);
  EXPECT_EQ(host::SceneStack::Instance().uiRoot()->GetComponentInChildren<FpsReadout>(), nullptr);
}

}  // namespace
