#pragma once
// A real grid on the offscreen platform, shown and active, with a working day from
// 8:00 to 18:00 in 15-minute slots, and a recorder of the events it raises.

#include "platform/controls/ctMDay.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vl::controls::test {

inline void ShowActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    (void)QTest::qWaitForWindowExposed(w);
}

// Where screenshots are kept: <build>/artefacts, the build folder being the first folder
// above the test program that holds CMakeCache.txt.
inline QString ArtefactFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt")))) break;
    } while (dir.cdUp());
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt"))))
        dir.setPath(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("artefacts"));
    return dir.filePath(QStringLiteral("artefacts"));
}

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<ctMDay>();
        grid->setObjectName(QStringLiteral("ctMDay1"));
        grid->resize(700, 900);
        grid->SetTimeInterval(2);
        grid->SetDisplayMode(1);
        grid->SetWorkStart(480);
        grid->SetViewStart(480);
        grid->SetWorkEnd(1080);
        grid->SetViewEnd(1079);
        grid->SetShownDate(QDate(2026, 12, 14));
        grid->SetTopTime(480);
        Record();
    }

    // Every event as one line of text, in the order raised.
    void Record() {
        auto* g = grid.get();
        QObject::connect(g, &GridCore::ItemClick, [this](int i) { events << QStringLiteral("ItemClick %1").arg(i); });
        QObject::connect(g, &GridCore::BeforeDrag, [this](int& i) { events << QStringLiteral("BeforeDrag %1").arg(i); });
        QObject::connect(g, &GridCore::BeforeMove, [this](int i, int s, int e, int c, int f) {
            events << QStringLiteral("BeforeMove %1 %2 %3 %4 %5").arg(i).arg(s).arg(e).arg(c).arg(f);
        });
        QObject::connect(g, &GridCore::ItemMoved, [this](int i, const QString& t, int s, int e, int c) {
            events << QStringLiteral("ItemMoved %1 %2 %3 %4 %5").arg(i).arg(t).arg(s).arg(e).arg(c);
        });
        QObject::connect(g, &GridCore::MouseUp, [this](int& b, int, int, int) { events << QStringLiteral("MouseUp %1").arg(b); });
        QObject::connect(g, &GridCore::DblClick, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(g, &GridCore::TextChanged, [this](int i) { events << QStringLiteral("TextChanged %1").arg(i); });
        QObject::connect(g, &GridCore::TextEditDone, [this](int& i) { events << QStringLiteral("TextEditDone %1").arg(i); });
    }

    QStringList Named(const QString& prefix) const {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith(prefix)) out << e;
        return out;
    }

    // Drags with the left button from one point to another in small steps.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(grid.get(), Qt::LeftButton, mods, from);
        const int steps = 4;
        for (int k = 1; k <= steps; ++k) QTest::mouseMove(grid.get(), from + (to - from) * k / steps);
        QTest::mouseRelease(grid.get(), Qt::LeftButton, mods, to);
    }

    void ShowActive() { vl::controls::test::ShowActive(grid.get()); }
    QPoint Body(int index) const { return grid->ItemRect(index).center(); }
    double SlotPixels() const {
        return grid->PointAt(1, 495).y() - grid->PointAt(1, 480).y();
    }

    std::unique_ptr<ctMDay> grid;
    QStringList events;
};

}  // namespace vl::controls::test
