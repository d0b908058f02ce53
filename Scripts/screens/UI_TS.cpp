/*
 * Opens with the given text; a later notice replaces the earlier one.
 */
#include "Scripts/screens/UI_TS.h"

#include "platform/ui/Text.h"

namespace xh {

void UI_TS::show(const std::string& t_str) {
    gameObject().setActive(true);
    txt_ts->text = t_str;
}

void UI_TS::btnClose() {
    gameObject().setActive(false);
}

}  // namespace xh
