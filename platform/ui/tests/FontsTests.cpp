// The Windows family names resolve to the faces the setup installs, and the test run
// sees no other faces.

#include "platform/ui/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace vl::ui;

TEST(UiFonts, WindowsFamilyNamesResolveToTheirMappedFaces) {
    ASSERT_FALSE(WindowsFontFamilies().isEmpty());
    for (const FontFamilyMapping& m : WindowsFontFamilies()) {
        for (const bool bold : {false, true}) {
            QFont font(m.windowsName, 10);
            font.setBold(bold);
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), m.face) << m.windowsName.toStdString() << (bold ? " bold" : "");
            EXPECT_EQ(info.bold(), bold) << m.windowsName.toStdString();
        }
    }
    // A family the mapping does not know still gets a face of the run.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("No Such Family"), 10)).family(), QStringLiteral("DejaVu Sans"));
}

TEST(UiFonts, TheTestRunSeesOnlyTheSetupFaces) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    for (const QString& f : families) {
        if (f == QLatin1String("Sans Serif") || f == QLatin1String("Serif") || f == QLatin1String("Monospace"))
            continue;  // the toolkit's generic names
        EXPECT_TRUE(f.startsWith(QLatin1String("DejaVu")) || f.startsWith(QLatin1String("Liberation")))
            << f.toStdString();
    }
}
