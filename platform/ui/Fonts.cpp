// The Windows font family names mapped onto the fixed faces the setup installs.
#include "platform/ui/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <cstdio>

namespace vl::ui {

const QList<FontFamilyMapping>& WindowsFontFamilies() {
    static const QList<FontFamilyMapping> mappings = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
    };
    return mappings;
}

void MapWindowsFontFamilies() {
    static bool done = false;
    if (done) return;
    done = true;
    // Our rules come before the configuration's own, so the requested name is replaced
    // before any alias another font package installs can put its face in front.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const FontFamilyMapping& m : WindowsFontFamilies()) {
        xml += "<match target=\"pattern\"><test name=\"family\" qual=\"first\" ignore-blanks=\"true\"><string>" +
               m.windowsName.toUtf8() +
               "</string></test><edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>" +
               m.face.toUtf8() + "</string></edit></match>\n";
    }
    xml += "</fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue);
    // The configuration fontconfig would load itself (FONTCONFIG_FILE or the system's).
    FcChar8* file = FcConfigFilename(nullptr);
    ok = ok && file && FcConfigParseAndLoad(config, file, FcTrue) && FcConfigBuildFonts(config) &&
         FcConfigSetCurrent(config);
    if (file) FcStrFree(file);
    FcConfigDestroy(config);  // the current configuration holds its own reference
    if (!ok) std::fprintf(stderr, "The font family mapping could not be installed.\n");
}

}  // namespace vl::ui
