// The layout audit on small interfaces built for each fault it must find (and a clean one it
// must pass): too small to read, out of the window, cut at a list's side, under a cover, two
// texts on each other; rows half scrolled out at a list's top or bottom and hidden texts pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ui/Label.hpp"
#include "host/ui/LayoutAudit.hpp"
#include "host/ui/ScrollView.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::ui::Create;

class LayoutAuditTest : public ui_testing::UiTest {
 public:
  host::Label* Text(host::GameObject* parent, const char* text, host::Vec2 at, float font = 24,
                    host::Vec2 box = {200, 40}) {
    host::Label* l = host::Label::Make(parent, "Text", at, font, box, host::Color::White());
    l->SetText(text);
    return l;
  }

 protected:
  std::vector<std::string> Faults(const std::vector<host::LayoutAudit::Cover>& covers = {}) {
    Frames(1);
    const host::LayoutAudit audit(root->worldRect(), root->camera()->PixelsPerUnit());
    return audit.Check(audit.Collect(*rootObject), covers);
  }
  static std::string All(const std::vector<std::string>& faults) {
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    return all;
  }
};

TEST_F(LayoutAuditTest, EachFaultIsNamedAndACleanLayoutPasses) {
  struct Case {
    const char* name;
    void (*build)(LayoutAuditTest&, host::GameObject*);
    const char* expected;  // empty: no fault
  };
  const Case cases[] = {
      {"apart",
       [](LayoutAuditTest& t, host::GameObject* r) {
         t.Text(r, "Title", {0, 100});
         t.Text(r, "Artist", {0, 50}, 20);
       },
       ""},
      {"tiny",
       [](LayoutAuditTest& t, host::GameObject* r) {
         t.Text(r, "Small print", {0, 0}, 5);
       },
       "too small to read"},
      {"squeezed",
       [](LayoutAuditTest& t, host::GameObject* r) {
         // Shrunk to fit a box far too narrow for it.
         t.Text(r, "A very long line of text in a small box", {0, 0}, 24, {40, 40})->wrap = false;
       },
       "too small to read"},
      {"outside",
       [](LayoutAuditTest& t, host::GameObject* r) {
         t.Text(r, "Edge", {0, 470});
       },
       "runs out of the window"},
      {"on each other",
       [](LayoutAuditTest& t, host::GameObject* r) {
         t.Text(r, "First", {0, 0});
         t.Text(r, "Second", {10, 8});
       },
       "overlaps"},
      {"under a bar",
       [](LayoutAuditTest& t, host::GameObject* r) {
         t.Text(r, "Song", {0, 420});
       },
       "is under the bar"},
  };
  for (const Case& c : cases) {
    host::GameObject* holder = world().CreateObject(c.name, rootObject);
    holder->layer = rootObject->layer;
    c.build(*this, holder);
    const auto faults = Faults({{"bar", {-270, 400, 270, 480}}});
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << ":\n" << All(faults);
    } else {
      ASSERT_FALSE(faults.empty()) << c.name;
      EXPECT_NE(All(faults).find(c.expected), std::string::npos) << c.name << ":\n" << All(faults);
    }
    world().Destroy(holder);
    Frames(1);
  }
}

TEST_F(LayoutAuditTest, AListCutsRowsAtItsEndsNotAtItsSidesAndHiddenTextsDoNotCount) {
  auto* list = Create<host::ScrollView>(rootObject, "List");
  list->size = {300, 200};
  host::GameObject* content = &list->gameObject();
  Text(content, "Half out at the top", {0, 100});
  Text(content, "Wholly out of sight", {0, 400});
  host::Label* hidden = Text(rootObject, "Hidden", {0, -300});
  hidden->gameObject().SetActive(false);
  Text(rootObject, "Faded", {0, -300})->alpha = 0.0f;
  EXPECT_TRUE(Faults().empty()) << All(Faults());

  host::Label* wide = Text(content, "This line is much wider than its list", {0, 0}, 22, {500, 40});
  wide->wrap = false;
  wide->shrinkToFit = false;
  const auto faults = Faults();
  ASSERT_EQ(faults.size(), 1u) << All(faults);
  EXPECT_NE(faults[0].find("cut at the side of its list"), std::string::npos) << faults[0];
}

}  // namespace
