// Renders a provider grid the way the all-providers view fills it and keeps the picture
// as an artefact (<build>/artefacts/ctMDay.png) for a person to look at.

#include "platform/controls/grid_Colors.h"
#include "platform/controls/tests/ctMDay_Fixture.h"

#include <QImage>
#include <QSet>

#include <functional>
#include <memory>

using namespace vl::controls;
using vl::controls::test::GridFixture;

namespace {

class GridPicture : public GridFixture {};

TEST_F(GridPicture, ProviderGridWithOverlapsShadingAndSelection) {
    for (const char* name : {"Adams", "Baker", "Clark", "Dunn"}) grid->AddColumn(QString::fromLatin1(name));
    grid->resize(900, 760);
    grid->SetDayColor(kSysInfoBack);
    grid->SetDayHeaderColor(kSysInfoBack);
    ShowActive();
    struct Row {
        int start, end, column;
        const char* text;
        qint64 color;
    } rows[] = {
        {540, 600, 1, "Smith, Anna - intake", 16711680},
        {555, 630, 1, "Brown, Carl (overlaps)", 49152},
        {570, 615, 1, "Third at once", 126322256},
        {600, 660, 2, "Group: anxiety", 12632064},
        {690, 750, 2, "Missed visit", 192},
        {480, 525, 3, "Checked in", 16777215},
        {660, 780, 3, "Staff meeting", 16777088},
        {720, 840, 4, "Available", 16744703},
        {0, 1439, 4, "Holiday", 49344},
    };
    for (const Row& r : rows) {
        const int i = grid->AddItem(r.start, r.end, QDate(), QString::fromLatin1(r.text), "1");
        grid->SetItemColumn(i, r.column);
        grid->SetItemColor(i, r.color);
    }
    grid->SetItemCategory(2, 0x80FFFF);
    grid->SetItemNoteIcon(1, 1);
    grid->SetItemSessionIcon(1, 2);
    grid->SetItemStatusIcon(6, 3);
    grid->SetItemLocked(9, true);
    grid->SetItemLocation(4, "Room 2");
    grid->ShadeRange(480, 539, grid->ShownDate(), 2, 8421504);   // before work
    grid->ShadeRange(1021, 1079, grid->ShownDate(), 0, 8421504); // after work, every column
    grid->SetSelColumn(3);
    grid->SetSelStart(900);
    grid->SetSelEnd(960);
    grid->SetTopTime(480);

    const QImage img = grid->grab().toImage();
    const QString path = vl::controls::test::ArtefactFolder() + "/ctMDay.png";
    ASSERT_TRUE(img.save(path)) << path.toStdString();

    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << "the picture looks blank";
    // The first item's stripe is drawn in its own colour (blue).
    const QRect r1 = grid->ItemRect(1);
    EXPECT_EQ(QColor(img.pixel(r1.left() + 2, r1.center().y())), QColor(0, 0, 255));
    // Overlapping items share their column side by side.
    EXPECT_LT(grid->ItemRect(1).right(), grid->ItemRect(2).left() + 1);
    EXPECT_LT(grid->ItemRect(2).right(), grid->ItemRect(3).left() + 1);
    EXPECT_FALSE(grid->ItemRect(1).intersects(grid->ItemRect(3)));
}

}  // namespace

namespace {

// Hidden patient names: a text in the item's body colour leaves no mark on the body.
TEST_F(GridPicture, TextInTheItemBackColorDoesNotShow) {
    ShowActive();
    const int shown = grid->AddItem(540, 600, grid->ShownDate(), "Smith, Anna", "1");
    const int hidden = grid->AddItem(660, 720, grid->ShownDate(), "Smith, Anna", "2");
    grid->SetItemTextColor(shown, grid->ForeColor());
    grid->SetItemTextColor(hidden, grid->ItemBackColor());
    const QImage img = grid->grab().toImage();
    auto marks = [&](int index) {
        const QRect r = grid->ItemRect(index).adjusted(16, 5, -5, -5);  // inside bar and border
        // The body's own tint, where no text reaches (the lower right corner).
        const QColor body(img.pixel(r.right(), r.bottom()));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += QColor(img.pixel(x, y)) != body;
        return n;
    };
    EXPECT_GT(marks(shown), 20);
    EXPECT_EQ(marks(hidden), 0);
}

// Statuses tell apart at a glance: the body is a light tint of the status colour, the bar on
// the left the full colour, and a white status still has a visible border.
TEST_F(GridPicture, StatusTintBarAndBorder) {
    ShowActive();
    const int kept = grid->AddItem(540, 600, grid->ShownDate(), "Kept", "1");
    const int white = grid->AddItem(660, 720, grid->ShownDate(), "Checked in", "2");
    grid->SetItemColor(kept, 0xC000);        // green
    grid->SetItemColor(white, 0xFFFFFF);     // white
    const QImage img = grid->grab().toImage();
    const QRect k = grid->ItemRect(kept);
    const QColor bar(img.pixel(k.left() + 3, k.center().y()));
    const QColor body(img.pixel(k.right() - 6, k.bottom() - 4));
    EXPECT_EQ(bar, QColor(0, 0xC0, 0));
    EXPECT_GT(body.green(), body.red() + 20) << "a green tint";
    EXPECT_GT(body.red(), 150) << "light, so the text stays readable";
    const QRect w = grid->ItemRect(white);
    const QColor edge(img.pixel(w.center().x(), w.top()));
    EXPECT_LT(edge.lightness(), 160) << "the border of a white item shows";
}

}  // namespace

