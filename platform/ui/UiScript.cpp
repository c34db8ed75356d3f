// The test script behind the message boxes and modal dialogs: installed and looked up.
#include "platform/ui/UiScript.h"

namespace vl::ui {

namespace {
UiScript* g_script = nullptr;
}

void SetUiScript(UiScript* script) { g_script = script; }
UiScript* CurrentUiScript() { return g_script; }

}  // namespace vl::ui
