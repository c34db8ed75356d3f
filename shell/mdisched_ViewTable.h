#pragma once
// The six views by changeview index, as the main window names them: the status line's caption,
// the task-pane item and group, the day buttons' tool tips and the View menu's text.

namespace vl::shell {

struct ViewInfo {
    const char* caption;
    const char* item;
    const char* group;
    const char* back;
    const char* forward;
    const char* menuText;
};

inline constexpr ViewInfo kViews[6] = {
    {"Day View", "DAY", "VLVIEWS", "Previous Day", "Next Day", "&Day View"},
    {"Week View", "WEEK", "VLVIEWS", "Previous Week", "Next Week", "&Week View"},
    {"Month View", "MONTH", "VLVIEWS", "Previous Month", "Next Month", "&Month View"},
    {"All Providers View", "ALL", "VLVIEWS", "Previous Day", "Next Day", "&All Providers View"},
    {"Room Scheduler", "ROOM", "VLVIEWS", "Previous Day", "Next Day", "&Room Scheduler"},
    {"Ledgora Schedule", "LG", "LGVIEWS", "Previous Day", "Next Day", "&Ledgora Calendar"},
};

}  // namespace vl::shell
