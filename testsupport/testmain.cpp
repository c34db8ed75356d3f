// Test main of every test executable: a QApplication on the offscreen platform, so real
// widgets can be created and driven without a display. Fonts come from the run's own font
// configuration (only the faces the setup installs) with the programs' family mapping.
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FONTCONFIG_FILE", VL_TEST_FONTCONFIG_FILE);
    vl::ui::MapWindowsFontFamilies();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
