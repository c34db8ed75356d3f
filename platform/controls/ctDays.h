#pragma once
// The day grid of one resource (the room scheduler): the time grid of ctMDay with one
// column and no dates, a note per item, and new items typed into selected free time.

#include "platform/controls/grid_Core.h"

namespace vl::controls {

class ctDays : public GridCore {
    Q_OBJECT
public:
    explicit ctDays(QWidget* parent = nullptr);

    int AddItem(int start, int end, const QString& text, const QString& key);
    QString ItemNote(int i) const;
    void SetItemNote(int i, const QString& note);

    // Second time font of the printout (the room printout sets both).
    QFont& PrintTimeFont2() { return printTimeFont2_; }
    void SetPrintTimeFont2(const QFont& f) { printTimeFont2_ = f; }
    bool PrintTimeStats() const { return printTimeStats_; }
    void SetPrintTimeStats(bool v) { printTimeStats_ = v; }

signals:
    // A new item was made by typing into the selected free time; its text is being
    // edited in place. The flag is true when the item is only a draft the owner must
    // not store (never raised so by this grid; kept for the owner's test).
    void NewItem(int index, bool draft);

protected:
    bool TypedIntoFreeRange(const QString& text) override;

private:
    QFont printTimeFont2_{QStringLiteral("Arial"), 10};
    bool printTimeStats_ = false;
};

}  // namespace vl::controls
