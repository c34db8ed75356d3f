#pragma once
// One database value: what a parameter carries to the server and what a field holds
// after a read.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace vl::db {

// A date and time of day without a zone, as the database's timestamp columns hold them.
// Reading a row keeps this form; only toDateTime() turns it into the workstation's local time.
struct Timestamp {
    qint64 day = 0;  // Julian day
    int ms = -1;     // milliseconds since midnight; -1: no valid date and time
    bool isValid() const { return ms >= 0; }
    bool operator==(const Timestamp&) const = default;
};

class Value {
public:
    enum class Type { Null, Integer, Number, Text, DateTime, Bytes };

    Value() = default;                       // Null
    Value(std::nullptr_t) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(long long v) : data_(static_cast<std::int64_t>(v)) {}
    Value(unsigned v) : data_(static_cast<std::int64_t>(v)) {}
    Value(bool v) : data_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    Value(double v) : data_(v) {}
    Value(const QString& v) : data_(v) {}
    Value(QString&& v) : data_(std::move(v)) {}
    Value(const char* v) : data_(QString::fromUtf8(v)) {}
    Value(const std::string& v) : data_(QString::fromStdString(v)) {}
    // The date and time as the value shows them; the zone is not kept.
    Value(const QDateTime& v);
    Value(const QDate& v);  // its midnight
    Value(Timestamp v) : data_(v) {}
    Value(const QByteArray& v) : data_(v) {}
    Value(QByteArray&& v) : data_(std::move(v)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Null reads as "" (the look-up convention of every caller).
    QString toText() const;
    // Null and text that is not a number read as 0.
    std::int64_t toInt() const;
    double toNumber() const;
    // A 0/1 switch: only a value whose text is 1 is on; Null, "" and anything else are off.
    bool toSwitch() const;
    // Local time of the workstation. Invalid QDateTime for Null or unreadable text.
    QDateTime toDateTime() const;
    QDate toDate() const;
    QByteArray toBytes() const;

    // Text sent to the server for a parameter (Null is sent as SQL NULL, not through this).
    QByteArray toParameterText() const;

    bool operator==(const Value& o) const { return data_ == o.data_; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, Timestamp, QByteArray> data_;
};

}  // namespace vl::db
