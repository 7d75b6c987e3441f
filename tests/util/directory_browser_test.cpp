// The browser's number dialog keys as steps through a list.
#include "util/directory_browser.h"

#include <gtest/gtest.h>

namespace torvela {
namespace {

// Arrows move by 1, page keys by 10 and tab keys by 20, within 1 to count. An empty list stays at
// 0.
TEST(BrowseStep, KeysMoveThroughTheList)
{
    struct Case {
        BrowseKey key;
        int current, count, expected;
    };
    // Steps past an end stop at that end, as page_down from 80 gives 85, not 90. Tab is the
    // exception: 70 + 20 = 90 is past 85, so it stays at 70.
    const Case cases[] = {
        {BrowseKey::up, 1, 85, 1},          {BrowseKey::up, 81, 85, 80},
        {BrowseKey::down, 80, 85, 81},      {BrowseKey::down, 85, 85, 85},
        {BrowseKey::page_down, 70, 85, 80}, {BrowseKey::page_down, 80, 85, 85},
        {BrowseKey::tab, 10, 85, 30},       {BrowseKey::tab, 70, 85, 70},
        {BrowseKey::page_up, 30, 85, 20},   {BrowseKey::page_up, 5, 85, 1},
        {BrowseKey::shift_tab, 21, 85, 1},  {BrowseKey::shift_tab, 50, 85, 30},
        {BrowseKey::shift_tab, 20, 85, 1},  {BrowseKey::first, 50, 85, 1},
        {BrowseKey::last, 3, 85, 85},       {BrowseKey::down, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, browse_step(c.key, c.current, c.count))
            << "key " << static_cast<int>(c.key) << " from " << c.current << " of " << c.count;
    }
}

}  // namespace
}  // namespace torvela
