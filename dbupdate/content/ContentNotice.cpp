// The content loaders' notices and errors: a message box, or a line on standard error in a
// silent run.
#include "dbupdate/content/ContentNotice.h"

#include "platform/ui/MsgBox.h"

#include <cstdio>

namespace vl::dbupdate {

namespace {

void Tell(const StepContext& ctx, const QString& text, const QString& title, int icon) {
    if (ctx.silentMode) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        return;
    }
    vl::ui::MsgBox(text, vl::ui::vbOKOnly | icon, title);
}

}  // namespace

void ContentNotice(const StepContext& ctx, const QString& text) {
    Tell(ctx, text, kContentTitle, vl::ui::vbExclamation);
}

void ContentError(const StepContext& ctx, const QString& text) {
    Tell(ctx, text, kContentErrorTitle, vl::ui::vbCritical);
}

}  // namespace vl::dbupdate
