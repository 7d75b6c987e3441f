// The emulated mouse driver: relative motion from absolute reports, the middle row after a
// reset, the wheel, and the press and release information read_key asks for.
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

namespace torvela::platform {
namespace {

MouseReport report(MouseReport::Kind kind, std::uint16_t button, int row)
{
    MouseReport r;
    r.kind = kind;
    r.button = button;
    r.column = 10;
    r.row = row;
    return r;
}

using K = MouseReport::Kind;

TEST(MouseDriver, StartsAndResetsInTheMiddleRow)
{
    MouseDriver mouse;
    EXPECT_EQ((mouse.vertical() + 8) / 8, 13) << "row 13 of 25, as read_key counts";
    EXPECT_EQ(mouse.vertical(), 96);
    EXPECT_FALSE(mouse.apply(report(K::motion, 0, 1)));
    EXPECT_TRUE(mouse.apply(report(K::motion, 0, 2)));
    EXPECT_EQ(mouse.vertical(), 104);
    mouse.reset();
    EXPECT_EQ(mouse.vertical(), 96);
}

TEST(MouseDriver, ReportsMoveThePointerByTheRowsBetweenThem)
{
    MouseDriver mouse;
    EXPECT_FALSE(mouse.apply(report(K::motion, 0, 3))) << "the first report only sets the place";
    EXPECT_EQ(mouse.vertical(), 96);
    EXPECT_TRUE(mouse.apply(report(K::motion, 0, 6)));
    EXPECT_EQ(mouse.vertical(), 96 + 3 * 8);
    EXPECT_FALSE(mouse.apply(report(K::motion, 0, 6))) << "sideways motion changes nothing";
    // After a reset further motion counts again from the middle.
    mouse.reset();
    EXPECT_TRUE(mouse.apply(report(K::motion, 0, 4)));
    EXPECT_EQ(mouse.vertical(), 96 - 2 * 8);
    // The pointer stays on the screen.
    EXPECT_TRUE(mouse.apply(report(K::motion, 0, 60)));
    EXPECT_EQ(mouse.vertical(), 24 * 8);
}

// The wheel's notches are counted apart from the pointer, which they leave where it is.
TEST(MouseDriver, WheelNotchesAreCountedAndLeaveThePointer)
{
    MouseDriver mouse;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(mouse.apply(report(K::wheel_down, 0, 1)));
    }
    EXPECT_TRUE(mouse.apply(report(K::wheel_up, 0, 1)));
    EXPECT_EQ(mouse.vertical(), 96);
    EXPECT_EQ(3, mouse.take_wheel());
    EXPECT_EQ(0, mouse.take_wheel()) << "taken once";
}

TEST(MouseDriver, AClickIsOnePressEvenWhenItsReleaseCameWithIt)
{
    MouseDriver mouse;
    EXPECT_TRUE(mouse.apply(report(K::press, mouse_left, 5)));
    EXPECT_TRUE(mouse.apply(report(K::release, mouse_left, 5)));
    EXPECT_EQ(mouse.press_state(), mouse_left);
    EXPECT_EQ(mouse.release_state(), 0);
    EXPECT_EQ(mouse.press_state(), 0) << "counted once";
}

TEST(MouseDriver, AHeldButtonIsHeldUntilItsRelease)
{
    MouseDriver mouse;
    mouse.apply(report(K::press, mouse_right, 5));
    EXPECT_EQ(mouse.press_state(), mouse_right);
    EXPECT_EQ(mouse.release_state(), mouse_right);
    mouse.apply(report(K::motion, mouse_right, 7));  // a drag moves the pointer
    EXPECT_EQ(mouse.vertical(), 96 + 16);
    EXPECT_EQ(mouse.release_state(), mouse_right);
    mouse.apply(report(K::press, mouse_middle, 7));
    EXPECT_EQ(mouse.press_state(), mouse_right | mouse_middle) << "two buttons: no single one";
    mouse.apply(report(K::release, mouse_right, 7));
    EXPECT_EQ(mouse.release_state(), mouse_middle);
    mouse.apply(report(K::release, 0, 7));  // the X10 form's release of every button
    EXPECT_EQ(mouse.release_state(), 0);
}

}  // namespace
}  // namespace torvela::platform
