/*
 * Runs SQL on one SQLite file, through the thread's own connection while a ReadScope lives and
 * through the main one otherwise. The choice is made in connection() from two thread-local
 * pointers that ReadScope sets and puts back. query and integers fetch a kept statement from
 * prepared(), bind the values and step it to its end, and the Statement guard then makes it
 * reusable. SQL functions live in m_functions and are added to a connection as it opens, so they
 * must be defined before the first reader opens one. Failures to prepare, bind or step are thrown
 * as std::runtime_error.
 */
#include "Database.h"

#include <sqlite3.h>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace standin {

struct Database::Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    // The map is emptied as well, so that prepared() cannot find a pointer to a finalized
    // statement.
    void finalizeAll()
    {
        for (const auto& [sql, stmt] : statements)
            sqlite3_finalize(stmt);
        statements.clear();
    }
    ~Connection()
    {
        // Statements go first: sqlite3_close_v2 keeps a connection alive for as long as it has
        // unfinalized ones.
        finalizeAll();
        sqlite3_close_v2(db);
    }
};

namespace {

// The connection the statements of this thread use while a ReadScope lives (null: the writers').
thread_local const Database* tl_owner = nullptr;
thread_local Database::Connection* tl_connection = nullptr;

// Each thread's own reading connections, closed when the thread ends.
struct ThreadConnections {
    // Entries outlive the ReadScope that made them, so the thread's next scope on the same
    // database reuses the connection and its compiled statements.
    std::map<const Database*, std::unique_ptr<Database::Connection>> open;
};
thread_local ThreadConnections tl_connections;

// Statements kept per connection; past this many (texts with a varying number of parameters),
// they are made anew.
constexpr std::size_t kMaxStatements = 2000;

DbValue valueOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return nullptr;
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default: {
        // The text is fetched before its byte count because the conversion to text can change the
        // count. Passing the length keeps zero bytes inside the string; blobs arrive here as well.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string(text ? text : "", std::size_t(sqlite3_value_bytes(value)));
    }
    }
}

// A kept statement in use: reset for its next use whatever happens.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement()
    {
        // The reset ends the statement's hold on the database even when a step has thrown. It
        // leaves the bindings in place, so they are cleared separately.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    // The message belongs to the connection's latest call, so it is read here before unwinding
    // runs Statement's reset.
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<DbValue>& params)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1. A value too many is refused with an error, while a
        // parameter left without a value is NULL.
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
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on
            // the lifetime of params.
            rc = sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(db, "bind");
    }
}

}  // namespace

// Whole numbers are written out in decimal; NULL and floating-point values both give an empty
// string. An index past the last column throws.
std::string Row::text(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return {};
}

// Floating-point values lose their fraction, 2.9 becoming 2. NULL gives 0, as does any text, even
// "12", so use isNull() to tell NULL from zero.
std::int64_t Row::integer(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* d = std::get_if<double>(&v))
        return std::int64_t(*d);
    return 0;
}

Database::Database(const std::string& file) : m_file(file)
{
    m_db = open();
    // m_main takes over closing the handle, and m_db stays as a plain alias. It has to exist
    // before the first exec(), which reaches the handle through it.
    m_main = std::make_unique<Connection>();
    m_main->db = m_db;
    exec("PRAGMA journal_mode=WAL");
    exec("CREATE TABLE IF NOT EXISTS schema_steps (name TEXT PRIMARY KEY)");
}

Database::~Database() = default;

sqlite3* Database::open() const
{
    sqlite3* db = nullptr;
    // NOMUTEX switches off SQLite's own locking of the connection, so two threads must not use one
    // at the same time. A failed open can still return a handle, which supplies the message and
    // has to be closed.
    if (sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw std::runtime_error("open " + m_file + ": " + message);
    }
    // Replacing a row fires its delete triggers too (the search index follows them).
    sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA busy_timeout=5000; PRAGMA recursive_triggers=ON;", nullptr, nullptr, nullptr);
    addFunctions(db);
    return db;
}

Database::Connection& Database::connection() const
{
    // Comparing the owner keeps a ReadScope on one Database from redirecting the statements of
    // another on the same thread.
    return tl_owner == this ? *tl_connection : *m_main;
}

