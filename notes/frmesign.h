#pragma once
// The electronic signature of a note: the signed-in user (note level 2 or more) confirms with
// the password (its scrambled form is compared with the stored one). A note is signed once,
// and a missed-appointment note only over the reason the signer has in front of them.
// The signature page's text that the web signature page saved as my.sig in the scratch folder
// is imported with the signature, and the file deleted after the commit, only when the page
// was written after Signature Page... opened it from this dialog. Others may write to the
// scratch folder: my.sig is opened without following a link and without waiting, and judged
// on what was opened (a plain file of the user's own, at most 1 MB of UTF-8 text without NUL);
// anything else is refused with a message and nothing is signed.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <sys/types.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vl::db {
class Connection;
}

namespace vl::notes {

// ScratchFolder/my.sig.
QString SignaturePagePath();

// A note's signature marks: the provider's (sessions.SignatureName), the supervisor's
// (SignatureNameSuper) and rows of SessionSignatures, which other programs may write alone.
// Any one of them makes the note signed; name is the first signer found in that order.
struct NoteSignature {
    bool present = false;
    QString name;
};
// One statement of its own: after the note's row was locked it sees what the lock's holder
// committed. nullopt when the note is gone.
std::optional<NoteSignature> ReadNoteSignature(vl::db::Connection& db, std::int32_t noteId);
// "Signed by <name>", or "Signed" when the mark names nobody; "" when unsigned.
QString SignedLabel(const NoteSignature& signature);

class frmesign : public QDialog {
    Q_OBJECT

public:
    explicit frmesign(std::int32_t noteId, QWidget* parent = nullptr);

    // false (after a message) when nothing was signed; the dialog then stays open.
    bool cmdSign_Click();
    void cmdPage_Click();
    QString SignedName() const { return signedName_; }
    // The signature another user gave the note meanwhile ("" when none was found, or when
    // its mark names nobody: SignedMeanwhile tells).
    QString OtherSignature() const { return otherSignature_; }
    bool SignedMeanwhile() const { return signedMeanwhile_; }
    // The missed-appointment reason the signer has in front of them: the signature is
    // refused (and the dialog closed) when the stored reason is another by then.
    void SetShownReason(const QString& reason) { shownReason_ = reason; }
    bool ReasonChangedMeanwhile() const { return reasonChanged_; }

    QLabel* lblUser = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* cmdPage = nullptr;
    QPushButton* cmdSign = nullptr;
    QPushButton* cmdCancel = nullptr;

    // What lay at my.sig when the page was opened: a file that is still the same one was not
    // written for this note.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        long long changedSeconds = 0, changedNanoseconds = 0, size = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    std::int32_t noteId_ = 0;
    QString signedName_;
    QString otherSignature_;
    bool signedMeanwhile_ = false;
    std::optional<QString> shownReason_;
    bool reasonChanged_ = false;
    bool pageOpened_ = false;
    std::optional<FileStamp> pageBefore_;
};

// Whether an address may be opened as the signature page: https, and http only when the
// installation setting [Notes] AllowHttpSignURL is on.
bool IsAllowedSignURL(const QString& url);

}  // namespace vl::notes
