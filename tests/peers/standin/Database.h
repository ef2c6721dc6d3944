// The stand-in backend's persistent state: one SQLite file in its state folder. Every statement
// takes its values as bound parameters. One connection, used under the server's state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// An optional value as a bound parameter: NULL when absent.
template <typename T>
DbValue orNull(const std::optional<T>& v)
{
    return v ? DbValue(*v) : DbValue(nullptr);
}

class Row {
public:
    explicit Row(std::vector<DbValue> values) : m_values(std::move(values)) {}
    bool isNull(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(m_values.at(i)); }
    std::string text(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;

private:
    std::vector<DbValue> m_values;
};

class Database {
public:
    explicit Database(const std::string& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements without parameters (schema).
    void exec(const std::string& sql);
    // Runs one statement; returns its rows.
    std::vector<Row> query(const std::string& sql, const std::vector<DbValue>& params = {});
    std::optional<Row> queryOne(const std::string& sql, const std::vector<DbValue>& params = {});
    // Runs one statement; returns the number of rows it changed.
    int run(const std::string& sql, const std::vector<DbValue>& params = {});

    // A named schema step, applied once per state folder. Each endpoint family adds its own.
    void migrate(const std::string& name, const std::string& sql);

private:
    sqlite3* m_db = nullptr;
};

}  // namespace standin
