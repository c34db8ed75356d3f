#pragma once
// The spelling dictionary of the notes: Hunspell's en_US dictionary from the program
// folder (or the system's), and the user's own words in Custom.dct in the data folder
// (one word a line, Windows-1252), to which Add appends.

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace vl::notes {

class Speller {
public:
    Speller();
    ~Speller();

    // Opens the main dictionary (aff and dic of the same base name) and the user's words.
    // false when the main dictionary is missing; the reason is in LastError().
    bool Open(const QString& affPath, const QString& dicPath, const QString& customPath);
    // The program's dictionaries: ProgramFolder/en_US.aff and .dic, else the system's;
    // DataFolder/Custom.dct.
    bool OpenDefault();

    bool IsOpen() const { return hunspell_ != nullptr; }
    bool Check(const QString& word) const;
    QStringList Suggest(const QString& word) const;
    // Takes the word into the running dictionary and appends it to Custom.dct; false when
    // the file could not be written (the word still counts for this check).
    bool Add(const QString& word);
    QString LastError() const { return lastError_; }
    QString CustomPath() const { return customPath_; }

private:
    std::string Encode(const QString& word) const;
    QString Decode(const std::string& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    bool utf8_ = true;
    QString customPath_;
    QString lastError_;
};

}  // namespace vl::notes
