// The stand-in backend's persistent state: one SQLite file in its state folder (WAL). Every
// statement takes its values as bound parameters. Writers use one connection under the server's
// exclusive state lock; a reader (ReadScope) uses a connection of its own thread, so that readers
// run side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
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
    // The first column of every row as a whole number (for long lists of ids).
    std::vector<std::int64_t> integers(const std::string& sql, const std::vector<DbValue>& params = {});
    // Runs one statement; returns the number of rows it changed.
    int run(const std::string& sql, const std::vector<DbValue>& params = {});

    // A named schema step, applied once per state folder. Each endpoint family adds its own.
    void migrate(const std::string& name, const std::string& sql);

    // An SQL function of `arity` arguments on every connection (triggers call them); defined before
    // the server listens. A null result is SQL NULL.
    using Function = std::function<DbValue(const std::vector<DbValue>&)>;
    void defineFunction(const std::string& name, int arity, Function function);

    // While one lives, the statements of its thread go through that thread's own connection.
    class ReadScope {
    public:
        explicit ReadScope(Database& db);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        const Database* m_previousOwner;
        void* m_previous;
    };

    // A connection with its prepared statements (a statement compiles the triggers it fires).
    struct Connection;

private:
    sqlite3* open() const;
    Connection& connection() const;
    sqlite3_stmt* prepared(Connection& c, const std::string& sql) const;
    void addFunctions(sqlite3* db) const;
    struct Defined;
    static void addFunction(sqlite3* db, const Defined& f);

    std::string m_file;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Connection> m_main;
    struct Defined {
        std::string name;
        int arity;
        Function function;
    };
    std::list<Defined> m_functions;  // their addresses are the functions' user data
};

}  // namespace standin
