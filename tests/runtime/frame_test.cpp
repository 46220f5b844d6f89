// labels: gui x11
// A framed window under a real window manager: the frame it measures before its first show is
// the one it gets, so a client area asked for before or after the show comes out as asked.
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/forms.h"
#include "runtime/screen.h"
#include "support/WindowManager.h"

namespace {

class Framed : public ::testing::Test {
 protected:
  void SetUp() override { wm_.Start(); }
  testsupport::WindowManager wm_;
};

TEST_F(Framed, FrameMeasuredBeforeTheShowIsTheOneTheWindowGets) {
  const float tx = static_cast<float>(vb::Screen::TwipsPerPixelX());
  const float ty = static_cast<float>(vb::Screen::TwipsPerPixelY());
  vb::Form player;
  player.ScaleMode(vb::vbPixels);
  const float frameW = player.Width() - tx * player.ScaleWidth();
  const float frameH = player.Height() - ty * player.ScaleHeight();
  EXPECT_GT(frameH, frameW) << "the caption is part of the frame";
  EXPECT_GT(frameW, 0.0f);

  // Another framed window comes and goes before this one is shown.
  {
    vb::Form other;
    other.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.Widget()->windowHandle()));
    other.Hide();
  }

  // As the big-screen player does: shown, then sized from the frame it measured at its load.
  player.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(player.Widget()->windowHandle()));
  QTest::qWait(100);
  player.Move(player.Left(), player.Top(), 320 * tx + frameW, 240 * ty + frameH);
  // The window manager answers when it gets to it.
  (void)QTest::qWaitFor([&] { return player.ScaleWidth() == 320.0f && player.ScaleHeight() == 240.0f; }, 10000);
  EXPECT_FLOAT_EQ(player.ScaleWidth(), 320.0f);
  EXPECT_FLOAT_EQ(player.ScaleHeight(), 240.0f);
  EXPECT_FLOAT_EQ(player.Width() - tx * player.ScaleWidth(), frameW);
  EXPECT_FLOAT_EQ(player.Height() - ty * player.ScaleHeight(), frameH);
  player.Hide();
}

// A shown window given a new size and then a new place in one handler (as the viewer sizes itself
// to a picture) reads them at once and, once the window manager has answered, stands at that
// place with that size.
TEST_F(Framed, SizeAndPlaceGivenInOneHandlerAreTakenTogether) {
  const float tx = static_cast<float>(vb::Screen::TwipsPerPixelX());
  const float ty = static_cast<float>(vb::Screen::TwipsPerPixelY());
  vb::Form form;
  form.ScaleMode(vb::vbPixels);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle()));
  QTest::qWait(100);
  const float width = form.Width() + 200 * tx, height = form.Height() + 100 * ty;
  const float clientW = form.ScaleWidth() + 200, clientH = form.ScaleHeight() + 100;
  form.Width(width);
  form.Height(height);
  form.Move(40 * tx, 30 * ty);
  EXPECT_FLOAT_EQ(form.Left(), 40 * tx);
  EXPECT_FLOAT_EQ(form.Top(), 30 * ty);
  EXPECT_FLOAT_EQ(form.Width(), width);
  EXPECT_FLOAT_EQ(form.Height(), height);
  (void)QTest::qWaitFor([&] {
    return form.Widget()->frameGeometry().topLeft() == QPoint(40, 30) && form.ScaleWidth() == clientW &&
           form.ScaleHeight() == clientH;
  }, 10000);
  EXPECT_EQ(form.Widget()->frameGeometry().topLeft(), QPoint(40, 30));
  EXPECT_FLOAT_EQ(form.ScaleWidth(), clientW);
  EXPECT_FLOAT_EQ(form.ScaleHeight(), clientH);
  form.Hide();
}

}  // namespace
