#pragma once
// The server's bank as its database holds it, read by end-to-end tests after
// a run: each account's balance beside its ledger rows, so a test can check
// that a match moved the stakes once and every balance is its ledger's sum.
// Instances sharing a bank keep it in PostgreSQL: ReadPostgresBooks reads that.

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "server/cluster/PgConnection.h"

namespace nettest {

struct LedgerRow {
    std::string reason;
    long long coins = 0;
    std::string requestKey;
};

struct AccountBook {
    long long coins = 0;
    long long ledgerCoins = 0;  // the sum of the rows
    std::vector<LedgerRow> rows;

    // The rows for one reason ("stake", "win", ...).
    std::vector<LedgerRow> Rows(const std::string& reason) const {
        std::vector<LedgerRow> out;
        for (const LedgerRow& row : rows)
            if (row.reason == reason) out.push_back(row);
        return out;
    }
};

// Every account by its id as the game shows it; empty when the file cannot be
// read. Opened read-only, so a running server is not disturbed.
inline std::map<std::string, AccountBook> ReadBooks(const std::string& databaseFile) {
    std::map<std::string, AccountBook> books;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return books;
    }
    sqlite3_busy_timeout(db, 2000);
    auto each = [db](const char* sql, auto row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
        sqlite3_finalize(statement);
    };
    auto text = [](sqlite3_stmt* s, int column) {
        const unsigned char* t = sqlite3_column_text(s, column);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    each("SELECT id, coins FROM accounts", [&](sqlite3_stmt* s) {
        books[std::to_string(sqlite3_column_int64(s, 0))].coins = sqlite3_column_int64(s, 1);
    });
    each("SELECT account_id, reason, coins, request_key FROM ledger ORDER BY id",
         [&](sqlite3_stmt* s) {
             AccountBook& book = books[std::to_string(sqlite3_column_int64(s, 0))];
             LedgerRow row{text(s, 1), sqlite3_column_int64(s, 2), text(s, 3)};
             book.ledgerCoins += row.coins;
             book.rows.push_back(row);
         });
    sqlite3_close(db);
    return books;
}

// The same from the PostgreSQL at `address` ("postgresql://..."); empty when it
// cannot be reached or read. Both reads run in one transaction, so a server
// still writing cannot put a balance and its rows out of step.
inline std::map<std::string, AccountBook> ReadPostgresBooks(const std::string& address) {
    std::map<std::string, AccountBook> books;
    cluster::PgConnection db;
    std::string error;
    if (!db.Open(address, error)) return books;
    cluster::PgResult accounts, ledger;
    const cluster::PgResult read = db.Serializable([&] {
        accounts = db.Exec("SELECT id, coins FROM accounts");
        if (!accounts.ok()) return accounts;
        ledger = db.Exec("SELECT account_id, reason, coins, request_key FROM ledger ORDER BY id");
        return ledger;
    });
    if (!read.ok()) return books;
    auto text = [](const cluster::PgValue& value) { return value.value_or(std::string()); };
    for (const cluster::PgRow& row : accounts.rows)
        books[text(row[0])].coins = std::stoll(text(row[1]));
    for (const cluster::PgRow& row : ledger.rows) {
        AccountBook& book = books[text(row[0])];
        LedgerRow entry{text(row[1]), std::stoll(text(row[2])), text(row[3])};
        book.ledgerCoins += entry.coins;
        book.rows.push_back(entry);
    }
    return books;
}

}  // namespace nettest
