#pragma once
// Search for free providers: the providers the user may show who have no entry and attend
// no activity overlapping a time range of a day; Go To makes one of them the shown provider
// on the searched day (through ProviderId, ProviderName and OpeningSearchResult).

#include <QDate>
#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vl::controls {
class ctDEdit;
}

namespace vl::rooms {

class frmsavail : public QDialog {
    Q_OBJECT

public:
    // shownDay: the day the calling view shows, where the search starts (today when none).
    explicit frmsavail(const QDate& shownDay = QDate(), QWidget* parent = nullptr);
    ~frmsavail() override;

    void cmdsearch_Click();
    void cmdgoto_Click();

    vl::controls::ctDEdit* ctdate = nullptr;
    vl::controls::ctDEdit* ctstart = nullptr;
    vl::controls::ctDEdit* ctend = nullptr;
    QPushButton* cmdsearch = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdgoto = nullptr;
    QPushButton* cmdcancel = nullptr;
    QStringList List2;       // the ids beside List1
    QSet<QString> lstunavail;  // the busy providers of the last search (lower case)

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Empties the list of the last search (nothing to go to).
    void ClearResults();
    bool InputsValid() const;

    struct ProviderRow {
        QString id, name;
    };
    std::vector<ProviderRow> providers_;
    QDate searched_;
};

}  // namespace vl::rooms
