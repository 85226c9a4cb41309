#pragma once

#include "platform/data/sqlite/engine.h"

namespace hostdb {

// What the engine calls for this database: its functions, procedures, role and login.
class HostExtension : public data::sqlite::Extension {
public:
    void attach(data::sqlite::Session& session, const QString& password) override;
    bool isFunction(const QString& qualifiedName) const override;
    bool callProcedure(data::sqlite::Session& session, const QString& qualifiedName,
                       std::vector<core::Variant>& args) override;
    std::vector<QString> parameterNames(const QString& qualifiedName) const override;
    void setRole(data::sqlite::Session& session, const QString& role, const QString& password) override;
    void transactionEnded(data::sqlite::Session& session) noexcept override;
};

}  // namespace hostdb
