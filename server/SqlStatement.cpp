/*
 * Gathers numbered parameters, sends the statement to its connection once, and serves the returned
 * rows from memory. Binding must be finished before the first Step or Run, since a later Bind no
 * longer reaches the database. Without a connection the error is set from the start, so Step and
 * Run return false.
 */
#include "server/SqlStatement.h"

#include <charconv>

namespace server {

SqlStatement::SqlStatement(SqlConnection* db, std::string_view sql) : db_(db), sql_(sql) {
    if (!db_) result_.error = "no database";
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
    if (index < 1) return *this;
    // Binding $3 first makes three entries, the first two NULL until they are bound.
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    params_[static_cast<size_t>(index - 1)] = value;
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view value) {
    if (index < 1) return *this;
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    params_[static_cast<size_t>(index - 1)] = std::string(value);
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
    if (index < 1) return *this;
    if (params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    params_[static_cast<size_t>(index - 1)] = std::monostate{};
    return *this;
}

void SqlStatement::Execute() {
    if (ran_) return;
    ran_ = true;
    if (db_) result_ = db_->Run(sql_, params_);
}

bool SqlStatement::Step() {
    Execute();
    if (!ok() || next_ >= result_.rows.size()) return false;
    ++next_;
    return true;
}

bool SqlStatement::Run() {
    Execute();
    next_ = result_.rows.size();
    return ok();
}

const SqlValue& SqlStatement::At(int column) const {
    static const SqlValue kNull;
    // next_ counts the rows stepped onto, so the current one is next_ - 1, and 0 means no Step
    // yet.
    if (next_ == 0 || next_ > result_.rows.size() || column < 0) return kNull;
    const auto& row = result_.rows[next_ - 1];
    return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : kNull;
}

std::int64_t SqlStatement::Int(int column) const {
    const SqlValue& value = At(column);
    std::int64_t number = 0;
    // NULL and text without a leading number both give 0; IsNull tells them apart. Text such as
    // 12abc gives 12.
    if (value) std::from_chars(value->data(), value->data() + value->size(), number);
    return number;
}

std::string SqlStatement::Text(int column) const {
    const SqlValue& value = At(column);
    return value ? *value : "";
}

bool SqlStatement::IsNull(int column) const {
    return !At(column).has_value();
}

}  // namespace server
