#include "Database.h"

#include <sqlite3.h>
#include <stdexcept>

namespace standin {

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<DbValue>& params)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int index = int(i + 1);
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(params[i]))
            rc = sqlite3_bind_null(stmt, index);
        else if (const auto* n = std::get_if<std::int64_t>(&params[i]))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (const auto* d = std::get_if<double>(&params[i]))
            rc = sqlite3_bind_double(stmt, index, *d);
        else {
            const auto& s = std::get<std::string>(params[i]);
            rc = sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(db, "bind");
    }
}

}  // namespace

std::string Row::text(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return {};
}

std::int64_t Row::integer(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* d = std::get_if<double>(&v))
        return std::int64_t(*d);
    return 0;
}

Database::Database(const std::string& file)
{
    if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK)
        fail(m_db, "open " + file);
    exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA busy_timeout=2000;");
    exec("CREATE TABLE IF NOT EXISTS schema_steps (name TEXT PRIMARY KEY)");
}

Database::~Database()
{
    sqlite3_close(m_db);
}

void Database::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql: " + message);
    }
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<DbValue>& params)
{
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &s.stmt, nullptr) != SQLITE_OK)
        fail(m_db, "prepare");
    bind(m_db, s.stmt, params);
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(m_db, "step");
        std::vector<DbValue> values;
        const int columns = sqlite3_column_count(s.stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s.stmt, c)) {
            case SQLITE_NULL:
                values.emplace_back(nullptr);
                break;
            case SQLITE_INTEGER:
                values.emplace_back(std::int64_t(sqlite3_column_int64(s.stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(s.stmt, c));
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
                values.emplace_back(std::string(text ? text : "", std::size_t(sqlite3_column_bytes(s.stmt, c))));
            }
            }
        }
        rows.emplace_back(std::move(values));
    }
    return rows;
}

std::optional<Row> Database::queryOne(const std::string& sql, const std::vector<DbValue>& params)
{
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Database::run(const std::string& sql, const std::vector<DbValue>& params)
{
    query(sql, params);
    return sqlite3_changes(m_db);
}

void Database::migrate(const std::string& name, const std::string& sql)
{
    if (queryOne("SELECT 1 FROM schema_steps WHERE name = ?", {name}))
        return;
    exec("BEGIN");
    try {
        exec(sql);
        run("INSERT INTO schema_steps (name) VALUES (?)", {name});
        exec("COMMIT");
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
}

}  // namespace standin