sqlite3_stmt* Database::prepared(Connection& c, const std::string& sql) const
{
    // The key is the exact SQL text, so a difference in spacing alone makes a second statement.
    if (const auto it = c.statements.find(sql); it != c.statements.end())
        return it->second;
    // Every statement of the connection is finalized here, so none of them may be in the middle of
    // stepping.
    if (c.statements.size() >= kMaxStatements)
        c.finalizeAll();
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled; scripts of several belong in exec().
    if (sqlite3_prepare_v2(c.db, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(c.db, "prepare");
    c.statements.emplace(sql, stmt);
    return stmt;
}

void Database::addFunctions(sqlite3* db) const
{
    for (const Defined& f : m_functions)
        addFunction(db, f);
}

void Database::addFunction(sqlite3* db, const Defined& f)
{
    // The lambda captures nothing so that it converts to the C function pointer SQLite expects;
    // the Defined object comes back through the user data.
    const auto call = [](sqlite3_context* context, int count, sqlite3_value** values) {
        const auto* defined = static_cast<const Defined*>(sqlite3_user_data(context));
        std::vector<DbValue> args;
        for (int i = 0; i < count; ++i)
            args.push_back(valueOf(values[i]));
        try {
            const DbValue result = defined->function(args);
            if (const auto* n = std::get_if<std::int64_t>(&result))
                sqlite3_result_int64(context, *n);
            else if (const auto* d = std::get_if<double>(&result))
                sqlite3_result_double(context, *d);
            else if (const auto* s = std::get_if<std::string>(&result))
                sqlite3_result_text(context, s->data(), int(s->size()), SQLITE_TRANSIENT);
            else
                sqlite3_result_null(context);
        } catch (const std::exception& e) {
            // A C++ exception must not pass through SQLite's C code, so it becomes an SQL error,
            // which fails the calling statement.
            sqlite3_result_error(context, e.what(), -1);
        }
    };
    if (sqlite3_create_function_v2(db, f.name.c_str(), f.arity, SQLITE_UTF8, const_cast<Defined*>(&f), call, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(db, "function " + f.name);
}

void Database::defineFunction(const std::string& name, int arity, Function function)
{
    // Stored before it is registered, because SQLite keeps the element's address; a std::list does
    // not move its elements as it grows. Only the main connection is updated here.
    m_functions.push_back(Defined{name, arity, std::move(function)});
    addFunction(m_db, m_functions.back());
}

Database::ReadScope::ReadScope(Database& db) : m_previousOwner(tl_owner), m_previous(tl_connection)
{
    auto& mine = tl_connections.open[&db];
    if (!mine) {
        mine = std::make_unique<Connection>();
        mine->db = db.open();
    }
    tl_owner = &db;
    tl_connection = mine.get();
}

Database::ReadScope::~ReadScope()
{
    // Putting back the saved pair lets scopes nest, provided they end on their own thread,
    // innermost first.
    tl_owner = m_previousOwner;
    tl_connection = static_cast<Connection*>(m_previous);
}

void Database::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(connection().db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql: " + message);
    }
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<DbValue>& params)
{
    Connection& c = connection();
    sqlite3* db = c.db;
    Statement s{prepared(c, sql)};
    bind(db, s.stmt, params);
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db, "step");
        std::vector<DbValue> values;
        const int columns = sqlite3_column_count(s.stmt);
        // Inside this loop c is the column index and hides the connection of the same name.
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

std::vector<std::int64_t> Database::integers(const std::string& sql, const std::vector<DbValue>& params)
{
    Connection& c = connection();
    Statement s{prepared(c, sql)};
    bind(c.db, s.stmt, params);
    std::vector<std::int64_t> values;
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            return values;
        if (rc != SQLITE_ROW)
            fail(c.db, "step");
        // SQLite does the conversion here: NULL becomes 0, but the text "12" becomes 12, unlike in
        // Row::integer.
        values.push_back(sqlite3_column_int64(s.stmt, 0));
    }
}

std::optional<Row> Database::queryOne(const std::string& sql, const std::vector<DbValue>& params)
{
    // The query runs to its end and further rows are dropped, so a query that can match many
    // should carry its own LIMIT.
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int Database::run(const std::string& sql, const std::vector<DbValue>& params)
{
    query(sql, params);
    // Counts the rows of the latest INSERT, UPDATE or DELETE on this connection, without those
    // changed by triggers. Other statements leave the earlier count standing, so the result means
    // nothing for them.
    return sqlite3_changes(connection().db);
}

void Database::migrate(const std::string& name, const std::string& sql)
{
    // Only the name is compared: new SQL under a name already recorded is never run, so a schema
    // change needs a new name.
    if (queryOne("SELECT 1 FROM schema_steps WHERE name = ?", {name}))
        return;
    // The step and its record commit together, so a failure leaves neither and the step is tried
    // again next time. The SQL must not begin or commit a transaction itself.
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