namespace {

// The grid keeps the layouts of its texts and the boxes of its marks between paints: a
// grid painted again, or painted after a change, shows what a grid set up afresh shows.
class KeptDrawing : public ::testing::Test {
protected:
    struct Entry {
        int start, end;
        const char* text;
        qint64 color;
        bool marks;
    };
    static std::unique_ptr<ctMDay> MakeGrid(const QFont& font, const QString& changedText) {
        auto g = std::make_unique<ctMDay>();
        g->setFont(font);
        g->resize(520, 620);
        g->SetTimeInterval(2);
        g->SetViewStart(480);
        g->SetViewEnd(1079);
        g->SetShownDate(QDate(2026, 12, 14));
        const Entry rows[] = {
            {480, 510, "Smith, Anna - intake with a long description", 16711680, true},
            {495, 525, "Brown, Carl", 49152, false},
            {540, 555, "Short slot with a text that is elided", 192, true},
            {600, 690, "Line one\nline two", 16777215, true},
            {720, 780, "Staff meeting", 16777088, false},
        };
        for (const Entry& r : rows) {
            const int i = g->AddItem(r.start, r.end, QDate(), QString::fromLatin1(r.text), "1");
            g->SetItemColor(i, r.color);
            if (r.marks) {
                g->SetItemTentativeIcon(i, true);
                g->SetItemNoteIcon(i, 1);
                g->SetItemStatusIcon(i, 3);
            }
        }
        if (!changedText.isEmpty()) g->SetItemText(1, changedText);
        g->SetTopTime(480);
        return g;
    }
    static QImage Picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST_F(KeptDrawing, RepaintsTextFontAndPlaceChangesLikeAFreshGrid) {
    const QFont base(QStringLiteral("Arial"), 9), large(QStringLiteral("Arial"), 12);
    auto grid = MakeGrid(base, QString());
    const QImage first = Picture(*grid);
    // The second paint keeps the layouts, the third draws from them.
    EXPECT_EQ(Picture(*grid), first);
    EXPECT_EQ(Picture(*grid), first);

    struct Change {
        const char* what;
        std::function<void(ctMDay&)> apply;
        QFont font;
        QString text;
        int moveTo;  // a new start of the first entry, or -1
    } changes[] = {
        {"a changed text", [](ctMDay& g) { g.SetItemText(1, QStringLiteral("Jones, Bea - follow-up")); }, base,
         QStringLiteral("Jones, Bea - follow-up"), -1},
        {"another font", [&](ctMDay& g) { g.setFont(large); }, large, QString(), -1},
        {"a moved entry", [](ctMDay& g) { g.SetItemStart(1, 840); g.SetItemEnd(1, 870); }, base, QString(), 840},
    };
    for (const Change& c : changes) {
        auto kept = MakeGrid(base, QString());
        (void)Picture(*kept);
        (void)Picture(*kept);
        c.apply(*kept);
        auto fresh = MakeGrid(c.font, c.text);
        if (c.moveTo >= 0) {
            fresh->SetItemStart(1, c.moveTo);
            fresh->SetItemEnd(1, c.moveTo + 30);
        }
        const QImage want = Picture(*fresh);
        EXPECT_NE(want, first) << c.what << ": the change shows";
        EXPECT_EQ(Picture(*kept), want) << c.what;
        EXPECT_EQ(Picture(*kept), want) << c.what << ", painted again";
    }
}

}  // namespace
