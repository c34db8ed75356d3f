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
    Value(const char* v) : data_(QString::fromUtf8(v)) {}
    Value(const std::string& v) : data_(QString::fromStdString(v)) {}
    Value(const QDateTime& v) : data_(v) {}
    Value(const QDate& v) : data_(v.startOfDay()) {}
    Value(const QByteArray& v) : data_(v) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Null reads as "" (the look-up convention of every caller).
    QString toText() const;
    // Null and text that is not a number read as 0.
    std::int64_t toInt() const;
    double toNumber() const;
    // A 0/1 switch: only a value whose text is 1 is on; Null, "" and anything else are off.
    bool toSwitch() const;
    // Invalid QDateTime for Null or unreadable text.
    QDateTime toDateTime() const;
    QDate toDate() const { return toDateTime().date(); }
    QByteArray toBytes() const;

    // Text sent to the server for a parameter (Null is sent as SQL NULL, not through this).
    QByteArray toParameterText() const;

    bool operator==(const Value& o) const { return data_ == o.data_; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, QDateTime, QByteArray> data_;
};

}  // namespace vl::db
