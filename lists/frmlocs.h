#pragma once
// The name-list editor: one of the four short name lists (1 locations, 2 rooms, 3 activities,
// 4 availability names), chosen by ListEditorKind of the scheduler state when the window is
// made. Names are added, renamed and deleted on the scheduler's one connection; each write
// ends with a refill that shows other users' changes too.

#include <QDialog>
#include <QSet>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vl::lists {

// Shows the name-list editor for a list kind modally (1 locations, 2 rooms, 3 activities,
// 4 availability names) after setting ListEditorKind; for the windows that open the list
// themselves, such as the room scheduler.
void OpenListEditor(std::int16_t kind);

class frmlocs : public QDialog {
    Q_OBJECT

public:
    explicit frmlocs(QWidget* parent = nullptr);
    ~frmlocs() override;

    std::int16_t Kind() const { return kind_; }

    // Event handlers.
    void cmdadd_Click();
    void cmdrename_Click();
    void cmddelete_Click();
    void cmdhelp_Click();
    void List1_Click();
    void List1_DblClick();
    void txtlocation_Change();

    // Controls.
    QListWidget* List1 = nullptr;
    QLineEdit* txtlocation = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmdrename = nullptr;
    QPushButton* cmddelete = nullptr;
    QPushButton* cmdclose = nullptr;
    QPushButton* cmdhelp = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    struct ListKind {
        const char* table;
        const char* key;
        const char* name;
        const char* caption;
        const char* instruction;
        const char* loadError;
    };
    static const ListKind* KindOf(std::int16_t kind);

    void BuildWindow();
    // The fill procedure of the list (loadlocations, LoadRooms, loadevents, loadavail).
    void FillList();
    bool DuplicateOnList(const QString& text) const;
    bool CanWrite() const;
    bool CanDelete() const;
    void ClearAfterWrite();

    std::int16_t kind_ = 0;
    const ListKind* list_ = nullptr;
    QSet<std::int32_t> filledKeys_;  // the rows read at the last fill
    bool loadFailed_ = false;
};

}  // namespace vl::lists
