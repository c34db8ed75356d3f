#include "platform/ui/UiScript.h"

namespace vl::ui {

namespace {
UiScript* g_script = nullptr;
}

void SetUiScript(UiScript* script) { g_script = script; }
UiScript* CurrentUiScript() { return g_script; }

}  // namespace vl::ui
