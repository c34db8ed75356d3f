#include "platform/db/Value.h"

#include <cmath>

namespace vl::db {

QString Value::toText() const {
    switch (type()) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(std::get<std::int64_t>(data_));
    case Type::Number: {
        double d = std::get<double>(data_);
        return QString::number(d, 'g', 15);
    }
    case Type::Text: return std::get<QString>(data_);
    case Type::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(data_);
        if (dt.time() == QTime(0, 0)) return dt.date().toString("yyyy/MM/dd");
        return dt.toString("yyyy/MM/dd HH:mm:ss");
    }
    case Type::Bytes: return QString::fromUtf8(std::get<QByteArray>(data_));
    }
    return QString();
}

std::int64_t Value::toInt() const {
    switch (type()) {
    case Type::Integer: return std::get<std::int64_t>(data_);
    case Type::Number: return static_cast<std::int64_t>(std::llround(std::get<double>(data_)));
    case Type::Text: {
        const QString t = std::get<QString>(data_).trimmed();
        bool ok = false;
        qlonglong v = t.toLongLong(&ok);
        if (ok) return v;
        double d = t.toDouble(&ok);
        return ok ? static_cast<std::int64_t>(std::llround(d)) : 0;
    }
    default: return 0;
    }
}

double Value::toNumber() const {
    switch (type()) {
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Number: return std::get<double>(data_);
    case Type::Text: {
        bool ok = false;
        double d = std::get<QString>(data_).trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

bool Value::toSwitch() const {
    switch (type()) {
    case Type::Integer: return std::get<std::int64_t>(data_) == 1;
    case Type::Number: return std::get<double>(data_) == 1.0;
    case Type::Text: return std::get<QString>(data_).trimmed() == QLatin1String("1");
    default: return false;
    }
}

QDateTime Value::toDateTime() const {
    switch (type()) {
    case Type::DateTime: return std::get<QDateTime>(data_);
    case Type::Text: {
        QString t = std::get<QString>(data_).trimmed();
        t.replace('/', '-');
        for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                              "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid()) return dt;
        }
        return QDateTime();
    }
    default: return QDateTime();
    }
}

QByteArray Value::toBytes() const {
    if (type() == Type::Bytes) return std::get<QByteArray>(data_);
    if (type() == Type::Null) return QByteArray();
    return toText().toUtf8();
}

QByteArray Value::toParameterText() const {
    switch (type()) {
    case Type::Null: return QByteArray();
    case Type::Integer: return QByteArray::number(static_cast<qlonglong>(std::get<std::int64_t>(data_)));
    case Type::Number: return QByteArray::number(std::get<double>(data_), 'g', 17);
    case Type::Text: return std::get<QString>(data_).toUtf8();
    case Type::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(data_);
        return dt.toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8();
    }
    case Type::Bytes: return std::get<QByteArray>(data_);
    }
    return QByteArray();
}

}  // namespace vl::db
